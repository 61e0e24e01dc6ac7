#include "../../Transforms/TransformsTestTools.h"

#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/Services/Core/Stretch/StretchTransformer.h>

using namespace Image;
using namespace ImageModelTest;
using namespace TransformsTest;
using ZObj::CPtr;
using ZObj::CSize;

namespace {

CPtr<IStretchParams> stretchParams(const CSize& size, int method)
{
	CPtr<IStretchParams> params = ZObj::CreateObject<IStretchParams>("Image.StretchParams");
	params->SetSize(size, 300, 300);
	params->SetStretchMethod(method);
	return params;
}

CPtr<IImage> stretch(const IImage* image, const IStretchParams* params, ICompoundCoordinatesConverter* chain = nullptr)
{
	return TransformImageByName("Image.StretchTransformer", image, params, chain);
}

} // namespace

// Interpolation against OpenCV: its area filter when shrinking, its bilinear resize when enlarging.
TEST(StretchTransformerTest, InterpolationMatchesOpenCV)
{
	const CPixels gray = RandomPixels(61, 47, 1, 1);
	const CPixels colour = RandomPixels(40, 30, 3, 2);
	struct CCase {
		const CPixels* Pixels;
		CSize Size;
		int Area;
	};
	const CCase cases[] = {{&gray, CSize(25, 19), 1},
						   {&gray, CSize(130, 101), 0},
						   {&colour, CSize(17, 11), 1},
						   {&colour, CSize(77, 64), 0}};
	std::vector<CReferenceJob> jobs;
	std::vector<std::string> arguments;
	for (const CCase& c : cases) {
		arguments.push_back(std::to_string(c.Size.cx) + " " + std::to_string(c.Size.cy) + " " + std::to_string(c.Area));
	}
	for (std::size_t i = 0; i < 4; i++) {
		jobs.push_back({"resize", cases[i].Pixels, arguments[i]});
	}
	const std::vector<CPixels> references = References(jobs);
	for (std::size_t i = 0; i < 4; i++) {
		CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
		const CPixels ours = PixelsOf(stretch(MakeImage(*cases[i].Pixels), stretchParams(cases[i].Size, 0), chain));
		ASSERT_EQ(references[i].Bytes.size(), ours.Bytes.size());
		EXPECT_EQ(cases[i].Size, chain->GetTargetSize());
		for (std::size_t k = 0; k < ours.Bytes.size(); k++) {
			ASSERT_LE(std::abs(references[i].Bytes[k] - ours.Bytes[k]), 1) << i << " at " << k;
		}
	}
}

TEST(StretchTransformerTest, NeighboursSizesAndBitonal)
{
	// Nearest neighbour: first and last pixels onto first and last, a Q15 step between.
	const CPixels gray = RandomPixels(10, 4, 1, 3);
	const CPixels ours = PixelsOf(stretch(MakeImage(gray), stretchParams(CSize(23, 5), 1)));
	const int step = (9 * 32768) / 22;
	for (int x = 0; x < 23; x++) {
		const int column = x == 0 ? 0 : (x * step + 16384) >> 15;
		EXPECT_EQ(gray.At(column, 0), ours.At(x, 0)) << x;
	}
	// Bitonal neighbour stretch to twice the width doubles every run boundary.
	CPixels line;
	line.Width = 10;
	line.Height = 2;
	line.Bytes.assign(20, 0);
	for (int x = 2; x < 5; x++) {
		line.Bytes[x] = 1;
		line.Bytes[10 + x] = 1;
	}
	const CPixels doubled = PixelsOf(stretch(MakeBitonal(line), stretchParams(CSize(20, 4), 1)));
	for (int x = 0; x < 20; x++) {
		EXPECT_EQ(x >= 4 && x < 10 ? 1 : 0, doubled.At(x, 3)) << x;
	}
	// Bitonal interpolation at the same width and twice the height keeps the runs.
	const CPixels taller = PixelsOf(stretch(MakeBitonal(line), stretchParams(CSize(10, 4), 0)));
	EXPECT_TRUE(std::vector<unsigned char>(line.Bytes.begin(), line.Bytes.begin() + 10) ==
				std::vector<unsigned char>(taller.Bytes.begin(), taller.Bytes.begin() + 10));
	// Scale 0.5 of a 101 x 3 gray image at 300 dpi: 51 x 2 at 150 dpi.
	CPtr<IStretchParams> half = ZObj::CreateObject<IStretchParams>("Image.StretchParams");
	half->SetScale(0.5);
	const CPtr<IImage> small = stretch(MakeImage(RandomPixels(101, 3, 1, 4)), half);
	EXPECT_EQ(51, small->GetImageInfo()->GetWidth());
	EXPECT_EQ(2, small->GetImageInfo()->GetHeight());
	EXPECT_EQ(150, small->GetImageInfo()->GetHorizontalResolution());
	// The defaults share the source's pixels.
	const CPtr<IImage> source = MakeImage(gray);
	CPtr<IStretchParams> defaults = ZObj::CreateObject<IStretchParams>("Image.StretchParams");
	EXPECT_TRUE(gray.Bytes == PixelsOf(stretch(source, defaults)).Bytes);
	EXPECT_INTERNAL_ERROR(stretch(source, stretchParams(CSize(5, 5), 2)));
	defaults->SetScale(0);
	EXPECT_INTERNAL_ERROR(stretch(source, defaults));
	defaults->SetScale(3252);
	EXPECT_CHECK_ERROR("ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", stretch(source, defaults));
	// Stored form: version 1, size, resolutions, the method as a small value, the flag.
	CPtr<IStretchParams> stored = stretchParams(CSize(7, 8), 1);
	EXPECT_EQ(CBytes().Small(1).Int(7).Int(8).Int(300).Int(300).Small(1).Byte(1).Data,
			  Store([&](ZObj::CArchive& a) { stored->Serialize(a); }));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", Load(CBytes().Small(1).Int(7).Int(8).Int(300).Int(300).Small(2).Byte(1).Data,
											   [&](ZObj::CArchive& a) { stored->Serialize(a); }));
}
