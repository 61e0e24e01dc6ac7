#include "RleSmallAnglesRotator.h"

#include "RotationalImageTransformer.h"

#include <Image/Services/Core/Converters/RegionRotator.h>

#include <algorithm>

namespace Image {

using ZObj::CPtr;
using ZObj::int64;

namespace {

const int64 One = 32768;
const int64 Half = 16384;

int64 floorRow(int64 y)
{
	return y >> 15;
}

// x of the edge from a to b at height y (64-bit intermediates); a horizontal edge is an internal error.
int64 edgeX(int64 ax, int64 ay, int64 bx, int64 by, int64 y)
{
	if (by == ay) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"horizontal edge", 0);
	}
	return ax + (y - ay) * (bx - ax) / (by - ay);
}

} // namespace

CRLESmallAnglesRotator::CRLESmallAnglesRotator(const IImage* image, const ZObj::rational& angle)
	: CStripFetcherBase(image, __FILE__, __LINE__), fillBlack(false), stripStart(0)
{
	if (!IsSmallRotationAngle(angle)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"angle too large for the run-length rotator", 0);
	}
	sourceWidth = width;
	sourceHeight = height;
	int cosine = 0;
	int sine = 0;
	GetRotationQ15(angle, cosine, sine);
	c = cosine;
	s = sine;
	const ZObj::CSize target = GetRotatedImageSize(ZObj::CSize(width, height), angle);
	info = ResizedImageInfo(info, target.cx, target.cy, false);
	width = target.cx;
	height = target.cy;
	linesPerStrip = LinesPerStrip(LineBytes(CT_BW, width));
	const int64 w = sourceWidth;
	const int64 h = sourceHeight;
	offX = (s * (h - 1) + (width - 1) * One - c * (w - 1)) / 2;
	offY = ((height - 1) * One - (c * (h - 1) + s * (w - 1))) / 2;
	rowStep = s != 0 ? (c * One / s < 0 ? -(c * One / s) : c * One / s) : 0;
	auto corner = [&](int64 x, int64 y) {
		return CCorner{((c * x - s * y) >> 15) + offX, ((s * x + c * y) >> 15) + offY};
	};
	const int64 left = -Half;
	const int64 right = w * One - Half;
	const int64 top = -Half;
	const int64 bottom = h * One - Half;
	if (s > 0) {
		leftmost = corner(left, bottom);
		rightmost = corner(right, top);
		topmost = corner(left, top);
		bottommost = corner(right, bottom);
	} else {
		leftmost = corner(left, top);
		rightmost = corner(right, bottom);
		topmost = corner(right, top);
		bottommost = corner(left, bottom);
	}
}

void CRLESmallAnglesRotator::Fetch(int y, IRLEImageWriter* writer)
{
	int first = 0;
	int last = 0;
	stripOf(y, height, first, last, __FILE__, __LINE__);
	const CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
	if (s == 0) {
		// The sine vanishes in Q15: the target is the source.
		for (int t = first; t < last; t++) {
			const CRleStroke* in = t < sourceHeight ? reader->GetLine(t) : EmptyRleLine();
			CRleStroke* out = writer->GetLineBuffer(t, RleLineLength(in));
			CRleStroke* end = CopyRleLine(in, out);
			if (t < sourceHeight) {
				reader->ReleaseLine(t);
			}
			writer->CommitLine(t, end);
			writer->ReleaseLine(t);
		}
		return;
	}
	stripStart = first;
	rows.resize(static_cast<std::size_t>(last - first));
	for (std::vector<CInterval>& row : rows) {
		row.clear();
		row.reserve(static_cast<std::size_t>(std::max(8, width / 10)));
	}
	int sourceFirst = 0;
	int sourceEnd = 0;
	sourceLineRange(first, last, sourceFirst, sourceEnd);
	if (fillBlack) {
		addBorder(first, last, true);
	}
	// Rows are visited in the order their segments climb or fall, so intervals of a row arrive roughly in
	// order; the order does not change the result.
	for (int k = 0; k < sourceEnd - sourceFirst; k++) {
		const int a = s < 0 ? sourceFirst + k : sourceEnd - 1 - k;
		const CRleStroke* runs = reader->GetLine(a);
		for (; !IsRleTerminator(*runs); runs++) {
			const int64 yBase = a * c - s / 2 + offY + Half;
			const int64 startRow = floorRow(s * runs->Start + yBase);
			const int64 endRow = floorRow(s * runs->End + yBase);
			if (s < 0) {
				if (endRow >= last) {
					continue;
				}
				if (startRow < first) {
					break;
				}
			} else {
				if (endRow < first) {
					continue;
				}
				if (startRow >= last) {
					break;
				}
			}
			addSourceRun(a, runs->Start, runs->End);
		}
		reader->ReleaseLine(a);
	}
	if (fillBlack) {
		addBorder(first, last, false);
	}
	line.resize(static_cast<std::size_t>(RleLineCapacity(width)));
	for (int t = first; t < last; t++) {
		CRleStroke* end = intervalsToRuns(rows[static_cast<std::size_t>(t - first)], line.data());
		const int count = static_cast<int>(end - line.data());
		if (!IsValidRleImage(line.data(), width, 1)) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"rotated line not valid", 0);
		}
		CRleStroke* out = writer->GetLineBuffer(t, count);
		std::copy(line.data(), end, out);
		writer->CommitLine(t, out + count);
		writer->ReleaseLine(t);
	}
}

void CRLESmallAnglesRotator::addInterval(int row, int64 start, int64 end)
{
	const int index = row - stripStart;
	if (index < 0 || index >= static_cast<int>(rows.size()) || start >= end) {
		return;
	}
	rows[static_cast<std::size_t>(index)].push_back(CInterval{start, end});
}

// The source rows whose rotated segments can reach the target rows [start, end).
void CRLESmallAnglesRotator::sourceLineRange(int start, int end, int& first, int& last) const
{
	int64 ys[4];
	int n = 0;
	for (int64 Y : {start * One - Half, end * One - Half}) {
		for (int64 x : {-Half, sourceWidth * One - Half}) {
			ys[n++] = ((Y - offY - ((s * x) >> 15)) * One) / c;
		}
	}
	std::sort(ys, ys + 4);
	const int64 low = (ys[0] + Half) >> 15;
	const int64 high = ((ys[3] + Half) >> 15) + 1;
	first = static_cast<int>(std::min<int64>(std::max<int64>(low, 0), sourceHeight));
	last = static_cast<int>(std::min<int64>(std::max<int64>(high, 0), sourceHeight));
}

// Black from the image edge to the rotated rectangle's left (or from its right to the image edge).
void CRLESmallAnglesRotator::addBorder(int start, int end, bool left)
{
	const CCorner& side = left ? leftmost : rightmost;
	const int64 limit = width * One;
	for (int r = start; r < end; r++) {
		const CCorner& other = floorRow(r * One) <= floorRow(side.Y) ? topmost : bottommost;
		if (other.Y == side.Y) {
			continue;
		}
		const int64 x = std::min(edgeX(side.X, side.Y, other.X, other.Y, r * One) + Half, limit);
		if (left && x > 0) {
			addInterval(r, 0, x);
		} else if (!left && x < limit) {
			addInterval(r, std::max<int64>(0, x), limit);
		}
	}
}

// The segment of source row a from x = l - 1/2 to x = t - 1/2, cut into the target rows it crosses.
void CRLESmallAnglesRotator::addSourceRun(int a, int l, int t)
{
	const int64 xBase = -a * s - c / 2 + offX + Half;
	const int64 yBase = a * c - s / 2 + offY + Half;
	const int64 xl = c * l + xBase;
	const int64 xt = c * t + xBase;
	const int64 yl = s * l + yBase;
	const int64 yt = s * t + yBase;
	int64 row = floorRow(yl);
	const int64 lastRow = floorRow(yt);
	if (row == lastRow) {
		if (row >= 0 && row < height) {
			addInterval(static_cast<int>(row), xl, xt);
		}
		return;
	}
	const int64 boundary = s < 0 ? row * One : (row + 1) * One;
	int64 x = xl + (xt - xl) * (boundary - yl) / (yt - yl);
	if (yl >= 0 && xl < x && row < height) {
		addInterval(static_cast<int>(row), xl, x);
	}
	const int64 step = s < 0 ? -1 : 1;
	for (row += step; row != lastRow; row += step) {
		if (row >= 0 && row < height) {
			addInterval(static_cast<int>(row), x, x + rowStep);
		}
		x += rowStep;
	}
	if (yt >= 0 && x < xt && lastRow < height) {
		addInterval(static_cast<int>(lastRow), x, xt);
	}
}

// The union of the intervals as runs: a pixel is black when they cover at least half of it.
CRleStroke* CRLESmallAnglesRotator::intervalsToRuns(std::vector<CInterval>& intervals, CRleStroke* out) const
{
	std::sort(intervals.begin(), intervals.end(),
			  [](const CInterval& a, const CInterval& b) { return a.Start < b.Start; });
	const int64 limit = width * One;
	CRleStroke* next = out;
	auto black = [&](int64 from, int64 to) {
		if (from >= to) {
			return;
		}
		if (next != out && next[-1].End == from) {
			next[-1].End = static_cast<int>(to);
		} else {
			*next++ = MakeRleStroke(static_cast<int>(from), static_cast<int>(to));
		}
	};
	int64 pendingPixel = -1;
	int64 pendingCoverage = 0;
	auto flush = [&]() {
		if (pendingPixel >= 0 && pendingCoverage >= Half) {
			black(pendingPixel, pendingPixel + 1);
		}
		pendingPixel = -1;
		pendingCoverage = 0;
	};
	auto cover = [&](int64 pixel, int64 amount) {
		if (pixel != pendingPixel) {
			flush();
			pendingPixel = pixel;
		}
		pendingCoverage += amount;
	};
	int64 reached = 0;
	for (const CInterval& interval : intervals) {
		// Overlaps count once: each interval starts where the union so far ends.
		const int64 a = std::max(std::max<int64>(interval.Start, 0), reached);
		const int64 b = std::min(interval.End, limit);
		if (a >= b) {
			continue;
		}
		reached = b;
		const int64 first = a >> 15;
		const int64 last = (b - 1) >> 15;
		if (first == last) {
			cover(first, b - a);
			continue;
		}
		cover(first, ((first + 1) << 15) - a);
		flush();
		black(first + 1, last);
		cover(last, b - (last << 15));
	}
	flush();
	*next++ = RleTerminator();
	return next;
}

} // namespace Image
