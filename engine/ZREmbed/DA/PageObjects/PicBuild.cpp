#include "PicBuild.h"

#include "BoxesBuilder.h"
#include "ImagePar.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>

namespace DAEmbed_PAVO4 {

using ZObj::CArray;
using ZObj::CRect;

namespace {

const uint32_t PictureBit = 0x1;
const uint32_t PictureMark = 0x40000000;
const uint32_t HorSeparatorBit = 0x4;
const uint32_t VerSeparatorBit = 0x8;
const uint32_t SeparatorBits = HorSeparatorBit | VerSeparatorBit;
const uint32_t HorRulingBit = 0x10000000;
const uint32_t VerRulingBit = 0x20000000;
const uint32_t HorizontalFamily = 0x10000014;
const uint32_t VerticalFamily = 0x20000028;
const uint32_t SeparatorFamilies = 0x3000003c;
const uint32_t ParagraphBit = 0x40000;
const uint32_t CompositeBit = 0x20000;
const uint32_t ExcludedBit = 0x400000;
const uint32_t AreaTextMark = 0x800000;
const uint32_t FrameBit = 0x8000;
const uint32_t TextKinds = 0x1200;
const uint32_t LineKinds = 0x2400;
// Kinds that never start a group in the first pass.
const uint32_t FirstPassNonSeedKinds = 0x30c6123e;
// A second-pass seed is a picture without separator bits, 0x400000 or 0x800000.
const uint32_t SecondPassSeedMask = 0x30c0003d;

int64_t areaOf(const CRect& r)
{
	return static_cast<int64_t>(r.Width()) * r.Height();
}

int64_t overlapArea(const CRect& a, const CRect& b)
{
	const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
	const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
	return w > 0 && h > 0 ? w * h : 0;
}

bool isInside(const CRect& inner, const CRect& outer)
{
	return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
		   inner.bottom <= outer.bottom;
}

bool sameRect(const CRect& a, const CRect& b)
{
	return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool has(const CImageObject& o, uint32_t mask)
{
	return (o.KindFlags & mask) != 0;
}

void ensureRegion(CImageObject& o)
{
	if (o.Region.IsEmpty()) {
		o.BuildChildrenRegion();
	}
}

// After a union: bands of a sixth of an inch, then a simpler outline that still covers everything added.
void tidyRegion(CImageObject& o)
{
	o.Region.MergeEqualNeighbours();
	o.SplitRegionBands();
	o.SmoothRegionOutline();
}

int64_t regionArea(const CImageObject& o)
{
	int64_t area = 0;
	for (int k = 0; k < o.Region.Size(); k++) {
		area += areaOf(o.Region[k]);
	}
	return area;
}

// Average line height and line spacing of a paragraph; 0 for objects that carry the paragraph bit without
// the statistics.
int32_t averageLineHeight(const CImageObject& o)
{
	const CImageParagraph* paragraph = dynamic_cast<const CImageParagraph*>(&o);
	return paragraph != nullptr ? paragraph->AverageLineHeight : 0;
}

int32_t lineSpacing(const CImageObject& o)
{
	const CImageParagraph* paragraph = dynamic_cast<const CImageParagraph*>(&o);
	return paragraph != nullptr ? paragraph->LineSpacing : 0;
}

void moveToEnd(CImageObject* child, CImageObject* target)
{
	child->Detach();
	target->AddChildLast(child);
}

} // namespace

CPictureBuilderParams::CPictureBuilderParams()
	: FirstPassDistance(ScaleByResolution(0, 4)), SecondPassDistance(ScaleByResolution(1, 4)), FirstPassRatioNum(1),
	  FirstPassRatioDen(4), SecondPassRatioNum(1), SecondPassRatioDen(2), MinSeedHeight(ScaleByResolution(1, 5)),
	  MinSeedWidth(ScaleByResolution(1, 5)), MeanTextHeight(ScaleByResolution(1, 12)),
	  SecondTextSize(ScaleByResolution(1, 12)), Reserved(0), AreaGainNum(1), AreaGainDen(4), TextCostNum(5),
	  TextCostDen(4)
{}

CPictureBuilder::CPictureBuilder(CImageObject* source, CImageObject* separators, const CPictureLineHolder& lines,
								 CImageObject* discard, const CPictureBuilderParams& params)
	: CAbstractLineBuilder(source), params(params), separators(separators), lines(lines), discard(discard),
	  prepared(nullptr), resolution(CDAParameters::Current().Resolution), passDistance(0), passRatioNum(0),
	  passRatioDen(1), secondPass(false)
{
	ZOBJ_ASSERT(separators != nullptr && discard != nullptr);
	squaredResolution = static_cast<int64_t>(resolution) * resolution;
}

CPictureBuilder::~CPictureBuilder()
{
	delete prepared;
}

void CPictureBuilder::dropPrepared()
{
	delete prepared;
	prepared = nullptr;
}

void CPictureBuilder::runPass(int32_t distance, int32_t ratioNum, int32_t ratioDen, bool second)
{
	passDistance = distance;
	passRatioNum = ratioNum;
	passRatioDen = ratioDen;
	secondPass = second;
	BuildFromChildren(source);
}

void CPictureBuilder::Build()
{
	// Horizontal and vertical line sets: ruling lines, then the block's separators.
	CImageObject horizontal;
	CImageObject vertical;
	if (lines.RulingLines != nullptr) {
		lines.RulingLines->CopyMatchingChildrenTo(&horizontal, HorRulingBit);
		lines.RulingLines->CopyMatchingChildrenTo(&vertical, VerRulingBit);
	}
	separators->CopyMatchingChildrenTo(&horizontal, HorSeparatorBit);
	separators->CopyMatchingChildrenTo(&vertical, VerSeparatorBit);
	// Boxes drawn by the lines.
	CArray<CRect> horizontalRects;
	CArray<CRect> verticalRects;
	for (const CImageObject* c = horizontal.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		horizontalRects.Add(c->Rect());
	}
	for (const CImageObject* c = vertical.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		verticalRects.Add(c->Rect());
	}
	CArray<CRect> boxes;
	CArray<CRect> tables;
	CBoxesBuilder(horizontalRects, verticalRects).Run(boxes, tables);
	// Box filter: too narrow, or framing a text area or a paragraph of several lines.
	for (int k = boxes.Size() - 1; k >= 0; k--) {
		const CRect box = boxes[k];
		bool drop = box.Width() < resolution / 10;
		for (const CImageObject* c = source->GetFirstChild(); c != nullptr && !drop; c = c->GetNextSibling()) {
			drop = (c->KindFlags & (AreaTextMark | ParagraphBit)) == (AreaTextMark | ParagraphBit) &&
				   isInside(c->Rect(), box) && c->CountChildren(LineKinds) >= 2;
		}
		for (const CImageObject* c = source->GetFirstChild(); c != nullptr && !drop && c->top < box.bottom;
			 c = c->GetNextSibling()) {
			drop = c->bottom >= box.top && has(*c, ParagraphBit) && isInside(c->Rect(), box) &&
				   c->CountChildren(LineKinds) >= 4;
		}
		if (drop) {
			boxes.DeleteAt(k);
		}
	}
	// Box objects.
	CImageObject boxObjects;
	for (const CRect& box : boxes) {
		CImageObject* o = new CImageObject(box, PictureBit);
		o->PixelCount = box.Width() * box.Height();
		o->RunCount = box.Height();
		o->TopEdgePixelCount = box.Width();
		o->MaxRunLength = box.Width();
		o->HoleCount = 0;
		o->Region.AddRect(box);
		boxObjects.Rect() |= box;
		boxObjects.AddCounters(*o);
		boxObjects.AddChildLast(o);
	}
	// Copies of the block's composite children for the box review.
	CImageObject copies;
	if (!boxes.IsEmpty()) {
		for (const CImageObject* c = source->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			if (c->HasChildren()) {
				copies.AddChildLast(c->Clone());
			}
		}
	}
	// Separators join the block for the passes; pictures get their shapes.
	separators->TransferChildrenTo(source, SeparatorBits);
	source->SortChildrenByPosition();
	for (CImageObject* c = source->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if (has(*c, PictureBit)) {
			ensureRegion(*c);
		}
	}
	ConfirmExistingPictures();
	while (CImageObject* box = boxObjects.GetFirstChild()) {
		box->Detach();
		source->Rect() |= box->Rect();
		source->AddCounters(*box);
		source->AddChildLast(box);
	}
	source->SortChildrenByPosition();
	// First pass.
	runPass(params.FirstPassDistance, params.FirstPassRatioNum, params.FirstPassRatioDen, false);
	if (!boxes.IsEmpty()) {
		ReviewBoxes(boxes, copies);
	}
	CImageObject firstPass;
	source->CopyMatchingChildrenTo(&firstPass, PictureBit);
	// Second pass.
	runPass(params.SecondPassDistance, params.SecondPassRatioNum, params.SecondPassRatioDen, true);
	source->TransferChildrenTo(separators, SeparatorBits);
	if (!CDAParameters::Current().Flag20) {
		DiscardFalsePictures(*source);
		DiscardFalsePictures(firstPass);
	}
	MergeBothPasses(firstPass);
	CleanAllPictures();
	dropPrepared();
}

bool CPictureBuilder::IsNextInRange(CImageObject* current, CImageObject* next)
{
	return next->top <= current->bottom + passDistance;
}

bool CPictureBuilder::IsPreviousInRange(CImageObject*, CImageObject*)
{
	return true;
}

bool CPictureBuilder::hasMarkedObjectInside(const CImageObject& object) const
{
	for (const CImageObject* s = object.GetNextSibling(); s != nullptr && s->top <= object.bottom;
		 s = s->GetNextSibling()) {
		if (has(*s, AreaTextMark) && isInside(s->Rect(), object.Rect())) {
			return true;
		}
	}
	return false;
}

bool CPictureBuilder::IsSeed(CImageObject* object)
{
	const int64_t w = object->Width();
	const int64_t h = object->Height();
	const int64_t px = object->PixelCount;
	if (!secondPass) {
		if (has(*object, FirstPassNonSeedKinds) || !IsLargeEnough(*object)) {
			return false;
		}
	} else {
		if ((object->KindFlags & SecondPassSeedMask) != PictureBit ||
			std::max(w, h) <= 2LL * params.MeanTextHeight + params.SecondTextSize) {
			return false;
		}
	}
	// A wide object around light text on a dark field is a text area, not a picture.
	if ((w > 11 * h || (6 * h <= w && w <= 11 * h && 2 * px >= w * h)) && hasMarkedObjectInside(*object)) {
		return false;
	}
	if (h > 11 * w) {
		return false;
	}
	return h < 6 * w || 2 * px < w * h;
}

bool CPictureBuilder::IsLargeEnough(const CImageObject& object) const
{
	const int32_t t = std::min(5 * (params.MeanTextHeight + params.SecondTextSize) / 2, resolution / 2);
	return object.Width() >= std::max(params.MinSeedWidth, t) && object.Height() >= std::max(params.MinSeedHeight, t);
}

bool CPictureBuilder::TryAttach(CImageObject** current, CImageObject* c)
{
	CImageObject* s = *current;
	const int64_t k = has(*s, PictureMark) ? 1 : 3;
	bool join = false;
	if (has(*c, ExcludedBit | AreaTextMark)) {
		return false;
	}
	// Coverage: text mostly covered by the group's pieces belongs to the picture.
	if ((has(*c, 0x41200) && !c->HasChildren()) || (has(*c, CompositeBit) && !has(*c, ParagraphBit))) {
		join = s->ChildrenAreaInRect(c->Rect()) > areaOf(c->Rect()) / k;
	} else if (has(*c, ParagraphBit) && c->HasChildren()) {
		join = s->ChildrenOverlap(*c) > c->SumChildrenAreas(AllKinds) / k;
	}
	if (!join) {
		const bool loose = !has(*c, 0x61202) || IsPictureLikeQuick(*c);
		if (loose && CanMerge(s, c, true)) {
			join = true;
		} else if (!isInside(c->Rect(), s->Rect()) && IsPictureLike(*c) && CanMerge(s, c, false)) {
			join = true;
		}
	}
	if (!join) {
		dropPrepared();
		return false;
	}
	CImageObject* parent = s->GetParentObject();
	if (c->top < s->top && parent != nullptr) {
		s->Detach();
		parent->InsertChildBefore(c, s);
	}
	if (prepared == nullptr) {
		MergeIntoPicture(s, c);
	} else {
		CImageObject* merged = prepared;
		prepared = nullptr;
		if (parent != nullptr) {
			parent->InsertChildBefore(s, merged);
		}
		delete s;
		delete c;
		*current = merged;
	}
	return true;
}

bool CPictureBuilder::CanMerge(CImageObject* s, CImageObject* c, bool loose)
{
	const int64_t p = passDistance;
	const int64_t cw = c->Width();
	const int64_t ch = c->Height();
	const int64_t cm = std::max(cw, ch);
	// Gap limits.
	int64_t limit = std::min(p, 4 * cm);
	if (has(*s, FrameBit) || has(*c, FrameBit)) {
		limit = std::min({limit, static_cast<int64_t>(std::max(s->Width(), s->Height())), cm});
	}
	const int64_t limitX = limit;
	const int64_t limitY = limit;
	const int64_t gx = std::max(s->left - c->right, c->left - s->right);
	const int64_t gy = std::max(s->top - c->bottom, c->top - s->bottom);
	if (gx > limitX || gy > limitY || (!loose && (gx > limitX / 2 || gy > limitY / 2))) {
		return false;
	}
	// Long candidates stay attached only where they run along the group.
	if (cm > resolution) {
		const int64_t px = c->PixelCount;
		if (has(*c, VerSeparatorBit) || ch > 11 * cw || (6 * cw <= ch && ch <= 11 * cw && 2 * px >= cw * ch)) {
			const int64_t e = std::max(c->bottom - s->bottom, s->top - c->top) - p;
			if (e * passRatioDen > passRatioNum * ch) {
				return false;
			}
		} else if (has(*c, HorSeparatorBit) ||
				   ((cw > 11 * ch || (6 * ch <= cw && cw <= 11 * ch && 2 * px >= cw * ch)) &&
					hasMarkedObjectInside(*c))) {
			const int64_t e = std::max(s->left - c->left, c->right - s->right) - p;
			if (e * passRatioDen > passRatioNum * cw || gy > 2 * ch) {
				return false;
			}
		}
	}
	// Union growth.
	const CRect u = s->Rect() | c->Rect();
	const int64_t uA = areaOf(u);
	const int64_t sA = areaOf(s->Rect());
	const int64_t cA = areaOf(c->Rect());
	const int64_t o = overlapArea(s->Rect(), c->Rect());
	const int64_t smaller = std::max<int64_t>(std::min(sA, cA), 1);
	const int64_t q = std::max<int64_t>(((uA - sA - cA) / 2) / smaller, 1);
	const double f = std::min(std::sqrt(static_cast<double>(q)), 3.0);
	if (static_cast<double>(gx) * f > static_cast<double>(p) || static_cast<double>(gy) * f > static_cast<double>(p)) {
		return false;
	}
	// Overlapping pair.
	const int64_t uncovered = o + uA - sA - cA;
	if (uncovered != 0 && uncovered < 3 * o / 2) {
		return IsNearShape(c, s, static_cast<int32_t>(2 * p));
	}
	// Spread pair.
	if (2 * uA >= 3 * (sA + cA)) {
		if (!loose) {
			return false;
		}
		const int64_t mx = std::max(sA, cA);
		const bool compact = uA < 2 * mx || (gx < -std::min(s->Width(), c->Width()) && uA < 4 * mx &&
											 gy < -std::min(s->Height(), c->Height()));
		if (!compact) {
			if (uA >= 2 * (sA + cA)) {
				return false;
			}
			const int64_t sp = s->PixelCount;
			const int64_t cp = c->PixelCount;
			if (!(2 * cA * sp > sA * cp && 2 * sA * cp > cA * sp)) {
				return false;
			}
		}
	}
	// A separator between the two keeps them apart.
	if (o == 0 && separatorBetween(*s, *c, u)) {
		return false;
	}
	if (!IsNearShape(c, s, static_cast<int32_t>(2 * p))) {
		return false;
	}
	return IsMergeWorthwhile(s, c);
}

bool CPictureBuilder::separatorBetween(const CImageObject& s, const CImageObject& c, const CRect& u) const
{
	const CImageObject* parent = s.GetParentObject();
	if (parent == nullptr) {
		return false;
	}
	auto overlapsBy = [](const CImageObject& y, const CImageObject& x, int32_t e) {
		return y.left < x.right - e && x.left < y.right - e && y.top < x.bottom - e && x.top < y.bottom - e;
	};
	const int32_t dx = 3 * u.Width() / 4;
	const int32_t dy = 3 * u.Height() / 4;
	for (const CImageObject* y = parent->GetFirstChild(); y != nullptr; y = y->GetNextSibling()) {
		if (!has(*y, SeparatorBits)) {
			continue;
		}
		if (y->top >= u.bottom) {
			break;
		}
		const int32_t e = 5 * std::min(y->Width(), y->Height()) / 4;
		if (overlapsBy(*y, s, e) || overlapsBy(*y, c, e)) {
			continue;
		}
		if (has(*y, HorizontalFamily)) {
			const int32_t mh = std::min(s.Height(), c.Height());
			if (y->right > u.left + dx && y->left < u.right - dx && y->top < u.bottom - mh + e &&
				y->bottom > u.top + mh - e) {
				return true;
			}
		} else if (has(*y, VerticalFamily)) {
			const int32_t mw = std::min(s.Width(), c.Width());
			if (y->bottom > u.top + dy && y->top < u.bottom - dy && y->right > u.left + mw - e &&
				y->left < u.right - mw + e) {
				return true;
			}
		}
	}
	return false;
}

bool CPictureBuilder::IsNearShape(CImageObject* c, CImageObject* s, int32_t d) const
{
	ensureRegion(*s);
	const PAVO4::CRectRegion& region = s->Region;
	if (c->HasChildren()) {
		const CImageObject* cursor = c->GetFirstChild();
		for (int k = 0; k < region.Size(); k++) {
			const CRect& r = region[k];
			if (r.bottom + d <= cursor->top) {
				continue;
			}
			while (cursor != nullptr && cursor->bottom <= r.top - d) {
				cursor = cursor->GetNextSibling();
			}
			if (cursor == nullptr) {
				return false;
			}
			for (const CImageObject* child = cursor; child != nullptr && child->top <= r.bottom + d;
				 child = child->GetNextSibling()) {
				if (child->right + d > r.left && r.right + d > child->left) {
					return true;
				}
			}
		}
		return false;
	}
	if (!s->HasChildren() && s->right + d > c->left && c->right + d > s->left && s->bottom + d > c->top &&
		c->bottom + d > s->top) {
		return true;
	}
	for (int k = 0; k < region.Size(); k++) {
		const CRect& r = region[k];
		if (r.bottom + d <= c->top) {
			continue;
		}
		if (r.top - d >= c->bottom) {
			return false;
		}
		if (r.right + d > c->left && r.left - d < c->right) {
			return true;
		}
	}
	return false;
}

bool CPictureBuilder::IsMergeWorthwhile(CImageObject* s, CImageObject* c)
{
	ensureRegion(*s);
	ensureRegion(*c);
	if (s->Region.ContainsRect(c->Rect())) {
		return true;
	}
	if (prepared == nullptr) {
		CImageObject* merged = s->Clone();
		ensureRegion(*merged);
		MergeIntoPicture(merged, c->Clone());
		prepared = merged;
	}
	const int64_t aS = regionArea(*s);
	const int64_t aC = regionArea(*c);
	const int64_t aM = regionArea(*prepared);
	PAVO4::CRectRegion common;
	common.SetIntersection(s->Region, c->Region);
	int64_t aI = 0;
	for (int k = 0; k < common.Size(); k++) {
		aI += areaOf(common[k]);
	}
	const int64_t tS = TextOverlapArea(s);
	const int64_t tC = TextOverlapArea(c);
	const int64_t tM = TextOverlapArea(prepared);
	const int64_t t = tS + tC;
	int64_t h = std::min(aS, aC) / 25;
	const int64_t g = static_cast<int64_t>(params.MeanTextHeight) + params.SecondTextSize;
	if (g > 0) {
		h = std::min(h, 4 * g * g);
	}
	const int64_t x = std::max(t, h);
	const int64_t m = 7 * aI / 2 - aS - aC + aM;
	if (m * params.AreaGainNum < (tM - t) * params.AreaGainDen) {
		return false;
	}
	return tM * params.TextCostDen <= x * params.TextCostNum + aI * params.TextCostDen;
}

int64_t CPictureBuilder::coveredArea(CImageObject* shapeOwner, const CImageObject& by) const
{
	ensureRegion(*shapeOwner);
	return has(by, CompositeBit) ? shapeOwner->RegionAreaInRect(by.Rect()) : shapeOwner->RegionOverlap(by);
}

int64_t CPictureBuilder::TextOverlapArea(CImageObject* x) const
{
	int64_t total = 0;
	for (CImageObject* t = source->GetFirstChild(); t != nullptr; t = t->GetNextSibling()) {
		if (t == x || !has(*t, 0x61200) || overlapArea(t->Rect(), x->Rect()) == 0) {
			continue;
		}
		const int64_t s = has(*t, ParagraphBit) ? (averageLineHeight(*t) + lineSpacing(*t)) / 2 : t->Height();
		if (areaOf(t->Rect()) >= std::min(40 * s * s, ResolutionSquared() / 5) && !IsPictureLike(*t)) {
			total += coveredArea(x, *t);
		}
	}
	return total;
}

bool CPictureBuilder::IsPictureLikeQuick(const CImageObject& t) const
{
	const int64_t w = t.Width();
	const int64_t h = t.Height();
	if ((t.KindFlags & 0x2c00) == 0x800 && 2 * h > w) {
		return true;
	}
	if (!has(t, ParagraphBit)) {
		return false;
	}
	const int64_t a = averageLineHeight(t);
	return (4 * a > w && a > 2 * params.MinSeedHeight) || t.RunCount < 3 * h;
}

bool CPictureBuilder::IsPictureLike(const CImageObject& t) const
{
	const int64_t w = t.Width();
	const int64_t h = t.Height();
	const int64_t runs = t.RunCount;
	const bool lineKind = (t.KindFlags & 0x2c00) == 0x800;
	const bool paragraph = has(t, ParagraphBit);
	const int64_t a = paragraph ? averageLineHeight(t) : 0;
	if (IsPictureLikeQuick(t)) {
		return true;
	}
	if (lineKind) {
		return 5 * h > 2 * w || t.MaxRunLength > w - h / 2;
	}
	if (paragraph) {
		if (5 * a > 2 * w) {
			return true;
		}
		if (8 * a > w) {
			if (a < resolution / 12) {
				return true;
			}
			if (2 * static_cast<int64_t>(t.SumChildrenWidths(AllKinds)) < 3 * h) {
				return true;
			}
		}
		return runs < 4 * h || runs < w;
	}
	if (has(t, 0x200 | 0x1000)) {
		return w < 2 * h || (w < 5 * h && 2 * runs < w) || 3 * runs < w;
	}
	if (has(t, CompositeBit)) {
		return w < resolution / 2;
	}
	return false;
}

void CPictureBuilder::MergeIntoPicture(CImageObject* t, CImageObject* o) const
{
	const bool mark = has(*t, PictureMark) || has(*o, PictureMark);
	if (!t->Region.IsEmpty() && !t->Region.ContainsRect(o->Rect())) {
		if (!o->HasChildren()) {
			t->Region.AddRect(o->Rect());
		} else if (!o->Region.IsEmpty()) {
			t->Region.Unite(o->Region);
		} else {
			for (const CImageObject* child = o->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
				t->Region.AddRect(child->Rect());
			}
		}
		tidyRegion(*t);
	}
	if (!t->HasChildren()) {
		CImageObject* self = t->Clone();
		t->AddChildFirst(self);
	}
	if (o->HasChildren()) {
		o->Detach();
		t->Absorb(o);
	} else {
		o->Detach();
		t->Rect() |= o->Rect();
		t->AddCounters(*o);
		t->AddChildLast(o);
	}
	t->SortChildrenByPosition();
	ensureRegion(*t);
	t->KindFlags = mark ? (PictureMark | PictureBit) : PictureBit;
}

// ---- Confirmation, review and clean-up

void CPictureBuilder::ConfirmExistingPictures()
{
	// Pictures are taken one at a time from the start, as clearing around one may remove other children.
	CArray<const CImageObject*> seen;
	for (;;) {
		CImageObject* picture = nullptr;
		for (CImageObject* c = source->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			if (has(*c, PictureBit) && !seen.Has(c)) {
				picture = c;
				break;
			}
		}
		if (picture == nullptr) {
			break;
		}
		seen.Add(picture);
		if (IsCoveredPicture(picture)) {
			ClearAroundPicture(picture);
			moveToEnd(picture, discard);
		}
	}
	discard->SortChildrenByPosition();
}

bool CPictureBuilder::IsCoveredPicture(CImageObject* p) const
{
	const int64_t w = p->Width();
	const int64_t h = p->Height();
	const int64_t px = p->PixelCount;
	int64_t s = 0;
	for (const CImageObject* c = source->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if (!has(*c, 0x41200)) {
			continue;
		}
		if (c->top >= p->bottom) {
			break;
		}
		if (has(*c, AreaTextMark) && c->bottom > p->top) {
			s += overlapArea(c->Rect(), p->Rect());
		}
	}
	const int64_t a = h * std::min(w, 4 * h);
	if (s > a / 4) {
		return true;
	}
	if (s < ResolutionSquared() / 25) {
		return false;
	}
	int64_t l = 0;
	if (lines.FurtherObjects != nullptr) {
		for (const CImageObject* c = lines.FurtherObjects->GetFirstChild(); c != nullptr && c->top < p->bottom;
			 c = c->GetNextSibling()) {
			if (c != p && c->bottom > p->top) {
				l += overlapArea(c->Rect(), p->Rect());
			}
		}
	}
	if (s < ResolutionSquared() / 5 && s < std::max(l, px) / 20) {
		return false;
	}
	if (l > 3 * a / 5 && l > 3 * px / 4) {
		return true;
	}
	return l > 7 * px / 8;
}

void CPictureBuilder::ClearAroundPicture(CImageObject* p)
{
	const bool flag = CDAParameters::Current().Flag20;
	const int32_t f = flag ? 1 : 0;
	const int32_t hMax = resolution / (4 * f + 12);
	const int32_t wMax = resolution / (8 * f + 2);
	const int32_t margin = resolution / 10;
	ensureRegion(*p);
	CImageObject* next = nullptr;
	for (CImageObject* l = source->GetFirstChild(); l != nullptr; l = next) {
		next = l->GetNextSibling();
		if (l == p || !has(*l, 0x47680) ||
			!(l->left < p->right + margin && l->right + margin > p->left && l->top < p->bottom && l->bottom > p->top)) {
			continue;
		}
		if (has(*l, AreaTextMark)) {
			if (l->Height() < hMax && l->Width() < wMax) {
				delete l;
			}
		} else if (!flag && 10 * p->RegionAreaInRect(l->Rect()) > 9 * areaOf(l->Rect()) &&
				   std::max(l->Width(), l->Height()) < resolution / 2) {
			moveToEnd(l, discard);
		}
	}
}

void CPictureBuilder::ReviewBoxes(const CArray<CRect>& boxes, CImageObject& copies)
{
	ZOBJ_ASSERT(!boxes.IsEmpty());
	CImageObject undone;
	CImageObject* next = nullptr;
	for (CImageObject* p = source->GetFirstChild(); p != nullptr; p = next) {
		next = p->GetNextSibling();
		if (!has(*p, PictureBit)) {
			continue;
		}
		bool framesBox = false;
		for (const CRect& box : boxes) {
			framesBox |= isInside(box, p->Rect());
		}
		if (!framesBox) {
			continue;
		}
		int nonSeparators = 0, paragraphs = 0, words = 0, plain = 0;
		bool undo = false;
		for (const CImageObject* c = p->GetFirstChild(); c != nullptr && !undo; c = c->GetNextSibling()) {
			if (has(*c, CompositeBit)) {
				undo = true;
				break;
			}
			const bool wide = c->Width() > 4 * c->Height() && !has(*c, FrameBit);
			nonSeparators += has(*c, SeparatorFamilies) ? 0 : 1;
			if (has(*c, ParagraphBit) || (has(*c, LineKinds) && wide)) {
				paragraphs++;
			} else if (has(*c, TextKinds) && wide) {
				words++;
			} else if (!has(*c, 0x3006523c)) {
				plain++;
			}
			undo = paragraphs > 1 || paragraphs + words > 2;
		}
		const int text = paragraphs + words;
		if (!undo) {
			undo = nonSeparators < 2 || (plain == 1 && text > 0) || (text > 0 && text == nonSeparators - 1);
		}
		if (!undo) {
			continue;
		}
		CImageObject* childNext = nullptr;
		for (CImageObject* c = p->GetFirstChild(); c != nullptr; c = childNext) {
			childNext = c->GetNextSibling();
			if (!has(*c, PictureBit)) {
				continue;
			}
			for (const CRect& box : boxes) {
				if (sameRect(box, c->Rect())) {
					delete c;
					break;
				}
			}
		}
		moveToEnd(p, &undone);
	}
	if (undone.HasChildren()) {
		RestoreBoxedText(undone, copies);
	}
}

void CPictureBuilder::RestoreBoxedText(CImageObject& undone, CImageObject& copies)
{
	ZOBJ_ASSERT(undone.HasChildren());
	CImageObject work;
	bool movedSeparators = false;
	while (CImageObject* p = undone.GetFirstChild()) {
		while (CImageObject* c = p->GetFirstChild()) {
			if (has(*c, SeparatorFamilies)) {
				moveToEnd(c, separators);
				movedSeparators = true;
			} else {
				c->Detach();
				work.Rect() |= c->Rect();
				work.AddCounters(*c);
				work.AddChildLast(c);
			}
		}
		delete p;
	}
	if (movedSeparators) {
		separators->SortChildrenByPosition();
	}
	CImageObject restored;
	if (copies.HasChildren() && work.HasChildren()) {
		copies.SortChildrenByPosition();
		for (CImageObject* k = copies.GetFirstChild(); k != nullptr; k = k->GetNextSibling()) {
			k->SortChildrenByPosition();
		}
		work.SortChildrenByPosition();
		CImageObject* nextCopy = nullptr;
		for (CImageObject* k = copies.GetFirstChild(); k != nullptr; k = nextCopy) {
			nextCopy = k->GetNextSibling();
			bool deleted = false;
			CImageObject* nextT = nullptr;
			for (CImageObject* t = work.GetFirstChild(); t != nullptr && t->top <= k->bottom; t = nextT) {
				nextT = t->GetNextSibling();
				if (t->bottom < k->top || !isInside(t->Rect(), k->Rect())) {
					continue;
				}
				for (const CImageObject* kc = k->GetFirstChild(); kc != nullptr && kc->top <= t->top;
					 kc = kc->GetNextSibling()) {
					if (sameRect(kc->Rect(), t->Rect()) && kc->KindFlags == t->KindFlags) {
						delete t;
						deleted = true;
						break;
					}
				}
			}
			if (deleted) {
				moveToEnd(k, &restored);
			}
		}
	}
	while (CImageObject* k = restored.GetFirstChild()) {
		moveToEnd(k, &work);
	}
	work.SortChildrenByPosition();
	for (CImageObject* t = work.GetFirstChild(); t != nullptr; t = t->GetNextSibling()) {
		if (has(*t, PictureBit)) {
			ensureRegion(*t);
		}
	}
	source->MergeSortedChildren(&work);
}

void CPictureBuilder::DiscardFalsePictures(CImageObject& container)
{
	CImageObject falsePictures;
	CImageObject* next = nullptr;
	for (CImageObject* p = container.GetFirstChild(); p != nullptr; p = next) {
		next = p->GetNextSibling();
		if (has(*p, PictureBit) && IsFalsePicture(p)) {
			moveToEnd(p, &falsePictures);
		}
	}
	DissolvePictures(falsePictures);
}

bool CPictureBuilder::IsFalsePicture(CImageObject* p) const
{
	const int64_t w = p->Width();
	const int64_t h = p->Height();
	const int64_t px = p->PixelCount;
	const int64_t runs = p->RunCount;
	const int64_t edges = p->TopEdgePixelCount;
	if (h > 4 * w) {
		return true;
	}
	if (px < w * h / 4 && (4 * (runs + edges) < 5 * (w + h) || 8 * runs < 9 * h || 8 * edges < 9 * w)) {
		// Mean white length per run against the object's size: a frame or a sparse drawing.
		if (runs <= 0 || (w * h - px) / runs > std::max(std::min(w, h), std::max(w, h) / 2)) {
			return true;
		}
	}
	int64_t large = 0;
	int64_t veryLarge = 0;
	LargeTextCoverage(p, large, veryLarge);
	const int64_t a = std::max<int64_t>(regionArea(*p), 1);
	if (4 * large > a || 100 * veryLarge > 14 * a) {
		return true;
	}
	if (100 * veryLarge > 5 * a && veryLarge > 4 * ResolutionSquared()) {
		return true;
	}
	const int64_t pageArea = static_cast<int64_t>(lines.PageWidth) * lines.PageHeight;
	return 100 * veryLarge > 3 * a && 5 * areaOf(p->Rect()) > 4 * pageArea && veryLarge > 2 * ResolutionSquared();
}

void CPictureBuilder::LargeTextCoverage(CImageObject* p, int64_t& large, int64_t& veryLarge) const
{
	large = 0;
	veryLarge = 0;
	for (const CImageObject* r = source->GetFirstChild(); r != nullptr && r->top < p->bottom; r = r->GetNextSibling()) {
		if (r == p || !has(*r, 0x63600) || overlapArea(r->Rect(), p->Rect()) == 0) {
			continue;
		}
		const int64_t w = r->Width();
		const int64_t area = areaOf(r->Rect());
		const bool qualifies = has(*r, AreaTextMark) ? w > resolution / 2 && area > ResolutionSquared() / 8
													 : w > resolution / 4 && area > ResolutionSquared() / 16;
		if (!qualifies) {
			continue;
		}
		const int64_t c = coveredArea(p, *r);
		large += c;
		if (5 * area > 4 * ResolutionSquared()) {
			veryLarge += c;
		}
	}
}

void CPictureBuilder::DissolvePictures(CImageObject& pictures)
{
	bool movedSeparators = false;
	while (CImageObject* p = pictures.GetFirstChild()) {
		CImageObject* next = nullptr;
		for (CImageObject* c = p->GetFirstChild(); c != nullptr; c = next) {
			next = c->GetNextSibling();
			if (has(*c, SeparatorFamilies)) {
				moveToEnd(c, separators);
				movedSeparators = true;
			}
		}
		p->Detach();
		if (p->HasChildren()) {
			p->SortChildrenByPosition();
			discard->SortChildrenByPosition();
			discard->MergeSortedChildren(p);
			delete p;
		} else {
			discard->AddChildLast(p);
		}
	}
	if (movedSeparators) {
		separators->SortChildrenByPosition();
	}
	discard->SortChildrenByPosition();
}

void CPictureBuilder::MergeBothPasses(CImageObject& firstPass)
{
	CImageObject* cursor = firstPass.GetFirstChild();
	for (CImageObject* p = source->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
		if (!has(*p, PictureBit)) {
			continue;
		}
		while (cursor != nullptr && cursor->bottom <= p->top) {
			cursor = cursor->GetNextSibling();
		}
		CImageObject* next = nullptr;
		for (CImageObject* e = cursor; e != nullptr && e->top < p->bottom; e = next) {
			next = e->GetNextSibling();
			if (isInside(e->Rect(), p->Rect())) {
				if (e == cursor) {
					cursor = next;
				}
				delete e;
			}
		}
	}
	source->MergeSortedChildren(&firstPass);
}

void CPictureBuilder::CleanPicture(CImageObject* p)
{
	ensureRegion(*p);
	const int64_t r2 = ResolutionSquared();
	CImageObject* next = nullptr;
	for (CImageObject* x = source->GetFirstChild(); x != nullptr; x = next) {
		next = x->GetNextSibling();
		if (x == p || has(*x, ExcludedBit) || 10 * overlapArea(x->Rect(), p->Rect()) < 9 * areaOf(x->Rect())) {
			continue;
		}
		if (has(*x, 0x447680)) {
			const int64_t xa = x->HasChildren() ? x->SumChildrenAreas(AllKinds) : areaOf(x->Rect());
			const int64_t c = p->RegionOverlap(*x);
			const bool joins = (10 * xa < r2 && xa < 2 * c) || (10 * xa >= r2 && 5 * xa < r2 && 3 * xa < 4 * c) ||
							   (5 * xa >= r2 && 9 * xa < 10 * c);
			if (joins) {
				if (!p->HasChildren()) {
					p->AddChildFirst(p->Clone());
				}
				x->Detach();
				if (!has(*x, AreaTextMark)) {
					p->Rect() |= x->Rect();
					p->AddCounters(*x);
				}
				p->AddChildLast(x);
				p->SortChildrenByPosition();
				continue;
			}
		}
		if (has(*x, CompositeBit) && 9 * areaOf(x->Rect()) < 10 * p->RegionAreaInRect(x->Rect())) {
			MergeIntoPicture(p, x);
		}
	}
}

void CPictureBuilder::CleanAllPictures()
{
	// Cleaning one picture may take other children into it, so each picture is looked up afresh.
	CArray<const CImageObject*> seen;
	for (;;) {
		CImageObject* picture = nullptr;
		for (CImageObject* c = source->GetFirstChild(); c != nullptr && picture == nullptr; c = c->GetNextSibling()) {
			if (has(*c, PictureBit) && !seen.Has(c)) {
				picture = c;
			}
		}
		if (picture == nullptr) {
			return;
		}
		seen.Add(picture);
		CleanPicture(picture);
	}
}

} // namespace DAEmbed_PAVO4
