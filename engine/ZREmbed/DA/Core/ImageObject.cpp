#include "ImageObject.h"

#include "DAParameters.h"

#include <Manager/ZREmbedModule.h>
#include <ZObj/FastArray.h>
#include <ZObj/Memory.h>
#include <ZObj/Sort.h>
#include <ZeltObjects/Src/CurrentSession.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

// Children sorted with a comparison need no allocation up to this count.
const int InlineSortCapacity = 256;

int32_t overlapArea(const CRect& a, const CRect& b)
{
	const int32_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
	const int32_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
	return width > 0 && height > 0 ? width * height : 0;
}

bool liesInside(const CRect& inner, const CRect& outer)
{
	return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
		   inner.bottom <= outer.bottom;
}

} // namespace

int CompareImageObjectsByPosition(const CImageObject* a, const CImageObject* b)
{
	if (a->top != b->top) {
		return a->top < b->top ? -1 : 1;
	}
	return a->left < b->left ? -1 : (a->left > b->left ? 1 : 0);
}

int CompareImageObjectsByLeft(const CImageObject* a, const CImageObject* b)
{
	if (a->left != b->left) {
		return a->left < b->left ? -1 : 1;
	}
	return a->top < b->top ? -1 : (a->top > b->top ? 1 : 0);
}

// ---- Construction and memory

CImageObject::CImageObject()
	: PixelCount(0), RunCount(0), TopEdgePixelCount(0), MaxRunLength(0), HoleCount(0), KindFlags(0)
{}

CImageObject::CImageObject(const CRect& rect, uint32_t kindFlags)
	: CRect(rect), PixelCount(0), RunCount(0), TopEdgePixelCount(0), MaxRunLength(0), HoleCount(0), KindFlags(kindFlags)
{}

CImageObject::~CImageObject()
{
	Region.Empty();
	DeleteAllChildren();
}

void* CImageObject::operator new(std::size_t size)
{
	return ZObj::doAlloc(size);
}

void CImageObject::operator delete(void* block) noexcept
{
	ZObj::doFree(block);
}

CImageObject* CImageObject::GetParentObject() const
{
	return static_cast<CImageObject*>(CTreeBase::GetParent());
}

void CImageObject::AddCounters(const CImageObject& other)
{
	PixelCount += other.PixelCount;
	RunCount += other.RunCount;
	TopEdgePixelCount += other.TopEdgePixelCount;
	MaxRunLength = std::max(MaxRunLength, other.MaxRunLength);
	HoleCount += other.HoleCount;
}

void CImageObject::CopyAttributesFrom(const CImageObject& other)
{
	SetRect(other.Rect());
	PixelCount = other.PixelCount;
	RunCount = other.RunCount;
	TopEdgePixelCount = other.TopEdgePixelCount;
	MaxRunLength = other.MaxRunLength;
	HoleCount = other.HoleCount;
	KindFlags = other.KindFlags;
}

CImageObject* CImageObject::NewCloneTarget()
{
	if (CurrentComponentPool() != nullptr) {
		return new CConnectedComponent();
	}
	return new CImageObject();
}

CImageObject* CImageObject::Clone() const
{
	CImageObject* copy = NewCloneTarget();
	copy->CopyAttributesFrom(*this);
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		copy->AddChildLast(child->Clone());
	}
	if (!Region.IsEmpty()) {
		copy->Region = Region;
	}
	return copy;
}

void CImageObject::Absorb(CImageObject* other)
{
	ZOBJ_ASSERT(other != nullptr && other != this);
	if (other->HasChildren()) {
		MergeSortedChildren(other);
	}
	CRect united;
	united.UnionRect(Rect(), other->Rect());
	SetRect(united);
	AddCounters(*other);
	KindFlags |= other->KindFlags;
	delete other;
}

// ---- Children queries

int32_t CImageObject::CountChildren(uint32_t mask) const
{
	int32_t count = 0;
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		count += child->Selects(mask) ? 1 : 0;
	}
	return count;
}

int32_t CImageObject::SumChildrenWidths(uint32_t mask) const
{
	int32_t sum = 0;
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		sum += child->Selects(mask) ? child->Width() : 0;
	}
	return sum;
}

int32_t CImageObject::SumChildrenHeights(uint32_t mask) const
{
	int32_t sum = 0;
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		sum += child->Selects(mask) ? child->Height() : 0;
	}
	return sum;
}

int32_t CImageObject::SumChildrenAreas(uint32_t mask) const
{
	int32_t sum = 0;
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		sum += child->Selects(mask) ? child->Width() * child->Height() : 0;
	}
	return sum;
}

CRect CImageObject::ChildrenBoundingRect(uint32_t mask) const
{
	CRect bounds;
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (child->Selects(mask)) {
			bounds.UnionRect(bounds, child->Rect());
		}
	}
	return bounds;
}

CRect CImageObject::ChildrenBoundingRectInside(const CRect& rect, uint32_t mask) const
{
	CRect bounds;
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (child->Selects(mask) && liesInside(child->Rect(), rect)) {
			bounds.UnionRect(bounds, child->Rect());
		}
	}
	return bounds;
}

// ---- Sorting

namespace {

// Insertion sort on the list: from the last child to the first, each child moves forward past the
// following children that are strictly smaller, so equal keys keep their order.
void insertionSort(CImageObject* parent, TImageObjectCompare compare)
{
	CImageObject* child = parent->GetLastChild();
	while (child != nullptr) {
		CImageObject* previous = child->GetPreviousSibling();
		CImageObject* after = nullptr;
		for (CImageObject* next = child->GetNextSibling(); next != nullptr && compare(next, child) < 0;
			 next = next->GetNextSibling()) {
			after = next;
		}
		if (after != nullptr) {
			parent->InsertChildAfter(after, child);
		}
		child = previous;
	}
}

} // namespace

void CImageObject::SortChildrenByPosition()
{
	insertionSort(this, CompareImageObjectsByPosition);
}

void CImageObject::SortChildrenByLeft()
{
	insertionSort(this, CompareImageObjectsByLeft);
}

void CImageObject::SortChildren(TImageObjectCompare compare)
{
	const int count = ChildCount();
	if (count < 2) {
		return;
	}
	ZObj::CFastArray<CImageObject*, InlineSortCapacity> children;
	for (CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		children.Add(child);
	}
	ZObj::Sort(children.GetPtr(), children.Size(),
			   [compare](const CImageObject* a, const CImageObject* b) { return compare(a, b) < 0; });
	for (int i = 0; i < children.Size(); i++) {
		AddChildLast(children[i]);
	}
}

void CImageObject::SortChildrenRecursively(TImageObjectCompare compare)
{
	SortChildren(compare);
	for (CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (child->HasChildren()) {
			child->SortChildrenRecursively(compare);
		}
	}
}

bool CImageObject::isSortedByPosition() const
{
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const CImageObject* next = child->GetNextSibling();
		if (next != nullptr && CompareImageObjectsByPosition(child, next) > 0) {
			return false;
		}
	}
	return true;
}

void CImageObject::MergeSortedChildren(CImageObject* other)
{
	ZOBJ_ASSERT(other != nullptr && other != this);
	bool outOfOrder = false;
	CImageObject* mine = GetFirstChild();
	CImageObject* theirs = other->GetFirstChild();
	while (theirs != nullptr && mine != nullptr && !outOfOrder) {
		if (CompareImageObjectsByPosition(mine, theirs) > 0) {
			CImageObject* nextTheirs = theirs->GetNextSibling();
			if (nextTheirs != nullptr && CompareImageObjectsByPosition(theirs, nextTheirs) > 0) {
				outOfOrder = true;
			}
			InsertChildBefore(mine, theirs);
			const CImageObject* previous = theirs->GetPreviousSibling();
			if (previous != nullptr && CompareImageObjectsByPosition(previous, theirs) > 0) {
				outOfOrder = true;
			}
			theirs = nextTheirs;
		} else {
			const CImageObject* nextMine = mine->GetNextSibling();
			if (nextMine != nullptr && CompareImageObjectsByPosition(mine, nextMine) > 0) {
				outOfOrder = true;
			}
			mine = mine->GetNextSibling();
		}
	}
	while (theirs != nullptr) {
		CImageObject* next = theirs->GetNextSibling();
		AddChildLast(theirs);
		theirs = next;
	}
	if (outOfOrder || !isSortedByPosition()) {
		SortChildren(CompareImageObjectsByPosition);
	}
}

// ---- New containers and transfers

CImageObject* CImageObject::CloneChildren(uint32_t mask) const
{
	CImageObject* container = new CImageObject();
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (child->Selects(mask)) {
			container->AddChildLast(child->Clone());
		}
	}
	return container;
}

CImageObject* CImageObject::ExtractChildren(uint32_t mask)
{
	CImageObject* container = new CImageObject();
	CImageObject* child = GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		if (child->Selects(mask)) {
			container->AddChildLast(child);
		}
		child = next;
	}
	return container;
}

void CImageObject::checkTarget(const CImageObject* target) const
{
	if (target == nullptr || target == this) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: target == nullptr || target == this", 0);
	}
}

void CImageObject::appendClone(CImageObject* target, const CImageObject* child) const
{
	target->AddChildLast(child->Clone());
}

void CImageObject::CopyMatchingChildrenTo(CImageObject* target, uint32_t mask) const
{
	checkTarget(target);
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (child->Selects(mask)) {
			appendClone(target, child);
		}
	}
	target->SortChildrenByPosition();
}

void CImageObject::CopyChildrenTo(CImageObject* target) const
{
	CopyMatchingChildrenTo(target, AllKinds);
}

void CImageObject::CopyChildrenToGroup(CImageObject* target) const
{
	checkTarget(target);
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		CImageObject* copy = child->Clone();
		target->AddChildLast(copy);
		CRect united;
		united.UnionRect(target->Rect(), copy->Rect());
		target->SetRect(united);
		target->AddCounters(*copy);
	}
	target->SortChildrenByPosition();
}

void CImageObject::CopyChildrenIntersecting(CImageObject* target, const CRect& rect) const
{
	checkTarget(target);
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (overlapArea(child->Rect(), rect) > 0) {
			appendClone(target, child);
		}
	}
	target->SortChildrenByPosition();
}

void CImageObject::CopyChildrenInside(CImageObject* target, const CRect& rect) const
{
	checkTarget(target);
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (liesInside(child->Rect(), rect)) {
			appendClone(target, child);
		}
	}
	target->SortChildrenByPosition();
}

void CImageObject::CopyChildrenCentredIn(CImageObject* target, const CRect& rect) const
{
	checkTarget(target);
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const int32_t x = (child->left + child->right) / 2;
		const int32_t y = (child->top + child->bottom) / 2;
		if (rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom) {
			appendClone(target, child);
		}
	}
	target->SortChildrenByPosition();
}

void CImageObject::TransferChildrenTo(CImageObject* target, uint32_t mask)
{
	checkTarget(target);
	CImageObject* child = GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		if (child->Selects(mask)) {
			target->AddChildLast(child);
		}
		child = next;
	}
	target->SortChildrenByPosition();
}

void CImageObject::MoveChildrenToGroup(CImageObject* target)
{
	checkTarget(target);
	while (CImageObject* child = GetFirstChild()) {
		target->AddChildLast(child);
		CRect united;
		united.UnionRect(target->Rect(), child->Rect());
		target->SetRect(united);
		target->AddCounters(*child);
	}
	target->SortChildrenByPosition();
}

void CImageObject::DeleteChildrenOutside(const CRect& rect)
{
	CImageObject* child = GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		if (!liesInside(child->Rect(), rect)) {
			delete child;
		}
		child = next;
	}
}

TImageObjectKindWeight GetImageObjectKind(const CImageObject& object)
{
	const uint32_t flags = object.KindFlags;
	if ((flags & 0x2400) != 0) {
		return {1, 1};
	}
	if ((flags & 0x1200) != 0) {
		return {1, 2};
	}
	if ((flags & 0x4900) != 0) {
		return {1, 3};
	}
	if ((flags & 0x80) != 0) {
		return {1, 4};
	}
	return {0, 1};
}

// ---- Component pool

ZObj::CBlockManager* CurrentComponentPool()
{
	CEngineSession* session = GetCurrentSession();
	if (session == nullptr) {
		return nullptr;
	}
	CZREmbedThreadContext* context = CurrentZREmbedModule().GetThreadContext();
	if (context == nullptr) {
		return nullptr;
	}
	return static_cast<ZObj::CBlockManager*>(context->Slots[CZREmbedThreadContext::ComponentCellPool]);
}

ZObj::IMemoryManager* CConnectedComponentBlockManagerCreator::Manager()
{
	ZObj::CBlockManager* pool = CurrentComponentPool();
	if (pool == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: pool == nullptr", 0);
	}
	return pool;
}

void* CConnectedComponent::operator new(std::size_t size)
{
	ZOBJ_ASSERT(size <= sizeof(CConnectedComponent));
	return Allocate();
}

void CConnectedComponent::operator delete(void* block) noexcept
{
	if (block == nullptr) {
		return;
	}
	ZObj::CBlockManager* pool = CurrentComponentPool();
	if (pool == nullptr) {
		// The pool went first: its pages are gone with it, so the cell needs no return.
		return;
	}
	pool->Free(block);
	if (pool->CellsInUse() == 0) {
		pool->Reset();
	}
}

void* CConnectedComponent::Allocate()
{
	return CConnectedComponentBlockManagerCreator::Manager()->Alloc(static_cast<int>(sizeof(CConnectedComponent)));
}

void CConnectedComponent::Deallocate(CConnectedComponent* component)
{
	delete component;
}

CComponentPoolScope::CComponentPoolScope()
	: pool(static_cast<int>(sizeof(CConnectedComponent)), PageSize, ZObj::CurrentManager())
{
	void*& slot = CurrentAnalysisContext().Slots[CZREmbedThreadContext::ComponentCellPool];
	previous = slot;
	slot = &pool;
}

CComponentPoolScope::~CComponentPoolScope()
{
	CZREmbedThreadContext* context = CurrentZREmbedModule().GetThreadContext();
	if (context != nullptr) {
		context->Slots[CZREmbedThreadContext::ComponentCellPool] = previous;
	}
}

} // namespace DAEmbed_PAVO4
