#include "../ImageModelTestTools.h"

#include <Image/Services/Core/Lines/ImageCurve.h>

using Image::CImageCurve;
using Image::TCurvePoint;
using ZObj::CArray;
using ZObj::CPoint;
using ZObj::CPtr;

namespace {

CPtr<CImageCurve> curve(std::initializer_list<std::array<int, 3>> pixels)
{
	CArray<TCurvePoint> points;
	CArray<CPoint> nodes;
	for (const auto& pixel : pixels) {
		TCurvePoint point;
		point.X = pixel[0];
		point.Y = pixel[1];
		point.Weight = static_cast<ZObj::uint8>(pixel[2]);
		point.GradientX = pixel[0] * 2;
		point.GradientY = -pixel[1];
		points.Add(point);
		nodes.Add(CPoint(pixel[0], pixel[1]));
	}
	CPtr<CImageCurve> result(new CImageCurve());
	result->Init(points, nodes, 10.0);
	return result;
}

std::pair<CPoint, CPoint> ends(const Image::IImageCurve& c)
{
	CPoint first;
	CPoint second;
	c.GetEnds(first, second);
	return {first, second};
}

} // namespace

TEST(ImageCurve, EndsAreTheWeightedFitOverTheOuterPointsExtent)
{
	// y = x / 2 + 1 with the middle point pulled off the line by a light weight.
	CPtr<CImageCurve> c = curve({{0, 1, 200}, {4, 9, 1}, {8, 5, 200}, {10, 6, 200}});
	EXPECT_EQ(std::make_pair(CPoint(0, 1), CPoint(10, 6)), ends(*c));
	EXPECT_TRUE(c->IsHorizontal());
	EXPECT_EQ(601, c->GetTotalWeight());
	// Two points are returned as they are, even backwards.
	CPtr<CImageCurve> two = curve({{5, 5, 0}, {1, 5, 0}});
	EXPECT_EQ(std::make_pair(CPoint(5, 5), CPoint(1, 5)), ends(*two));
	// Weightless fits cannot be made; equal extents are vertical.
	EXPECT_INTERNAL_ERROR(ends(*curve({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}})));
	EXPECT_FALSE(curve({{0, 0, 9}, {3, 3, 9}})->IsHorizontal());
}

TEST(ImageCurve, SetEndsHoldsOnlyOnceTheFitIsCached)
{
	CPtr<CImageCurve> c = curve({{0, 0, 10}, {5, 0, 10}, {10, 0, 10}});
	c->SetEnds(CPoint(9, 1), CPoint(2, 1));
	EXPECT_EQ(std::make_pair(CPoint(0, 0), CPoint(10, 0)), ends(*c));
	c->SetEnds(CPoint(9, 1), CPoint(2, 1));
	EXPECT_EQ(std::make_pair(CPoint(2, 1), CPoint(9, 1)), ends(*c));
}

TEST(ImageCurve, TransformsKeepOrderTransposeGradientsAndScalePixelCentres)
{
	CPtr<CImageCurve> c = curve({{0, 0, 10}, {1, 2, 10}, {2, 3, 10}, {3, 6, 10}});
	c->SetFirstSideColor(7);
	CPtr<Image::IImageCurve> scaled = c->CreateScaled(0.5);
	std::vector<int> xs;
	for (const TCurvePoint& point : scaled->GetPoints()) {
		xs.push_back(point.X);
	}
	EXPECT_EQ((std::vector<int>{0, 1, 1, 2}), xs);
	EXPECT_EQ(5.0, scaled->GetLength());
	EXPECT_EQ(7, scaled->GetFirstSideColor());
	CPtr<Image::IImageCurve> doubled = c->CreateScaled(2);
	EXPECT_EQ(1, doubled->GetFirstPoint().X);
	EXPECT_EQ(3, doubled->GetPoints()[1].X);

	CPtr<Image::IImageCurve> transposed = c->CreateTransposed();
	EXPECT_EQ(2, transposed->GetPoints()[1].X);
	EXPECT_EQ(-2, transposed->GetPoints()[1].GradientX);
	EXPECT_EQ(2, transposed->GetPoints()[1].GradientY);

	CPtr<Image::IImageCurve> reversed = c->CreateReversed();
	EXPECT_EQ(3, reversed->GetFirstPoint().X);
	EXPECT_EQ(ends(*c), ends(*reversed));
	EXPECT_FALSE(reversed->IsFixed());
	EXPECT_INTERNAL_ERROR(c->CreateScaled(0));
}

TEST(ImageCurve, SegmentCurvesAreFixed)
{
	CPtr<Image::IImageCurve> side = Image::CreateImageCurveFromSegment(CPoint(10, 0), CPoint(0, 0));
	EXPECT_TRUE(side->IsFixed());
	EXPECT_EQ(10.0, side->GetLength());
	EXPECT_INTERNAL_ERROR(side->GetTotalWeight());
	EXPECT_INTERNAL_ERROR(side->GetAverageWeight());
	EXPECT_INTERNAL_ERROR(side->SetEnds(CPoint(0, 0), CPoint(1, 1)));
	EXPECT_INTERNAL_ERROR(Image::CreateImageCurveFromSegment(CPoint(1, 1), CPoint(1, 1)));
	EXPECT_EQ(0.0, CPtr<CImageCurve>(new CImageCurve())->GetAverageWeight());
}

TEST(ImageCurve, ArchiveRoundTripsAndRefusesDamage)
{
	CPtr<CImageCurve> c = curve({{0, 0, 10}, {5, 1, 20}, {10, 0, 30}});
	ends(*c);
	const std::vector<ZObj::uint8> bytes = ImageModelTest::Store([&](ZObj::CArchive& a) { c->Serialize(a); });
	// Version, weight, fixed, count, 3 points of 17 bytes, length, two ends, valid flag, count, 3 nodes, colours.
	EXPECT_EQ(1u + 4 + 1 + 4 + 3 * 17 + 8 + 16 + 1 + 4 + 3 * 8 + 8, bytes.size());
	CPtr<CImageCurve> back(new CImageCurve());
	ImageModelTest::Load(bytes, [&](ZObj::CArchive& a) { back->Serialize(a); });
	EXPECT_EQ(bytes, ImageModelTest::Store([&](ZObj::CArchive& a) { back->Serialize(a); }));

	std::vector<ZObj::uint8> badFlag = bytes;
	badFlag[5] = 2;
	std::vector<ZObj::uint8> negativeCount = bytes;
	negativeCount[9] = 0xFF;
	std::vector<ZObj::uint8> hugeCount = bytes;
	hugeCount[8] = 0x7F;
	for (const auto& forged : {badFlag, negativeCount, hugeCount}) {
		CPtr<CImageCurve> target(new CImageCurve());
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", ImageModelTest::Load(forged, [&](ZObj::CArchive& a) { target->Serialize(a); }));
	}
}
