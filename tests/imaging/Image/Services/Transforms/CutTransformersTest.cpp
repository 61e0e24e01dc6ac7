#include "TransformsTestTools.h"

#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/TransformParams.h>

using namespace Image;
using namespace ImageModelTest;
using namespace TransformsTest;
using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;

namespace {

CPtr<IRegion> regionOf(std::initializer_list<CRect> rects)
{
	CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
	ZObj::CArray<CRect> list;
	for (const CRect& rect : rects) {
		list.Add(rect);
	}
	region->SetRects(list);
	return region;
}

CPtr<IImage> cut(const IImage* image, IRegion* region, const CImageColor* fill = nullptr,
				 ICompoundCoordinatesConverter* converters = nullptr)
{
	CPtr<ICutParams> params = ZObj::CreateObject<ICutParams>("Image.CutParams");
	params->SetRegion(region);
	if (fill != nullptr) {
		params->SetFillColor(*fill);
	}
	return TransformImageByName("Image.CutTransformer", image, params, converters);
}

CPtr<IImage> cutRect(const IImage* image, const CRect& rect, ICompoundCoordinatesConverter* converters = nullptr)
{
	CPtr<ICutRectParams> params = ZObj::CreateObject<ICutRectParams>("Image.CutRectParams");
	params->SetRect(rect);
	return TransformImageByName("Image.CutRectTransformer", image, params, converters);
}

} // namespace

// Every colour type cut to a region of two pieces: pixels inside the region are the source's, the gap
// takes the fill; a rectangle is a plain crop; the chain maps the box's corner to the origin.
TEST(CutTransformersTest, CutsToTheRegionsBox)
{
	const CPixels sources[] = {RandomPixels(200, 100, 1, 1), RandomPixels(60, 30, 3, 2), RandomBitonal(90, 40, 3)};
	const CPtr<IRegion> pieces = regionOf({CRect(3, 4, 13, 14), CRect(23, 4, 33, 14)});
	for (const CPixels& pixels : sources) {
		const bool bitonal = pixels.Channels == 1 && pixels.Width == 90;
		const CPtr<IImage> source = bitonal ? MakeBitonal(pixels) : MakeImage(pixels);
		for (const CImageColor& fill : {CImageColor::Black(), CImageColor::White()}) {
			CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
			const CPixels ours = PixelsOf(cut(source, pieces, &fill, chain));
			ASSERT_EQ(30, ours.Width);
			ASSERT_EQ(10, ours.Height);
			for (int y = 0; y < 10; y++) {
				for (int x = 0; x < 30; x++) {
					const bool inside = x < 10 || x >= 20;
					for (int c = 0; c < pixels.Channels; c++) {
						const int fillValue = bitonal ? (fill.IsLight == 0 ? 1 : 0)
													  : (pixels.Channels == 1 ? fill.Gray : fill.Pixel().Blue);
						const int expected = inside ? pixels.At(x + 3, y + 4, c) : fillValue;
						ASSERT_EQ(expected, ours.At(x, y, c)) << x << "," << y;
					}
				}
			}
			CPoint corner(3, 4);
			chain->MapPointForward(corner, false);
			EXPECT_EQ(CPoint(0, 0), corner);
		}
		// The rectangle transformer gives the same pixels as the region of one rectangle.
		const CRect rect(10, 5, 40, 25);
		const CPtr<IImage> view = cutRect(source, rect);
		EXPECT_TRUE(PixelsOf(view).Bytes == PixelsOf(cut(source, regionOf({rect}))).Bytes);
		if (!bitonal) {
			EXPECT_INTERNAL_ERROR(view->GetWriter());
		}
	}
}

TEST(CutTransformersTest, EdgeCases)
{
	const CPixels pixels = RandomPixels(200, 100, 1, 4);
	const CPtr<IImage> gray = MakeImage(pixels);
	// No region: a copy of the whole image and the identity converter.
	CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
	EXPECT_TRUE(pixels.Bytes == PixelsOf(cut(gray, nullptr, nullptr, chain)).Bytes);
	EXPECT_EQ(CSize(200, 100), chain->GetTargetSize());
	// Bitonal line (5, 15) in a row where the region holds (0, 10) of a box (0, 0, 20, 10).
	CPixels line;
	line.Width = 30;
	line.Height = 10;
	line.Bytes.assign(300, 0);
	for (int x = 5; x < 15; x++) {
		line.Bytes[x] = 1;
	}
	const CPtr<IImage> bitonal = MakeBitonal(line);
	const CPtr<IRegion> region = regionOf({CRect(0, 0, 10, 1), CRect(0, 1, 20, 10)});
	const CImageColor white = CImageColor::White();
	const CImageColor black = CImageColor::Black();
	const CPixels whiteFill = PixelsOf(cut(bitonal, region, &white));
	const CPixels blackFill = PixelsOf(cut(bitonal, region, &black));
	for (int x = 0; x < 20; x++) {
		EXPECT_EQ(x >= 5 && x < 10 ? 1 : 0, whiteFill.At(x, 0)) << x;
		EXPECT_EQ(x >= 5 ? 1 : 0, blackFill.At(x, 0)) << x;
	}
	// Boxes touching the edges pass; leaving the image or empty fails.
	EXPECT_EQ("none", Raised([&] { cut(gray, regionOf({CRect(150, 50, 200, 100)})); }));
	EXPECT_INTERNAL_ERROR(cut(gray, regionOf({CRect(150, 50, 201, 100)})));
	EXPECT_INTERNAL_ERROR(cut(gray, regionOf({CRect(0, -1, 10, 10)})));
	EXPECT_INTERNAL_ERROR(cut(gray, regionOf({})));
	EXPECT_INTERNAL_ERROR(cutRect(gray, CRect()));
	EXPECT_INTERNAL_ERROR(cutRect(gray, CRect(-1, 0, 10, 10)));
	// The view reads the source's rows; the converter of the rectangle is a shift.
	CPtr<CCompoundCoordinatesConverter> shift(new CCompoundCoordinatesConverter());
	const CPixels view = PixelsOf(cutRect(gray, CRect(10, 20, 110, 70), shift));
	EXPECT_EQ(pixels.At(10, 20), view.At(0, 0));
	EXPECT_EQ(pixels.At(109, 69), view.At(99, 49));
	CPoint p(9, 20);
	shift->MapPointForward(p, false);
	EXPECT_EQ(CPoint(-1, 0), p);
	// Stored parameters keep the region and rebuild the colour from its packed word.
	CPtr<ICutParams> params = ZObj::CreateObject<ICutParams>("Image.CutParams");
	params->SetRegion(regionOf({CRect(1, 2, 3, 4)}));
	params->SetFillColor(CImageColor::FromRGB(255, 0, 0));
	CPtr<ICutParams> loaded = ZObj::CreateObject<ICutParams>("Image.CutParams");
	Load(Store([&](ZObj::CArchive& a) { params->Serialize(a); }), [&](ZObj::CArchive& a) { loaded->Serialize(a); });
	EXPECT_EQ(CRect(1, 2, 3, 4), loaded->GetRegion()->GetBoundingRect());
	EXPECT_EQ(179, loaded->GetFillColor().Gray);
}
