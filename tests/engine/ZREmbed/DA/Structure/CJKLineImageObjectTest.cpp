#include "../../ModelTestSupport.h"

#include <ZREmbed/DA/Structure/CJKLineImageObject.h>

#include <gtest/gtest.h>

#include <memory>

using namespace DAEmbed_PAVO4;

namespace {

std::unique_ptr<CImageObject> letter(int left, int top, int right, int bottom, uint32_t flags = 0)
{
	std::unique_ptr<CImageObject> object(new CImageObject(CRect(left, top, right, bottom), flags));
	object->PixelCount = (right - left) * (bottom - top);
	object->RunCount = bottom - top;
	object->TopEdgePixelCount = right - left;
	object->MaxRunLength = right - left;
	return object;
}

} // namespace

TEST(StructureCjkLine, CreateAndAbsorb)
{
	auto a = letter(0, 0, 10, 10, IOF_Inverted);
	auto b = letter(12, 1, 20, 11);
	auto c = letter(22, 0, 30, 12);
	auto d = letter(32, 2, 40, 9);
	auto e = letter(42, 0, 50, 10);
	CImageObject container;
	CCJKLineImageObject* first = CCJKLineImageObject::Create(false, a.get());
	container.AddChildLast(first);
	EXPECT_EQ(uint32_t(IOF_HorzLine | IOF_VertLine | IOF_Inverted), first->KindFlags);
	EXPECT_EQ(ZObj::rational(-1, 1), first->Value);
	EXPECT_EQ(100, first->PixelCount);

	CCJKLineImageObject* second = CCJKLineImageObject::Create(false, b.get());
	second->Absorb(CCJKLineImageObject::Create(false, c.get()));
	CCJKLineImageObject* third = CCJKLineImageObject::Create(true, d.get());
	third->Absorb(CCJKLineImageObject::Create(true, e.get()));
	second->Absorb(third);
	first->Absorb(second);
	ASSERT_EQ(5, first->LetterCount());
	const CImageObject* expected[] = {a.get(), b.get(), c.get(), d.get(), e.get()};
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(expected[i], first->Letter(i));
	}
	// Flags are ORed: the inverted bit stays.
	EXPECT_NE(0u, first->KindFlags & IOF_Inverted);
	EXPECT_EQ(CRect(0, 0, 50, 12), first->Rect());
	EXPECT_EQ(100 + 80 + 96 + 56 + 80, first->PixelCount);

	// Only lines can be absorbed.
	CImageObject* word = new CImageObject(CRect(0, 0, 5, 5), IOF_Word);
	container.AddChildLast(word);
	EXPECT_INTERNAL_ERROR(first->Absorb(word));
	EXPECT_INTERNAL_ERROR(CCJKLineImageObject::Create(false, nullptr));
}

TEST(StructureCjkLine, LetterEdgesClippedToLine)
{
	auto tall = letter(0, -5, 10, 30);
	auto inner = letter(12, 4, 20, 8);
	std::unique_ptr<CCJKLineImageObject> line(CCJKLineImageObject::Create(false, inner.get()));
	line->SetRect(CRect(0, 2, 40, 20));
	EXPECT_EQ(8, line->LettersEnd());
	EXPECT_EQ(4, line->LettersStart());
	std::unique_ptr<CCJKLineImageObject> other(CCJKLineImageObject::Create(false, tall.get()));
	other->SetRect(CRect(0, 2, 40, 20));
	line->Absorb(other.release());
	// The tall letter reaches beyond the line: the line's own edges hold.
	EXPECT_EQ(20, line->LettersEnd());
	EXPECT_EQ(2, line->LettersStart());

	std::unique_ptr<CCJKLineImageObject> vertical(CCJKLineImageObject::Create(true, inner.get()));
	EXPECT_EQ(20, vertical->LettersEnd());
	EXPECT_EQ(12, vertical->LettersStart());

	// A clone keeps direction and letters, not the rectangle.
	std::unique_ptr<CImageObject> clone(vertical->Clone());
	const CCJKLineImageObject* copy = dynamic_cast<const CCJKLineImageObject*>(clone.get());
	ASSERT_NE(nullptr, copy);
	EXPECT_TRUE(copy->IsVertical());
	EXPECT_EQ(1, copy->LetterCount());
	EXPECT_EQ(0, copy->PixelCount);
	EXPECT_TRUE(copy->Rect().IsNull());
}
