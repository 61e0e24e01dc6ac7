#include "Barcode2DExtractor.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

// Flag bits the collection steps test.
const uint32_t InvertedObject = 0x800000;
const uint32_t NotFirstRootFragment = 0x30000040;
const uint32_t ContainerMask = 0x800040;
const uint32_t ContainerObject = 0x40;

// `rect` grown by (dx, dy), an inverted side clamped to zero size.
TRect16 Grow(const TRect16& rect, int32_t dx, int32_t dy)
{
	const int32_t left = rect.left - dx, top = rect.top - dy;
	return TRect16(left, top, std::max(left, rect.right + dx), std::max(top, rect.bottom + dy));
}

bool RegionMeets(const PAVO4::CRectRegion& region, const TRect16& rect)
{
	return !rect.IsEmpty() && region.IntersectsRect(rect.ToRect());
}

bool HasSameRect(const ZObj::CArray<TBarcodeHypothesis>& records, const TRect16& rect)
{
	for (const TBarcodeHypothesis& r : records) {
		if (r.Rect == rect) {
			return true;
		}
	}
	return false;
}

} // namespace

// ---- CBarcodeFragment

CBarcodeFragment::CBarcodeFragment(const CImageObject& object)
{
	Rect = ObjectRect16(object);
	CopyCounters(object);
	if (!object.Region.IsEmpty()) {
		Region = object.Region;
	} else if (!object.Rect().IsEmpty()) {
		Region.AddRect(object.Rect());
	}
	if (object.GetFirstChild() == nullptr) {
		ComponentRects.Add(Rect);
	} else {
		for (const CImageObject* child = object.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			ComponentRects.Add(ObjectRect16(*child));
		}
	}
}

CBarcodeFragment::CBarcodeFragment(const CBarcodeFragment& other)
	: CRectangularArea(other), ZObj::CListNode<CBarcodeFragment>(), Region(other.Region)
{
	ComponentRects.AddArray(other.ComponentRects);
}

void CBarcodeFragment::Absorb(const CBarcodeFragment& other)
{
	Rect = UniteRects16(Rect, other.Rect);
	AddCounters(other);
	Region.Unite(other.Region);
	ComponentRects.AddArray(other.ComponentRects);
}

void CBarcodeFragment::Transpose()
{
	TransposeArea();
	Region.Transpose();
	for (TRect16& r : ComponentRects) {
		r.Transpose();
	}
}

int64_t CBarcodeFragment::RegionArea() const
{
	int64_t area = 0;
	for (int i = 0; i < Region.Size(); i++) {
		area += static_cast<int64_t>(Region[i].right - Region[i].left) * (Region[i].bottom - Region[i].top);
	}
	return area;
}

bool CBarcodeFragment::IsNear(const CBarcodeFragment& a, const CBarcodeFragment& b, int32_t dx, int32_t dy)
{
	const TRect16 grownA = Grow(a.Rect, dx, dy);
	if (!(b.Rect.right > grownA.left && b.Rect.left < grownA.right && b.Rect.bottom > grownA.top &&
		  b.Rect.top < grownA.bottom)) {
		return false;
	}
	if (!RegionMeets(b.Region, grownA) || !RegionMeets(a.Region, Grow(b.Rect, dx, dy))) {
		return false;
	}
	if (dx == 0 && dy == 0) {
		return b.Region.IntersectsRegion(a.Region);
	}
	if (dy == 0 && dx > 0) {
		// Widening keeps every rectangle on its rows, so b's region grown sideways meets a's exactly when one
		// of its rectangles, widened, does: no grown copy of the region is needed.
		for (int i = 0; i < b.Region.Size(); i++) {
			const ZObj::CRect& r = b.Region[i];
			if (a.Region.IntersectsRect(ZObj::CRect(r.left - dx, r.top, r.right + dx, r.bottom))) {
				return true;
			}
		}
		return false;
	}
	PAVO4::CRectRegion grownB(b.Region);
	grownB.Inflate(dx, dy);
	return grownB.IntersectsRegion(a.Region);
}

void SortFragments(CFragmentList& list, bool byTop)
{
	std::vector<CBarcodeFragment*> items;
	for (CBarcodeFragment* f : list) {
		items.push_back(f);
	}
	std::stable_sort(items.begin(), items.end(), [byTop](const CBarcodeFragment* a, const CBarcodeFragment* b) {
		if (byTop) {
			return a->Rect.top != b->Rect.top ? a->Rect.top < b->Rect.top : a->Rect.left < b->Rect.left;
		}
		return a->Rect.left != b->Rect.left ? a->Rect.left < b->Rect.left : a->Rect.top < b->Rect.top;
	});
	list.DetachAll();
	for (CBarcodeFragment* f : items) {
		list.AddLast(f);
	}
}

// ---- CBarcode2DExtractor

CBarcode2DExtractor::CBarcode2DExtractor(const CBarcodePage& page, const TRect16& searchArea,
										 const CBarcodeRecognitionParams& request, bool bothDirections)
	: request(request), page(page), searchArea(searchArea), bothDirections(bothDirections),
	  minFragmentSide(std::max(page.Resolution / 16, 8))
{}

CBarcode2DExtractor::~CBarcode2DExtractor() {}

void CBarcode2DExtractor::SaveFragments(const CFragmentList&)
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"two-dimensional candidates keep no fragments", 0);
}

void CBarcode2DExtractor::ExtendCandidate(const TBarcodeHypothesis&, ZObj::CArray<TBarcodeHypothesis>&)
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"two-dimensional candidates are not extended", 0);
}

void CBarcode2DExtractor::addFragment(const CImageObject& object, bool vertical)
{
	CBarcodeFragment* fragment = new CBarcodeFragment(object);
	if (vertical) {
		fragment->Transpose();
		verticalFragments.AddLast(fragment);
	} else {
		horizontalFragments.AddLast(fragment);
	}
}

void CBarcode2DExtractor::collectTenthRoot()
{
	const CImageObject& root = page.Root(CBarcodePage::ShapeRoot);
	for (const CImageObject* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (IsTenthRootFragment(*child)) {
			addFragment(*child, false);
		}
		if (bothDirections && IsTenthRootSecondFragment(*child)) {
			addFragment(*child, true);
		}
		if (child->Region.Size() >= 2) {
			shapeRegions.push_back(child->Region);
		}
	}
}

void CBarcode2DExtractor::collectSecondRoot(const TRect16& area, bool firstPass, bool flaggedOnly)
{
	const CImageObject& root = page.Root(CBarcodePage::WordRoot);
	for (const CImageObject* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const TRect16 rect = ObjectRect16(*child);
		if (((child->KindFlags & InvertedObject) != 0) != flaggedOnly || !rect.IsInside(searchArea) ||
			!rect.Overlaps(area) || (!firstPass && rect == area)) {
			continue;
		}
		if (IsSecondRootFragment(*child)) {
			addFragment(*child, false);
			if (firstPass && child->Region.Size() >= 2) {
				shapeRegions.push_back(child->Region);
			}
		}
		if (bothDirections && IsSecondRootSecondFragment(*child)) {
			addFragment(*child, true);
		}
	}
}

void CBarcode2DExtractor::collectFirstRoot(const TRect16& area)
{
	const CImageObject& root = page.Root(CBarcodePage::SetAsideRoot);
	for (const CImageObject* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if ((child->KindFlags & NotFirstRootFragment) != 0 || !ObjectRect16(*child).IsInside(area)) {
			continue;
		}
		if (IsFirstRootFragment(*child)) {
			addFragment(*child, false);
		}
		if (bothDirections && IsFirstRootSecondFragment(*child)) {
			addFragment(*child, true);
		}
	}
}

void CBarcode2DExtractor::collectContainers(const TRect16& area)
{
	const CImageObject& root = page.Root(CBarcodePage::SetAsideRoot);
	for (const CImageObject* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if ((child->KindFlags & ContainerMask) != ContainerObject) {
			continue;
		}
		for (const CImageObject* inner = child->GetFirstChild(); inner != nullptr; inner = inner->GetNextSibling()) {
			if (!ObjectRect16(*inner).IsInside(area) || (inner->KindFlags & InvertedObject) != 0) {
				continue;
			}
			addFragment(*inner, false);
			if (bothDirections) {
				addFragment(*inner, true);
			}
		}
	}
}

bool CBarcode2DExtractor::makeRecord(const CBarcodeFragment& fragment, bool vertical, TBarcodeHypothesis& record) const
{
	CBarcodeRecognitionParams restricted = request;
	RestrictRequest(restricted, fragment, vertical);
	record = TBarcodeHypothesis::Make(fragment, IntersectRects16(fragment.Rect, searchArea), restricted);
	return !record.Rect.IsEmpty();
}

void CBarcode2DExtractor::makeCandidates(ZObj::CArray<TBarcodeHypothesis>& output) const
{
	TBarcodeHypothesis record;
	for (const CBarcodeFragment* f : horizontalFragments) {
		if (makeRecord(*f, false, record)) {
			output.Add(record);
		}
	}
	for (const CBarcodeFragment* f : verticalFragments) {
		if (makeRecord(*f, true, record)) {
			output.Add(record);
		}
	}
}

void CBarcode2DExtractor::buildCandidates(ZObj::CArray<TBarcodeHypothesis>& output, const PAVO4::CRectRegion* exclusion)
{
	if (!output.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: !output.IsEmpty()", 0);
	}
	auto dropIf = [](CFragmentList& list, const auto& test) {
		for (CBarcodeFragment* f = list.First(); f != nullptr;) {
			CBarcodeFragment* next = CFragmentList::Next(f);
			if (test(*f)) {
				delete f;
			}
			f = next;
		}
	};
	GroupFragments(horizontalFragments);
	dropIf(horizontalFragments, [&](const CBarcodeFragment& f) { return !IsCandidateFragment(f); });
	GroupFragments(verticalFragments);
	dropIf(verticalFragments, [&](const CBarcodeFragment& f) { return !IsCandidateFragment(f); });
	for (CBarcodeFragment* f : verticalFragments) {
		f->Transpose();
	}
	if (exclusion != nullptr && !exclusion->IsEmpty()) {
		auto excluded = [&](const CBarcodeFragment& f) { return RegionMeets(*exclusion, f.Rect); };
		dropIf(horizontalFragments, excluded);
		dropIf(verticalFragments, excluded);
	}
	makeCandidates(output);
	horizontalFragments.DeleteAll();
	verticalFragments.DeleteAll();
}

void CBarcode2DExtractor::seedCandidates(ZObj::CArray<TBarcodeHypothesis>& output)
{
	if (!output.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: !output.IsEmpty()", 0);
	}
	TBarcodeHypothesis record;
	for (const CBarcodeFragment* f : horizontalFragments) {
		if (IsCandidateFragment(*f)) {
			if (makeRecord(*f, false, record)) {
				output.Add(record);
			}
			continue;
		}
		if (f->Width() < minFragmentSide || f->Height() < minFragmentSide) {
			continue;
		}
		// A fragment with the pieces inside it may look like a symbol where it alone does not.
		CBarcodeFragment whole(*f);
		for (const CBarcodeFragment* other : horizontalFragments) {
			if (other != f && other->Rect.IsInside(f->Rect)) {
				whole.Absorb(*other);
			}
		}
		if (IsCandidateFragment(whole) && makeRecord(*f, false, record)) {
			output.Add(record);
		}
	}
}

void CBarcode2DExtractor::MergeOverlappingCandidates(ZObj::CArray<TBarcodeHypothesis>& records)
{
	std::vector<bool> merged(records.Size(), false);
	for (int i = 1; i < records.Size(); i++) {
		bool again = true;
		while (again) {
			again = false;
			for (int j = 0; j < i; j++) {
				if (merged[j] || records[i].Rect.IsEmpty() || records[j].Rect.IsEmpty() ||
					!records[i].Rect.Overlaps(records[j].Rect)) {
					continue;
				}
				records[i].Rect = UniteRects16(records[i].Rect, records[j].Rect);
				merged[j] = true;
				again = true;
			}
		}
	}
	for (int i = records.Size() - 1; i >= 0; i--) {
		if (merged[i]) {
			records.DeleteAt(i);
		}
	}
}

void CBarcode2DExtractor::appendNew(ZObj::CArray<TBarcodeHypothesis>& output,
									const ZObj::CArray<TBarcodeHypothesis>& records)
{
	const int existing = output.Size();
	for (const TBarcodeHypothesis& r : records) {
		bool duplicate = false;
		for (int i = 0; i < existing && !duplicate; i++) {
			duplicate = output[i].Rect == r.Rect;
		}
		if (!duplicate) {
			output.Add(r);
		}
	}
}

void CBarcode2DExtractor::Extract(ZObj::CArray<TBarcodeHypothesis>& output)
{
	if (!IsRequested()) {
		return;
	}
	output.DeleteAll();
	// First pass: the page's objects.
	collectTenthRoot();
	collectSecondRoot(searchArea, true, false);
	collectFirstRoot(searchArea);
	collectContainers(searchArea);
	if (UsesExtension()) {
		SaveFragments(horizontalFragments);
		ZObj::CArray<TBarcodeHypothesis> seeds;
		seedCandidates(seeds);
		RemoveImplausibleCandidates(seeds);
		FilterCandidates(seeds, true);
		MergeOverlappingCandidates(seeds);
		output.AddArray(seeds);
	}
	{
		ZObj::CArray<TBarcodeHypothesis> found;
		buildCandidates(found, nullptr);
		RemoveImplausibleCandidates(found);
		FilterCandidates(found, false);
		appendNew(output, found);
	}
	// Extension: every candidate so far grows over the saved fragments around it.
	if (UsesExtension()) {
		ZObj::CArray<TBarcodeHypothesis> collected;
		const int seedCount = output.Size();
		for (int i = 0; i < seedCount; i++) {
			const TBarcodeHypothesis seed = output[i];
			ZObj::CArray<TBarcodeHypothesis> grown;
			ExtendCandidate(seed, grown);
			RemoveImplausibleCandidates(grown);
			for (TBarcodeHypothesis& s : grown) {
				if (!s.Rect.IsEmpty() && !s.Rect.IsInside(searchArea)) {
					continue;
				}
				s.Request = seed.Request;
				if (!HasSameRect(collected, s.Rect)) {
					collected.Add(s);
				}
			}
		}
		for (int i = collected.Size() - 1; i >= 0; i--) {
			if (HasSameRect(output, collected[i].Rect)) {
				collected.DeleteAt(i);
			}
		}
		RemoveImplausibleCandidates(collected);
		FilterCandidates(collected, true);
		output.AddArray(collected);
	}
	// Second pass: light-on-dark words.
	{
		collectSecondRoot(searchArea, false, true);
		collectFirstRoot(searchArea);
		collectContainers(searchArea);
		ZObj::CArray<TBarcodeHypothesis> found;
		buildCandidates(found, nullptr);
		ZObj::CArray<TBarcodeHypothesis> kept;
		for (const TBarcodeHypothesis& r : found) {
			if (!HasSameRect(output, r.Rect)) {
				kept.Add(r);
			}
		}
		FilterCandidates(kept, false);
		output.AddArray(kept);
	}
	// Third pass: inside the exact shape of every object that has one.
	for (const PAVO4::CRectRegion& region : shapeRegions) {
		if (region.IsEmpty()) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: region.IsEmpty()", 0);
		}
		const TRect16 bounds = TRect16::From(region.GetBoundingRect());
		collectSecondRoot(bounds, false, false);
		collectFirstRoot(bounds);
		collectContainers(bounds);
		for (CFragmentList* list : {&horizontalFragments, &verticalFragments}) {
			const bool vertical = list == &verticalFragments;
			for (CBarcodeFragment* f = list->First(); f != nullptr;) {
				CBarcodeFragment* next = CFragmentList::Next(f);
				TRect16 rect = f->Rect;
				if (vertical) {
					rect.Transpose();
				}
				if (RegionMeets(region, rect)) {
					delete f;
				}
				f = next;
			}
		}
		ZObj::CArray<TBarcodeHypothesis> found;
		buildCandidates(found, &region);
		ZObj::CArray<TBarcodeHypothesis> kept;
		for (const TBarcodeHypothesis& r : found) {
			if (!HasSameRect(output, r.Rect)) {
				kept.Add(r);
			}
		}
		FilterCandidates(kept, false);
		output.AddArray(kept);
	}
}

} // namespace DAEmbed_PAVO4
