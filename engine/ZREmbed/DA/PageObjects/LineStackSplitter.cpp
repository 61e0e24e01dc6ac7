#include "LineStackSplitter.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <ZObj/Array.h>
#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

using ZObj::CRect;

namespace {

const uint32_t LineKinds = 0x2400;
const uint32_t StackKinds = 0x900;
const uint32_t TextKinds = 0x1200;
const uint32_t UnderlineBit = 0x4;
const uint32_t BandKinds = 0x1880;

bool flag2()
{
	return CDAParameters::Current().Flag20;
}

TRowSegmenterParams bandParams(int32_t valleyNum, int32_t valleyDen, int32_t edgeNum, int32_t edgeDen,
							   int32_t lengthNum, int32_t lengthDen, int32_t boundaryNum, int32_t boundaryDen,
							   int32_t minLength)
{
	return TRowSegmenterParams{
		8, 50,		 {valleyNum, valleyDen}, {edgeNum, edgeDen}, {lengthNum, lengthDen}, {boundaryNum, boundaryDen},
		6, minLength};
}

} // namespace

CLineStackSplitterParams::CLineStackSplitterParams(const CHugeRLEImage* pageImage, int32_t mode)
	: PageImage(pageImage), Mode(mode)
{
	if (mode == 1) {
		peakShare = {2, 10};
		weakShare = {5, 10};
		weakBandShare = {3, 8};
		coverShare = {6, 20};
		heightSpread = {3, 4};
		spacingSpread = {3, 4};
		Bands = bandParams(3, 16, 1, 24, 7, 10, 3, 8, ScaleByResolution(2, 72));
	} else {
		SetDefaults();
	}
}

void CLineStackSplitterParams::SetDefaults()
{
	const bool set = flag2();
	peakShare = {3, 10};
	weakShare = {7, 10};
	weakBandShare = {1, 4};
	coverShare = {8, 20};
	heightSpread = set ? TSplitterRatio{3, 5} : TSplitterRatio{1, 2};
	spacingSpread = {1, 2};
	Bands = set ? bandParams(1, 7, 1, 16, 3, 5, 1, 4, ScaleByResolution(2, 72))
				: bandParams(1, 8, 1, 16, 3, 5, 1, 4, ScaleByResolution(3, 72));
}

bool CLineStackSplitter::JoinNeighbour(CRect& rect, const CImageObject& l, const CImageObject& s)
{
	if ((s.KindFlags & TextKinds) == 0 || !(l.top < s.bottom && s.top < l.bottom)) {
		return false;
	}
	// Similar mean run length.
	const int64_t pS = s.PixelCount, rS = s.RunCount, pL = l.PixelCount, rL = l.RunCount;
	if (!(pS * rL < 2 * rS * pL && rS * pL < 2 * pS * rL)) {
		return false;
	}
	const int32_t hmin = std::min(l.Height(), s.Height());
	const int32_t gap = std::max(s.left - l.right, l.left - s.right);
	bool joins = false;
	if (!flag2()) {
		joins = hmin > 2 * gap;
	} else {
		joins = hmin > gap || (6 * hmin > gap && s.right + 2 > rect.left && rect.right + 2 > s.left &&
							   s.bottom - 1 > rect.top && rect.bottom - 1 > s.top);
	}
	if (joins) {
		rect.left = std::min(rect.left, s.left);
		rect.right = std::max(rect.right, s.right);
	}
	return joins;
}

bool CLineStackSplitter::ExtendByNeighbours(CRect& rect, const CImageObject& l)
{
	const int32_t reach = CDAParameters::Current().Resolution / 3;
	bool joined = false;
	for (const CImageObject* s = l.GetPreviousSibling(); s != nullptr; s = s->GetPreviousSibling()) {
		if (s->bottom <= l.top && l.top - s->top >= reach) {
			break;
		}
		joined |= JoinNeighbour(rect, l, *s);
	}
	for (const CImageObject* s = l.GetNextSibling(); s != nullptr && s->top < l.bottom; s = s->GetNextSibling()) {
		joined |= JoinNeighbour(rect, l, *s);
	}
	return joined;
}

bool CLineStackSplitter::TrySplit(const CLineStackSplitterParams& params, CImageObject* l,
								  const CImageObject* underlines)
{
	ZOBJ_ASSERT(l != nullptr);
	const int64_t k = params.Mode == 0 ? 4 : 3;
	const int64_t m = flag2() ? 5 : 4;
	const int64_t w = l->Width();
	const int64_t h = l->Height();
	const int32_t r = CDAParameters::Current().Resolution;
	if ((l->KindFlags & LineKinds) != 0 || (l->KindFlags & StackKinds) == 0 || 25 * h < r / 4 ||
		4LL * l->RunCount < 5 * w || m * l->TopEdgePixelCount < 5 * w || k * l->PixelCount > h * l->RunCount) {
		return false;
	}
	CRect rect = l->Rect();
	if (ExtendByNeighbours(rect, *l) && flag2()) {
		ExtendByNeighbours(rect, *l);
	}
	CLineStackAnalyzer analyzer(params, rect, l);
	if (!analyzer.IsLineStack()) {
		return false;
	}
	if (underlines != nullptr) {
		for (const CImageObject* u = underlines->GetFirstChild(); u != nullptr; u = u->GetNextSibling()) {
			if ((u->KindFlags & UnderlineBit) != 0 && u->left < l->right && l->left < u->right && u->top < l->bottom &&
				l->top < u->bottom) {
				return false;
			}
		}
	}
	return analyzer.Split();
}

CLineStackAnalyzer::CLineStackAnalyzer(const CLineStackSplitterParams& params, const CRect& examined,
									   CImageObject* object)
	: params(params), rect(examined), object(object)
{
	const CHugeRLEImage* image = params.PageImage;
	ZOBJ_ASSERT(image != nullptr);
	// The band analysis reads rows of the page; the rectangle is kept inside it.
	rect.left = std::max(rect.left, 0);
	rect.top = std::max(rect.top, 0);
	rect.right = std::min(rect.right, image->Width());
	rect.bottom = std::min(rect.bottom, image->Height());
	if (rect.right <= rect.left || rect.bottom <= rect.top) {
		rect = CRect(0, 0, 0, 0);
		return;
	}
	ZObj::CArray<const TRleRun*> lines;
	lines.Add(nullptr, rect.bottom);
	for (int32_t y = rect.top; y < rect.bottom; y++) {
		lines[y] = image->Line(y);
	}
	bands.Segment(lines.GetPtr(), rect, params.Bands, CDAParameters::Current().Resolution, flag2());
}

bool CLineStackAnalyzer::IsLineStack() const
{
	const int64_t n = bands.IntervalCount();
	if (n <= 1) {
		return false;
	}
	const int64_t width = rect.Width();
	const int64_t height = rect.Height();
	// Band strength.
	int64_t largest = 0;
	for (int i = 0; i < n; i++) {
		largest = std::max<int64_t>(largest, bands.Interval(i).Peak);
	}
	int64_t strong = 0;
	if (largest * params.peakShare.Den >= params.peakShare.Num * width) {
		for (int i = 0; i < n; i++) {
			strong += largest * params.weakShare.Num < bands.Interval(i).Peak * int64_t(params.weakShare.Den) ? 1 : 0;
		}
	}
	const int64_t allowedWeak =
		(n * params.weakBandShare.Num + params.weakBandShare.Den - 1) / params.weakBandShare.Den;
	if (n - strong > allowedWeak) {
		return false;
	}
	// Band heights.
	int64_t total = 0, tallest = 0, lowest = INT64_MAX;
	for (int i = 0; i < n; i++) {
		const int64_t bandHeight = bands.Interval(i).End - bands.Interval(i).Start;
		total += bandHeight;
		tallest = std::max(tallest, bandHeight);
		lowest = std::min(lowest, bandHeight);
	}
	if (7 * width < 12 * tallest || total * params.coverShare.Den < params.coverShare.Num * height ||
		(tallest - lowest) * params.heightSpread.Den > params.heightSpread.Num * tallest) {
		return false;
	}
	// Band spacing.
	int64_t widest = INT64_MIN, narrowest = INT64_MAX;
	for (int i = 1; i < n; i++) {
		const TRowInterval& a = bands.Interval(i - 1);
		const TRowInterval& b = bands.Interval(i);
		const int64_t g = ((b.Start + b.End) - (a.Start + a.End)) / 2;
		widest = std::max(widest, g);
		narrowest = std::min(narrowest, g);
	}
	if ((widest - narrowest) * params.spacingSpread.Den > params.spacingSpread.Num * widest) {
		return false;
	}
	// Density of the object itself.
	const int64_t lw = object->Width();
	const int64_t lh = object->Height();
	const int64_t runs = object->RunCount;
	const int64_t edges = object->TopEdgePixelCount;
	if (runs >= 3 * std::max(n * lw, lh) || lh * (runs + edges) >= 30 * n * object->PixelCount) {
		return false;
	}
	return edges < n * lw * (flag2() ? 3 : 2);
}

bool CLineStackAnalyzer::Split()
{
	CImageObject collected;
	for (int i = 0; i < bands.IntervalCount(); i++) {
		const int32_t y0 = rect.top + bands.Interval(i).Start;
		const int32_t y1 = rect.top + bands.Interval(i).End;
		if (object->top <= y0 && y1 <= object->bottom) {
			collected.AddChildLast(new CImageObject(CRect(object->left, y0, object->right, y1)));
		}
	}
	const int32_t c = collected.ChildCount();
	CImageObject* parent = object->GetParentObject();
	// Without a band inside the object's rows or a list to put the bands in, the object stays as it is.
	if (c == 0 || parent == nullptr) {
		return false;
	}
	for (CImageObject* band = collected.GetFirstChild(); band != nullptr; band = band->GetNextSibling()) {
		band->PixelCount = object->PixelCount / c;
		band->RunCount = object->RunCount / c;
		band->TopEdgePixelCount = object->TopEdgePixelCount / c;
		band->MaxRunLength = object->MaxRunLength;
		band->KindFlags = BandKinds;
	}
	while (CImageObject* band = collected.GetFirstChild()) {
		band->Detach();
		parent->InsertChildBefore(object, band);
	}
	delete object;
	return true;
}

} // namespace DAEmbed_PAVO4
