#include "QRCodeImagePreparer.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Barcodes_PAVO4 {

namespace {

// How much steeper than twice the left edge's slope the top edge of a Micro QR finder pattern may lean.
const double MaxEdgeSlopeDifference = 0.05;

// The fraction num / den with a positive denominator, both parts within 32 bits.
void reduceSlope(int64 num, int64 den, int& a, int& b)
{
	if (den < 0) {
		num = -num;
		den = -den;
	}
	while (std::llabs(num) > 0x7FFFFFFF || den > 0x7FFFFFFF) {
		num /= 2;
		den /= 2;
	}
	a = static_cast<int>(num);
	b = static_cast<int>(den > 0 ? den : 1);
}

} // namespace

CQRCodeImagePreparer::CQRCodeImagePreparer(const CRLEImageHolder* sourceImage, int orientationMask)
	: CBarcodeImagePreparer(sourceImage, orientationMask, 0, 0), IsMicro(false)
{}

ZObj::CUnicodeString CQRCodeImagePreparer::GetClassName() const
{
	return ZObj::CUnicodeString(L"QRCodeImagePreparer");
}

CPoint CQRCodeImagePreparer::MapPointThroughShear(const CPoint& point, int a, int b, int c, int d, int shiftX,
												  int shiftY)
{
	const int x = point.x + shiftX - RoundHalfUp(static_cast<int64>(point.y) * a, b);
	const int y = point.y + shiftY - RoundHalfUp(static_cast<int64>(x) * c, d);
	return CPoint(x, y);
}

bool CQRCodeImagePreparer::FindFinderPatterns(const CRLEImageHolder& image)
{
	FinderPatterns.Reset();
	const TQRDetectorImages input(image);
	std::vector<CQRCodePattern> found;
	const int count =
		CQRCodePatternsDetector::FindPatterns(input, CRect(0, 0, image->Width, image->LineCount), QPK_Finder, found);
	if (count == 3) {
		IsMicro = false;
		return FinderPatterns.AssignRoles(found);
	}
	if (count == 1) {
		FinderPatterns[0] = found[0];
		IsMicro = true;
		return true;
	}
	return false;
}

bool CQRCodeImagePreparer::FindOrientation(CRLEImageHolder& image, int& orientation, bool& inverted)
{
	orientation = 1;
	inverted = false;
	if (!FindFinderPatterns(image)) {
		inverted = true;
		InvertImage(image, true);
		if (image.IsNull() || !FindFinderPatterns(image)) {
			return false;
		}
	}
	if (IsMicro) {
		return DeskewMicroQR(image) && OrientMicroQR(image) && RefineMicroQRSkew(image);
	}
	return CorrectQRGeometry(image);
}

void CQRCodeImagePreparer::OrientQRCode(CRLEImageHolder& image)
{
	if (FinderPatterns[2].left < FinderPatterns[0].left) {
		CRLEImageData::MirrorHorizontally(image);
		FinderPatterns.Mirror(image->Width, image->LineCount, true);
	}
	if (FinderPatterns[1].top < FinderPatterns[0].top) {
		CRLEImageData::FlipVertically(image);
		FinderPatterns.Mirror(image->Width, image->LineCount, false);
	}
}

bool CQRCodeImagePreparer::CorrectQRGeometry(CRLEImageHolder& image)
{
	OrientQRCode(image);
	const CPoint c0 = FinderPatterns[0].GetModuleOrigin();
	const CPoint c1 = FinderPatterns[1].GetModuleOrigin();
	const CPoint c2 = FinderPatterns[2].GetModuleOrigin();
	if (!(c0.x < c2.x && c0.y < c1.y)) {
		return false;
	}
	int a = 0;
	int b = 1;
	reduceSlope(static_cast<int64>(c1.x) - c0.x, static_cast<int64>(c1.y) - c0.y, a, b);
	int shiftX = 0;
	int unused = 0;
	if (!CRLEImageData::Shear(image, a, b, 0, 1, shiftX, unused)) {
		return false;
	}
	const CPoint m0 = MapPointThroughShear(c0, a, b, 0, 1, shiftX, 0);
	const CPoint m1 = MapPointThroughShear(c1, a, b, 0, 1, shiftX, 0);
	const CPoint m2 = MapPointThroughShear(c2, a, b, 0, 1, shiftX, 0);
	if (!(m2.x > m0.x && m1.y > m0.y)) {
		return false;
	}
	int c = 0;
	int d = 1;
	reduceSlope(static_cast<int64>(m2.y) - m0.y, static_cast<int64>(m2.x) - m0.x, c, d);
	int shiftY = 0;
	if (!CRLEImageData::Shear(image, 0, 1, c, d, unused, shiftY)) {
		return false;
	}
	if (!FindFinderPatterns(image) || IsMicro) {
		return false;
	}
	return FinderPatterns[2].right > FinderPatterns[0].left && FinderPatterns[1].bottom > FinderPatterns[0].top;
}

bool CQRCodeImagePreparer::FindSymbolRect(CRLEImageHolder& /*image*/, int /*orientation*/, CRect& rect)
{
	if (!FinderPatterns.IsValid(IsMicro)) {
		return false;
	}
	const CQRCodePattern& p = FinderPatterns[0];
	if (!IsMicro) {
		rect = CRect(p.left, p.top, FinderPatterns[2].right, FinderPatterns[1].bottom);
		return true;
	}
	double mw = 0;
	double mh = 0;
	p.GetModuleSize(mw, mh);
	const int w1 = static_cast<int>(std::floor(mw + 0.5));
	const int h1 = static_cast<int>(std::floor(mh + 0.5));
	if (w1 == 0 || h1 == 0) {
		return false;
	}
	const CRLEImageData& work = *WorkImage;
	const CRLEImageHolder transposed = CRLEImageData::Transpose(work);
	int lengthX = 0;
	int lengthY = 0;
	if (p.right >= work.Width || p.bottom >= work.LineCount ||
		ScoreTimingPattern(work, CRect(p.right, p.top, work.Width, std::min(p.top + h1, work.LineCount)), true, mw,
						   lengthX) == 0 ||
		ScoreTimingPattern(*transposed, CRect(p.bottom, p.left, work.LineCount, std::min(p.left + w1, work.Width)),
						   true, mh, lengthY) == 0) {
		return false;
	}
	// Micro QR symbols are square: a timing pattern cut short by a jagged module gives way to the other.
	const int length = std::max(lengthX, lengthY);
	rect = CRect(p.left, p.top, p.right + length, p.bottom + length);
	return true;
}

bool CQRCodeImagePreparer::StraightenLeftEdge(CRLEImageHolder& image, int x, int firstLine, int endLine, int& a, int& b,
											  int& shift)
{
	a = 0;
	b = 1;
	shift = 0;
	if (firstLine < 0 || firstLine > endLine || endLine >= image->LineCount) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"edge span outside the image", endLine);
	}
	std::vector<int> edge(static_cast<size_t>(endLine - firstLine), -1);
	const TRunWord* word = image->Line(firstLine);
	for (int y = firstLine; y < endLine; y++) {
		for (; *word != RleLineEnd; word++) {
			if (RunStart(*word) <= x) {
				edge[static_cast<size_t>(y - firstLine)] = RunStart(*word);
			}
		}
		word++;
	}
	int first = -1;
	int last = -1;
	int lowest = -1;
	for (int y = firstLine; y < endLine; y++) {
		const int e = edge[static_cast<size_t>(y - firstLine)];
		if (e < 0) {
			continue;
		}
		if (first < 0) {
			first = y;
		}
		last = y;
		if (lowest < 0 || e < edge[static_cast<size_t>(lowest - firstLine)]) {
			lowest = y;
		}
	}
	if (first < 0) {
		return false;
	}
	const int half = (endLine - firstLine) / 2;
	const int start = lowest - firstLine < half ? lowest : first;
	const int end = lowest - firstLine < half ? last : lowest;
	if (end <= start) {
		return false;
	}
	reduceSlope(static_cast<int64>(edge[static_cast<size_t>(end - firstLine)]) -
					edge[static_cast<size_t>(start - firstLine)],
				end - start, a, b);
	int unused = 0;
	return CRLEImageData::Shear(image, a, b, 0, 1, shift, unused);
}

int CQRCodeImagePreparer::ScoreTimingPattern(const CRLEImageData& image, const CRect& band, bool fromStart,
											 double moduleSize, int& length)
{
	if (band.left < 0 || band.left >= band.right || band.right > image.Width || band.top < 0 ||
		band.top >= band.bottom || band.bottom > image.LineCount) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"timing band outside the image", band.right);
	}
	const int threshold = (band.bottom - band.top) / 2;
	std::vector<bool> darkColumns;
	for (int x = band.left; x < band.right; x++) {
		darkColumns.push_back(image.CountBlackInRect(CRect(x, band.top, x + 1, band.bottom)) >= threshold);
	}
	if (!fromStart) {
		std::reverse(darkColumns.begin(), darkColumns.end());
	}
	std::vector<int> runs;
	std::vector<bool> colours;
	for (size_t i = 0; i < darkColumns.size(); i++) {
		if (i == 0 || darkColumns[i] != darkColumns[i - 1]) {
			runs.push_back(0);
			colours.push_back(darkColumns[i]);
		}
		runs.back()++;
	}
	const int wholeModule = static_cast<int>(std::floor(moduleSize));
	int acc = 0;
	int wrong = 0;
	bool expected = false;
	int count = 0;
	int total = 0;
	int errors = 0;
	const auto isTimingCount = [](int n) { return n == 4 || n == 6 || n == 8 || n == 10; };
	size_t next = 0;
	while (true) {
		const bool joins = next < runs.size() &&
						   (acc == 0 || std::fabs(moduleSize - (acc + runs[next])) <= std::fabs(moduleSize - acc));
		if (joins) {
			acc += runs[next];
			if (colours[next] != expected) {
				wrong += runs[next];
			}
			next++;
			continue;
		}
		const int err = std::abs(wholeModule - acc) + wrong;
		// The pattern ends at a module that is half wrong; on modules of 3 pixels whose dark parts print
		// thick, a light module of 2 pixels is one pixel off and still a module.
		if (isTimingCount(count) && err >= acc / 2 && 2 * err >= wholeModule) {
			break;
		}
		// A timing pattern ends dark: a light module that the band's end cuts off is the quiet zone.
		if (next >= runs.size() && isTimingCount(count) && !expected) {
			break;
		}
		count++;
		total += acc;
		errors += err;
		if (next >= runs.size()) {
			break;
		}
		expected = !expected;
		acc = 0;
		wrong = 0;
	}
	length = total;
	if (!isTimingCount(count) || total == 0) {
		return 0;
	}
	return static_cast<int>(100LL * (2LL * total - errors) / (2LL * total));
}

bool CQRCodeImagePreparer::DeskewMicroQR(CRLEImageHolder& image)
{
	const CQRCodePattern p = FinderPatterns[0];
	if (!p.IsValid()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid Micro QR finder pattern", 0);
	}
	const CPoint c = p.GetModuleOrigin();
	int a = 0;
	int b = 1;
	int shiftX = 0;
	if (!StraightenLeftEdge(image, c.x, p.top, std::min(p.bottom, image->LineCount - 1), a, b, shiftX)) {
		return false;
	}
	const CPoint left = MapPointThroughShear(CPoint(p.left, c.y), a, b, 0, 1, shiftX, 0);
	const CPoint right = MapPointThroughShear(CPoint(p.right, c.y), a, b, 0, 1, shiftX, 0);
	CRLEImageHolder transposed = CRLEImageData::Transpose(*image);
	CRLEImageHolder sheared = transposed;
	int topA = 0;
	int topB = 1;
	int shiftY = 0;
	if (left.x < 0 || right.x < left.x ||
		!StraightenLeftEdge(sheared, left.y, left.x, std::min(right.x, sheared->LineCount - 1), topA, topB, shiftY)) {
		return false;
	}
	// A turned symbol's top edge leans about as much as its left edge. One leaning far more was measured
	// on a rounded corner of the finder pattern; the whole top edge straightens the symbol afterwards.
	if (std::fabs(static_cast<double>(topA) / topB) <=
		2 * std::fabs(static_cast<double>(a) / b) + MaxEdgeSlopeDifference) {
		transposed = sheared;
	}
	image = CRLEImageData::Transpose(*transposed);
	return FindFinderPatterns(image) && IsMicro;
}

int CQRCodeImagePreparer::MeasureLeftEdgeSlope(const CRLEImageData& image, int firstLine, int& a, int& b)
{
	a = 0;
	b = 1;
	// The first black column of every line: no pixel of the symbol lies left of its left edge, and the
	// dark modules of the finder pattern and of the timing column touch it.
	std::vector<CPoint> points;
	for (int y = std::max(firstLine, 0); y < image.LineCount; y++) {
		const TRunWord* word = image.Line(y);
		if (*word != RleLineEnd) {
			points.push_back(CPoint(RunStart(*word), y));
		}
	}
	if (points.size() < 2) {
		return 0;
	}
	// The edge is the side of the hull that bounds the points on the left (x as a function of y) which
	// touches the most points.
	std::vector<CPoint> hull;
	for (const CPoint& p : points) {
		while (hull.size() >= 2) {
			const CPoint& o = hull[hull.size() - 2];
			const CPoint& m = hull.back();
			const int64 cross =
				static_cast<int64>(m.y - o.y) * (p.x - o.x) - static_cast<int64>(m.x - o.x) * (p.y - o.y);
			if (cross > 0) {
				break;
			}
			hull.pop_back();
		}
		hull.push_back(p);
	}
	int bestCount = 0;
	for (size_t i = 0; i + 1 < hull.size(); i++) {
		const CPoint& p0 = hull[i];
		const CPoint& p1 = hull[i + 1];
		const int64 span = p1.y - p0.y;
		int count = 0;
		for (const CPoint& p : points) {
			// Distance in x from the line through p0 and p1, in units of 1 / span; no point lies left of it.
			const int64 offset = static_cast<int64>(p.x - p0.x) * span - static_cast<int64>(p1.x - p0.x) * (p.y - p0.y);
			if (offset <= span) {
				count++;
			}
		}
		if (count > bestCount) {
			bestCount = count;
			reduceSlope(static_cast<int64>(p1.x) - p0.x, span, a, b);
		}
	}
	return bestCount;
}

bool CQRCodeImagePreparer::RefineMicroQRSkew(CRLEImageHolder& image)
{
	// The finder pattern's own edges are short: over the whole symbol their slopes leave the far timing
	// modules a module off. The left and top edges of the whole symbol give the slopes again, and the
	// straightened image is kept when it still shows the finder pattern in its corner.
	const CQRCodePattern p = FinderPatterns[0];
	const CQRCodeFinderPatterns before = FinderPatterns;
	double mw = 0;
	double mh = 0;
	p.GetModuleSize(mw, mh);
	CRLEImageHolder refined = image;
	int a = 0, b = 1, c = 0, d = 1;
	const int minimumTouches = static_cast<int>(3 * std::max(mw, mh));
	if (MeasureLeftEdgeSlope(*refined, p.top, a, b) < minimumTouches) {
		a = 0;
	}
	int shiftX = 0, shiftY = 0, unused = 0;
	if (a != 0 && !CRLEImageData::Shear(refined, a, b, 0, 1, shiftX, unused)) {
		return true;
	}
	CRLEImageHolder transposed = CRLEImageData::Transpose(*refined);
	if (MeasureLeftEdgeSlope(*transposed, p.left, c, d) < minimumTouches) {
		c = 0;
	}
	if (c != 0 && !CRLEImageData::Shear(transposed, c, d, 0, 1, shiftY, unused)) {
		return true;
	}
	if (a == 0 && c == 0) {
		return true;
	}
	refined = CRLEImageData::Transpose(*transposed);
	if (FindFinderPatterns(refined) && IsMicro && FinderPatterns[0].left < refined->Width / 2 &&
		FinderPatterns[0].top < refined->LineCount / 2) {
		image = refined;
		return true;
	}
	FinderPatterns = before;
	IsMicro = true;
	return true;
}

bool CQRCodeImagePreparer::OrientMicroQR(CRLEImageHolder& image)
{
	const CQRCodePattern p = FinderPatterns[0];
	if (!p.IsValid()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid Micro QR finder pattern", 0);
	}
	double mw = 0;
	double mh = 0;
	p.GetModuleSize(mw, mh);
	const int w1 = static_cast<int>(std::floor(mw + 0.5));
	const int h1 = static_cast<int>(std::floor(mh + 0.5));
	if (w1 == 0 || h1 == 0) {
		return false;
	}
	const CRLEImageData& work = *image;
	const CRLEImageHolder transposed = CRLEImageData::Transpose(work);
	const int W = work.Width;
	const int H = work.LineCount;
	// A band that would be empty or leave the image holds no timing pattern.
	const auto score = [](const CRLEImageData& source, const CRect& band, bool fromStart, double m) {
		if (band.left < 0 || band.top < 0 || band.left >= band.right || band.top >= band.bottom ||
			band.right > source.Width || band.bottom > source.LineCount) {
			return 0;
		}
		int length = 0;
		return ScoreTimingPattern(source, band, fromStart, m, length);
	};
	const int scores[4] = {
		score(work, CRect(p.right, p.top, W, p.top + h1), true, mw) +
			score(*transposed, CRect(p.bottom, p.left, H, p.left + w1), true, mh),
		score(work, CRect(0, p.top, p.left, p.top + h1), false, mw) +
			score(*transposed, CRect(p.bottom, p.right - w1, H, p.right), false, mh),
		score(work, CRect(p.right, p.bottom - h1, W, p.bottom), true, mw) +
			score(*transposed, CRect(0, p.left, p.top, p.left + w1), true, mh),
		score(work, CRect(0, p.bottom - h1, p.left, p.bottom), false, mw) +
			score(*transposed, CRect(0, p.right - w1, p.top, p.right), false, mh),
	};
	int best = 0;
	for (int i = 1; i < 4; i++) {
		if (scores[i] > scores[best]) {
			best = i;
		}
	}
	if (scores[best] == 0) {
		return false;
	}
	if (best == 1 || best == 3) {
		CRLEImageData::MirrorHorizontally(image);
		FinderPatterns.Mirror(image->Width, image->LineCount, true);
	}
	if (best == 2 || best == 3) {
		CRLEImageData::FlipVertically(image);
		FinderPatterns.Mirror(image->Width, image->LineCount, false);
	}
	return true;
}

} // namespace Barcodes_PAVO4
