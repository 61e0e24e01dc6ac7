#pragma once
// Image objects: the nodes of every layout tree of the page analysis (components, letters, words, lines,
// paragraphs, pictures, separators, blocks). A node carries a half-open rectangle, five pixel counters, a
// set of kind bits and an optional banded region; its children are kept in position order (top, then
// left) by the operations below. A parent owns its children: deleting a node deletes its subtree.
//
// Plain image objects come from the thread's current memory manager (the analysis session's heap during
// an analysis). Connected components, by far the most numerous objects, are cells of the per-call component
// pool that the analysis installs on the calling thread (CComponentPoolScope).

#include <ZObj/MemoryManagers.h>
#include <ZObj/Rect.h>
#include <ZObj/Tree.h>
#include <ZREmbed/DA/Layout/LeafTree.h>
#include <ZREmbed/UnSup/RectRegion.h>

#include <cstddef>
#include <cstdint>

namespace DAEmbed_PAVO4 {

using ZObj::CRect;

class CDocumentObject;
class CImageObject;

// A kind mask that selects every child; any other mask selects the children whose KindFlags share a bit
// with it.
const uint32_t AllKinds = 0xFFFFFFFFu;

// Kind bits of the flags word (KindFlags). A mask selects an object when the flags share a bit with it.
enum TImageObjectFlag : uint32_t {
	IOF_Picture = 0x1,
	IOF_PictureContent = 0x2,
	IOF_HorzSeparator = 0x4,
	IOF_VertSeparator = 0x8,
	IOF_HorzWhiteSeparator = 0x10,
	IOF_VertWhiteSeparator = 0x20,
	IOF_SeparatorMark = 0x40,
	IOF_LetterClass80 = 0x80,
	IOF_LetterClass100 = 0x100,
	IOF_Word = 0x200,
	IOF_HorzLine = 0x400,
	IOF_LetterClass800 = 0x800,
	IOF_VertWord = 0x1000,
	IOF_VertLine = 0x2000,
	IOF_SmallText = 0x4000,
	IOF_LetterClass8000 = 0x8000,
	IOF_WordCandidate = 0x10000,
	IOF_Frame = 0x20000,
	IOF_Paragraph = 0x40000,
	IOF_LargeObject = 0x80000,
	IOF_SolidLine = 0x100000,
	IOF_Bit200000 = 0x200000,
	IOF_Excluded = 0x400000,
	IOF_Inverted = 0x800000,
	IOF_CjkMark = 0x1000000,
	IOF_Bit2000000 = 0x2000000,
	IOF_Pending = 0x4000000,
	IOF_CrossesText = 0x8000000,
	IOF_HorzSeparatorAux = 0x10000000,
	IOF_VertSeparatorAux = 0x20000000,
	IOF_Persistent = 0x40000000,
};

// Common masks.
const uint32_t IOM_AnyWord = 0x1200;
const uint32_t IOM_AnyLine = 0x2400;
const uint32_t IOM_AnyWordOrLine = 0x3600;
const uint32_t IOM_AnyWordOrParagraph = 0x41200;
const uint32_t IOM_AnySeparator = 0x3000003c;
const uint32_t IOM_HorzSeparators = 0x10000014;
const uint32_t IOM_VertSeparators = 0x20000028;

// Comparison of two objects for the sorts: negative, zero or positive.
typedef int (*TImageObjectCompare)(const CImageObject* a, const CImageObject* b);

// a.top - b.top, then a.left - b.left.
int CompareImageObjectsByPosition(const CImageObject* a, const CImageObject* b);
// By left edge (-1 / +1), then a.top - b.top.
int CompareImageObjectsByLeft(const CImageObject* a, const CImageObject* b);

class CImageObject : public CLeafTree, public CRect {
public:
	// A detached object with the empty rectangle, zero counters and flags and an empty region.
	CImageObject();
	explicit CImageObject(const CRect& rect, uint32_t kindFlags = 0);
	// Frees the region, deletes every child and unlinks the object from its parent.
	~CImageObject() override;
	CImageObject(const CImageObject&) = delete;
	CImageObject& operator=(const CImageObject&) = delete;

	// Plain image objects live on the current memory manager; the block remembers its manager, so the
	// object may be deleted while another manager is current.
	static void* operator new(std::size_t size);
	static void operator delete(void* block) noexcept;

	int32_t PixelCount;
	int32_t RunCount;
	int32_t TopEdgePixelCount;
	int32_t MaxRunLength;
	int32_t HoleCount;
	uint32_t KindFlags;
	PAVO4::CRectRegion Region;

	// Deep copy of the subtree: counters, flags, rectangle and region. While a component pool is installed
	// on the thread the copies are components with a null UnionParent, otherwise plain image objects.
	virtual CImageObject* Clone() const;
	// Takes over other's children (merged in position order), rectangle, counters and flags; deletes other.
	virtual void Absorb(CImageObject* other);
	virtual CDocumentObject* GetDocumentObject() { return nullptr; }
	virtual const CDocumentObject* GetConstDocumentObject() const { return nullptr; }
	// The mean line height and line pitch of an object that knows them (paragraphs and document objects);
	// false for any other object.
	virtual bool GetLineMeasures(int32_t& lineHeight, int32_t& linePitch) const
	{
		(void)lineHeight;
		(void)linePitch;
		return false;
	}

	// Typed tree access: every child of an image object is an image object.
	CImageObject* GetFirstChild() const { return cast(CTreeBase::GetFirstChild()); }
	CImageObject* GetLastChild() const { return cast(CTreeBase::GetLastChild()); }
	CImageObject* GetNextSibling() const { return cast(CTreeBase::GetNextSibling()); }
	CImageObject* GetPreviousSibling() const { return cast(CTreeBase::GetPreviousSibling()); }
	// The parent as an image object; null for a root (or a node whose parent is not an image object).
	CImageObject* GetParentObject() const;
	const CRect& Rect() const { return *this; }
	CRect& Rect() { return *this; }
	void SetRect(const CRect& rect) { static_cast<CRect&>(*this) = rect; }

	bool Selects(uint32_t mask) const { return mask == AllKinds || (KindFlags & mask) != 0; }
	// Adds other's counters (the longest run is the larger one).
	void AddCounters(const CImageObject& other);
	// Copies rectangle, counters and flags.
	void CopyAttributesFrom(const CImageObject& other);

	// Children queries over the children selected by a kind mask.
	int32_t CountChildren(uint32_t mask) const;
	int32_t SumChildrenWidths(uint32_t mask) const;
	int32_t SumChildrenHeights(uint32_t mask) const;
	int32_t SumChildrenAreas(uint32_t mask) const;
	CRect ChildrenBoundingRect(uint32_t mask) const;
	CRect ChildrenBoundingRectInside(const CRect& rect, uint32_t mask) const;

	// Sorting of the children list.
	void SortChildrenByPosition();
	void SortChildrenByLeft();
	void SortChildren(TImageObjectCompare compare);
	void SortChildrenRecursively(TImageObjectCompare compare);
	// Moves all of other's children in, keeping position order (both lists are expected sorted; a list
	// found out of order is sorted afterwards).
	void MergeSortedChildren(CImageObject* other);

	// New containers (empty rectangle, zero counters) with clones of / the selected children.
	CImageObject* CloneChildren(uint32_t mask) const;
	CImageObject* ExtractChildren(uint32_t mask);

	// Operations into another object (an internal error when target is this object). Each one sorts the
	// target by position afterwards.
	void CopyMatchingChildrenTo(CImageObject* target, uint32_t mask) const;
	void CopyChildrenTo(CImageObject* target) const;
	void CopyChildrenToGroup(CImageObject* target) const;
	void CopyChildrenIntersecting(CImageObject* target, const CRect& rect) const;
	void CopyChildrenInside(CImageObject* target, const CRect& rect) const;
	void CopyChildrenCentredIn(CImageObject* target, const CRect& rect) const;
	void TransferChildrenTo(CImageObject* target, uint32_t mask);
	void MoveChildrenToGroup(CImageObject* target);
	void DeleteChildrenOutside(const CRect& rect);

	// Overlaps and regions.
	int32_t ChildrenAreaInRect(const CRect& rect) const;
	int32_t ChildrenOverlap(const CImageObject& other) const;
	int32_t RegionAreaInRect(const CRect& rect) const;
	int32_t RegionOverlap(const CImageObject& other) const;
	void BuildChildrenRegion();
	void BridgeRegionGaps();
	void SplitRegionBands();
	void SmoothRegionOutline();

protected:
	// The copy of Clone without children: a component from the pool or a plain object.
	static CImageObject* NewCloneTarget();

private:
	static CImageObject* cast(ZObj::CTreeBase* node) { return static_cast<CImageObject*>(node); }
	void appendClone(CImageObject* target, const CImageObject* child) const;
	void checkTarget(const CImageObject* target) const;
	bool isSortedByPosition() const;
};

// Kind weight of an object as a fraction.
struct TImageObjectKindWeight {
	int32_t Numerator;
	int32_t Denominator;
};
TImageObjectKindWeight GetImageObjectKind(const CImageObject& object);

// The thread's component pool: the cell manager installed for the current analysis call, or null.
ZObj::CBlockManager* CurrentComponentPool();

// Names the per-thread component pool for the allocation policy of components.
struct CConnectedComponentBlockManagerCreator {
	// The pool of the calling thread; an internal error when none is installed.
	static ZObj::IMemoryManager* Manager();
};

// A connected component of black pixels. Components come from the thread's component pool; freeing the
// last live component resets the pool.
class CConnectedComponent : public CImageObject {
public:
	CConnectedComponent() : UnionParent(nullptr) {}
	explicit CConnectedComponent(const CRect& rect, uint32_t kindFlags = 0)
		: CImageObject(rect, kindFlags), UnionParent(nullptr)
	{}

	static void* operator new(std::size_t size);
	static void operator delete(void* block) noexcept;

	// During labelling: the component this one was merged into; null for a root.
	CConnectedComponent* UnionParent;

	// One uninitialised cell of the pool, and its return (after the image-object destructor).
	static void* Allocate();
	static void Deallocate(CConnectedComponent* component);
};

// Creates a component pool for one analysis call on the current memory manager and installs it on the
// calling thread's analysis context; restores the previous pool when it goes out of scope. Every component
// must be deleted (or abandoned) before then.
class CComponentPoolScope {
public:
	CComponentPoolScope();
	~CComponentPoolScope();
	CComponentPoolScope(const CComponentPoolScope&) = delete;
	CComponentPoolScope& operator=(const CComponentPoolScope&) = delete;

	ZObj::CBlockManager& Pool() { return pool; }

	// Page argument of the pool.
	static const int PageSize = 65536;

private:
	ZObj::CBlockManager pool;
	void* previous;
};

// A polyline of points with non-decreasing x, worked on in place by the outline smoothing.
class CEdgePolyline {
public:
	// `last` is the index of the last point; at least 2 (internal error otherwise).
	CEdgePolyline(ZObj::CPoint* points, int last);

	// Replaces inward notches by chords so that the polyline bends one way only.
	void MakeConvex();
	// Puts the points strictly between c and i on the chord from point c to point i.
	void Interpolate(int c, int i);

private:
	ZObj::CPoint* points;
	int last;
	int32_t turn(int a, int b, int c) const;
};

} // namespace DAEmbed_PAVO4
