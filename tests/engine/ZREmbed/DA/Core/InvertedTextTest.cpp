#include "DATestSupport.h"

#include <ZREmbed/DA/Core/InvertedText.h>

using namespace DAEmbed_PAVO4;
using PAVO4::CBandRegion;
using RleTest::TBitmap;
using ZObj::CRect;
using ZObj::rational;

namespace {

// One line of block letters (two stems and a bar, 24 x 30 pixels, 8 apart) in the middle of `box`; with
// `inverted` the box is black and the letters white.
void drawTextBox(TBitmap& page, const CRect& box, bool inverted)
{
	for (int y = box.top; y < box.bottom; y++) {
		for (int x = box.left; x < box.right; x++) {
			page[y][x] = inverted;
		}
	}
	const int top = (box.top + box.bottom) / 2 - 15;
	for (int left = box.left + 10; left + 24 <= box.right - 10; left += 32) {
		for (int y = top; y < top + 30; y++) {
			for (int x = left; x < left + 24; x++) {
				const bool stem = x < left + 4 || x >= left + 20;
				const bool bar = y >= top + 13 && y < top + 17;
				if (stem || bar) {
					page[y][x] = !inverted;
				}
			}
		}
	}
}

CBandRegion regionOf(const CRect& rect)
{
	CBandRegion region;
	region.AddRect(rect);
	return region;
}

CHugeRLEImage imageOf(const TBitmap& page)
{
	return DATest::PageImageOf(page, static_cast<int>(page[0].size()));
}

TEST(InvertedTextTest, RowVerdictReadsDarkAndLightRows)
{
	const CRect box(20, 20, 380, 120);
	TBitmap inverted(160, std::vector<bool>(400));
	drawTextBox(inverted, box, true);
	TBitmap normal(160, std::vector<bool>(400));
	drawTextBox(normal, box, false);
	TBitmap stripe(160, std::vector<bool>(400));
	for (int y = 50; y < 53; y++) {
		stripe[y].assign(400, true);
	}
	struct TCase {
		const char* Name;
		const TBitmap* Page;
		CRect Rect;
		TInversionVerdict Expected;
	};
	const TCase cases[] = {
		{"white letters on a black band", &inverted, box, IV_RatherInverted},
		{"black letters on white", &normal, box, IV_RatherNormal},
		{"the block reaching past the image is white there", &normal, CRect(-50, -40, 450, 200), IV_RatherNormal},
		{"three black rows: a block under four rows lets any long run decide", &stripe, CRect(0, 50, 400, 53),
		 IV_RatherInverted},
		{"nothing but the letters' rows: no long runs, too few full rows", &normal, CRect(40, 60, 140, 70),
		 IV_Undecided},
	};
	const CInversionDetectorParams params;
	for (const TCase& c : cases) {
		EXPECT_EQ(c.Expected, JudgeInversionByRows(params, regionOf(c.Rect), imageOf(*c.Page), 300)) << c.Name;
	}
}

TEST(InvertedTextTest, ObjectVerdictWeighsInvertedAgainstNormalArea)
{
	// Block 100 x 100: strong evidence above 3500 pixels, weak above 1000.
	const CRect block(0, 0, 100, 100);
	struct TObject {
		CRect Rect;
		uint32_t Flags;
	};
	struct TCase {
		const char* Name;
		std::vector<TObject> Objects;
		std::vector<CRect> Areas;
		TInversionVerdict Expected;
	};
	const uint32_t line = IOF_HorzLine;
	const uint32_t inv = IOF_HorzLine | IOF_Inverted;
	const TCase cases[] = {
		{"dark areas over three quarters", {}, {CRect(0, 0, 80, 100)}, IV_SurelyInverted},
		{"dark areas under three quarters, no objects", {}, {CRect(0, 0, 70, 100)}, IV_Undecided},
		{"strong inverted", {{CRect(0, 0, 100, 40), inv}}, {}, IV_SurelyInverted},
		{"strong normal", {{CRect(0, 0, 100, 40), line}}, {}, IV_SurelyNormal},
		{"weak inverted", {{CRect(0, 0, 100, 20), inv}}, {}, IV_RatherInverted},
		{"weak normal", {{CRect(0, 0, 100, 20), line}}, {}, IV_RatherNormal},
		{"equal areas are not inverted",
		 {{CRect(0, 0, 100, 20), inv}, {CRect(0, 50, 100, 70), line}},
		 {},
		 IV_RatherNormal},
		{"small text and vertical lines count",
		 {{CRect(0, 0, 100, 20), IOF_SmallText | IOF_Inverted}, {CRect(0, 30, 100, 50), IOF_VertLine | IOF_Inverted}},
		 {},
		 IV_SurelyInverted},
		{"objects with bit 0x8000 are ignored", {{CRect(0, 0, 100, 40), inv | IOF_LetterClass8000}}, {}, IV_Undecided},
		{"plain words are ignored", {{CRect(0, 0, 100, 40), IOF_Word | IOF_Inverted}}, {}, IV_Undecided},
		{"only the part inside the block counts", {{CRect(50, 0, 200, 100), inv}}, {}, IV_SurelyInverted},
		{"the scan stops below the block",
		 {{CRect(0, 100, 100, 200), inv}, {CRect(0, 0, 100, 50), inv}},
		 {},
		 IV_Undecided},
	};
	DATest::RunInAnalysis(300, [&] {
		const CInversionDetectorParams params;
		for (const TCase& c : cases) {
			CImageObject objects;
			CImageObject areas;
			for (const TObject& o : c.Objects) {
				objects.AddChildLast(new CImageObject(o.Rect, o.Flags));
			}
			for (const CRect& r : c.Areas) {
				areas.AddChildLast(new CImageObject(r, 0));
			}
			EXPECT_EQ(c.Expected, JudgeInversionByObjects(params, regionOf(block), objects, areas)) << c.Name;
		}
	});
}

TEST(InvertedTextTest, ShareCombinesBothVerdicts)
{
	DATest::RunInAnalysis(300, [] {
		// The full-resolution image holds a dark band; the reduced one is blank, so the answer shows which
		// image the rows were read on.
		TBitmap full(160, std::vector<bool>(400));
		drawTextBox(full, CRect(20, 20, 380, 120), true);
		CHugeRLEPageImages images;
		images.PageImage = imageOf(full);
		images.ReducedImage = imageOf(TBitmap(80, std::vector<bool>(200)));
		images.Resolution = 300;
		images.ReducedResolution = 150;
		images.Factor = 2;
		const CBandRegion block = regionOf(CRect(10, 10, 190, 60));

		CImageObject none;
		CImageObject covering;
		covering.AddChildLast(new CImageObject(CRect(0, 0, 200, 80), 0));
		CImageObject unrelated;
		unrelated.AddChildLast(new CImageObject(CRect(0, 0, 5, 5), IOF_Word));
		CImageObject strongNormal;
		strongNormal.AddChildLast(new CImageObject(CRect(0, 0, 200, 80), IOF_HorzLine));

		CInversionDetectorParams params;
		struct TCase {
			const char* Name;
			const CImageObject* Objects;
			const CImageObject* Areas;
			bool WithImages;
			bool ReducedOnly;
			rational Expected;
		};
		const TCase cases[] = {
			{"no objects: not inverted even under dark areas", &none, &covering, true, false, rational(0, 1)},
			{"undecided objects read the full-resolution rows", &unrelated, &none, true, false, rational(3, 4)},
			{"or the reduced rows when told so", &unrelated, &none, true, true, rational(1, 4)},
			{"both undecided: one half", &unrelated, &none, false, false, rational(1, 2)},
			{"dark areas without images", &unrelated, &covering, false, false, rational(1, 1)},
			{"rows overrule the objects", &unrelated, &covering, true, false, rational(1, 4)},
			{"strong normal objects without images", &strongNormal, &none, false, false, rational(0, 1)},
		};
		for (const TCase& c : cases) {
			params.ReducedImageOnly = c.ReducedOnly;
			const rational share =
				DetectInvertedText(params, block, *c.Objects, *c.Areas, c.WithImages ? &images : nullptr);
			EXPECT_EQ(c.Expected, share) << c.Name;
		}
		EXPECT_FALSE(IsMostlyInverted(rational(1, 2))) << "exactly one half is not inverted";
		EXPECT_TRUE(IsMostlyInverted(rational(3, 4)));
		EXPECT_FALSE(IsMostlyInverted(rational(1, 4)));
	});
}

} // namespace
