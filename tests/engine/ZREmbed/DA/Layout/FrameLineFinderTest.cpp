#include "LayoutTestSupport.h"

#include <ZREmbed/DA/Layout/FrameLineFinder.h>
#include <ZREmbed/DA/Segmentation/ConnectedComponents.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace DAEmbed_PAVO4;
using RleTest::TBitmap;

namespace {

void fill(TBitmap& page, const CRect& r)
{
	for (int y = r.top; y < r.bottom; y++) {
		for (int x = r.left; x < r.right; x++) {
			page[y][x] = true;
		}
	}
}

std::vector<CRect> sorted(std::vector<CRect> rects)
{
	std::sort(rects.begin(), rects.end(), [](const CRect& a, const CRect& b) {
		return std::make_tuple(a.top, a.left, a.bottom, a.right) < std::make_tuple(b.top, b.left, b.bottom, b.right);
	});
	return rects;
}

// At 150 dpi a frame needs sides of at least 37 and 94 pixels; rules are at least 37 long and 7 thick.
TEST(FrameLineFinder, RuledTableBecomesItsRules)
{
	DATest::RunInAnalysis(150, [] {
		TBitmap page(300, std::vector<bool>(400));
		// A two-by-two table with letters in its cells.
		for (const CRect& rule : {CRect(20, 20, 220, 22), CRect(20, 79, 220, 81), CRect(20, 138, 220, 140),
								  CRect(20, 20, 22, 140), CRect(119, 20, 121, 140), CRect(218, 20, 220, 140)}) {
			fill(page, rule);
		}
		fill(page, CRect(40, 40, 48, 52));
		fill(page, CRect(140, 100, 148, 112));
		// A solid block, a frame too small to count, and a ring (hollow, but no straight rules).
		fill(page, CRect(250, 20, 350, 120));
		for (const CRect& rule : {CRect(250, 150, 280, 152), CRect(250, 178, 280, 180), CRect(250, 150, 252, 180),
								  CRect(278, 150, 280, 180)}) {
			fill(page, rule);
		}
		for (int y = 160; y < 280; y++) {
			for (int x = 20; x < 140; x++) {
				const double d = std::hypot(x - 80.0, y - 220.0);
				page[y][x] = page[y][x] || (d >= 55 && d < 58);
			}
		}
		const CHugeRLEImage image = DATest::PageImageOf(page, 400);
		CImageObject raw;
		ExtractComponents(image, &raw, false);
		const int before = LayoutTest::ChildCount(raw);
		CImageObject separators;
		LayoutTest::Add(&separators, CRect(0, 290, 400, 292), IOF_HorzSeparator | IOF_SolidLine);

		CFrameLineFinder finder(&image, &raw, &separators);
		finder.Run();
		EXPECT_EQ(before - 1, LayoutTest::ChildCount(raw)) << "only the table leaves the components";
		const std::vector<CRect> expected = {CRect(20, 20, 220, 22), CRect(20, 79, 220, 81),   CRect(20, 138, 220, 140),
											 CRect(20, 20, 22, 140), CRect(119, 20, 121, 140), CRect(218, 20, 220, 140),
											 CRect(0, 290, 400, 292)};
		EXPECT_EQ(sorted(expected), sorted(LayoutTest::ChildRects(separators)));
		for (const CImageObject* s = separators.GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
			const uint32_t orientation = s->Width() > s->Height() ? IOF_HorzSeparator : IOF_VertSeparator;
			EXPECT_EQ(IOF_SolidLine | orientation, s->KindFlags);
			if (s->GetNextSibling() != nullptr) {
				EXPECT_LE(CompareImageObjectsByPosition(s, s->GetNextSibling()), 0) << "kept in position order";
			}
		}
		for (const CImageObject* s = separators.GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
			if (s->Rect() == CRect(119, 20, 121, 140)) {
				EXPECT_EQ(240, s->PixelCount) << "a rule counts its own pixels";
			}
		}
	});
}

TEST(FrameLineFinder, CandidatesAreLargeHollowNonText)
{
	DATest::RunInAnalysis(150, [] {
		const CHugeRLEImage image = DATest::PageImageOf(TBitmap(10, std::vector<bool>(10)), 10);
		CImageObject raw;
		CImageObject separators;
		const CFrameLineFinder finder(&image, &raw, &separators);
		struct TCase {
			CRect Rect;
			int32_t Pixels;
			uint32_t Flags;
			bool Expected;
		};
		const TCase cases[] = {
			{CRect(0, 0, 37, 94), 100, 0, true},
			{CRect(0, 0, 36, 94), 100, 0, false},		   // smaller side under a quarter inch
			{CRect(0, 0, 93, 93), 100, 0, false},		   // larger side under 5/8 inch
			{CRect(0, 0, 100, 100), 9000, 0, true},		   // exactly 9/10 black
			{CRect(0, 0, 100, 100), 9001, 0, false},	   // solid
			{CRect(0, 0, 100, 100), 100, IOF_Word, false}, // text never
			{CRect(0, 0, 100, 100), 100, IOF_VertWord, false},
			{CRect(0, 0, 100, 100), 100, IOF_Paragraph, false},
			{CRect(0, 0, 100, 100), 100, IOF_Excluded, false},
			{CRect(0, 0, 100, 100), 100, IOF_Picture, true},
		};
		for (const TCase& c : cases) {
			CImageObject object(c.Rect, c.Flags);
			object.PixelCount = c.Pixels;
			EXPECT_EQ(c.Expected, finder.IsFrameCandidate(object))
				<< c.Rect.Width() << "x" << c.Rect.Height() << " " << c.Pixels << " " << c.Flags;
		}
	});
}

} // namespace
