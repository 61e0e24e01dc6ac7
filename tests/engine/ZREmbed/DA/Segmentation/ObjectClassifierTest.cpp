#include <ZREmbed/DA/Segmentation/CjkObjectClassifier.h>
#include <ZREmbed/DA/Segmentation/ImageObjectParams.h>
#include <ZREmbed/DA/Segmentation/ObjectClassifier.h>

#include "SegmentationTestSupport.h"

using namespace DAEmbed_PAVO4;
using namespace SegmentationTest;
using ZObj::rational;

namespace {

const int Dpi = 300;

CImageObject* shape(int left, int top, int w, int h, int black, int runs, int vertRuns, int longest, int loops,
					uint32_t flags = 0)
{
	auto* o = new CImageObject(ZObj::CRect(left, top, left + w, top + h), flags);
	o->PixelCount = black;
	o->RunCount = runs;
	o->TopEdgePixelCount = vertRuns;
	o->MaxRunLength = longest;
	o->HoleCount = loops;
	return o;
}

} // namespace

TEST(ObjectClassifierTest, GeneralClassesOfLettersRulesAndBlobs)
{
	RunInAnalysis(Dpi, [] {
		CImageObject page;
		page.AddChildLast(shape(100, 100, 20, 30, 300, 40, 30, 10, 1));			 // a small letter with a loop
		page.AddChildLast(shape(100, 200, 600, 7, 4200, 7, 600, 600, 0));		 // 2 inches by 1/40 inch
		page.AddChildLast(shape(900, 300, 4, 600, 2400, 600, 4, 4, 0));			 // a vertical rule
		page.AddChildLast(shape(1200, 400, 500, 500, 250000, 500, 500, 500, 0)); // a solid blob
		CGeneralObjectClassifier classifier;
		classifier.Init(nullptr, false);
		classifier.Run(&page, nullptr, nullptr);
		const uint32_t expected[] = {IOF_LetterClass80 | IOF_LetterClass100 | IOF_Word | IOF_SmallText |
										 IOF_LetterClass8000,
									 IOF_HorzSeparator, IOF_VertSeparator, IOF_Picture};
		int i = 0;
		for (const CImageObject* c = page.GetFirstChild(); c != nullptr; c = c->GetNextSibling(), i++) {
			EXPECT_EQ(c->KindFlags, expected[i]) << i;
		}
	});
}

TEST(ObjectClassifierTest, CjkRulesReplaceTheFlags)
{
	RunInAnalysis(Dpi, [] {
		CCjkObjectClassifier classifier;
		classifier.Init(Dpi, true);
		CImageObject* rule = shape(100, 200, 600, 7, 4200, 7, 600, 600, 0, IOF_Persistent | IOF_LetterClass80);
		classifier.ClassifyObject(rule);
		EXPECT_EQ(rule->KindFlags, static_cast<uint32_t>(IOF_HorzSeparator));
		delete rule;

		// A component that already carries both word bits is not tested against the rules.
		CImageObject* word = shape(100, 200, 600, 7, 4200, 7, 600, 600, 0, IOF_Word | IOF_VertWord);
		classifier.ClassifyObject(word);
		EXPECT_EQ(word->KindFlags & (IOF_Word | IOF_VertWord), static_cast<uint32_t>(IOF_Word | IOF_VertWord));
		EXPECT_EQ(word->KindFlags & IOF_HorzSeparator, 0u);
		delete word;

		// A child with no class bit after classification becomes a picture.
		CImageObject page;
		page.AddChildLast(shape(0, 0, 900, 900, 810000, 900, 900, 900, 0));
		classifier.ClassifyChildren(&page, nullptr);
		EXPECT_EQ(page.GetFirstChild()->KindFlags, static_cast<uint32_t>(IOF_Picture));
	});
}

TEST(ObjectClassifierTest, ParamsWithoutLoopsKeepZeroLoopFractions)
{
	RunInAnalysis(Dpi, [] {
		// A one-pixel stroke without loops: the loop fractions stay 0/1 as stored.
		CImageObject* o = shape(0, 0, 10, 1, 10, 1, 10, 10, 0);
		const CImageObjectParams params(*o, ComponentScale(Dpi));
		for (int i = 16; i <= 21; i++) {
			EXPECT_TRUE(params.P[i].IsSameRepresentation(rational(0, 1))) << i;
		}
		EXPECT_EQ(params.P[1], rational(10, 4)); // B / H over the scale 4
		EXPECT_EQ(params.MeanRun32, 32 * 10 / 11);
		delete o;
	});
}
