#include "GeometryOrientationStatistics.h"

#include <ZREmbed/DA/Segmentation/SixKnotScore.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace DAEmbed_PAVO4 {

namespace {

using PAVO4::CTextBlock;
using PAVO4::CTextLayout;
using ZObj::CRect;

// Bit of a block's attributes that marks vertical text.
const uint32_t VerticalTextAttribute = 0x1;

bool IsWide(const CRect& rect)
{
	return static_cast<long long>(rect.right) - rect.left >= 3 * (static_cast<long long>(rect.bottom) - rect.top);
}

// Smallest left and largest right over the region's rectangles, top of the first and bottom of the last;
// all zero without rectangles.
CRect BlockBounds(const CTextBlock& block)
{
	const PAVO4::CRectRegion& region = block.Region;
	if (region.IsEmpty()) {
		return CRect(0, 0, 0, 0);
	}
	CRect bounds(region[0].left, region.FirstTop(), region[0].right, region.LastBottom());
	for (int i = 1; i < region.Size(); i++) {
		bounds.left = std::min(bounds.left, region[i].left);
		bounds.right = std::max(bounds.right, region[i].right);
	}
	return bounds;
}

// Pieces of the rectangles cut at every top and bottom edge, sorted by top and left, with the pieces of
// one band that overlap or touch joined.
std::vector<CRect> DisjointPieces(const ZObj::CArray<CRect>& rects)
{
	std::vector<int> edges;
	for (const CRect& rect : rects) {
		if (!rect.IsEmpty()) {
			edges.push_back(rect.top);
			edges.push_back(rect.bottom);
		}
	}
	std::sort(edges.begin(), edges.end());
	edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
	std::vector<CRect> pieces;
	for (const CRect& rect : rects) {
		if (rect.IsEmpty()) {
			continue;
		}
		std::vector<int>::const_iterator edge = std::upper_bound(edges.begin(), edges.end(), rect.top);
		int top = rect.top;
		for (; edge != edges.end() && *edge <= rect.bottom; ++edge) {
			ZOBJ_ASSERT(*edge > top);
			pieces.emplace_back(rect.left, top, rect.right, *edge);
			top = *edge;
		}
	}
	std::sort(pieces.begin(), pieces.end(),
			  [](const CRect& a, const CRect& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
	std::vector<CRect> joined;
	for (const CRect& piece : pieces) {
		if (!joined.empty() && joined.back().top == piece.top && piece.left <= joined.back().right) {
			joined.back().right = std::max(joined.back().right, piece.right);
		} else {
			joined.push_back(piece);
		}
	}
	return joined;
}

// The fuzzy score of a page with m regular lines whose wide lines hold `percent` of the page's runs.
double FuzzyScore(long long m, long long percent)
{
	const int clampedM = static_cast<int>(std::min<long long>(m, 1000000));
	const int clampedPercent = static_cast<int>(std::min<long long>(percent, 1000000));
	return (ScoreOnSixKnots(clampedM, 0, 2, 4, 10, 40, 100) + ScoreOnSixKnots(clampedPercent, 0, 10, 20, 40, 60, 100)) *
		   0.25;
}

} // namespace

double CGeometryOrientationStatistics::GetStatistic()
{
	if (!computed) {
		statistic = Compute();
		computed = true;
	}
	return statistic;
}

long long CountRunsInRects(const PAVO4::CRleImage& page, const ZObj::CArray<CRect>& rects)
{
	if (page.IsNull()) {
		return 0;
	}
	ZObj::CArray<const PAVO4::TRleRun*> rows;
	PAVO4::CollectRleLineStarts(page, rows);
	long long count = 0;
	for (const CRect& piece : DisjointPieces(rects)) {
		const int bottom = std::min<int>(piece.bottom, page.Height());
		for (int y = std::max<int>(piece.top, 0); y < bottom; y++) {
			for (const PAVO4::TRleRun* run = rows[y]; !PAVO4::IsRleTerminator(*run) && run->Start < piece.right;
				 run++) {
				if (run->End > piece.left) {
					count++;
				}
			}
		}
	}
	return count;
}

long long UnionArea(const ZObj::CArray<CRect>& rects)
{
	long long area = 0;
	const std::vector<CRect> pieces = DisjointPieces(rects);
	for (size_t i = 0; i < pieces.size();) {
		// One band: its pieces are sorted by left; join the overlapping ones and add their widths.
		size_t end = i;
		long long covered = 0;
		int spanLeft = pieces[i].left;
		int spanRight = pieces[i].right;
		for (; end < pieces.size() && pieces[end].top == pieces[i].top; end++) {
			if (pieces[end].left > spanRight) {
				covered += static_cast<long long>(spanRight) - spanLeft;
				spanLeft = pieces[end].left;
			}
			spanRight = std::max(spanRight, pieces[end].right);
		}
		covered += static_cast<long long>(spanRight) - spanLeft;
		area += covered * (static_cast<long long>(pieces[i].bottom) - pieces[i].top);
		i = end;
	}
	return area;
}

double CEuroGeometryOrientationStatistics::Compute()
{
	const int width = page.IsNull() ? 0 : page.Width();
	const int height = page.IsNull() ? 0 : page.Height();
	const long long pageArea = static_cast<long long>(width) * height;
	const long long pageRuns = page.GetDataLength();

	// Narrow blocks (at most a quarter of their lines wide) and the wide lines of all blocks.
	ZObj::CArray<CRect> narrow;
	ZObj::CArray<CRect> wide;
	for (int b = 0; b < layout.Blocks.Size(); b++) {
		const CTextBlock& block = layout.Blocks[b];
		const int lines = block.LineImages.Size();
		int wideLines = 0;
		for (int i = 0; i < lines; i++) {
			const CRect& rect = block.LineImages[i].Rect;
			if (IsWide(rect)) {
				wideLines++;
				wide.Add(rect);
			}
		}
		if (wideLines <= lines / 4) {
			narrow.Add(BlockBounds(block));
		}
	}

	// The page area near narrow blocks.
	ZObj::CArray<CRect> widened;
	for (const CRect& rect : narrow) {
		CRect grown(rect.left - width / 5, rect.top - height / 20, rect.right + width / 5, rect.bottom + height / 20);
		grown.right = std::max(grown.right, grown.left);
		grown.bottom = std::max(grown.bottom, grown.top);
		CRect clipped;
		if (clipped.IntersectRect(grown, CRect(0, 0, width, height))) {
			widened.Add(clipped);
		}
	}
	const long long narrowArea = UnionArea(widened);

	if (wide.IsEmpty()) {
		return pageArea < 2 * narrowArea && narrow.Size() >= 10 ? -1.0 : -0.5;
	}

	// Regular lines: lines of blocks with more than two lines, about as high as the typical wide line and
	// more than five times as wide as high.
	std::vector<int> heights;
	for (const CRect& rect : wide) {
		heights.push_back(rect.bottom - rect.top);
	}
	std::sort(heights.begin(), heights.end());
	const long long typical = heights[(heights.size() - 1) / 2];
	ZObj::CArray<CRect> regular;
	for (int b = 0; b < layout.Blocks.Size(); b++) {
		const CTextBlock& block = layout.Blocks[b];
		if (block.LineImages.Size() <= 2) {
			continue;
		}
		for (int i = 0; i < block.LineImages.Size(); i++) {
			const CRect& rect = block.LineImages[i].Rect;
			const long long lineHeight = static_cast<long long>(rect.bottom) - rect.top;
			const long long lineWidth = static_cast<long long>(rect.right) - rect.left;
			if (lineHeight > typical / 2 && lineHeight < 2 * typical && lineWidth > 5 * lineHeight) {
				regular.Add(rect);
			}
		}
	}

	const long long wideRuns = CountRunsInRects(page, wide);
	const long long regularRuns = CountRunsInRects(page, regular);
	if (wide.Size() >= 20 && 5 * regularRuns > 4 * pageRuns && regular.Size() >= 10) {
		return 1.0;
	}
	if (wide.Size() >= 10 && 2 * wideRuns > pageRuns && regular.Size() >= 4) {
		return 0.5;
	}
	const long long percent = 100 * wideRuns / std::max<long long>(1, pageRuns);
	if (regular.IsEmpty()) {
		if (pageArea < 2 * narrowArea && narrow.Size() >= 10 && wide.Size() == 1) {
			return -1.0;
		}
		if (8 * wideRuns < pageRuns && wide.Size() < 5) {
			return -0.5;
		}
	}
	return FuzzyScore(regular.Size(), percent);
}

double CCjkGeometryOrientationStatistics::Compute()
{
	long long horizontal = 0;
	long long vertical = 0;
	for (int b = 0; b < layout.Blocks.Size(); b++) {
		const CTextBlock& block = layout.Blocks[b];
		long long& sum = (block.Attributes & VerticalTextAttribute) != 0 ? vertical : horizontal;
		for (int i = 0; i < block.LineImages.Size(); i++) {
			const CRect& rect = block.LineImages[i].Rect;
			sum += std::llabs((static_cast<long long>(rect.right) - rect.left) *
							  (static_cast<long long>(rect.bottom) - rect.top));
		}
	}
	if (horizontal + vertical == 0) {
		return 0;
	}
	return 0.3 * static_cast<double>(horizontal - vertical) / static_cast<double>(horizontal + vertical);
}

} // namespace DAEmbed_PAVO4
