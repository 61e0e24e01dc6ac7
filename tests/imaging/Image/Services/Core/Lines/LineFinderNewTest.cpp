#include "../ImageModelTestTools.h"

#include <Image/Libraries/Algorithms/RandomInRange.h>
#include <Image/Services/Core/Lines/LineFinderNew.h>
#include <Image/Services/Core/src/MemoryImage.h>

#include <cmath>

using Image::CImageLevel;
using Image::CLineFinderNew;
using ZObj::CPoint;
using ZObj::CPtr;

namespace {

const int Width = 200;
const int Height = 160;

// A page with two dark areas on a light background and noise of +-12: a vertical edge between columns 69
// and 70 over rows 20..139, and a slanted edge x = 120.5 + (y - 10) * 15 / 140 over rows 10..149.
CPtr<Image::IImage> pageWithEdges(bool colour)
{
	ZObj::uint64 state = 11;
	auto value = [&](int x, int y) {
		const bool dark =
			(x >= 70 && x < 100 && y >= 20 && y < 140) || (y >= 10 && y < 150 && x > 120 + (y - 10) * 15.0 / 140);
		return std::clamp((dark ? 190 : 50) + Image::RandomInRange(state, -12, 12), 0, 255);
	};
	if (!colour) {
		CPtr<Image::CMemoryGrayImage> image(new Image::CMemoryGrayImage(Width, Height, 0, 4));
		CPtr<Image::IGrayImageWriter> writer = image->GetImageWriter<Image::IGrayImageWriter>();
		for (int y = 0; y < Height; y++) {
			Image::CGrayColor* row = writer->GetLine(y);
			for (int x = 0; x < Width; x++) {
				row[x] = static_cast<Image::CGrayColor>(value(x, y));
			}
			writer->ReleaseLine(y);
		}
		return image.Ptr();
	}
	CPtr<Image::CMemoryRGBImage> image(new Image::CMemoryRGBImage(Width, Height, 0, 4));
	CPtr<Image::IRGBImageWriter> writer = image->GetImageWriter<Image::IRGBImageWriter>();
	for (int y = 0; y < Height; y++) {
		Image::CRGBColor* row = writer->GetLine(y);
		for (int x = 0; x < Width; x++) {
			const unsigned char v = static_cast<unsigned char>(value(x, y));
			row[x] = Image::CRGBColor{v, 40, static_cast<unsigned char>(255 - v)};
		}
		writer->ReleaseLine(y);
	}
	return image.Ptr();
}

// True when the found curves whose ends lie within a pixel of the edge x = edge(y) cover at least
// `minLength` of its rows (a staircase edge may be found in overlapping pieces).
template <class TEdge> bool found(const ZObj::CArray<CPtr<Image::IImageCurve>>& curves, TEdge edge, int minLength)
{
	int top = Height;
	int bottom = -1;
	for (const CPtr<Image::IImageCurve>& curve : curves) {
		CPoint first;
		CPoint last;
		curve->GetEnds(first, last);
		if (std::fabs(first.x - edge(first.y)) <= 1.0 && std::fabs(last.x - edge(last.y)) <= 1.0) {
			top = std::min(top, first.y);
			bottom = std::max(bottom, last.y);
		}
	}
	return bottom - top >= minLength;
}

} // namespace

TEST(ImageLevel, RingsHoldEveryVectorWithinHalfAPixel)
{
	const std::vector<CPoint> ring = CImageLevel::MakeRing(1);
	EXPECT_EQ((std::vector<CPoint>{CPoint(1, 0), CPoint(-1, 0), CPoint(0, 1), CPoint(0, -1), CPoint(1, 1),
								   CPoint(-1, 1), CPoint(1, -1), CPoint(-1, -1)}),
			  ring);
	for (const CPoint& vector : CImageLevel::MakeRing(22)) {
		const double length = std::hypot(vector.x, vector.y);
		EXPECT_TRUE(length >= 21.5 && length <= 22.5);
	}
}

TEST(SegmentHistogramChecker, ExpectedBinsFollowTheSegmentNormal)
{
	Image::CSegmentHistogramChecker checker;
	EXPECT_INTERNAL_ERROR(checker.Init(0, 53, 30));
	checker.Init(0, 54, 30);
	// 20/3 degrees per bin: the polar angle 90 falls in bin 13, 359 in bin 53.
	EXPECT_EQ(13, checker.GetBin(0, 1));
	EXPECT_EQ(53, checker.GetBin(127, -2));
	// A vertical segment from (0, 0) to (0, 10): normal angle 0, expected bins 0, 53, 27 and 26.
	auto segment = [](int gradientX, int gradientY) {
		std::vector<Image::TCurvePoint> pixels(11);
		for (int i = 0; i <= 10; i++) {
			pixels[i].Y = i;
			pixels[i].GradientX = gradientX;
			pixels[i].GradientY = gradientY;
		}
		Image::CImageSegment result;
		result.SetPoints(pixels);
		return result;
	};
	EXPECT_TRUE(checker.Check(segment(50, 0)));
	EXPECT_TRUE(checker.Check(segment(-50, 0)));
	EXPECT_TRUE(checker.Check(segment(50, -2)));
	EXPECT_FALSE(checker.Check(segment(0, 50)));
}

TEST(LineFinderNew, FindsTheEdgesOfASyntheticPageWithinAPixel)
{
	for (bool colour : {false, true}) {
		SCOPED_TRACE(colour ? "colour" : "gray");
		CPtr<Image::IImage> page = pageWithEdges(colour);
		CPtr<Image::ILineFinderNew> finder = ZObj::CreateObject<Image::ILineFinderNew>("Image.LineFinderNew");
		// Seeds on edges only: the noise stays below this magnitude.
		CPtr<Image::ILineFinderNewParams> params =
			ZObj::CreateObject<Image::ILineFinderNewParams>("Image.LineFinderNewParams");
		params->SetMinSeedMagnitude(30);
		finder->SetParams(params);
		finder->FindLines(page, 0, nullptr);
		ZObj::CArray<CPtr<Image::IImageCurve>> curves;
		finder->GetLines(curves);
		EXPECT_TRUE(found(
			curves, [](int) { return 69.5; }, 100));
		EXPECT_TRUE(found(
			curves, [](int) { return 99.5; }, 100));
		EXPECT_TRUE(found(
			curves, [](int y) { return 120.0 + (y - 10) * 15.0 / 140; }, 130));
		for (const CPtr<Image::IImageCurve>& curve : curves) {
			EXPECT_FALSE(curve->IsHorizontal());
		}

		// Near-horizontal lines are the top and bottom edges of the dark areas.
		finder->FindLines(page, 1, nullptr);
		ZObj::CArray<CPtr<Image::IImageCurve>> horizontal;
		finder->GetLines(horizontal);
		for (const CPtr<Image::IImageCurve>& curve : horizontal) {
			EXPECT_TRUE(curve->IsHorizontal());
		}
		EXPECT_FALSE(horizontal.IsEmpty());
	}
}

TEST(LineFinderNew, FlatImagesGiveNoLines)
{
	CPtr<Image::CMemoryGrayImage> flat(new Image::CMemoryGrayImage(60, 40, 0, 4));
	// A new image's pixels are whatever the memory held: make them flat (the writer closes before reading).
	{
		CPtr<Image::IGrayImageWriter> writer = flat->GetImageWriter<Image::IGrayImageWriter>();
		for (int y = 0; y < 40; y++) {
			std::fill_n(writer->GetLine(y), 60, static_cast<Image::CGrayColor>(128));
			writer->ReleaseLine(y);
		}
	}
	CPtr<CLineFinderNew> finder(new CLineFinderNew());
	finder->FindLines(flat, 2, nullptr);
	ZObj::CArray<CPtr<Image::IImageCurve>> curves;
	finder->GetLines(curves);
	EXPECT_TRUE(curves.IsEmpty());
	EXPECT_TRUE(finder->FindLineThroughPoint(CPoint(30, 20)).IsNull());
	EXPECT_INTERNAL_ERROR(CPtr<CLineFinderNew>(new CLineFinderNew())->GetLines(curves));
}
