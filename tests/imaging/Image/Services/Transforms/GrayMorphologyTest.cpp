#include "TransformsTestTools.h"

#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/TransformParams.h>

using namespace Image;
using namespace ImageModelTest;
using namespace TransformsTest;
using ZObj::CPtr;
using ZObj::CSize;

namespace {

CPtr<IImage> morphology(const IImage* image, int type, int halfWindow, int direction,
						ICompoundCoordinatesConverter* converters = nullptr)
{
	CPtr<IGrayMorphologyParams> params = ZObj::CreateObject<IGrayMorphologyParams>("Image.GrayMorphologyParams");
	params->SetMorphologyType(type);
	params->SetHalfWindow(halfWindow);
	params->SetDirection(direction);
	return TransformImageByName("Image.GrayMorphologyTransformer", image, params, converters);
}

CPixels combine(const CPixels& a, const CPixels& b, const std::function<int(int, int)>& f)
{
	CPixels result = a;
	for (std::size_t i = 0; i < a.Bytes.size(); i++) {
		result.Bytes[i] = static_cast<unsigned char>(f(a.Bytes[i], b.Bytes[i]));
	}
	return result;
}

} // namespace

// Every type, direction and colour type against OpenCV's erosion and dilation with the edge pixels
// repeated: exactly. Colour channels are brightness, so each type gives the dual of its gray meaning.
TEST(GrayMorphologyTest, MatchesOpenCV)
{
	const CPixels gray = RandomPixels(47, 33, 1, 5);
	const CPixels colour = RandomPixels(31, 26, 3, 6);
	struct CWindow {
		int HalfWindow;
		int Direction;
	};
	const CWindow windows[] = {{1, 0}, {3, 1}, {2, 2}, {40, 1}};
	// What each type is made of, for gray images (colour: erosion and dilation exchanged).
	const char* dilate = "dilate";
	const char* erode = "erode";
	struct CJobSet {
		const CPixels* Pixels;
		CWindow Window;
		std::size_t First;
	};
	std::vector<CReferenceJob> jobs;
	std::vector<CJobSet> sets;
	std::vector<std::string> arguments;
	arguments.reserve(16);
	for (const CPixels* pixels : {&gray, &colour}) {
		for (const CWindow& window : windows) {
			const int size = 2 * window.HalfWindow + 1;
			std::ostringstream args;
			args << (window.Direction == 2 ? 1 : size) << " " << (window.Direction == 1 ? 1 : size);
			arguments.push_back(args.str());
			sets.push_back({pixels, window, jobs.size()});
			const bool isGray = pixels->Channels == 1;
			const std::string max = isGray ? dilate : erode;
			const std::string min = isGray ? erode : dilate;
			for (const std::string& op : {max, min, max + "+" + min, min + "+" + max}) {
				jobs.push_back({op, pixels, arguments.back()});
			}
		}
	}
	const std::vector<CPixels> references = References(jobs);
	for (const CJobSet& set : sets) {
		const CPtr<IImage> source = MakeImage(*set.Pixels);
		const bool isGray = set.Pixels->Channels == 1;
		const CPixels& max = references[set.First];
		const CPixels& min = references[set.First + 1];
		const CPixels& closing = references[set.First + 2];
		const CPixels& opening = references[set.First + 3];
		const CPixels& x = *set.Pixels;
		// Differences: gray 255 - (a - b), colour (a - b) with the roles of the extremes exchanged.
		auto diff = [&](const CPixels& high, const CPixels& low) {
			return combine(high, low, [&](int h, int l) { return isGray ? 255 - (h - l) : h - l; });
		};
		const CPixels expected[9] = {max,
									 min,
									 closing,
									 opening,
									 isGray ? diff(max, min) : diff(min, max),
									 isGray ? diff(max, x) : diff(x, max),
									 isGray ? diff(x, min) : diff(min, x),
									 isGray ? diff(closing, x) : diff(x, closing),
									 isGray ? diff(x, opening) : diff(opening, x)};
		for (int type = 1; type <= 9; type++) {
			const CPixels ours = PixelsOf(morphology(source, type, set.Window.HalfWindow, set.Window.Direction));
			EXPECT_TRUE(expected[type - 1].Bytes == ours.Bytes)
				<< "channels " << set.Pixels->Channels << " type " << type << " h " << set.Window.HalfWindow
				<< " direction " << set.Window.Direction;
		}
	}
}

TEST(GrayMorphologyTest, EdgeCases)
{
	CPixels line;
	line.Width = 3;
	line.Height = 1;
	line.Bytes = {10, 20, 30};
	const CPtr<IImage> image = MakeImage(line);
	EXPECT_EQ(std::vector<unsigned char>({20, 30, 30}), PixelsOf(morphology(image, 1, 1, 1)).Bytes);
	EXPECT_EQ(std::vector<unsigned char>({10, 10, 20}), PixelsOf(morphology(image, 2, 1, 1)).Bytes);
	// A window of one pixel, or a half window below 1, leaves every pixel as it was, in a new image.
	for (int halfWindow : {0, -3}) {
		const CPtr<IImage> result = morphology(image, 3, halfWindow, 0);
		EXPECT_NE(image.Ptr(), result.Ptr());
		EXPECT_EQ(line.Bytes, PixelsOf(result).Bytes);
	}
	// A bitonal image comes back as it is, and the chain learns of nothing.
	const CPtr<IImage> bitonal = MakeBitonal(RandomBitonal(8, 4, 1));
	CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
	EXPECT_EQ(bitonal.Ptr(), morphology(bitonal, 1, 2, 0, chain).Ptr());
	EXPECT_EQ(0, chain->GetConverterCount());
	morphology(image, 5, 2, 0, chain);
	ASSERT_EQ(1, chain->GetConverterCount());
	EXPECT_EQ(CSize(3, 1), chain->GetTargetSize());
	EXPECT_INTERNAL_ERROR(morphology(image, 10, 1, 0));
	EXPECT_INTERNAL_ERROR(morphology(image, 1, 1, 3));
	// Stored form: version 1, type and direction as small values, the half window as 32 bits.
	CPtr<IGrayMorphologyParams> params = ZObj::CreateObject<IGrayMorphologyParams>("Image.GrayMorphologyParams");
	EXPECT_EQ(CBytes().Small(1).Small(1).Int(10).Small(0).Data,
			  Store([&](ZObj::CArchive& a) { params->Serialize(a); }));
	for (int type : {0, 10}) {
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", Load(CBytes().Small(1).Small(type).Int(1).Small(0).Data,
												   [&](ZObj::CArchive& a) { params->Serialize(a); }));
	}
}
