#include "QRCodePatternsDetector.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Barcodes_PAVO4 {

namespace {

int roundAway(double value)
{
	return static_cast<int>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

struct TSegment {
	int x1, y1, x2, y2;
	int Length() const { return std::abs((x2 - x1) + (y2 - y1) + 1); }
};

struct TRun {
	int s, e;
};

// The segments of one pattern on consecutive lines.
typedef std::vector<TSegment> CPatternCandidate;

// Lines are scanned top down, so a candidate whose last segment lies more than its tolerance above the
// current line can never grow again: it leaves the open list, which keeps noisy images linear in their
// segment count. Open candidates are tried in the order they were started.
void addSegment(std::vector<CPatternCandidate>& candidates, std::vector<size_t>& open, const TSegment& segment,
				TQRCodePatternKind kind)
{
	size_t kept = 0;
	bool added = false;
	for (size_t k = 0; k < open.size(); k++) {
		CPatternCandidate& candidate = candidates[open[k]];
		const TSegment& last = candidate.back();
		const int length = last.x2 - last.x1 + 1;
		int tolerance = roundAway(kind == QPK_Finder ? length * 0.1 : length / 3.0);
		if (tolerance <= 1) {
			tolerance = 2;
		}
		if (segment.y1 > last.y1 + tolerance) {
			continue;
		}
		open[kept++] = open[k];
		if (!added && std::abs(last.x1 - segment.x1) <= tolerance && std::abs(last.x2 - segment.x2) <= tolerance) {
			candidate.push_back(segment);
			added = true;
		}
	}
	open.resize(kept);
	if (!added) {
		open.push_back(candidates.size());
		candidates.push_back(CPatternCandidate(1, segment));
	}
}

// The segment a run triple stands for, or false when its proportions do not fit the kind.
bool testTriple(const TRun& p, const TRun& c, const TRun& n, int y, TQRCodePatternKind kind, TSegment& segment)
{
	if (kind == QPK_Finder) {
		const int w = c.e - c.s;
		const int leftPart = c.s - p.s;
		const int rightPart = n.e - c.e;
		if (leftPart <= w && rightPart <= w && leftPart + rightPart >= w) {
			segment = TSegment{p.s, y, n.e, y};
			return true;
		}
		return false;
	}
	if (kind != QPK_Alignment) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid QR pattern kind", kind);
	}
	const int g1 = c.s - p.e;
	const int w = c.e - c.s;
	const int g2 = n.s - c.e;
	const int tolerance = std::max(1, roundAway(g1 * 0.5));
	if (g1 - tolerance <= w && w <= g1 + tolerance && g1 - tolerance <= g2 && g2 <= g1 + tolerance) {
		segment = TSegment{p.e, y, n.s, y};
		return true;
	}
	return false;
}

// One representative segment per candidate tall enough for its width.
bool scanLines(const CRLEImageData& image, const CRect& rect, TQRCodePatternKind kind, std::vector<TSegment>& result)
{
	std::vector<CPatternCandidate> candidates;
	std::vector<size_t> open;
	std::vector<TRun> runs;
	const TRunWord* word = image.Runs();
	for (int y = 0; y < image.LineCount; y++) {
		runs.clear();
		for (; *word != RleLineEnd; word++) {
			runs.push_back(TRun{RunStart(*word), RunEnd(*word)});
		}
		word++;
		if (y < rect.top || y >= rect.bottom) {
			continue;
		}
		const int count = static_cast<int>(runs.size());
		for (int i = 1; i + 1 < count; i++) {
			const TRun& p = runs[i - 1];
			const TRun& c = runs[i];
			const TRun& n = runs[i + 1];
			if (p.e < rect.left || n.s > rect.right) {
				continue;
			}
			TSegment segment;
			if (testTriple(p, c, n, y, kind, segment)) {
				addSegment(candidates, open, segment, kind);
			}
			if (kind == QPK_Finder && i + 2 < count) {
				const TRun& n2 = runs[i + 2];
				const int gap = n.s - c.e;
				if (n2.s <= rect.right && gap <= (n.e - c.s) / 3 &&
					testTriple(p, TRun{c.s, n.e}, n2, y, kind, segment)) {
					addSegment(candidates, open, segment, kind);
				}
			}
		}
	}
	for (const CPatternCandidate& candidate : candidates) {
		const TSegment& first = candidate.front();
		const TSegment& last = candidate.back();
		const int height = last.y1 + 1 - first.y1;
		if (first.Length() * 0.2 > height) {
			continue;
		}
		double x1 = 0;
		double x2 = 0;
		for (const TSegment& segment : candidate) {
			x1 += segment.x1;
			x2 += segment.x2;
		}
		const int y = (first.y1 + last.y1) / 2;
		result.push_back(TSegment{roundAway(x1 / candidate.size()), y, roundAway(x2 / candidate.size()), y});
	}
	return !result.empty();
}

int64 area(const CQRCodePattern& pattern)
{
	return std::llabs(static_cast<int64>(pattern.right - pattern.left) * (pattern.bottom - pattern.top));
}

void filterFinders(std::vector<CQRCodePattern>& result)
{
	if (result.size() < 4) {
		return;
	}
	std::stable_sort(result.begin(), result.end(),
					 [](const CQRCodePattern& a, const CQRCodePattern& b) { return area(a) < area(b); });
	if (area(result[0]) < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"empty QR finder pattern", 0);
	}
	size_t best = 0;
	double bestSpread = 0;
	for (size_t i = 0; i + 2 < result.size(); i++) {
		const double spread = static_cast<double>(area(result[i + 2]) - area(result[i])) / area(result[i]);
		if (i == 0 || spread < bestSpread) {
			best = i;
			bestSpread = spread;
		}
	}
	result = std::vector<CQRCodePattern>(result.begin() + best, result.begin() + best + 3);
}

void filterAlignment(const CRLEImageData& image, std::vector<CQRCodePattern>& result)
{
	for (size_t i = result.size(); i-- > 0;) {
		const CQRCodePattern& pattern = result[i];
		double mw = 0;
		double mh = 0;
		pattern.GetModuleSize(mw, mh);
		const int limit = roundAway(1.8 * mw * mh);
		const int right = std::max(pattern.right - 1, pattern.left + 1);
		const int bottom = std::max(pattern.bottom - 1, pattern.top + 1);
		const CRect inner(pattern.left + 1, pattern.top + 1, std::min(right, image.Width),
						  std::min(bottom, image.LineCount));
		const int black = inner.left < inner.right && inner.top < inner.bottom ? image.CountBlackInRect(inner) : 0;
		if (black > limit) {
			result.erase(result.begin() + static_cast<std::ptrdiff_t>(i));
		}
	}
}

} // namespace

int CQRCodePatternsDetector::FindPatterns(const TQRDetectorImages& images, const CRect& rect, TQRCodePatternKind kind,
										  std::vector<CQRCodePattern>& result)
{
	result.clear();
	std::vector<TSegment> horizontal;
	if (!scanLines(*images.image, rect, kind, horizontal)) {
		return 0;
	}
	std::vector<TSegment> vertical;
	if (!scanLines(*images.transposed, CRect(rect.top, rect.left, rect.bottom, rect.right), kind, vertical)) {
		return 0;
	}
	for (TSegment& segment : vertical) {
		segment = TSegment{segment.y1, segment.x1, segment.y2, segment.x2};
	}
	const int h = kind == QPK_Finder ? 7 : 3;
	for (const TSegment& q : horizontal) {
		for (const TSegment& p : vertical) {
			const int lq = q.Length();
			const int lp = p.Length();
			if (lq * 0.6 > lp || lq < lp * 0.6) {
				continue;
			}
			const int d = p.x1;
			const int e = q.y1;
			if (d < q.x1 || d > q.x2 || e < p.y1 || e > p.y2) {
				continue;
			}
			const int f = std::abs((q.x1 + q.x2) / 2 - d + (q.y1 + q.y2) / 2 - e);
			const int g = std::abs((p.x1 + p.x2) / 2 - d + (p.y1 + p.y2) / 2 - e);
			if (f <= lq / h && g <= lp / h) {
				result.push_back(CQRCodePattern(CRect(q.x1, p.y1, q.x2, p.y2), kind));
			}
		}
	}
	if (kind == QPK_Finder) {
		filterFinders(result);
	} else {
		filterAlignment(*images.image, result);
	}
	return static_cast<int>(result.size());
}

} // namespace Barcodes_PAVO4
