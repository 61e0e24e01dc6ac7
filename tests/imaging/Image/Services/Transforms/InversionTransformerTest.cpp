#include "TransformsTestTools.h"

#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/TransformParams.h>

using namespace Image;
using namespace ImageModelTest;
using namespace TransformsTest;
using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;

namespace {

CPtr<IImage> invert(const IImage* image, IRegion* region, ICompoundCoordinatesConverter* converters = nullptr)
{
	CPtr<IInversionParams> params = ZObj::CreateObject<IInversionParams>("Image.InversionParams");
	params->SetRegion(region);
	return TransformImageByName("Image.InversionTransformer", image, params, converters);
}

} // namespace

// Whole images and regions of every colour type: inside the region every sample is complemented (black
// and white swap), outside it nothing changes.
TEST(InversionTransformerTest, InvertsInsideTheRegion)
{
	CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
	ZObj::CArray<CRect> rects;
	rects.Add(CRect(3, 2, 20, 9));
	rects.Add(CRect(15, 9, 33, 17));
	region->SetRects(rects);
	const CPixels sources[] = {RandomPixels(33, 17, 1, 1), RandomPixels(33, 17, 3, 2), RandomBitonal(33, 17, 3)};
	for (int kind = 0; kind < 3; kind++) {
		const CPixels& pixels = sources[kind];
		const CPtr<IImage> source = kind == 2 ? MakeBitonal(pixels) : MakeImage(pixels);
		for (IRegion* r : {static_cast<IRegion*>(nullptr), region.Ptr()}) {
			CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
			const CPixels ours = PixelsOf(invert(source, r, chain));
			EXPECT_EQ(CSize(33, 17), chain->GetTargetSize());
			for (int y = 0; y < 17; y++) {
				for (int x = 0; x < 33; x++) {
					const bool inside = r == nullptr || region->ContainsPoint(ZObj::CPoint(x, y));
					for (int c = 0; c < pixels.Channels; c++) {
						const int v = pixels.At(x, y, c);
						const int expected = !inside ? v : (kind == 2 ? 1 - v : 255 - v);
						ASSERT_EQ(expected, ours.At(x, y, c)) << kind << " " << x << "," << y;
					}
				}
			}
		}
	}
	const CPtr<IImage> gray = MakeImage(sources[0]);
	CPtr<IRegion> outside = ZObj::CreateObject<IRegion>("Image.Region");
	outside->SetRect(CRect(0, 0, 34, 17));
	EXPECT_INTERNAL_ERROR(invert(gray, outside));
	outside->SetRect(CRect(0, 0, 33, 17));
	EXPECT_EQ("none", Raised([&] { invert(gray, outside); }));
	CPtr<IRegion> empty = ZObj::CreateObject<IRegion>("Image.Region");
	EXPECT_TRUE(sources[0].Bytes == PixelsOf(invert(gray, empty)).Bytes);
}
