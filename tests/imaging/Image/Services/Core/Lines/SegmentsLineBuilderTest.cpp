#include "../ImageModelTestTools.h"

#include <Image/Services/Core/Lines/SegmentsLineBuilder.h>
#include <Image/Services/Core/src/MemoryImage.h>

using Image::CImageSegment;
using Image::CSegmentsLine;
using ZObj::CPoint;
using ZObj::CPtr;

namespace {

Image::TSegmentPtr segment(std::initializer_list<std::pair<int, int>> pixels)
{
	std::vector<Image::TCurvePoint> points;
	for (const auto& pixel : pixels) {
		Image::TCurvePoint point;
		point.X = pixel.first;
		point.Y = pixel.second;
		point.Weight = 10;
		points.push_back(point);
	}
	Image::TSegmentPtr result(new CImageSegment());
	result->SetPoints(points);
	return result;
}

// A 127-centred derivative image of one value.
CPtr<Image::IImage> derivative(int width, int height, int value)
{
	CPtr<Image::CMemoryGrayImage> image(new Image::CMemoryGrayImage(width, height, 0, 4));
	CPtr<Image::IGrayImageWriter> writer = image->GetImageWriter<Image::IGrayImageWriter>();
	for (int y = 0; y < height; y++) {
		std::fill_n(writer->GetLine(y), width, static_cast<Image::CGrayColor>(value));
		writer->ReleaseLine(y);
	}
	return image.Ptr();
}

} // namespace

TEST(SegmentsLineBuilder, SurroundingsAndBandsCoverTheirPixels)
{
	CSegmentsLine line;
	line.Segments.push_back(segment({{10, 10}}));
	line.Segments.push_back(segment({{20, 5}, {23, 8}}));
	CPtr<Image::IRegion> surrounding = Image::CreateSegmentsLineSurrounding(line, 2);
	// A single pixel gives a square of 2 * width + 1 pixels on a side; the diagonal is covered along its raster.
	EXPECT_TRUE(surrounding->ContainsRect(ZObj::CRect(8, 8, 13, 13)));
	EXPECT_FALSE(surrounding->ContainsPoint(CPoint(13, 10)));
	EXPECT_TRUE(surrounding->ContainsPoint(CPoint(21, 6)));
	EXPECT_TRUE(surrounding->ContainsPoint(CPoint(25, 10)));
	EXPECT_FALSE(surrounding->ContainsPoint(CPoint(26, 8)));
	EXPECT_INTERNAL_ERROR(Image::CreateSegmentsLineSurrounding(line, 0));

	CPtr<Image::IImageCurve> curve = Image::CreateImageCurveFromSegment(CPoint(0, 20), CPoint(40, 20));
	CPtr<Image::IRegion> below = Image::CreateCurveBand(curve, 3, 6);
	EXPECT_TRUE(below->ContainsPoint(CPoint(20, 24)));
	EXPECT_FALSE(below->ContainsPoint(CPoint(20, 20)));
	EXPECT_INTERNAL_ERROR(Image::CreateCurveBand(curve, 3, 3));
}

TEST(SegmentsLineBuilder, GrowsAlongAnEdgeAndNotInAFlatField)
{
	// A vertical edge everywhere: the horizontal derivative is strong and the vertical one zero.
	CPtr<Image::IImage> gx = derivative(40, 120, 127 + 60);
	CPtr<Image::IImage> gy = derivative(40, 120, 127);
	Image::CSegmentsLineBuilder builder;
	CSegmentsLine unused;
	EXPECT_INTERNAL_ERROR(builder.BuildLine(CPoint(20, 60), unused));
	builder.Init(gx, gy, 0);
	CSegmentsLine line;
	builder.BuildLine(CPoint(20, 60), line);
	ASSERT_FALSE(line.IsEmpty());
	EXPECT_EQ(0, line.GetStartPoint().y);
	EXPECT_EQ(119, line.GetEndPoint().y);
	EXPECT_EQ(20, line.GetStartPoint().x);
	EXPECT_EQ(20, line.GetEndPoint().x);
	EXPECT_FALSE(line.Segments.front()->IsStartOpen());
	EXPECT_FALSE(line.Segments.back()->IsEndOpen());

	Image::CSegmentsLineBuilder flat;
	flat.Init(gy, gy, 2);
	CSegmentsLine nothing;
	flat.BuildLine(CPoint(20, 60), nothing);
	EXPECT_TRUE(nothing.IsEmpty());
}
