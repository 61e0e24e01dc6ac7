#include "DATestSupport.h"

#include <ZREmbed/DA/Core/ImageObject.h>

using namespace DAEmbed_PAVO4;
using ZObj::CRect;

namespace {

CImageObject* child(CImageObject* parent, const CRect& rect, uint32_t flags = 0)
{
	CImageObject* object = new CImageObject(rect, flags);
	parent->AddChildLast(object);
	return object;
}

std::vector<CRect> rectsOf(const CImageObject& parent)
{
	std::vector<CRect> rects;
	for (const CImageObject* c = parent.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		rects.push_back(c->Rect());
	}
	return rects;
}

void expectSameShape(const CImageObject& a, const CImageObject& b)
{
	EXPECT_EQ(a.Rect(), b.Rect());
	EXPECT_EQ(a.PixelCount, b.PixelCount);
	EXPECT_EQ(a.HoleCount, b.HoleCount);
	EXPECT_EQ(a.KindFlags, b.KindFlags);
	EXPECT_EQ(a.Region.Size(), b.Region.Size());
	EXPECT_EQ(a.ChildCount(), b.ChildCount());
	for (const CImageObject *x = a.GetFirstChild(), *y = b.GetFirstChild(); x != nullptr && y != nullptr;
		 x = x->GetNextSibling(), y = y->GetNextSibling()) {
		expectSameShape(*x, *y);
	}
}

TEST(ImageObjectTest, CloneCopiesTheSubtreeAsComponentsWhileAPoolIsInstalled)
{
	for (const bool withPool : {true, false}) {
		DATest::RunInAnalysis(
			300,
			[&] {
				CImageObject root(CRect(0, 0, 100, 100), 0x40000);
				root.PixelCount = 7;
				root.Region.AddRect(CRect(0, 0, 100, 50));
				CImageObject* level1 = child(&root, CRect(1, 1, 50, 50), 0x200);
				level1->HoleCount = 3;
				CImageObject* level2 = child(level1, CRect(2, 2, 10, 10), 0x1);
				child(level2, CRect(3, 3, 4, 4), 0x80)->Region.AddRect(CRect(3, 3, 4, 4));
				child(&root, CRect(60, 1, 70, 9));
				CImageObject* copy = root.Clone();
				expectSameShape(root, *copy);
				auto* component = dynamic_cast<CConnectedComponent*>(copy->GetFirstChild()->GetFirstChild());
				EXPECT_EQ(withPool, component != nullptr);
				if (component != nullptr) {
					EXPECT_EQ(nullptr, component->UnionParent);
				}
				delete copy;
			},
			withPool);
	}
}

TEST(ImageObjectTest, ComponentPoolHandsCellsBackAndResetsWhenEmpty)
{
	DATest::RunInAnalysis(300, [] {
		ZObj::CBlockManager* pool = CurrentComponentPool();
		ASSERT_NE(nullptr, pool);
		CConnectedComponent* first = new CConnectedComponent(CRect(0, 0, 1, 1));
		CConnectedComponent* second = new CConnectedComponent(CRect(0, 0, 2, 2));
		EXPECT_EQ(2, pool->CellsInUse());
		void* const freed = first;
		CConnectedComponent::Deallocate(first);
		CConnectedComponent* third = new CConnectedComponent();
		EXPECT_EQ(freed, static_cast<void*>(third)) << "a freed cell is handed out again first";
		delete third;
		delete second;
		EXPECT_EQ(0, pool->CellsInUse());
		EXPECT_EQ(0, pool->PageCount()) << "the last release resets the pool";
	});
}

TEST(ImageObjectTest, SortsAndMergesKeepPositionOrder)
{
	DATest::RunInAnalysis(300, [] {
		CImageObject parent;
		CImageObject* a = child(&parent, CRect(5, 10, 6, 11));
		CImageObject* b = child(&parent, CRect(1, 0, 2, 1));
		CImageObject* c = child(&parent, CRect(5, 10, 7, 12));
		CImageObject* d = child(&parent, CRect(0, 10, 1, 11));
		parent.SortChildrenByPosition();
		EXPECT_EQ(b, parent.GetFirstChild());
		EXPECT_EQ(d, b->GetNextSibling());
		EXPECT_EQ(a, d->GetNextSibling()) << "equal keys keep their order";
		EXPECT_EQ(c, a->GetNextSibling());

		// Absorb: both lists merge in position order, this object's child first among equal keys.
		CImageObject* other = new CImageObject(CRect(0, 0, 300, 300), 0x4);
		other->PixelCount = 5;
		other->MaxRunLength = 9;
		CImageObject* equal = child(other, CRect(5, 10, 6, 11));
		child(other, CRect(0, 20, 1, 21));
		parent.Absorb(other);
		EXPECT_EQ(6, parent.ChildCount());
		EXPECT_EQ(equal, c->GetNextSibling()) << "the absorbed child comes after this object's equal ones";
		EXPECT_EQ(CRect(0, 0, 300, 300), parent.Rect());
		EXPECT_EQ(5, parent.PixelCount);
		EXPECT_EQ(9, parent.MaxRunLength);
		EXPECT_EQ(0x4u, parent.KindFlags);

		// Merging a list that is out of order still leaves the children sorted.
		CImageObject unordered;
		child(&unordered, CRect(0, 50, 1, 51));
		child(&unordered, CRect(0, 5, 1, 6));
		parent.MergeSortedChildren(&unordered);
		const std::vector<CRect> rects = rectsOf(parent);
		for (size_t i = 1; i < rects.size(); i++) {
			EXPECT_TRUE(rects[i - 1].top < rects[i].top ||
						(rects[i - 1].top == rects[i].top && rects[i - 1].left <= rects[i].left));
		}
		EXPECT_EQ(8u, rects.size());
		EXPECT_FALSE(unordered.HasChildren());

		CImageObject single;
		child(&single, CRect(0, 0, 1, 1));
		single.SortChildren(CompareImageObjectsByLeft);
		EXPECT_EQ(1, single.ChildCount());
	});
}

TEST(ImageObjectTest, ChildSelectionsAndCopies)
{
	DATest::RunInAnalysis(300, [] {
		CImageObject parent;
		child(&parent, CRect(0, 0, 10, 10), 0x200);
		child(&parent, CRect(10, 0, 20, 4), 0x1);
		child(&parent, CRect(20, 20, 30, 31), 0x1200);
		EXPECT_EQ(CRect(), CImageObject().ChildrenBoundingRect(AllKinds));
		EXPECT_EQ(2, parent.CountChildren(0x200));
		EXPECT_EQ(3, parent.CountChildren(AllKinds));
		EXPECT_EQ(20, parent.SumChildrenWidths(0x200));
		EXPECT_EQ(21, parent.SumChildrenHeights(0x200));
		EXPECT_EQ(100 + 110, parent.SumChildrenAreas(0x200));
		EXPECT_EQ(CRect(0, 0, 30, 31), parent.ChildrenBoundingRect(0x200));
		EXPECT_EQ(CRect(0, 0, 10, 10), parent.ChildrenBoundingRectInside(CRect(0, 0, 20, 20), 0x200));

		CImageObject* extracted = parent.ExtractChildren(0x1);
		EXPECT_EQ(1, extracted->ChildCount());
		EXPECT_EQ(CRect(), extracted->Rect()) << "a container's rectangle stays empty";
		delete extracted;

		// Centre tests are half-open: the left/top edge is in, the right/bottom edge out.
		CImageObject target;
		CImageObject source;
		child(&source, CRect(0, 0, 4, 4));	 // centre (2, 2)
		child(&source, CRect(10, 0, 12, 2)); // centre (11, 1)
		child(&source, CRect(2, 10, 4, 12)); // centre (3, 11)
		source.CopyChildrenCentredIn(&target, CRect(2, 1, 11, 11));
		EXPECT_EQ(std::vector<CRect>{CRect(0, 0, 4, 4)}, rectsOf(target));
		source.CopyMatchingChildrenTo(&target, 0x8);
		EXPECT_EQ(1, target.ChildCount());
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { source.CopyChildrenTo(&source); }));
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { source.TransferChildrenTo(&source, AllKinds); }));

		CImageObject group;
		source.CopyChildrenToGroup(&group);
		EXPECT_EQ(CRect(0, 0, 12, 12), group.Rect());
		source.DeleteChildrenOutside(CRect(0, 0, 5, 5));
		EXPECT_EQ(1, source.ChildCount());
	});
}

TEST(ImageObjectTest, KindWeights)
{
	struct TCase {
		uint32_t Flags;
		int32_t Numerator;
		int32_t Denominator;
	};
	const TCase cases[] = {{0x2080, 1, 1}, {0x400, 1, 1}, {0x1000, 1, 2}, {0x4000, 1, 3},
						   {0x100, 1, 3},  {0x80, 1, 4},  {0x1, 0, 1}};
	for (const TCase& c : cases) {
		CImageObject object(CRect(0, 0, 1, 1), c.Flags);
		const TImageObjectKindWeight weight = GetImageObjectKind(object);
		EXPECT_EQ(c.Numerator, weight.Numerator) << std::hex << c.Flags;
		EXPECT_EQ(c.Denominator, weight.Denominator) << std::hex << c.Flags;
	}
}

} // namespace
