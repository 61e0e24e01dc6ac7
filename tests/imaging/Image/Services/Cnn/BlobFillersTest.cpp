// The image-to-blob fillers: values, settings and their errors, checks before writing, stored forms.

#include "../Transforms/TransformsTestTools.h"

#include <Image/Services/Cnn/BlobFillers.h>

#include <Dravon/MathEngine.h>

#include <cmath>

using namespace Image::Cnn;
using ImageModelTest::Raised;
using TransformsTest::CPixels;
using TransformsTest::MakeImage;
using ZObj::CPtr;

namespace {

CPixels Pixels(int width, int height, int channels, std::vector<unsigned char> bytes)
{
	CPixels pixels;
	pixels.Width = width;
	pixels.Height = height;
	pixels.Channels = channels;
	pixels.Bytes = std::move(bytes);
	return pixels;
}

std::vector<float> Fill(const IImageSourceBlobFiller& filler, const Image::IImage* image, int batch = 1, int index = 0)
{
	const CPtr<Image::IImageInfo> info = image->GetImageInfo();
	CPtr<Dravon::CDnnBlob> blob =
		filler.CreateBlobForImageSize(ZObj::CSize(info->GetWidth(), info->GetHeight()), batch);
	filler.FillImageData(image, index, blob);
	std::vector<float> values(static_cast<std::size_t>(blob->GetObjectSize()));
	std::copy(blob->GetObjectData(index), blob->GetObjectData(index) + values.size(), values.begin());
	return values;
}

template <class TFiller> CPtr<TFiller> Configured(const wchar_t* settings)
{
	CPtr<TFiller> filler(new TFiller());
	Dravon::CDnnSettingsReader reader;
	reader.Parse(settings);
	filler->Initialize(reader, L"data");
	filler->SetMathEngine(Dravon::GetDefaultCpuMathEngine());
	return filler;
}

} // namespace

TEST(CnnBlobFillers, NormalisedValues)
{
	// Two colour pixels (red 10, green 20, blue 30) and (255, 0, 0), stored blue, green, red.
	const CPtr<Image::IImage> colour = MakeImage(Pixels(2, 1, 3, {30, 20, 10, 0, 0, 255}));
	const wchar_t* rgb = L"[data/BlobFillerParams]\nChannelsOrder=rgb\nDeltaRGB=1,2,3\nScaleRGB=0.5,0.25,2\n";
	const wchar_t* bgr = L"[data/BlobFillerParams]\nChannelsOrder=BGR\nDeltaRGB=1,2,3\nScaleRGB=0.5,0.25,2\n";
	EXPECT_EQ(Fill(*Configured<CColorImageNormalizedDataFiller>(rgb), colour),
			  (std::vector<float>{4.5f, 4.5f, 54, 127, -0.5f, -6}));
	EXPECT_EQ(Fill(*Configured<CColorImageNormalizedDataFiller>(bgr), colour),
			  (std::vector<float>{54, 4.5f, 4.5f, -6, -0.5f, 127}));

	const CPtr<Image::IImage> black = MakeImage(Pixels(1, 1, 1, {0}));
	EXPECT_EQ(Fill(*Configured<CGrayImageNormalizedDataFiller>(
					   L"[data/BlobFillerParams]\nScale=2\nDelta=0.5\nInverseGray=true\n"),
				   black),
			  std::vector<float>{509});
	EXPECT_EQ(Fill(*Configured<CGrayImageNormalizedDataFiller>(
					   L"[data/BlobFillerParams]\nScale=2\nDelta=0.5\nInverseGray=false\n"),
				   black),
			  std::vector<float>{-1});

	// Instance normalisation: a flat image, and pixels 0 and 255 either way round.
	CPtr<CInstanceNormGrayImageDataFiller> plain =
		Configured<CInstanceNormGrayImageDataFiller>(L"[data/BlobFillerParams]\nInverseGray=false\n");
	EXPECT_EQ(Fill(*plain, MakeImage(Pixels(3, 2, 1, std::vector<unsigned char>(6, 128)))), std::vector<float>(6, 0.f));
	EXPECT_EQ(plain->GetDeviation(), static_cast<double>(0.001f));
	const CPtr<Image::IImage> pair = MakeImage(Pixels(2, 1, 1, {0, 255}));
	const float d = static_cast<float>(127.5 / (127.5 + static_cast<double>(0.001f)));
	EXPECT_EQ(Fill(*plain, pair), (std::vector<float>{-d, d}));
	EXPECT_EQ(plain->GetMean(), 127.5);
	CPtr<CInstanceNormGrayImageDataFiller> inverse =
		Configured<CInstanceNormGrayImageDataFiller>(L"[data/BlobFillerParams]\nInverseGray=true\n");
	EXPECT_EQ(Fill(*inverse, pair), (std::vector<float>{d, -d}));
}

TEST(CnnBlobFillers, ConversionsAndResizing)
{
	// A grey image through the colour filler becomes three equal channels; a colour image through the grey
	// filler gets the grey conversion's value.
	const CPtr<Image::IImage> grey = MakeImage(Pixels(2, 1, 1, {40, 200}));
	const std::vector<float> colourOfGrey =
		Fill(*Configured<CColorImageNormalizedDataFiller>(
				 L"[data/BlobFillerParams]\nChannelsOrder=RGB\nDeltaRGB=0,0,0\nScaleRGB=1,1,1\n"),
			 grey);
	ASSERT_EQ(colourOfGrey.size(), 6u);
	EXPECT_EQ(colourOfGrey[0], colourOfGrey[1]);
	EXPECT_EQ(colourOfGrey[1], colourOfGrey[2]);
	const CPtr<Image::IImage> colour = MakeImage(Pixels(1, 1, 3, {90, 90, 90}));
	EXPECT_EQ(Fill(*Configured<CGrayImageNormalizedDataFiller>(
					   L"[data/BlobFillerParams]\nScale=1\nDelta=0\nInverseGray=false\n"),
				   colour)
				  .size(),
			  1u);

	// Resizing: 200 x 100 at 300 dpi into 100 x 100; images of three sizes in one batch.
	CPtr<CGrayImageResizeAndNormalizeDataFiller> resize = Configured<CGrayImageResizeAndNormalizeDataFiller>(
		L"[data/BlobFillerParams]\nScale=1\nDelta=0\nInverseGray=false\n[data/SourceParams]\nHeight=100\nWidth=100\n");
	const Dravon::CBlobDesc desc = resize->GetBlobDescByImageSize(ZObj::CSize(7, 9), 3);
	EXPECT_EQ(desc.BatchWidth(), 3);
	EXPECT_EQ(desc.Height(), 100);
	EXPECT_EQ(desc.Width(), 100);
	CPtr<Dravon::CDnnBlob> blob = resize->CreateBlobForImageSize(ZObj::CSize(1, 1), 3);
	const CPixels flat = Pixels(200, 100, 1, std::vector<unsigned char>(200 * 100, 77));
	resize->FillImageData(MakeImage(flat), 0, blob);
	resize->FillImageData(MakeImage(Pixels(100, 100, 1, std::vector<unsigned char>(100 * 100, 5))), 1, blob);
	resize->FillImageData(MakeImage(Pixels(31, 250, 1, std::vector<unsigned char>(31 * 250, 200))), 2, blob);
	EXPECT_EQ(blob->GetObjectData(0)[5050], 77.f);
	EXPECT_EQ(blob->GetObjectData(1)[9999], 5.f);
	EXPECT_EQ(blob->GetObjectData(2)[0], 200.f);
	// A smooth picture shrunk by the filler equals the stretch transformer's own area average.
	const CPixels smooth = TransformsTest::RandomPixels(200, 100, 1, 3, true);
	resize->FillImageData(MakeImage(smooth), 0, blob);
	double sum = 0;
	for (int y = 0; y < 2; y++) {
		sum += smooth.At(0, y) + smooth.At(1, y);
	}
	EXPECT_NEAR(blob->GetObjectData(0)[0], sum / 4, 1.0);
}

TEST(CnnBlobFillers, SettingsErrors)
{
	const struct {
		const char* Name;
		std::function<void(const Dravon::CDnnSettingsReader&)> Initialize;
		const wchar_t* Settings;
		std::string Expected;
	} cases[] = {
		{"colour order missing",
		 [](const Dravon::CDnnSettingsReader& r) { CColorImageNormalizedDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nDeltaRGB=1,2,3\n", "ERR_BLOBFILLER_CHANNELS_ORDER_REQUIRED"},
		{"colour order unknown",
		 [](const Dravon::CDnnSettingsReader& r) { CColorImageNormalizedDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nChannelsOrder=GBR\n", "ERR_INVALID_STRING_VALUE"},
		{"delta missing",
		 [](const Dravon::CDnnSettingsReader& r) { CColorImageNormalizedDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nChannelsOrder=RGB\n", "ERR_BLOBFILLER_DELTA_RGB_REQUIRED"},
		{"delta of two items",
		 [](const Dravon::CDnnSettingsReader& r) { CColorImageNormalizedDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nChannelsOrder=RGB\nDeltaRGB=1,2\n", "internal"},
		{"delta not a number",
		 [](const Dravon::CDnnSettingsReader& r) { CColorImageNormalizedDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nChannelsOrder=RGB\nDeltaRGB=1,abc,3\n", "ERR_BLOBFILLER_DELTA_RGB_INCORRECT"},
		{"scale missing",
		 [](const Dravon::CDnnSettingsReader& r) { CColorImageNormalizedDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nChannelsOrder=RGB\nDeltaRGB=1,2,3\n", "ERR_BLOBFILLER_SCALE_RGB_REQUIRED"},
		{"scale not a number",
		 [](const Dravon::CDnnSettingsReader& r) { CColorImageNormalizedDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nChannelsOrder=RGB\nDeltaRGB=1,2,3\nScaleRGB=x,1,1\n",
		 "ERR_BLOBFILLER_SCALE_RGB_INCORRECT"},
		{"grey scale first",
		 [](const Dravon::CDnnSettingsReader& r) { CGrayImageNormalizedDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\n", "ERR_BLOBFILLER_SCALE_GRAY_REQUIRED"},
		{"grey delta",
		 [](const Dravon::CDnnSettingsReader& r) { CGrayImageNormalizedDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nScale=1\n", "ERR_BLOBFILLER_DELTA_GRAY_REQUIRED"},
		{"grey inversion",
		 [](const Dravon::CDnnSettingsReader& r) { CGrayImageNormalizedDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nScale=1\nDelta=0\n", "ERR_BLOBFILLER_INVERSE_GRAY_INTENSITY_FLAG_REQUIRED"},
		{"instance inversion",
		 [](const Dravon::CDnnSettingsReader& r) { CInstanceNormGrayImageDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nScale=1\n", "ERR_BLOBFILLER_INVERSE_GRAY_INTENSITY_FLAG_REQUIRED"},
		{"instance inversion not a boolean",
		 [](const Dravon::CDnnSettingsReader& r) { CInstanceNormGrayImageDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nInverseGray=maybe\n", "ERR_INVALID_STRING_VALUE"},
		{"resize width missing",
		 [](const Dravon::CDnnSettingsReader& r) { CGrayImageResizeAndNormalizeDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nScale=1\nDelta=0\nInverseGray=1\n[data/SourceParams]\nHeight=5\n",
		 "ERR_BLOBFILLER_REQUIRES_WIDTH"},
		{"resize width -1",
		 [](const Dravon::CDnnSettingsReader& r) { CGrayImageResizeAndNormalizeDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nScale=1\nDelta=0\nInverseGray=1\n[data/SourceParams]\nHeight=5\nWidth=-1\n",
		 "internal"},
		{"resize height not a number",
		 [](const Dravon::CDnnSettingsReader& r) { CColorImageResizeAndNormalizeDataFiller().Initialize(r, L"data"); },
		 L"[data/BlobFillerParams]\nChannelsOrder=RGB\nDeltaRGB=1,2,3\nScaleRGB=1,1,1\n[data/"
		 L"SourceParams]\nHeight=5x\nWidth=3\n",
		 "ERR_INVALID_STRING_VALUE"},
	};
	for (const auto& c : cases) {
		Dravon::CDnnSettingsReader reader;
		reader.Parse(c.Settings);
		EXPECT_EQ(Raised([&] { c.Initialize(reader); }), c.Expected) << c.Name;
	}
	// Values read before a failure stay.
	CColorImageNormalizedDataFiller partial;
	Dravon::CDnnSettingsReader reader;
	reader.Parse(L"[data/BlobFillerParams]\nChannelsOrder=RGB\nDeltaRGB=7,abc,3\n");
	EXPECT_EQ(Raised([&] { partial.Initialize(reader, L"data"); }), "ERR_BLOBFILLER_DELTA_RGB_INCORRECT");
	std::array<float, 3> scale;
	std::array<float, 3> delta;
	partial.GetNormalizationValues(scale, delta);
	EXPECT_EQ(delta[0], 7.f);
}

TEST(CnnBlobFillers, ChecksBeforeWritingAndStoredForms)
{
	CPtr<CColorImageNormalizedDataFiller> colour = Configured<CColorImageNormalizedDataFiller>(
		L"[data/BlobFillerParams]\nChannelsOrder=RGB\nDeltaRGB=0,0,0\nScaleRGB=1,1,1\n");
	const CPtr<Image::IImage> image = MakeImage(TransformsTest::RandomPixels(4, 3, 3, 1));
	Dravon::IMathEngine& cpu = Dravon::GetDefaultCpuMathEngine();
	CPtr<Dravon::CDnnBlob> two = Dravon::CDnnBlob::Create2DImageBlob(cpu, Dravon::CT_Float, 1, 2, 3, 4, 3);
	colour->FillImageData(image, 1, two);
	EXPECT_EQ(two->GetObjectData(0)[0], 0.f);
	EXPECT_NE(two->GetObjectData(1)[0] + two->GetObjectData(1)[1], 0.f);
	const struct {
		const char* Name;
		CPtr<Dravon::CDnnBlob> Blob;
		int Index;
	} failures[] = {
		{"transposed shape", Dravon::CDnnBlob::Create2DImageBlob(cpu, Dravon::CT_Float, 1, 1, 4, 3, 3), 0},
		{"one channel", Dravon::CDnnBlob::Create2DImageBlob(cpu, Dravon::CT_Float, 1, 1, 3, 4, 1), 0},
		{"index equal to the object count", Dravon::CDnnBlob::Create2DImageBlob(cpu, Dravon::CT_Float, 1, 2, 3, 4, 3),
		 2},
		{"negative index", Dravon::CDnnBlob::Create2DImageBlob(cpu, Dravon::CT_Float, 1, 2, 3, 4, 3), -1},
		{"integer blob", Dravon::CDnnBlob::Create2DImageBlob(cpu, Dravon::CT_Int, 1, 1, 3, 4, 3), 0},
	};
	for (const auto& f : failures) {
		EXPECT_EQ(Raised([&] { colour->FillImageData(image, f.Index, f.Blob); }), "internal") << f.Name;
		if (f.Blob->GetDataType() == Dravon::CT_Float) {
			for (long long i = 0; i < f.Blob->GetDataSize(); i++) {
				ASSERT_EQ(f.Blob->GetData()[i], 0.f) << f.Name;
			}
		}
	}
	// A stored colour filler with channel order 2 fails on its first use.
	std::vector<ZObj::uint8> bytes = ImageModelTest::Store([&](ZObj::CArchive& a) { a.WriteObject(colour.Ptr()); });
	const std::string name = "Image.Services.Cnn.ColorImageNormalizedSourceBlobFiller";
	ASSERT_EQ(bytes[0], name.size());
	ASSERT_EQ(bytes[1 + name.size() + 1], 0); // the order after the version
	bytes[1 + name.size() + 1] = 2;
	CPtr<CColorImageNormalizedDataFiller> loaded;
	ImageModelTest::Load(bytes, [&](ZObj::CArchive& a) { a.ReadObject(loaded); });
	loaded->SetMathEngine(cpu);
	EXPECT_EQ(loaded->GetChannelsOrder(), 2);
	EXPECT_EQ(Raised([&] { loaded->FillImageData(image, 0, two); }), "internal");
	EXPECT_EQ(Raised([&] { loaded->CreateBlobForImageSize(ZObj::CSize(4, 3), 1); }), "internal");

	// Every filler class reads back into itself with its settings.
	const std::vector<CPtr<IImageSourceBlobFiller>> fillers = {
		colour.Ptr(),
		Configured<CGrayImageNormalizedDataFiller>(L"[data/BlobFillerParams]\nScale=3\nDelta=1\nInverseGray=false\n")
			.Ptr(),
		Configured<CColorImageResizeAndNormalizeDataFiller>(
			L"[data/BlobFillerParams]\nChannelsOrder=bgr\nDeltaRGB=1,2,3\nScaleRGB=1,2,3\n[data/"
			L"SourceParams]\nHeight=6\nWidth=5\n")
			.Ptr(),
		Configured<CGrayImageResizeAndNormalizeDataFiller>(
			L"[data/BlobFillerParams]\nScale=3\nDelta=1\nInverseGray=0\n[data/SourceParams]\nHeight=2\nWidth=8\n")
			.Ptr(),
		Configured<CInstanceNormGrayImageDataFiller>(L"[data/BlobFillerParams]\nInverseGray=false\n").Ptr(),
	};
	for (const CPtr<IImageSourceBlobFiller>& filler : fillers) {
		CPtr<IImageSourceBlobFiller> copy;
		ImageModelTest::Load(ImageModelTest::Store([&](ZObj::CArchive& a) { a.WriteObject(filler.Ptr()); }),
							 [&](ZObj::CArchive& a) { a.ReadObject(copy); });
		ASSERT_EQ(typeid(*copy), typeid(*filler));
		copy->SetMathEngine(cpu);
		EXPECT_EQ(Fill(*copy, image), Fill(*filler, image)) << typeid(*filler).name();
	}
}
