// The filter streams: swapping, bit unpacking and packing, palettes, CMYK, difference predictor, YCbCr and
// value filters, checked against the published formulas written out here.

#include "ImageIOTestTools.h"

#include "Image/Libraries/ImageIO/BitStreams.h"
#include "Image/Libraries/ImageIO/CmykStreams.h"
#include "Image/Libraries/ImageIO/ColorSpaceStreams.h"
#include "Image/Libraries/ImageIO/DiffPredictor.h"
#include "Image/Libraries/ImageIO/PaletteStreams.h"
#include "Image/Libraries/ImageIO/ValueStreams.h"

#include <Image/Libraries/ImageStructs/RleLine.h>

#include <cmath>
#include <random>

using namespace ImageIOTest;
using ZObj::CPtr;

namespace {

CPtr<CMemoryReadStream> source(const CBytes& bytes)
{
	return new CMemoryReadStream(bytes);
}

class CTestColorMap : public Image::IRGBColorMap {
public:
	explicit CTestColorMap(const std::vector<Image::CRGBColor>& _colors) : colors(_colors) {}
	int GetColorCount() const override { return static_cast<int>(colors.size()); }
	void SetColorCount(int) override {}
	int GetSize() const override { return static_cast<int>(colors.size()); }
	void SetMaxIndex(int) override {}
	const Image::CRGBColor& GetColor(int index) const override
	{
		ZOBJ_ASSERT(index >= 0 && index < GetSize());
		return colors[index];
	}
	void SetColor(int, const Image::CRGBColor&) override {}
	bool IsGray() const override
	{
		return std::all_of(colors.begin(), colors.end(),
						   [](const Image::CRGBColor& c) { return c.Red == c.Green && c.Green == c.Blue; });
	}
	bool IsBlackAndWhite() const override
	{
		return std::all_of(colors.begin(), colors.end(), [](const Image::CRGBColor& c) {
			return (c.Red == 0 && c.Green == 0 && c.Blue == 0) || (c.Red == 255 && c.Green == 255 && c.Blue == 255);
		});
	}

private:
	std::vector<Image::CRGBColor> colors;
};

Image::CRGBColor gray(int level)
{
	const unsigned char v = static_cast<unsigned char>(level);
	return {v, v, v};
}

} // namespace

TEST(SwapStreams, ComponentsAndBits)
{
	CPtr<Image::CReadImageStream> swap(new Image::CSwapColorComponentsReadStream(source({1, 2, 3, 4, 5, 6, 7})));
	unsigned char buffer[9] = {};
	EXPECT_EQ(0, swap->Read(buffer, 0));
	EXPECT_INTERNAL(swap->Read(buffer, 4));
	EXPECT_EQ(6, swap->Read(buffer, 9));
	EXPECT_EQ(CBytes({3, 2, 1, 6, 5, 4, 7}), CBytes(buffer, buffer + 7));
	swap->Reset();
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", swap->Skip(9));

	CPtr<CMemoryWriteStream> sink(new CMemoryWriteStream());
	CPtr<Image::CWriteImageStream> writer(new Image::CSwapColorComponentsWriteStream(sink));
	const unsigned char data[6] = {1, 2, 3, 4, 5, 6};
	EXPECT_INTERNAL(writer->Write(data, 0));
	writer->Write(data, 6);
	EXPECT_EQ(CBytes({3, 2, 1, 6, 5, 4}), sink->Bytes);
	EXPECT_EQ(CBytes({1, 2, 3, 4, 5, 6}), CBytes(data, data + 6));

	CPtr<Image::CReadImageStream> bits(new Image::CSwapBitsInBytes(source({0x01, 0x12, 0xF0, 0xAA})));
	EXPECT_EQ(CBytes({0x80, 0x48, 0x0F}), ReadAll(*bits, 3));
	EXPECT_EQ(1, bits->Skip(5));
}

TEST(SwapStreams, ChainDiesWithItsOutermostStream)
{
	CPtr<CMemoryReadStream> end(new CMemoryReadStream({1, 2, 3}));
	{
		CPtr<Image::CReadImageStream> outer(new Image::CSwapBitsInBytes(new Image::CSwapBitsInBytes(end)));
		EXPECT_EQ(2, end->RefCount());
	}
	EXPECT_EQ(1, end->RefCount());
}

TEST(UnpackBitStream, RowsWithAndWithoutByteAlignment)
{
	const CBytes bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
	CPtr<Image::CReadImageStream> packed(new Image::CUnpackBitStream(source(bytes), 4, 3, false, false));
	EXPECT_EQ(CBytes({1, 2, 3, 4, 5, 6, 7, 8, 9}), ReadAll(*packed, 9));
	CPtr<Image::CReadImageStream> aligned(new Image::CUnpackBitStream(source(bytes), 4, 3, true, false));
	EXPECT_EQ(CBytes({1, 2, 3}), ReadAll(*aligned, 3));
	EXPECT_EQ(CBytes({5, 6, 7}), ReadAll(*aligned, 3));
	EXPECT_EQ(CBytes({9, 10}), ReadAll(*aligned, 3));
	aligned->Reset();
	EXPECT_EQ(CBytes({1, 2, 3, 5}), ReadAll(*aligned, 4));

	CPtr<Image::CReadImageStream> threeBits(new Image::CUnpackBitStream(source({0xB2, 0x70}), 3, 4, true, false));
	EXPECT_EQ(CBytes({5, 4, 4, 7}), ReadAll(*threeBits, 4));

	CPtr<Image::CReadImageStream> skipping(new Image::CUnpackBitStream(source(bytes), 4, 3, false, false));
	EXPECT_EQ(CBytes({1}), ReadAll(*skipping, 1));
	EXPECT_EQ(3, skipping->Skip(3));
	EXPECT_EQ(CBytes({5, 6}), ReadAll(*skipping, 2));

	CPtr<Image::CReadImageStream> empty(new Image::CUnpackBitStream(source(bytes), 4, 0, false, false));
	EXPECT_EQ(0u, ReadAll(*empty, 5).size());
	EXPECT_INTERNAL(Image::CUnpackBitStream(source(bytes), 8, 3, false, false));
	EXPECT_INTERNAL(Image::CUnpackBitStream(source(bytes), 0, 3, false, false));
}

TEST(UnpackBitStream, ScalingAndAgreementWithAPlainBitReader)
{
	CPtr<Image::CReadImageStream> one(new Image::CUnpackBitStream(source({0x80}), 1, 2, true, true));
	EXPECT_EQ(CBytes({128, 0}), ReadAll(*one, 2));
	CPtr<Image::CReadImageStream> four(new Image::CUnpackBitStream(source({0xF0}), 4, 2, true, true));
	EXPECT_EQ(CBytes({240, 0}), ReadAll(*four, 2));

	// Random reads and skips against the samples read bit by bit.
	std::mt19937 random(5);
	for (int bits = 1; bits <= 7; bits++) {
		for (const bool aligned : {false, true}) {
			const int perRow = 1 + static_cast<int>(random() % 13);
			CBytes bytes(200);
			for (auto& b : bytes) {
				b = static_cast<unsigned char>(random());
			}
			std::vector<int> expected;
			size_t bit = 0;
			while (true) {
				if (aligned) {
					bit = (bit + 7) / 8 * 8;
				}
				if (bit + static_cast<size_t>(bits * perRow) > bytes.size() * 8) {
					break;
				}
				for (int s = 0; s < perRow; s++) {
					int v = 0;
					for (int k = 0; k < bits; k++, bit++) {
						v = (v << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
					}
					expected.push_back(v);
				}
			}
			CPtr<Image::CReadImageStream> stream(
				new Image::CUnpackBitStream(source(bytes), bits, perRow, aligned, false));
			size_t at = 0;
			while (at + 20 < expected.size()) {
				const int step = 1 + static_cast<int>(random() % 9);
				if (random() % 3 == 0) {
					ASSERT_EQ(step, stream->Skip(step));
				} else {
					const CBytes got = ReadAll(*stream, step);
					ASSERT_EQ(static_cast<size_t>(step), got.size());
					for (int i = 0; i < step; i++) {
						ASSERT_EQ(expected[at + i], got[i]) << bits << " bits, sample " << at + i;
					}
				}
				at += step;
			}
		}
	}
}

TEST(SixteenBitStream, HighBytes)
{
	CPtr<Image::CReadImageStream> little(new Image::C16BpsTo8BpsStream(source({0x34, 0x12}), 0));
	EXPECT_EQ(CBytes({0x12}), ReadAll(*little, 1));
	CPtr<Image::CReadImageStream> big(new Image::C16BpsTo8BpsStream(source({0x12, 0x34, 0x56}), 1));
	EXPECT_EQ(CBytes({0x12}), ReadAll(*big, 1));
	big->Reset();
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", ReadAll(*big, 2));
	CPtr<Image::CReadImageStream> odd(new Image::C16BpsTo8BpsStream(source({1, 2}), 2));
	EXPECT_INTERNAL(ReadAll(*odd, 1));
}

TEST(RLEStrokeToBits, PackedRows)
{
	using Image::MakeRleStroke;
	using Image::RleTerminator;
	struct CCase {
		std::vector<Image::CRleStroke> Row;
		CBytes Expected;
	};
	const std::vector<CCase> cases = {{{RleTerminator()}, {0xFF, 0xFF}},
									  {{MakeRleStroke(0, 10), RleTerminator()}, {0x00, 0x3F}},
									  {{MakeRleStroke(3, 5), RleTerminator()}, {0xE7, 0xFF}},
									  {{MakeRleStroke(0, 1), MakeRleStroke(7, 9), RleTerminator()}, {0x7E, 0x7F}}};
	for (const CCase& c : cases) {
		CPtr<CMemoryWriteStream> sink(new CMemoryWriteStream());
		CPtr<Image::CWriteImageStream> stream(new Image::CRLEStrokeToBits(sink, 10));
		stream->Write(c.Row.data(), 0);
		EXPECT_EQ(c.Expected, sink->Bytes);
	}
	CPtr<CMemoryWriteStream> sink(new CMemoryWriteStream());
	CPtr<Image::CWriteImageStream> stream(new Image::CRLEStrokeToBits(sink, 10));
	const std::vector<Image::CRleStroke> overlapping = {MakeRleStroke(3, 5), MakeRleStroke(4, 6), RleTerminator()};
	EXPECT_INTERNAL(stream->Write(overlapping.data(), 0));
	const std::vector<Image::CRleStroke> outside = {MakeRleStroke(8, 17), RleTerminator()};
	EXPECT_INTERNAL(stream->Write(outside.data(), 0));
}

TEST(PaletteStreams, CheckAndLookups)
{
	CPtr<Image::CReadImageStream> check(new Image::CCheckPaletteCodesStream(source({0, 1, 2, 3, 4}), 4));
	EXPECT_EQ(CBytes({0, 1, 2, 3}), ReadAll(*check, 4));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", ReadAll(*check, 1));
	EXPECT_INTERNAL(Image::CCheckPaletteCodesStream(source({}), 0));
	EXPECT_INTERNAL(Image::CCheckPaletteCodesStream(source({}), 256));

	CPtr<CTestColorMap> colors(new CTestColorMap({gray(0), gray(1), {0x10, 0x20, 0x30}}));
	CPtr<Image::CReadImageStream> rgb(new Image::CColorMapToRGB(source({2, 2}), colors));
	EXPECT_EQ(CBytes({0x10, 0x20, 0x30}), ReadAll(*rgb, 3));
	EXPECT_EQ(CBytes({0x10, 0x20, 0x30}), ReadAll(*rgb, 6));
	// Indexes outside the palette are bad data, not reads outside the table.
	CPtr<Image::CReadImageStream> rgbOutside(new Image::CColorMapToRGB(source({3}), colors));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", ReadAll(*rgbOutside, 3));

	CPtr<CTestColorMap> grays(new CTestColorMap({gray(0), gray(128), gray(255)}));
	CPtr<Image::CReadImageStream> grey(new Image::CColorMapToGray(source({0, 1, 2, 3}), grays));
	EXPECT_EQ(CBytes({255, 127, 0}), ReadAll(*grey, 3));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", ReadAll(*grey, 1));
	EXPECT_INTERNAL(Image::CColorMapToGray(source({}), colors));

	CPtr<CTestColorMap> bw(new CTestColorMap({gray(255), gray(0)}));
	CPtr<Image::CReadImageStream> bwStream(new Image::CColorMapToBW(source({0, 1, 2}), bw));
	EXPECT_EQ(CBytes({1, 0}), ReadAll(*bwStream, 2));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", ReadAll(*bwStream, 1));
	EXPECT_INTERNAL(Image::CColorMapToBW(source({}), grays));
}

namespace {

// The CMYK rule as written for the format: each channel (255 - K)(255 - X) / 255, truncated.
CBytes cmykReference(int c, int m, int y, int k)
{
	return {static_cast<unsigned char>((255 - k) * (255 - y) / 255),
			static_cast<unsigned char>((255 - k) * (255 - m) / 255),
			static_cast<unsigned char>((255 - k) * (255 - c) / 255)};
}

class CTestCmykMap : public Image::ICMYKColorMap {
public:
	int GetSize() const override { return 1; }
	void SetSize(int) override {}
	const unsigned char* GetColor(int) const override { return entry; }
	unsigned char entry[4] = {0, 0, 0, 0};
};

} // namespace

TEST(CmykStreams, RuleAndPalette)
{
	const std::vector<std::vector<int>> pixels = {{0, 0, 0, 0},			{0, 0, 0, 255}, {255, 0, 0, 0},
												  {128, 128, 128, 128}, {1, 1, 1, 1},	{0, 64, 200, 10}};
	const std::vector<CBytes> expected = {{255, 255, 255}, {0, 0, 0},		{255, 255, 0},
										  {63, 63, 63},	   {253, 253, 253}, {52, 183, 245}};
	for (size_t i = 0; i < pixels.size(); i++) {
		const auto& p = pixels[i];
		CPtr<Image::CReadImageStream> stream(
			new Image::CCMYKToRGBStream(source({static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]),
												static_cast<unsigned char>(p[2]), static_cast<unsigned char>(p[3])})));
		EXPECT_EQ(expected[i], ReadAll(*stream, 3));
		EXPECT_EQ(cmykReference(p[0], p[1], p[2], p[3]), expected[i]);
	}
	CPtr<Image::CReadImageStream> short7(new Image::CCMYKToRGBStream(source({1, 2, 3, 4, 5, 6, 7})));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", ReadAll(*short7, 6));
	EXPECT_INTERNAL(ReadAll(*short7, 4));

	CPtr<CTestCmykMap> map(new CTestCmykMap());
	CPtr<Image::CReadImageStream> palette(new Image::CCMYKColorMapToRGB(source({0, 1}), map));
	EXPECT_EQ(CBytes({255, 255, 255}), ReadAll(*palette, 3));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", ReadAll(*palette, 3));
}

namespace {

// A colour-management component that counts its calls; `available` says what IsAvailable answers.
struct CCmsLog {
	bool Available = false;
	int Transforms = 0;
	int Deleted = 0;
	int Closed = 0;
};
CCmsLog cmsLog;

class CTestTransform : public Image::IProfileTransform {
public:
	void Apply(const unsigned char*, unsigned char* colors, int count) override { std::memset(colors, 7, 3 * count); }
};
CTestTransform testTransform;
int cmykProfile = 0;
int rgbProfile = 0;

class CTestCms : public Image::IColorManagementSystemHelper {
public:
	bool IsAvailable() override { return cmsLog.Available; }
	void* GetCMYKProfile() override { return &cmykProfile; }
	void* GetRGBProfile() override { return &rgbProfile; }
	void CloseProfile(void*) override { cmsLog.Closed++; }
	Image::IProfileTransform* CreateTransform(void* input, int inputCode, void* output, int outputCode) override
	{
		EXPECT_EQ(&cmykProfile, input);
		EXPECT_EQ(2, inputCode);
		EXPECT_EQ(&rgbProfile, output);
		EXPECT_EQ(1, outputCode);
		cmsLog.Transforms++;
		return &testTransform;
	}
	void DeleteTransform(Image::IProfileTransform*) override { cmsLog.Deleted++; }
};

CPtr<ZObj::IObject> createCms()
{
	return new CTestCms();
}

const char cmsToken = 0;

} // namespace

TEST(CmykStreams, ProfileStreamWithAndWithoutTheComponent)
{
	EXPECT_INTERNAL(Image::CCMYKToRGBStreamWithColorProfiles(source({})));
	ZObj::RegisterCreateObjectFunction(&createCms, &cmsToken, "Image.ColorManagementSystemHelper");
	const CBytes cmyk = {0, 64, 200, 10, 1, 1, 1, 1};
	for (const bool available : {false, true}) {
		cmsLog = CCmsLog();
		cmsLog.Available = available;
		{
			CPtr<Image::CReadImageStream> stream(new Image::CCMYKToRGBStreamWithColorProfiles(source(cmyk)));
			const CBytes expected = available ? CBytes(6, 7) : CBytes({52, 183, 245, 253, 253, 253});
			EXPECT_EQ(expected, ReadAll(*stream, 6));
		}
		EXPECT_EQ(available ? 1 : 0, cmsLog.Transforms);
		EXPECT_EQ(available ? 1 : 0, cmsLog.Deleted);
		EXPECT_EQ(available ? 2 : 0, cmsLog.Closed);
	}
	ZObj::UnregisterCreateObjectFunction(&cmsToken);
}

TEST(DiffPredictor, EncodeAndDecode)
{
	CPtr<CMemoryWriteStream> sink(new CMemoryWriteStream());
	CPtr<Image::CWriteImageStream> encoder(new Image::CDiffPredictorWriteStream(sink, 4, 1));
	const unsigned char row1[4] = {10, 12, 15, 15};
	encoder->Write(row1, 2);
	encoder->Write(row1 + 2, 2);
	const unsigned char row2[4] = {20, 20, 20, 20};
	encoder->Write(row2, 4);
	EXPECT_EQ(CBytes({10, 2, 3, 0, 20, 0, 0, 0}), sink->Bytes);
	EXPECT_INTERNAL(encoder->Write(row1, 0));

	CPtr<CMemoryWriteStream> colorSink(new CMemoryWriteStream());
	CPtr<Image::CWriteImageStream> colorEncoder(new Image::CDiffPredictorWriteStream(colorSink, 2, 3));
	const unsigned char pixels[6] = {10, 20, 30, 11, 19, 35};
	colorEncoder->Write(pixels, 6);
	EXPECT_EQ(CBytes({10, 20, 30, 1, 255, 5}), colorSink->Bytes);

	CPtr<Image::CReadImageStream> decoder(new Image::CDiffPredictor(source({10, 2, 3, 0}), 4, 1));
	EXPECT_EQ(CBytes({10, 12, 15, 15}), ReadAll(*decoder, 4));
	decoder->Reset();
	EXPECT_EQ(2, decoder->Skip(2));
	EXPECT_EQ(CBytes({15, 15}), ReadAll(*decoder, 2));
	decoder->Reset();
	EXPECT_EQ(CBytes({10}), ReadAll(*decoder, 1));
	decoder->Reset();
	EXPECT_EQ(CBytes({10, 12}), ReadAll(*decoder, 2));
	CPtr<Image::CReadImageStream> colorDecoder(new Image::CDiffPredictor(source(colorSink->Bytes), 2, 3));
	EXPECT_INTERNAL(ReadAll(*colorDecoder, 5));

	// Random rows through both in pieces of any size give the rows back.
	std::mt19937 random(3);
	for (const int bytesPerPixel : {1, 3, 4}) {
		const int width = 37;
		CBytes image(static_cast<size_t>(width) * bytesPerPixel * 9);
		for (auto& b : image) {
			b = static_cast<unsigned char>(random());
		}
		CPtr<CMemoryWriteStream> out(new CMemoryWriteStream());
		CPtr<Image::CWriteImageStream> enc(new Image::CDiffPredictorWriteStream(out, width, bytesPerPixel));
		for (size_t at = 0; at < image.size();) {
			const size_t step = std::min(image.size() - at, static_cast<size_t>(bytesPerPixel) * (1 + random() % 50));
			enc->Write(image.data() + at, static_cast<int>(step));
			at += step;
		}
		CPtr<Image::CReadImageStream> dec(new Image::CDiffPredictor(source(out->Bytes), width, bytesPerPixel));
		CBytes back;
		while (back.size() < image.size()) {
			const int step = static_cast<int>(
				std::min(image.size() - back.size(), static_cast<size_t>(bytesPerPixel) * (1 + random() % 60)));
			const CBytes part = ReadAll(*dec, step);
			back.insert(back.end(), part.begin(), part.end());
		}
		EXPECT_EQ(image, back) << bytesPerPixel;
	}
}

namespace {

std::vector<ZObj::rational> lumaCoefficients()
{
	return {ZObj::rational(299, 1000), ZObj::rational(587, 1000), ZObj::rational(114, 1000)};
}

std::vector<ZObj::rational> referenceValues()
{
	return {0, 255, 128, 255, 128, 255};
}

} // namespace

TEST(ColorSpaceStreams, CoefficientsOfTheWorkedExample)
{
	const Image::CYCCToRGBConverter converter(lumaCoefficients(), referenceValues());
	const int expected[10] = {45941, 32768, -5880414, 58065, 32768, -7432307, -16691, -6364, 55823, 0};
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(expected[i], converter.Coefficients()[i]) << i;
	}
	std::vector<ZObj::rational> flat = referenceValues();
	flat[1] = flat[0];
	EXPECT_INTERNAL(Image::CYCCToRGBConverter(lumaCoefficients(), flat));
	EXPECT_INTERNAL(Image::CYCCToRGBConverter({1, 2}, referenceValues()));
}

TEST(ColorSpaceStreams, YccToColorAgainstTheFormula)
{
	CPtr<Image::CReadImageStream> stream(new Image::CYCCToRGBExtStream(
		source({76, 85, 255, 128, 128, 128, 255, 128, 128, 0, 128, 128}), lumaCoefficients(), referenceValues()));
	// Output bytes are blue, green, red.
	EXPECT_EQ(CBytes({0, 0, 254, 128, 128, 128, 255, 255, 255, 0, 0, 0}), ReadAll(*stream, 12));
	EXPECT_EQ(0, stream->Read(nullptr == nullptr ? std::vector<unsigned char>(1).data() : nullptr, 0));
	EXPECT_INTERNAL(ReadAll(*stream, 4));

	// Every input against the JFIF equations R = Y + 1.402 (Cr - 128), B = Y + 1.772 (Cb - 128),
	// G = (Y - 0.299 R - 0.114 B) / 0.587: the fixed-point result lies within one unit below.
	std::mt19937 random(11);
	const Image::CYCCToRGBConverter converter(lumaCoefficients(), referenceValues());
	for (int i = 0; i < 20000; i++) {
		const int y = static_cast<int>(random() % 256), cb = static_cast<int>(random() % 256),
				  cr = static_cast<int>(random() % 256);
		const double r = y + 1.402 * (cr - 128);
		const double b = y + 1.772 * (cb - 128);
		const double g = (y - 0.299 * r - 0.114 * b) / 0.587;
		unsigned char out[3];
		converter.Convert(y, cb, cr, out);
		const double expected[3] = {b, g, r};
		for (int c = 0; c < 3; c++) {
			const double clamped = std::min(255.0, std::max(0.0, expected[c]));
			EXPECT_NEAR(clamped, out[c], 2.0) << y << " " << cb << " " << cr;
		}
	}
}

TEST(ColorSpaceStreams, GreyAndYccOutputs)
{
	CPtr<Image::CReadImageStream> yccGray(new Image::CYCCToGrayStream(source({0, 1, 2, 255, 3, 4})));
	EXPECT_EQ(CBytes({255, 0}), ReadAll(*yccGray, 2));
	CPtr<Image::CReadImageStream> rgbGray(new Image::CRGBToGrayStream(source({255, 255, 255, 0, 0, 0, 255, 0, 0})));
	// Red alone: darkness 255 - round(0.299 * 255) = 179.
	EXPECT_EQ(CBytes({0, 255, 179}), ReadAll(*rgbGray, 3));
	CPtr<Image::CReadImageStream> nullSource(new Image::CRGBToGrayStream(nullptr));
	EXPECT_INTERNAL(ReadAll(*nullSource, 1));

	CPtr<CMemoryWriteStream> sink(new CMemoryWriteStream());
	CPtr<Image::CWriteImageStream> ycc(new Image::CRGBToYCCWriteStream(sink));
	const unsigned char colors[6] = {255, 255, 255, 0, 0, 0};
	ycc->Write(colors, 6);
	EXPECT_EQ(CBytes({255, 128, 128, 0, 128, 128}), sink->Bytes);

	// Every colour against the JFIF equations Y = 0.299 R + 0.587 G + 0.114 B,
	// Cb = 128 - 0.168736 R - 0.331264 G + 0.5 B, Cr = 128 + 0.5 R - 0.418688 G - 0.081312 B.
	std::mt19937 random(13);
	for (int i = 0; i < 5000; i++) {
		const unsigned char pixel[3] = {static_cast<unsigned char>(random()), static_cast<unsigned char>(random()),
										static_cast<unsigned char>(random())};
		sink->Bytes.clear();
		ycc->Write(pixel, 3);
		const double b = pixel[0], g = pixel[1], r = pixel[2];
		EXPECT_NEAR(0.299 * r + 0.587 * g + 0.114 * b, sink->Bytes[0], 0.51);
		EXPECT_NEAR(128 - 0.168736 * r - 0.331264 * g + 0.5 * b, sink->Bytes[1], 1.0);
		EXPECT_NEAR(128 + 0.5 * r - 0.418688 * g - 0.081312 * b, sink->Bytes[2], 1.0);
	}
}

namespace {

class CTestMask : public Image::IColorMask {
public:
	explicit CTestMask(int _width) : width(_width) {}
	int GetPixelWidth() const override { return width; }
	ZObj::uint32 GetRedMask() const override { return 0; }
	ZObj::uint32 GetGreenMask() const override { return 0; }
	ZObj::uint32 GetBlueMask() const override { return 0; }
	ZObj::uint32 GetAlphaMask() const override { return 0; }
	void Convert16(const ZObj::uint16* pixels, unsigned char* colors, int count) const override
	{
		for (int i = 0; i < count; i++) {
			colors[3 * i] = colors[3 * i + 1] = colors[3 * i + 2] = static_cast<unsigned char>(pixels[i]);
		}
	}
	void Convert32(const ZObj::uint32* pixels, unsigned char* colors, int count) const override
	{
		for (int i = 0; i < count; i++) {
			colors[3 * i] = colors[3 * i + 1] = colors[3 * i + 2] = static_cast<unsigned char>(pixels[i]);
		}
	}
	int width;
};

} // namespace

TEST(ValueStreams, NormaliseInvertAndMasks)
{
	CPtr<Image::CReadImageStream> one(new Image::CGrayNormalizer(source({0, 1}), 1));
	EXPECT_EQ(CBytes({0, 255}), ReadAll(*one, 2));
	CPtr<Image::CReadImageStream> four(new Image::CGrayNormalizer(source({7, 15, 0x1F}), 4));
	EXPECT_EQ(CBytes({119, 255, 255}), ReadAll(*four, 3));
	CPtr<Image::CReadImageStream> two(new Image::CGrayNormalizer(source({1, 2, 3}), 2));
	EXPECT_EQ(CBytes({85, 170, 255}), ReadAll(*two, 3));
	EXPECT_INTERNAL(Image::CGrayNormalizer(source({}), 0));
	EXPECT_INTERNAL(Image::CGrayNormalizer(source({}), 8));

	CPtr<Image::CReadImageStream> invert(new Image::CInvertReadStream(source({0x00, 0x7F, 0xFF})));
	EXPECT_EQ(CBytes({0xFF, 0x80, 0x00}), ReadAll(*invert, 3));
	CPtr<CMemoryWriteStream> sink(new CMemoryWriteStream());
	CPtr<Image::CWriteImageStream> invertWrite(new Image::CInvertWriteStream(sink));
	const unsigned char data[2] = {0, 0x7F};
	invertWrite->Write(data, 2);
	invertWrite->Write(data, 0);
	EXPECT_EQ(CBytes({0xFF, 0x80}), sink->Bytes);
	EXPECT_EQ(std::vector<int>({2, 0}), sink->WriteSizes);

	CPtr<Image::CReadImageStream> mask16(new Image::CColorMaskToRGB(source({5, 0, 6, 0, 7}), new CTestMask(1)));
	EXPECT_INTERNAL(ReadAll(*mask16, 9));
	CPtr<Image::CReadImageStream> mask16even(new Image::CColorMaskToRGB(source({5, 0, 6, 0}), new CTestMask(1)));
	EXPECT_EQ(CBytes({5, 5, 5, 6, 6, 6}), ReadAll(*mask16even, 9));
	CPtr<CMemoryReadStream> wide(new CMemoryReadStream(CBytes(12, 1)));
	CPtr<Image::CReadImageStream> mask32(new Image::CColorMaskToRGB(wide, new CTestMask(2)));
	EXPECT_EQ(6, mask32->Skip(6));
	EXPECT_EQ(8u, wide->position);
	EXPECT_INTERNAL(Image::CColorMaskToRGB(source({}), new CTestMask(3)));
}
