// The long-stroke filter registered by name, and the filters and expansions along both axes.

#include "../Algorithms/AlgorithmsTestTools.h"

#include "Image/Libraries/Toolset/RLEStrokesFilter.h"

using namespace Image;
using AlgorithmsTest::Picture;

TEST(RLEStrokesFilterTest, ModesAndBothDirections)
{
	const ZObj::CPtr<IImage> page = TransformsTest::MakeBitonal(Picture({
		"######..##....",
		"..............",
		"......#####...",
		"....####......",
		"#.............",
	}));
	struct {
		int Mode;
		int Length;
		std::vector<std::string> Expected;
	} cases[] = {
		{0, 4, {"######........", "..............", "......#####...", "....####......", ".............."}},
		{1, 4, {"..............", "..............", "......#####...", "....####......", ".............."}},
		{0, 1, {"######..##....", "..............", "......#####...", "....####......", "#............."}},
	};
	for (auto& c : cases) {
		const TransformsTest::CPixels filtered =
			TransformsTest::PixelsOf(FilterRleStrokes(page, c.Mode, c.Length, nullptr));
		EXPECT_EQ(Picture(c.Expected).Bytes, filtered.Bytes) << c.Mode << " " << c.Length;
	}
	// Along rows, then along the columns of that result: only ink long in both directions survives, a block,
	// not a bar.
	const ZObj::CPtr<IImage> shapes = TransformsTest::MakeBitonal(Picture({
		"#####...#####",
		"#####........",
		"#####........",
		"#####...#....",
		"#####...#....",
	}));
	const TransformsTest::CPixels both = TransformsTest::PixelsOf(FilterStrokesInBothDirections(shapes, 5));
	EXPECT_EQ(Picture({"#####........", "#####........", "#####........", "#####........", "#####........"}).Bytes,
			  both.Bytes);

	const TransformsTest::CPixels grown = TransformsTest::PixelsOf(
		ExpandStrokesInBothDirections(TransformsTest::MakeBitonal(Picture({"#....", ".....", "....."})), 1));
	EXPECT_EQ(Picture({"##...", "##...", "....."}).Bytes, grown.Bytes);

	ZObj::CPtr<IRLEStrokesFiltrationParams> params =
		ZObj::CreateObject<IRLEStrokesFiltrationParams>("Image.RLEStrokesFiltrationParams");
	EXPECT_INTERNAL_ERROR(params->SetMode(2));
	EXPECT_INTERNAL_ERROR(params->SetLength(0));
	EXPECT_INTERNAL_ERROR(
		FilterStrokesInBothDirections(TransformsTest::MakeImage(AlgorithmsTest::GrayPixels(2, 2, {0, 0, 0, 0})), 2));
}
