#include "PageShadow.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Segmentation/SeparatorBuilder.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

using ZObj::CArray;
using ZObj::CRect;

namespace {

const uint32_t VerticalSeparatorBit = 0x8;
const uint32_t MarginSeparatorBit = 0x20;
const uint32_t VerticalFamily = 0x20000028;
const uint32_t HorizontalFamily = 0x10000014;
const uint32_t TextKinds = 0x41200;
const uint32_t ExcludedBit = 0x400000;
const uint32_t ParagraphBit = 0x40000;
// Letter-like neighbours whose area counts as covering a picture candidate.
const uint32_t CoveringKinds = 0x42400;
// Objects beyond a margin line by more than this are outside it.
const int MarginLineSlack = 2;
// An edge line is touched within this many pixels.
const int TouchSlack = 2;

int32_t resolution()
{
	return CDAParameters::Current().Resolution;
}

// floor(value * num / den) for den > 0, rounded toward minus infinity.
int32_t floorShare(int64_t value, const TShadowRatio& ratio)
{
	const int64_t product = value * ratio.Num;
	int64_t quotient = product / ratio.Den;
	if ((product % ratio.Den) != 0 && product < 0) {
		quotient--;
	}
	return static_cast<int32_t>(quotient);
}

// x < a / b as x * b < a, for b > 0.
bool isBelow(int64_t x, int64_t times, const TShadowRatio& ratio)
{
	return x * ratio.Den < times * ratio.Num;
}

int64_t areaOf(const CRect& r)
{
	return static_cast<int64_t>(r.Width()) * r.Height();
}

void transpose(CImageObject& object)
{
	object.SetRect(CRect(object.top, object.left, object.bottom, object.right));
}

bool touchesWithin(const CImageObject& a, const CImageObject& b, int slack)
{
	return a.right + slack > b.left && b.right + slack > a.left && a.bottom + slack > b.top && b.bottom + slack > a.top;
}

} // namespace

CPageShadow::CPageShadow(const CRect& bounds, const CImageObject& separators, int32_t pageWidth, int32_t pageHeight,
						 const CPageShadowParams& params)
	: Inner(bounds), Bounds(bounds), RightLine(bounds.right), LeftLine(0), LeftEdgeLine(nullptr),
	  RightEdgeLine(nullptr), PageWidth(pageWidth), PageHeight(pageHeight), Params(params)
{
	ZOBJ_ASSERT(params.MarginRatio.Den > 0 && 3LL * params.MarginRatio.Num < params.MarginRatio.Den);
	const int32_t r = resolution();
	int32_t dy = floorShare(bounds.Height(), params.MarginRatio);
	dy = std::min(std::max(dy, r / 8), bounds.Height() / 4);
	int32_t dx = floorShare(bounds.Width(), params.MarginRatio);
	dx = std::min(std::max(dx, 2 * r / 3), bounds.Width() / 4);
	Inner.left = bounds.left + dx;
	Inner.right = std::max(bounds.right - dx, Inner.left);
	Inner.top = bounds.top + dy;
	Inner.bottom = std::max(bounds.bottom - dy, Inner.top);
	// Margin lines: the innermost long margin separators on either side.
	const int32_t longLine = 2 * Inner.Height() / 3;
	for (const CImageObject* x = separators.GetFirstChild(); x != nullptr; x = x->GetNextSibling()) {
		if ((x->KindFlags & MarginSeparatorBit) == 0 || x->Height() < longLine) {
			continue;
		}
		if (x->right > Inner.right) {
			RightLine = std::min(RightLine, (x->left + x->right) / 2);
		}
		if (x->left < Inner.left) {
			LeftLine = std::max(LeftLine, (x->left + x->right) / 2);
		}
	}
	CollectEdgeLines(separators);
	const int32_t centre = (Inner.left + Inner.right) / 2;
	for (const CImageObject* line = EdgeLines.GetFirstChild(); line != nullptr; line = line->GetNextSibling()) {
		if (line->Height() < longLine) {
			continue;
		}
		if (LeftEdgeLine == nullptr && line->left < centre) {
			LeftEdgeLine = line;
		}
		if (RightEdgeLine == nullptr && line->right > centre) {
			RightEdgeLine = line;
		}
	}
}

void CPageShadow::CollectEdgeLines(const CImageObject& separators)
{
	const int32_t band = resolution() / 2;
	for (const CImageObject* x = separators.GetFirstChild(); x != nullptr; x = x->GetNextSibling()) {
		if ((x->KindFlags & VerticalSeparatorBit) == 0) {
			continue;
		}
		if (x->right - band <= Inner.left || x->left >= Inner.right - band) {
			CImageObject* copy = x->Clone();
			copy->DeleteAllChildren();
			transpose(*copy);
			EdgeLines.AddChildLast(copy);
		}
	}
	if (!EdgeLines.HasChildren()) {
		return;
	}
	EdgeLines.SortChildrenByPosition();
	// The transposed vertical lines join exactly as horizontal separator pieces do, with a wider tolerance.
	CSeparatorBuilderParams joining;
	joining.AlignTolerance = ScaleByResolution(1, 20);
	joining.GapUnit = ScaleByResolution(1, 1);
	joining.MinLength = ScaleByResolution(1, 1);
	CSeparatorBuilder(&EdgeLines, &joining, nullptr).Build();
	for (CImageObject* line = EdgeLines.GetFirstChild(); line != nullptr; line = line->GetNextSibling()) {
		transpose(*line);
	}
}

bool CPageShadow::isBeyondEdgeLine(const CImageObject& o) const
{
	const CImageObject* lt = LeftEdgeLine;
	const CImageObject* rt = RightEdgeLine;
	if (lt != nullptr && o.right < lt->right && o.top < lt->bottom && lt->top < o.bottom) {
		return true;
	}
	return rt != nullptr && o.left > rt->left && o.top < rt->bottom && rt->top < o.bottom;
}

bool CPageShadow::IsShadowObject(const CImageObject& o) const
{
	const uint32_t kinds = o.KindFlags;
	if ((kinds & ExcludedBit) != 0 || ((kinds & ParagraphBit) != 0 && Params.KeepParagraphs)) {
		return false;
	}
	const bool outsideMarginLines = o.right < LeftLine - MarginLineSlack || o.left > RightLine + MarginLineSlack;
	if ((kinds & TextKinds) != 0) {
		if (CDAParameters::Current().Flag20) {
			return false;
		}
		if (outsideMarginLines && (isBeyondEdgeLine(o) || IsInSideBands(o))) {
			return true;
		}
		return IsCornerObject(o);
	}
	if (outsideMarginLines || isBeyondEdgeLine(o) || IsThinMarginStroke(o)) {
		return true;
	}
	const int sides = (o.top < Inner.top) + (o.bottom > Inner.bottom) + (o.left < Inner.left) + (o.right > Inner.right);
	if (sides < 2) {
		return false;
	}
	if (IsSolidElongated(o)) {
		return true;
	}
	return sides == 2 ? IsPictureByCoverage(*this, o) : IsPictureByProfiles(*this, o);
}

bool CPageShadow::IsCornerObject(const CImageObject& o) const
{
	const int32_t e = ScaleByResolution(8, 72);
	if (o.top > e && o.bottom < PageHeight - e) {
		return false;
	}
	if (o.Width() > PageWidth / 2 || (o.left > e && o.right < PageWidth - e) || o.Height() > PageHeight / 2) {
		return false;
	}
	return (LeftEdgeLine != nullptr && touchesWithin(*LeftEdgeLine, o, TouchSlack)) ||
		   (RightEdgeLine != nullptr && touchesWithin(*RightEdgeLine, o, TouchSlack));
}

bool CPageShadow::IsInSideBands(const CImageObject& o) const
{
	const int32_t e = ScaleByResolution(8, 72);
	if (o.left > e && o.right < PageWidth - e) {
		return false;
	}
	int inBands = 0;
	int children = 0;
	for (const CImageObject* child = o.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		children++;
		inBands += IsInSideBands(*child) ? 1 : 0;
	}
	return inBands >= children / 2;
}

bool CPageShadow::IsThinMarginStroke(const CImageObject& o) const
{
	const int64_t w = o.Width();
	const int64_t h = o.Height();
	const TShadowRatio& thin = Params.ThinRatio;
	if (w * thin.Den > h * thin.Num && (o.bottom < Inner.top || o.top > Inner.bottom)) {
		return o.RunCount < 8 * h;
	}
	if (h * thin.Den > w * thin.Num && (o.right < Inner.left || o.left > Inner.right)) {
		return o.RunCount < 8 * h;
	}
	return false;
}

bool CPageShadow::IsSolidElongated(const CImageObject& o) const
{
	const int64_t w = o.Width();
	const int64_t h = o.Height();
	const int64_t area = w * h;
	const int64_t r = resolution();
	const TShadowRatio& density = Params.SolidDensity;
	const bool dense =
		area * density.Num < static_cast<int64_t>(o.PixelCount) * density.Den || o.PixelCount > 8 * (area + r * r) / 10;
	return dense && (w > 2 * h || h > 2 * w);
}

bool CPageShadow::IsEdgeSeparator(const CImageObject& x, int32_t dx, int32_t dy) const
{
	if ((x.KindFlags & VerticalFamily) != 0) {
		return x.left <= dx || x.right + dx >= PageWidth;
	}
	if ((x.KindFlags & HorizontalFamily) != 0) {
		return x.top <= dy || x.bottom + dy >= PageHeight;
	}
	return false;
}

bool IsPictureByCoverage(const CPageShadow& shadow, const CImageObject& o)
{
	const CPageShadowParams& params = shadow.Params;
	const int64_t h = o.Height();
	const int64_t area = areaOf(o.Rect());
	const int64_t pixels = o.PixelCount;
	// Few runs per row and not dense: line art or a photograph's outline.
	if (isBelow(o.RunCount, h, params.CoverageSumLimit) && isBelow(pixels, area, params.PictureDensityLimit)) {
		return true;
	}
	const int64_t bounds = areaOf(shadow.Bounds);
	if (pixels < area / 16 && 3 * area > bounds) {
		return true;
	}
	int64_t covered = 0;
	for (const CImageObject* s = o.GetNextSibling(); s != nullptr && s->top < o.bottom; s = s->GetNextSibling()) {
		if ((s->KindFlags & CoveringKinds) == 0) {
			continue;
		}
		const int32_t cx = (s->left + s->right) / 2;
		const int32_t cy = (s->top + s->bottom) / 2;
		if (o.left <= cx && cx < o.right && o.top <= cy && cy < o.bottom) {
			covered += areaOf(s->Rect());
		}
	}
	return covered > std::min(area / 3, bounds / 6);
}

bool IsPictureByProfiles(const CPageShadow& shadow, const CImageObject& o)
{
	const CPageShadowParams& params = shadow.Params;
	const int64_t w = o.Width();
	const int64_t h = o.Height();
	const int64_t area = w * h;
	const int64_t pixels = o.PixelCount;
	const int64_t runs = o.RunCount;
	const bool tooFewRuns = isBelow(runs, h, params.ProfileSumLow);
	const bool tooManyRuns = runs * params.ProfileSumHigh.Den > h * params.ProfileSumHigh.Num;
	if ((tooFewRuns || tooManyRuns) && isBelow(pixels, area, params.PictureDensityLimit)) {
		return true;
	}
	// Column and row profiles of the parts' mean thickness, by difference arrays.
	CArray<int64_t> columns;
	CArray<int64_t> rows;
	columns.Add(0, static_cast<int>(w) + 2);
	rows.Add(0, static_cast<int>(h) + 2);
	auto addSpan = [](CArray<int64_t>& profile, int32_t origin, int32_t from, int32_t to, int64_t value) {
		const int32_t last = profile.Size() - 2;
		const int32_t a = std::min(std::max(from - origin, 0), last);
		const int32_t b = std::min(std::max(to - origin, 0), last);
		profile[a] += value;
		profile[b] -= value;
	};
	for (const CImageObject* c = o.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		ZOBJ_ASSERT(c->Width() != 0 && c->Height() != 0);
		addSpan(columns, o.left, c->left, c->right, c->PixelCount / c->Width());
		addSpan(rows, o.top, c->top, c->bottom, c->PixelCount / c->Height());
	}
	auto fullPositions = [](CArray<int64_t>& profile, int64_t limit, int64_t& count, int64_t& sum) {
		int64_t running = 0;
		for (int p = 0; p + 1 < profile.Size(); p++) {
			running += profile[p];
			if (running > limit) {
				count++;
				sum += running;
			}
		}
	};
	int64_t nX = 0, sX = 0, nY = 0, sY = 0;
	fullPositions(columns, 3 * h / 4, nX, sX);
	fullPositions(rows, 3 * w / 4, nY, sY);
	if (sX + sY > 4 * pixels / 5) {
		return true;
	}
	return nX + nY > 3 * static_cast<int64_t>(resolution()) / 10;
}

} // namespace DAEmbed_PAVO4
