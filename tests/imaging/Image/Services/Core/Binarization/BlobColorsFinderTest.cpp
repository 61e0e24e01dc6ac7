// Blob colours by the vote of ink and paper, and by the dominant darkness of the winning class.

#include "../../Transforms/TransformsTestTools.h"
#include "../ImageModelTestTools.h"

#include <Image/Services/Core/Binarization/BlobColorsFinder.h>

#include <ZObj/Exceptions.h>

using namespace Image;
using namespace TransformsTest;
using ZObj::CPtr;

namespace {

CPtr<IRegion> rectRegion(int left, int top, int right, int bottom)
{
	CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
	region->SetRect(ZObj::CRect(left, top, right, bottom));
	return region;
}

} // namespace

TEST(BlobColorsFinderTest, VoteAndDominantDarkness)
{
	// Ink in the left half of a 20 x 10 page; gray 200 under the ink, 100 under the paper.
	CPixels bits{20, 10, 1, std::vector<unsigned char>(200, 0)};
	CPixels gray{20, 10, 1, std::vector<unsigned char>(200, 100)};
	for (int y = 0; y < 10; y++) {
		for (int x = 0; x < 10; x++) {
			bits.Bytes[static_cast<std::size_t>(y * 20 + x)] = 1;
			gray.Bytes[static_cast<std::size_t>(y * 20 + x)] = 200;
		}
	}
	ZObj::CArray<CPtr<IRegion>> regions;
	regions.Add(rectRegion(0, 0, 10, 10));	// ink
	regions.Add(rectRegion(12, 0, 20, 10)); // paper
	regions.Add(rectRegion(5, 0, 15, 10));	// a tie: ink without gray
	regions.Add(rectRegion(18, 0, 30, 1));	// two pixels inside the page
	ZObj::CArray<CImageColor> colors;
	CBlobColorsFinder(nullptr, MakeBitonal(bits), regions).FindColors(colors);
	ASSERT_EQ(4, colors.Size());
	EXPECT_EQ(0u, colors[0].Packed);
	EXPECT_EQ(0xFFFFFFu, colors[1].Packed);
	EXPECT_EQ(0u, colors[2].Packed);
	EXPECT_EQ(0xFFFFFFu, colors[3].Packed);

	CBlobColorsFinder(MakeImage(gray), MakeBitonal(bits), regions).FindColors(colors);
	EXPECT_EQ(255 * 50 / 64, colors[0].Gray);
	EXPECT_EQ(0, colors[0].IsLight);
	EXPECT_EQ(255 * 25 / 64, colors[1].Gray);
	EXPECT_EQ(1, colors[1].IsLight);
	// Two pixels are too few for a colour.
	EXPECT_EQ(0xFFFFFFFFu, colors[3].Packed);

	ZObj::CArray<CPtr<IRegion>> none;
	CBlobColorsFinder(nullptr, MakeBitonal(bits), none).FindColors(colors);
	EXPECT_EQ(0, colors.Size());
	EXPECT_NE(ImageModelTest::Raised([&] { (void)CBlobColorsFinder(nullptr, MakeImage(gray), regions); }), "none");
}

TEST(BlobColorsFinderTest, DominantBins)
{
	struct {
		std::vector<std::pair<int, int>> Bins;
		bool Determined;
		int Darkness;
	} const cases[] = {
		{{{25, 12}}, true, 99},
		{{{25, 11}}, false, 0},
		{{{10, 100}, {11, 99}}, true, 255 * 10 / 64},
		{{{10, 100}, {12, 91}}, false, 0},
		{{{10, 100}, {12, 90}}, true, 255 * 10 / 64},
		{{{63, 50}}, true, 251},
		{{{31, 50}}, true, 123},
	};
	for (const auto& c : cases) {
		int histogram[64] = {};
		for (const auto& bin : c.Bins) {
			histogram[bin.first] = bin.second;
		}
		const CImageColor color = CBlobColorsFinder::DominantColor(histogram);
		EXPECT_EQ(c.Determined, color.Packed != 0xFFFFFFFFu) << c.Bins[0].first;
		if (c.Determined) {
			EXPECT_EQ(c.Darkness, color.Gray);
			EXPECT_EQ(c.Darkness < 127 ? 1 : 0, color.IsLight);
		}
	}
}
