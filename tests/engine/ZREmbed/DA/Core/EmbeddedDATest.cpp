#include "DATestSupport.h"

#include "../Orientation/OrientationTestSupport.h"

#include <ZREmbed/DA/Core/DocumentAnalyzer.h>
#include <ZREmbed/DA/Core/EmbeddedDA.h>
#include <ZREmbed/DA/Core/LayoutTextImagesExtractor.h>
#include <ZREmbed/DA/Layout/ObjectExtractor.h>

using namespace DAEmbed_PAVO4;
using RleTest::TBitmap;
using ZObj::CRect;

namespace {

// Runs `work` in a session call with a thread context but no analysis frame (the session makes its own).
template <class TWork> void runInCall(TWork&& work)
{
	EngineTest::ResetAllocator();
	EngineTest::CTestSession session;
	int owner = 0;
	const int result = RunInCallFrame(session, "EmbeddedDATest", [&] {
		CreateSessionThreadContext(&owner);
		work();
		DestroySessionThreadContext(&owner);
	});
	const std::wstring error = session.LastError();
	ASSERT_EQ(0, result) << std::string(error.begin(), error.end());
}

int refuse(void*, int, int, void*)
{
	return 0;
}

TEST(EmbeddedDATest, EntriesTakeTheirFrameDownOnEveryExit)
{
	runInCall([] {
		TBitmap blank(120, std::vector<bool>(200));
		const PAVO4::CRleImage page = RleTest::ImageOf(blank, 200);
		CEmbeddedDA session(page, 300, false, false, false);
		CProgressCallback progress;
		CProgressStage stage;
		stage.InitRoot(progress);
		session.AnalyzeLayout(stage, false, nullptr);
		ASSERT_NE(nullptr, session.Result());
		EXPECT_EQ(0, session.Result()->Blocks.Size()) << "a blank page has no blocks";
		EXPECT_EQ(nullptr, CurrentComponentPool());
		EXPECT_TRUE(ModelTest::RaisesInternalError([] { CDAParameters::Current(); }));

		ZObj::CArray<CGivenBlock> none;
		session.AnalyzeGivenBlocks(stage, none);
		EXPECT_EQ(0, session.Result()->Blocks.Size());

		CProgressCallback refusing;
		refusing.Init(nullptr, refuse);
		CProgressStage cancelled;
		cancelled.InitRoot(refusing);
		const PAVO4::CTextLayout* before = session.Result();
		const ModelTest::TCaught caught = ModelTest::Catch([&] { session.AnalyzeLayout(cancelled, false, nullptr); });
		EXPECT_TRUE(caught.Thrown);
		EXPECT_EQ(before, session.Result()) << "a cancelled entry keeps the previous result";
		EXPECT_EQ(nullptr, CurrentComponentPool());
		EXPECT_TRUE(ModelTest::RaisesInternalError([] { CDAParameters::Current(); }));

		PAVO4::CTextLayout copy;
		session.GetLayout(copy);
		EXPECT_EQ(0, copy.Blocks.Size());
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { session.AnalyzeLayout(stage, true, nullptr); }))
			<< "orientation needs a recognizer";
	});
}

TEST(EmbeddedDATest, InversionComplementsTheUnionOnce)
{
	std::mt19937 random(23);
	DATest::RunInAnalysis(300, [&] {
		const TBitmap bitmap = RleTest::RandomBitmap(random, 40, 30, 30);
		CHugeRLEImage image = DATest::PageImageOf(bitmap, 40);
		PAVO4::CRectRegion region;
		region.AddRect(CRect(2, 3, 20, 12));
		region.AddRect(CRect(10, 8, 45, 25));
		InvertImageInRegion(region, image);
		const TBitmap inverted = DATest::BitmapOf(image);
		for (int y = 0; y < 30; y++) {
			for (int x = 0; x < 40; x++) {
				const bool inside = region.ContainsRect(CRect(x, y, x + 1, y + 1));
				ASSERT_EQ(bitmap[y][x] != inside, inverted[y][x]) << x << ", " << y;
			}
		}
	});
}

TEST(EmbeddedDATest, ExtractionOfBlocksAndPictures)
{
	DATest::RunInAnalysis(300, [] {
		TBitmap page(40, std::vector<bool>(60));
		for (int x = 10; x < 50; x++) {
			page[20][x] = true;
		}
		CHugeRLEPageImages images;
		CreatePageRLEImage(images, RleTest::ImageOf(page, 60), 300, PIM_ChooseFactor);
		CDocumentObject root(DOK_Container);
		CDocumentObject* inverted = new CDocumentObject(DOK_Text);
		inverted->SetRect(CRect(0, 0, 30, 20));
		inverted->KindFlags = IOF_Inverted;
		root.AddChild(inverted);
		root.AddChild(new CDocumentObject(DOK_Picture));
		root.AddChild(new CDocumentObject(DOK_Other));
		CLayoutTextImagesExtractor extractor(&root, images, CLineCutObjects(), false);
		PAVO4::CRectRegion region;
		extractor.CollectTextRegion(region);
		ASSERT_EQ(1, region.Size());
		EXPECT_EQ(CRect(0, 0, 30, 20), region[0]);
		std::unique_ptr<PAVO4::CTextLayout> layout(extractor.Extract());
		ASSERT_EQ(1, layout->Blocks.Size()) << "a text block without lines is dropped; the picture stays";
		EXPECT_EQ(PictureBlockAttribute, layout->Blocks[0].Attributes);
		EXPECT_EQ(0, layout->Blocks[0].Region.Size()) << "an empty picture has no rectangle";
		const TBitmap complemented = DATest::BitmapOf(extractor.Images().PageImage);
		TBitmap expected = page;
		for (auto& row : expected) {
			row.flip();
		}
		EXPECT_EQ(expected, complemented) << "the inverted object covers the whole page at factor 2";
		EXPECT_EQ(page, DATest::BitmapOf(images.PageImage)) << "the caller's images stay as they were";

		CDocumentObject frames(DOK_Container);
		frames.AddChild(new CDocumentObject(DOK_Frame));
		CLayoutTextImagesExtractor refusing(&frames, images, CLineCutObjects(), false);
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { delete refusing.Extract(); }));
	});
}

TEST(EmbeddedDATest, AnalyzerBlockSteps)
{
	DATest::RunInAnalysis(300, [] {
		TBitmap page(100, std::vector<bool>(100));
		CHugeRLEPageImages images;
		CreatePageRLEImage(images, RleTest::ImageOf(page, 100), 300, PIM_ChooseFactor);
		CImageObject pageObject;
		pageObject.AddChildLast(new CImageObject(CRect(0, 0, 2, 200), IOF_VertSeparator));
		CImageObject leftovers;
		CAnalysisSource source;
		source.PageObject = &pageObject;
		source.PageImages = &images;
		ZObj::CArray<CRect> given;
		given.Add(CRect(0, 0, 100, 60));
		CDocumentAnalyzer analyzer(source, given, &pageObject, &leftovers, false);
		EXPECT_EQ(CRect(0, 0, 50, 30), analyzer.GivenBlockBox());

		CDocumentObject* root = new CDocumentObject(DOK_Container);
		analyzer.SetDocumentRoot(root);
		struct TBlock {
			int32_t Kind;
			CRect Rect;
			bool Moves;
		};
		// At 300 dpi a paragraph narrower than 50 pixels and a text block narrower than 30 leave the tree.
		const TBlock blocks[] = {{DOK_Paragraph, CRect(0, 0, 50, 10), true},
								 {DOK_Paragraph, CRect(0, 0, 51, 10), false},
								 {DOK_Text, CRect(0, 0, 30, 10), true},
								 {DOK_Text, CRect(0, 0, 31, 10), false},
								 {DOK_Picture, CRect(0, 0, 5, 5), false}};
		for (const TBlock& b : blocks) {
			CDocumentObject* block = new CDocumentObject(b.Kind);
			block->SetRect(b.Rect);
			root->AddChildLast(block);
		}
		analyzer.MoveNarrowBlocks();
		EXPECT_EQ(3, root->ChildCount());
		EXPECT_EQ(2, leftovers.ChildCount());

		analyzer.CleanLeftovers();
		EXPECT_EQ(1, leftovers.ChildCount()) << "only the long separator of the page object stays";
		EXPECT_EQ(CRect(0, 0, 2, 200), leftovers.GetFirstChild()->Rect());

		CDocumentObject* inside = root->GetFirstChild()->GetDocumentObject();
		inside->Region.AddRect(CRect(0, 0, 51, 10));
		analyzer.ClipToGivenBlocks();
		EXPECT_EQ(1, root->ChildCount()) << "blocks without a region inside the given blocks go";
		EXPECT_EQ(CRect(0, 0, 50, 10), root->GetFirstChild()->Rect()) << "clipped to the reduced page";
	});
}

TEST(EmbeddedDATest, AnalyserChoiceAndOrientation)
{
	runInCall([] {
		TBitmap blank(120, std::vector<bool>(200));
		const PAVO4::CRleImage page = RleTest::ImageOf(blank, 200);
		CProgressCallback progress;
		CProgressStage stage;
		stage.InitRoot(progress);
		// Both analysers run on a CJK page, as the flags choose; a blank page gives no blocks either way.
		for (const bool noCjkAnalyzer : {false, true}) {
			CEmbeddedDA session(page, 300, true, noCjkAnalyzer, false);
			session.AnalyzeLayout(stage, false, nullptr);
			ASSERT_NE(nullptr, session.Result());
			EXPECT_EQ(0, session.Result()->Blocks.Size());
		}
		// With a recognizer the expert decides; a blank page is upright by elimination, without reading.
		OrientationTest::CScriptedManager manager(false);
		CEmbeddedDA session(page, 300, false, false, false);
		session.AnalyzeLayout(stage, true, &manager);
		EXPECT_EQ(PO_Upright, session.Orientation());
		EXPECT_EQ(0, manager.Calls);
		EXPECT_EQ(nullptr, CurrentComponentPool());
	});
}

// White letters on a black band and black letters on white, at 300 dpi (working factor 2).
TEST(EmbeddedDATest, GivenBlocksAreJudgedInvertedByDetection)
{
	TBitmap page(400, std::vector<bool>(800));
	for (int y = 40; y < 160; y++) {
		for (int x = 40; x < 760; x++) {
			page[y][x] = true;
		}
	}
	for (int band = 0; band < 2; band++) {
		const int top = band == 0 ? 80 : 280;
		for (int left = 60; left + 24 < 740; left += 32) {
			for (int y = top; y < top + 40; y++) {
				for (int x = left; x < left + 24; x++) {
					if (x < left + 4 || x >= left + 20 || (y >= top + 18 && y < top + 22)) {
						page[y][x] = band != 0;
					}
				}
			}
		}
	}
	DATest::RunInAnalysis(300, [&] {
		CHugeRLEPageImages images;
		CreatePageRLEImage(images, RleTest::ImageOf(page, 800), 300, PIM_ChooseFactor);
		images.BuildReducedImages();
		CObjectExtractor extractor(&images, false, false, false);
		extractor.Extract();
		struct TCase {
			CRect Rect;
			bool Inverted;
		};
		for (const TCase& c : {TCase{CRect(20, 20, 380, 80), true}, TCase{CRect(20, 120, 380, 180), false}}) {
			CDocumentObject block(DOK_Paragraph);
			block.Region.AddRect(c.Rect);
			block.SetRect(c.Rect);
			EXPECT_EQ(c.Inverted, DetectInvertedAreas(block, extractor)) << c.Rect.top;
		}
	});
}

} // namespace
