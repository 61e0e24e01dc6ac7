#include "BlockRegionFormer.h"

#include "StructureErrors.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <algorithm>
#include <climits>

namespace DAEmbed_PAVO4 {

namespace {

const wchar_t* const FormerUnit = L"ZREmbed/DA/Src/BlockRegionFormer";

bool overlaps(const CRect& a, const CRect& b)
{
	return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

long long rectArea(const CRect& r)
{
	return r.IsEmpty() ? 0 : static_cast<long long>(r.Width()) * r.Height();
}

int kindOf(const CImageObject* object)
{
	const CDocumentObject* document = object->GetConstDocumentObject();
	return document == nullptr ? DOK_Other : document->Kind;
}

// The clipped part of a region inside a rectangle, as an area.
long long areaInside(const CRectRegion& region, const CRect& rect)
{
	CRectRegion clipped;
	clipped.SetClipped(region, rect);
	return RegionArea(clipped);
}

} // namespace

long long RegionArea(const CRectRegion& region)
{
	long long area = 0;
	for (int i = 0; i < region.Size(); i++) {
		area += rectArea(region[i]);
	}
	return area;
}

void FillNotchesAndEnds(CRectRegion& region, int maxHeight)
{
	const int n = region.Size();
	if (n == 0) {
		return;
	}
	// Sentinel bands beyond both ends stand out further than any band, so the end
	// bands count as notches.
	ZObj::CArray<PAVO4::TEdgeProfileEntry> profile;
	profile.SetSize(n + 2);
	PAVO4::TEdgeProfileEntry* p = profile.GetPtr();
	const int first = region[0].top;
	const int last = region[n - 1].bottom;
	p[0] = PAVO4::TEdgeProfileEntry{first - 1, first, INT_MAX};
	p[n + 1] = PAVO4::TEdgeProfileEntry{last, last + 1, INT_MAX};
	for (int k = 0; k < n; k++) {
		p[k + 1] = PAVO4::TEdgeProfileEntry{region[k].top, region[k].bottom, region[k].right};
	}
	CRectRegion::FillProfileDips(p, n + 2, maxHeight);
	for (int k = 0; k < n; k++) {
		region[k].right = p[k + 1].Value;
		p[k + 1].Value = -region[k].left;
	}
	CRectRegion::FillProfileDips(p, n + 2, maxHeight);
	for (int k = 0; k < n; k++) {
		region[k].left = -p[k + 1].Value;
	}
	region.RemoveEmptyRects();
}

CBlockRegionFormer::CBlockRegionFormer(CImageObject* root, CImageObject* setAside, const CImageObject* darkAreas)
	: root(root), SetAside(setAside), darkAreas(darkAreas)
{
	DA_STRUCT_CHECK(root != nullptr && setAside != nullptr, FormerUnit);
	resolution = CDAParameters::Current().Resolution;
	TextMargin = resolution / 4;
	OtherMargin = resolution / 8;
	SetAside->SortChildren(CompareImageObjectsByPosition);
}

CBlockRegionFormer::~CBlockRegionFormer()
{
	for (int i = 0; i < items.Size(); i++) {
		delete items[i];
	}
}

void CBlockRegionFormer::Form()
{
	InitRegions();
	FormTextRegions();
	FormPictureRegions();
	Finish();
}

void CBlockRegionFormer::InitRegions()
{
	CImageObject* child = root->GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		CDocumentObject* block = child->GetDocumentObject();
		const int kind = kindOf(child);
		DA_STRUCT_CHECK(kind != DOK_Container, FormerUnit);
		if (block != nullptr && (kind == DOK_Text || kind == DOK_Frame || kind == DOK_Excluded)) {
			block->Region.Empty();
			block->Region.AddRect(block->Rect());
			if ((block->KindFlags & IOF_Inverted) != 0) {
				FormDarkAreaRegion(block);
			}
		} else if (block != nullptr && (kind == DOK_Paragraph || kind == DOK_Picture)) {
			AddItem(block);
		}
		child = next;
	}
}

void CBlockRegionFormer::AddItem(CDocumentObject* block)
{
	CBlockRegionItem* item = new CBlockRegionItem();
	item->Block = block;
	items.Add(item);
	BuildContentRegion(*item);
	BuildBays(*item);
}

void CBlockRegionFormer::BuildContentRegion(CBlockRegionItem& item)
{
	const CDocumentObject* block = item.Block;
	item.ContentRegion.Empty();
	if (block->GetFirstChild() == nullptr) {
		item.ContentRegion.AddRect(block->Rect());
	}
	for (const CImageObject* c = block->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if (block->Kind == DOK_Picture && (c->KindFlags & IOF_Paragraph) != 0 && c->GetFirstChild() != nullptr) {
			for (const CImageObject* g = c->GetFirstChild(); g != nullptr; g = g->GetNextSibling()) {
				item.ContentRegion.AddRect(g->Rect());
			}
		} else {
			item.ContentRegion.AddRect(c->Rect());
		}
	}
	item.ContentRegion.BridgeGaps();
	if (block->Kind == DOK_Picture) {
		item.ContentRegion.FillNotches(resolution / 10);
	} else if (block->Kind == DOK_Paragraph) {
		item.ContentRegion.FillNotches(std::min(3 * block->LineHeight / 4, resolution / 3));
	}
}

void CBlockRegionFormer::BuildBays(CBlockRegionItem& item)
{
	const CDocumentObject* block = item.Block;
	item.LeftBays.Empty();
	item.RightBays.Empty();
	for (int i = 0; i < item.ContentRegion.Size(); i++) {
		const CRect& r = item.ContentRegion[i];
		item.LeftBays.AddRect(CRect(block->left, r.top, std::max(block->left + 1, r.left), r.bottom));
		item.RightBays.AddRect(CRect(std::min(r.right, block->right - 1), r.top, block->right, r.bottom));
	}
}

bool CBlockRegionFormer::isOnPage(const CDocumentObject* block) const
{
	return block->GetParentObject() == root;
}

void CBlockRegionFormer::discard(CImageObject* object)
{
	object->Detach();
	discarded.AddChildLast(object);
}

void CBlockRegionFormer::FormTextRegions()
{
	for (int i = 0; i < items.Size(); i++) {
		CBlockRegionItem& item = *items[i];
		CDocumentObject* block = item.Block;
		if ((block->Kind != DOK_Paragraph && block->Kind != DOK_Text) || !isOnPage(block)) {
			continue;
		}
		CollectOverlappingObjects(item);
		CollectOverlappingBlocks(item);
		const int lineHeight = block->LineHeight;
		do {
			ClassifyObstacles(item);
			RebuildRegion(item);
			block->Region.FillNotches(std::min(3 * lineHeight / 4, resolution / 3));
			item.Region = block->Region;
			item.Region.FillNotches(std::min(lineHeight + block->LinePitch, resolution / 2));
		} while (AbsorbCoveredObstacles(item));
		if ((block->KindFlags & IOF_Inverted) != 0) {
			FormDarkAreaRegion(block);
		}
	}
}

void CBlockRegionFormer::CollectOverlappingObjects(CBlockRegionItem& item)
{
	const CDocumentObject* block = item.Block;
	for (CImageObject* c = SetAside->GetFirstChild(); c != nullptr && c->top <= block->bottom;
		 c = c->GetNextSibling()) {
		if (overlaps(c->Rect(), block->Rect())) {
			item.Obstacles.Add(c);
		}
	}
}

void CBlockRegionFormer::CollectOverlappingBlocks(CBlockRegionItem& item)
{
	for (CImageObject* c = root->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if (c != item.Block && overlaps(c->Rect(), item.Block->Rect())) {
			item.Obstacles.Add(c);
		}
	}
}

void CBlockRegionFormer::ClassifyObstacles(CBlockRegionItem& item)
{
	item.LeftObstacles.Empty();
	item.RightObstacles.Empty();
	CRectRegion left;
	CRectRegion right;
	for (int i = 0; i < item.Obstacles.Size(); i++) {
		const CImageObject* o = item.Obstacles[i];
		const CDocumentObject* d = o->GetConstDocumentObject();
		const bool textLike = d != nullptr && (d->Kind == DOK_Paragraph || d->Kind == DOK_Text ||
											   d->Kind == DOK_Frame || d->Kind == DOK_Excluded);
		if (d != nullptr && (d->KindFlags & IOF_HorzSeparator) != 0) {
			continue;
		}
		if (o->GetFirstChild() == nullptr || (d != nullptr && (d->Kind == DOK_Text || d->Kind == DOK_Frame))) {
			ClassifyObstacleRect(item, o->Rect(), textLike, left, right);
		} else {
			for (const CImageObject* c = o->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
				ClassifyObstacleRect(item, c->Rect(), textLike, left, right);
			}
		}
	}
	BuildCorridor(item, left, right);
}

void CBlockRegionFormer::ClassifyObstacleRect(CBlockRegionItem& item, const CRect& r, bool textLike, CRectRegion& left,
											  CRectRegion& right)
{
	const CDocumentObject* block = item.Block;
	const int margin = textLike ? TextMargin : OtherMargin;
	if (!overlaps(r, block->Rect())) {
		return;
	}
	if (r.left <= block->left || item.LeftBays.IntersectsRect(r)) {
		item.LeftObstacles.AddRect(r);
		left.AddRect(CRect(r.left, r.top, r.right + margin, r.bottom));
	}
	if (r.right >= block->right || item.RightBays.IntersectsRect(r)) {
		item.RightObstacles.AddRect(r);
		right.AddRect(CRect(r.left - margin, r.top, r.right, r.bottom));
	}
}

void CBlockRegionFormer::BuildCorridor(CBlockRegionItem& item, const CRectRegion& left, const CRectRegion& right)
{
	const CDocumentObject* block = item.Block;
	// The part of the block rectangle beside a profile: full bands where the
	// profile leaves the rows free.
	auto freeOf = [block](const CRectRegion& profile, bool rightOfProfile) {
		CRectRegion free;
		int y = block->top;
		for (int i = 0; i < profile.Size(); i++) {
			const CRect& r = profile[i];
			if (y < r.top) {
				free.AddRect(CRect(block->left, y, block->right, r.top));
			}
			if (rightOfProfile) {
				free.AddRect(CRect(std::min(r.right, block->right - 1), r.top, block->right, r.bottom));
			} else {
				free.AddRect(CRect(block->left, r.top, std::max(block->left + 1, r.left), r.bottom));
			}
			y = r.bottom;
		}
		if (y < block->bottom) {
			free.AddRect(CRect(block->left, y, block->right, block->bottom));
		}
		return free;
	};
	item.Corridor = freeOf(left, true);
	item.Corridor.Intersect(freeOf(right, false));
}

void CBlockRegionFormer::RebuildRegion(CBlockRegionItem& item)
{
	if (item.ContentRegion.IsEmpty()) {
		return;
	}
	CDocumentObject* block = item.Block;
	CRectRegion& region = block->Region;
	region.Empty();
	const int innerLeft = item.Corridor.GetInnerLeft(block->top, block->bottom);
	const int innerRight = item.Corridor.GetInnerRight(block->top, block->bottom);
	ZObj::CArray<CRect>& bands = region.Rects();
	bands.Add(item.ContentRegion[0]);
	// Downward: even out the edges of each pair unless an obstacle stands in the
	// rows of the pair.
	for (int i = 1; i < item.ContentRegion.Size(); i++) {
		bands.Add(item.ContentRegion[i]);
		CRect& p = bands[bands.Size() - 2];
		CRect& c = bands[bands.Size() - 1];
		const CRect u = p | c;
		if (!item.RightObstacles.IntersectsRect(u)) {
			p.right = c.right = u.right;
		} else {
			c.right = std::max(c.right, innerRight);
		}
		if (!item.LeftObstacles.IntersectsRect(u)) {
			p.left = c.left = u.left;
		} else {
			c.left = std::min(c.left, innerLeft);
		}
	}
	// Upward, from the last pair to the first.
	for (int i = bands.Size() - 1; i >= 1; i--) {
		CRect& p = bands[i - 1];
		CRect& c = bands[i];
		const CRect u = p | c;
		const bool rightBlocked =
			p.right != c.right && !item.RightObstacles.IsEmpty() && item.RightObstacles.IntersectsRect(u);
		if (!rightBlocked) {
			p.right = c.right = u.right;
		} else {
			p.right = std::max(p.right, innerRight);
		}
		const bool leftBlocked =
			p.left != c.left && !item.LeftObstacles.IsEmpty() && item.LeftObstacles.IntersectsRect(u);
		if (!leftBlocked) {
			p.left = c.left = u.left;
		} else {
			p.left = std::min(p.left, innerLeft);
		}
	}
}

bool CBlockRegionFormer::AbsorbCoveredObstacles(CBlockRegionItem& item)
{
	bool removed = false;
	for (int i = item.Obstacles.Size() - 1; i >= 0; i--) {
		CImageObject* o = item.Obstacles[i];
		if ((o->KindFlags & IOF_Bit2000000) != 0) {
			continue;
		}
		// More than 70 % of the obstacle lies in the widened region.
		if (areaInside(item.Region, o->Rect()) * 10 > rectArea(o->Rect()) * 7) {
			item.Obstacles.DeleteAt(i);
			if (o->GetDocumentObject() != nullptr) {
				discard(o);
			}
			removed = true;
		}
	}
	return removed;
}

void CBlockRegionFormer::FormPictureRegions()
{
	for (int i = 0; i < items.Size(); i++) {
		CBlockRegionItem& item = *items[i];
		CDocumentObject* block = item.Block;
		if (block->Kind != DOK_Picture || !isOnPage(block)) {
			continue;
		}
		CollectOverlappingBlocks(item);
		do {
			ClassifyBlockObstacles(item);
			RebuildRegion(item);
			block->Region.Intersect(item.Corridor);
			block->Region.BridgeGaps();
			block->Region.FillNotches(resolution / 10);
			FillNotchesAndEnds(block->Region, resolution / 15);
			block->Region.TrimNarrowEnds(resolution / 15, resolution / 20);
			item.Region = block->Region;
			item.Region.FillNotches(resolution / 5);
		} while (DropCoveredObstaclesAndChildren(item));
		block->Region.BridgeGaps();
		const CRectRegion& region = block->Region;
		const int height = region.LastBottom() - region.FirstTop();
		const int width = region.IsEmpty() ? 0 : region.GetBoundingRect().Width();
		if (region.IsEmpty() || height < resolution / 10 || width < resolution / 10) {
			discard(block);
		}
	}
}

void CBlockRegionFormer::ClassifyBlockObstacles(CBlockRegionItem& item)
{
	const CDocumentObject* block = item.Block;
	item.LeftObstacles.Empty();
	item.RightObstacles.Empty();
	for (int i = 0; i < item.Obstacles.Size(); i++) {
		const CDocumentObject* d = item.Obstacles[i]->GetConstDocumentObject();
		DA_STRUCT_CHECK(d != nullptr, FormerUnit);
		if (d->Kind != DOK_Paragraph && d->Kind != DOK_Text && d->Kind != DOK_Frame && d->Kind != DOK_Excluded) {
			continue;
		}
		for (int k = 0; k < d->Region.Size(); k++) {
			const CRect& r = d->Region[k];
			if (!overlaps(r, block->Rect())) {
				continue;
			}
			if (r.left <= block->left || item.LeftBays.IntersectsRect(r)) {
				item.LeftObstacles.AddRect(r);
			}
			if ((r.left < block->right && r.right >= block->right) || item.RightBays.IntersectsRect(r)) {
				item.RightObstacles.AddRect(r);
			}
		}
	}
	BuildCorridor(item, item.LeftObstacles, item.RightObstacles);
}

bool CBlockRegionFormer::DropCoveredObstaclesAndChildren(CBlockRegionItem& item)
{
	bool removed = false;
	for (int i = item.Obstacles.Size() - 1; i >= 0; i--) {
		const CImageObject* o = item.Obstacles[i];
		// More than 90 % inside: no longer an obstacle, though it stays on the
		// page.
		if (areaInside(item.Region, o->Rect()) * 10 > rectArea(o->Rect()) * 9) {
			item.Obstacles.DeleteAt(i);
			removed = true;
		}
	}
	CDocumentObject* block = item.Block;
	CRectRegion kept;
	bool destroyed = false;
	CImageObject* c = block->GetFirstChild();
	while (c != nullptr) {
		CImageObject* next = c->GetNextSibling();
		if (areaInside(block->Region, c->Rect()) * 5 < rectArea(c->Rect())) {
			delete c;
			destroyed = true;
		} else {
			kept.AddRect(c->Rect());
		}
		c = next;
	}
	if (destroyed) {
		item.ContentRegion = kept;
		item.ContentRegion.BridgeGaps();
		BuildBays(item);
	}
	return removed || destroyed;
}

void CBlockRegionFormer::FormDarkAreaRegion(CDocumentObject* block)
{
	const CRectRegion copy = block->Region;
	block->Region.Empty();
	if (darkAreas != nullptr) {
		for (const CImageObject* a = darkAreas->GetFirstChild(); a != nullptr; a = a->GetNextSibling()) {
			if (block->top < a->bottom && copy.IntersectsRect(a->Rect())) {
				block->Region.AddRect(a->Rect());
			}
		}
	}
	block->Region.IntersectRect(block->Rect());
	block->Region.FillNotches(std::min(block->LineHeight, block->LinePitch));
}

void CBlockRegionFormer::Finish()
{
	CImageObject* child = root->GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		CDocumentObject* block = child->GetDocumentObject();
		DA_STRUCT_CHECK(kindOf(child) != DOK_Container, FormerUnit);
		if (block != nullptr && (block->Kind == DOK_Paragraph || block->Kind == DOK_Text) &&
			(block->KindFlags & IOF_Inverted) != 0) {
			block->SplitAtRegionBreaks();
		}
		child = next;
	}
	for (CImageObject* c = root->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		ConnectBands(c->Region);
	}
	ResolveOverlaps();
}

void CBlockRegionFormer::ConnectBands(CRectRegion& region)
{
	for (int i = 0; i + 1 < region.Size(); i++) {
		if (region[i].bottom != region[i + 1].top) {
			region.BridgeGaps();
			break;
		}
	}
	for (int i = 0; i + 1 < region.Size(); i++) {
		CRect& cur = region[i];
		const CRect next = region[i + 1];
		if (cur.right <= next.left) {
			if (cur.Height() < 2) {
				cur.right = next.right;
			} else {
				cur.bottom--;
				region.Rects().InsertAt(i + 1, CRect(cur.left, cur.bottom, next.right, next.top));
				i++;
			}
		} else if (cur.left >= next.right) {
			if (cur.Height() < 2) {
				cur.left = next.left;
			} else {
				cur.bottom--;
				region.Rects().InsertAt(i + 1, CRect(next.left, cur.bottom, cur.right, next.top));
				i++;
			}
		}
	}
	region.MergeEqualNeighbours();
}

void CBlockRegionFormer::ResolveOverlaps()
{
	CImageObject* a = root->GetFirstChild();
	while (a != nullptr) {
		CDocumentObject* first = a->GetDocumentObject();
		if (first == nullptr || first->Kind == DOK_Other) {
			a = a->GetNextSibling();
			continue;
		}
		CImageObject* b = root->GetFirstChild();
		while (b != nullptr) {
			CImageObject* next = b->GetNextSibling();
			CDocumentObject* second = b->GetDocumentObject();
			if (b == a || second == nullptr || !overlaps(a->Rect(), b->Rect())) {
				b = next;
				continue;
			}
			if (first->Kind == DOK_Paragraph || first->Kind == DOK_Text) {
				CRectRegion common;
				common.SetIntersection(first->Region, second->Region);
				if (RegionArea(common) * 10 > RegionArea(second->Region) * 7) {
					discard(b);
				}
			} else if (first->Kind == DOK_Picture && second->Kind == DOK_Picture) {
				const int mw = std::min(a->Width(), b->Width());
				const int mh = std::min(a->Height(), b->Height());
				const bool alongX = a->right - b->left > 2 * mw / 3 && b->right - a->left > 2 * mw / 3;
				const bool alongY = a->bottom - b->top > 2 * mh / 3 && b->bottom - a->top > 2 * mh / 3;
				if (alongX || alongY) {
					CRectRegion united = first->Region;
					united.Unite(second->Region);
					CRectRegion common;
					common.SetIntersection(first->Region, second->Region);
					const long long areaA = RegionArea(first->Region);
					const long long areaB = RegionArea(second->Region);
					const long long areaI = RegionArea(common);
					const long long sum = areaA + areaB - areaI;
					// Merge when they share a tenth of the smaller and the hull per band
					// adds at most 1 %.
					if (areaI >= std::min(areaA, areaB) / 10 && RegionArea(united) <= sum + sum / 100) {
						if (a->top > b->top) {
							a->Detach();
							root->InsertChildBefore(b, a);
						}
						a->MergeSortedChildren(b);
						a->Rect() |= b->Rect();
						a->AddCounters(*b);
						first->Region = united;
						first->Region.FillNotches(resolution / 10);
						ConnectBands(first->Region);
						next = b->GetNextSibling();
						discard(b);
					}
				}
			}
			b = next;
		}
		a = a->GetNextSibling();
	}
}

} // namespace DAEmbed_PAVO4
