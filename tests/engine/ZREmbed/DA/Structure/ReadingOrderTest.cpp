#include "../Core/DATestSupport.h"

#include <ZREmbed/DA/Structure/ReadingOrder.h>

#include <ZREmbed/DA/Core/DocumentObject.h>

#include <gtest/gtest.h>

#include <string>

using namespace DAEmbed_PAVO4;

namespace {

const int Resolution = 300;

// Blocks are named by a letter kept in their line height, so the order reads as
// a string.
CDocumentObject* block(CImageObject& parent, char name, int left, int top, int right, int bottom,
					   uint32_t flags = IOF_Paragraph)
{
	CDocumentObject* object = new CDocumentObject(flags == IOF_HorzSeparator ? 6 : 1);
	object->SetRect(CRect(left, top, right, bottom));
	object->KindFlags = flags;
	object->LineHeight = name;
	parent.AddChildLast(object);
	return object;
}

std::string order(const CImageObject& container)
{
	std::string names;
	for (const CImageObject* c = container.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		const CDocumentObject* d = c->GetConstDocumentObject();
		names += d->Kind == 0 ? '[' + order(*c) + ']' : std::string(1, static_cast<char>(d->LineHeight));
	}
	return names;
}

void addWhiteSeparator(CImageObject& source, int left, int top, int right, int bottom)
{
	source.AddChildLast(new CImageObject(CRect(left, top, right, bottom), IOF_VertWhiteSeparator));
}

} // namespace

TEST(StructureReadingOrder, GeometryAlone)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CImageObject source;
		struct Case {
			const char* what;
			CRect a, b;
			const char* expected;
		};
		const Case cases[] = {
			// Side by side at the same height: the one left of the other's left edge
			// first.
			{"side by side", CRect(600, 100, 1000, 300), CRect(100, 100, 500, 300), "ba"},
			// Wholly above and overlapping in columns: read first.
			{"above", CRect(100, 500, 500, 700), CRect(100, 100, 500, 300), "ba"},
			// Wholly above but far to the right: still read first without a
			// separator.
			{"above right", CRect(100, 500, 500, 700), CRect(900, 100, 1300, 300), "ba"},
		};
		for (const Case& c : cases) {
			CDocumentObject page(0);
			block(page, 'a', c.a.left, c.a.top, c.a.right, c.a.bottom);
			block(page, 'b', c.b.left, c.b.top, c.b.right, c.b.bottom);
			CReadingOrderSorter sorter(&source);
			sorter.Sort(&page);
			EXPECT_EQ(std::string(c.expected), order(page)) << c.what;
		}
		EXPECT_INTERNAL_ERROR(CReadingOrderSorter(nullptr));
	});
}

TEST(StructureReadingOrder, TwoColumnsWithWhiteSeparator)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CDocumentObject page(0);
		page.SetRect(CRect(0, 0, 2400, 3300));
		// Left column a, c, e; right column b, d, f, rows aligned.
		for (int row = 0; row < 3; row++) {
			const int top = 200 + row * 1000;
			block(page, static_cast<char>('a' + 2 * row), 100, top, 1100, top + 900);
			block(page, static_cast<char>('b' + 2 * row), 1300, top, 2300, top + 900);
		}
		CImageObject source;
		CReadingOrderSorter without(&source);
		without.Sort(&page);
		EXPECT_EQ("abcdef", order(page));

		addWhiteSeparator(source, 1150, 150, 1250, 3150);
		CReadingOrderSorter sorter(&source);
		sorter.Sort(&page);
		EXPECT_EQ("acebdf", order(page));
		ASSERT_EQ(1, sorter.Segments().CountChildren(AllKinds));
		EXPECT_EQ(1200, sorter.Segments().GetFirstChild()->left);

		// A separator shorter than two thirds of the page has no effect.
		CDocumentObject page2(0);
		page2.SetRect(CRect(0, 0, 2400, 3300));
		for (int row = 0; row < 3; row++) {
			const int top = 200 + row * 1000;
			block(page2, static_cast<char>('a' + 2 * row), 100, top, 1100, top + 900);
			block(page2, static_cast<char>('b' + 2 * row), 1300, top, 2300, top + 900);
		}
		CImageObject shortSource;
		addWhiteSeparator(shortSource, 1150, 150, 1250, 2000);
		CReadingOrderSorter shortSorter(&shortSource);
		shortSorter.Sort(&page2);
		EXPECT_EQ("abcdef", order(page2));
	});
}

TEST(StructureReadingOrder, RuleIsBarrierAndContainersNest)
{
	DATest::RunInAnalysis(Resolution, [&] {
		// a is a tall block on the right; b and the column lie left of it. A rule
		// across the page keeps them after a; a narrower rule does not.
		const struct {
			int ruleRight;
			const char* expected;
		} cases[] = {{1950, "arb[xy]"}, {950, "rb[xy]a"}};
		for (const auto& c : cases) {
			CDocumentObject page(0);
			page.SetRect(CRect(0, 0, 2000, 3000));
			block(page, 'a', 1100, 100, 1900, 1400);
			block(page, 'r', 50, 400, c.ruleRight, 410, IOF_HorzSeparator);
			block(page, 'b', 100, 500, 900, 700);
			CDocumentObject* column = new CDocumentObject(0);
			column->SetRect(CRect(100, 800, 900, 1500));
			column->KindFlags = IOF_Paragraph;
			block(*column, 'y', 500, 1000, 900, 1200);
			block(*column, 'x', 100, 1000, 450, 1200);
			page.AddChildLast(column);
			CImageObject source;
			CReadingOrderSorter sorter(&source);
			sorter.Sort(&page);
			EXPECT_EQ(std::string(c.expected), order(page)) << c.ruleRight;
		}
	});
}
