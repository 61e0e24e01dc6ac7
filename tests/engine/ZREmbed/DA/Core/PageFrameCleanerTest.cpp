#include "DATestSupport.h"

#include <ZREmbed/DA/Core/PageFrameCleaner.h>
#include <ZREmbed/DA/PageObjects/ImagePar.h>
#include <ZREmbed/DA/Segmentation/RXYCBlock.h>

using namespace DAEmbed_PAVO4;
using ZObj::CRect;

namespace {

CImageObject* object(const CRect& r, uint32_t flags)
{
	CImageObject* o = new CImageObject(r, flags);
	o->PixelCount = r.Width() * r.Height() / 3;
	o->RunCount = r.Width();
	return o;
}

// Ten lines 20 high at a pitch of 30 across [left, right) from `top` on.
CImageParagraph* paragraph(int left, int top, int right)
{
	CImageParagraph* p = new CImageParagraph();
	for (int k = 0; k < 10; k++) {
		p->AddLineWithSpacing(object(CRect(left, top + 30 * k, right, top + 30 * k + 20), IOF_HorzLine), 30);
	}
	return p;
}

std::vector<CRect> rectsOf(const CImageObject& container)
{
	std::vector<CRect> rects;
	for (const CImageObject* c = container.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		rects.push_back(c->Rect());
	}
	return rects;
}

} // namespace

TEST(PageFrameCleanerTest, MovesMarginNoiseAndDropsOuterSeparators)
{
	DATest::RunInAnalysis(150, [] {
		CHugeRLEPageImages images;
		images.ReducedWidth = 600;
		images.ReducedHeight = 800;
		const CPageFrameCleanerParams params;
		EXPECT_EQ(8, params.Margin) << "4/72 inch at 150 dpi";

		CImageObject leftovers;
		// A dark border strip along the left edge, over more than three quarters of the page height.
		leftovers.AddChildLast(object(CRect(5, 50, 15, 790), IOF_PictureContent));
		CRXYCBlock block(CRect(0, 0, 600, 800));
		block.Words.AddChildLast(object(CRect(0, 300, 4, 310), IOF_Word));
		block.Words.AddChildLast(paragraph(100, 100, 500));
		block.Words.AddChildLast(object(CRect(200, 150, 260, 165), IOF_Word));
		block.Words.AddChildLast(object(CRect(560, 200, 590, 215), IOF_Word));
		block.Words.SortChildrenByPosition();
		block.Objects.AddChildLast(object(CRect(505, 100, 507, 390), IOF_VertSeparator));
		block.Objects.AddChildLast(object(CRect(520, 100, 523, 390), IOF_VertSeparator));

		CPageFrameCleaner cleaner(&params, &leftovers, &images);
		cleaner.Run(&block);
		EXPECT_EQ(CRect(5, 0, 600, 800), cleaner.TextFrame()) << "widened to the border strip and the page edges";
		EXPECT_EQ(CRect(100, 100, 500, 390), cleaner.ContentFrame());
		EXPECT_EQ(400, cleaner.WideText()) << "the paragraphs' mean width";
		EXPECT_EQ((std::vector<CRect>{CRect(100, 100, 500, 390), CRect(200, 150, 260, 165)}), rectsOf(block.Words))
			<< "the word inside the content frame stays";
		EXPECT_EQ((std::vector<CRect>{CRect(5, 50, 15, 790), CRect(560, 200, 590, 215), CRect(0, 300, 4, 310)}),
				  rectsOf(leftovers))
			<< "the word in the right margin band and the one beyond the border strip leave";
		EXPECT_EQ((std::vector<CRect>{CRect(505, 100, 507, 390)}), rectsOf(block.Objects))
			<< "a separator at least the margin right of the content frame is deleted";
	});
}

TEST(PageFrameCleanerTest, PageWithoutMainTextKeepsItsWords)
{
	DATest::RunInAnalysis(300, [] {
		CHugeRLEPageImages images;
		images.ReducedWidth = 600;
		images.ReducedHeight = 800;
		const CPageFrameCleanerParams params;
		CImageObject leftovers;
		CRXYCBlock block(CRect(0, 0, 600, 800));
		const std::vector<CRect> words{CRect(2, 10, 40, 30), CRect(300, 400, 340, 420), CRect(560, 780, 598, 799)};
		for (const CRect& r : words) {
			block.Words.AddChildLast(object(r, IOF_Word));
		}
		CPageFrameCleaner cleaner(&params, &leftovers, &images);
		cleaner.Run(&block);
		EXPECT_EQ(CRect(0, 0, 600, 800), cleaner.TextFrame());
		EXPECT_EQ(words, rectsOf(block.Words));
		EXPECT_FALSE(leftovers.HasChildren());

		// Noise tests of single objects against this page's frames.
		struct TCase {
			const char* Name;
			CRect Rect;
			uint32_t Flags;
			bool Noise;
		};
		const TCase cases[] = {
			{"word", CRect(300, 300, 340, 320), IOF_Word, true},
			{"persistent word", CRect(300, 300, 340, 320), IOF_Word | IOF_Persistent, false},
			{"picture in the top-left corner band", CRect(0, 5, 40, 40), IOF_Picture, true},
			{"picture in the middle", CRect(200, 300, 260, 360), IOF_Picture, false},
			{"unclassified object", CRect(200, 300, 260, 360), 0, false},
		};
		for (const TCase& c : cases) {
			CImageObject* o = object(c.Rect, c.Flags);
			o->PixelCount = c.Rect.Width() * c.Rect.Height() / 2;
			o->RunCount = 3 * c.Rect.Height();
			o->TopEdgePixelCount = 3 * c.Rect.Width();
			EXPECT_EQ(c.Noise, cleaner.IsMarginNoise(*o)) << c.Name;
			delete o;
		}
	});
}
