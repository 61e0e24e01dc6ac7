#include <Pixolo/ImageConverter.h>

#include "../../Image/Services/Core/ImageModelTestTools.h"

#include <Image/ImageServices.h>
#include <Image/Services/Core/src/ImageModule.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ImageModelTest::Raised;
using Velmora::Kitora::CImage;
using ZObj::CPtr;

class ImageConverterTest : public ::testing::Test {
protected:
	void TearDown() override { Image::ReleaseModuleSingletons(); }
	CPtr<Mobile::IImageConverter> converter = ZObj::CreateObject<Mobile::IImageConverter>(Mobile::ImageConverterName);
};

std::vector<int> grayRow(const Image::IImage* image, int y)
{
	CPtr<Image::IGrayImageReader> reader = image->GetImageReader<Image::IGrayImageReader>();
	const Image::CGrayColor* row = reader->GetLine(y);
	std::vector<int> values(row, row + image->GetImageInfo()->GetWidth());
	reader->ReleaseLine(y);
	return values;
}

TEST_F(ImageConverterTest, GrayBufferIsReadInvertedAndWrittenBackAsItWas)
{
	// 3 x 2 with padding bytes that must not be read into pixels.
	std::vector<unsigned char> pixels = {0, 10, 255, 99, 200, 1, 2, 99};
	const CImage record = {3, 2, 4, 8, 300, pixels.data(), 0, 0};
	CPtr<Image::IImage> view = converter->ConvertToImage(record);
	EXPECT_EQ(Image::CT_Gray, view->GetColorType());
	EXPECT_EQ((std::vector<int>{255, 245, 0}), grayRow(view, 0));
	EXPECT_EQ(300, view->GetImageInfo()->GetVerticalResolution());
	EXPECT_EQ(6, converter->CopyToBuffer(view, nullptr, 0));
	std::vector<unsigned char> back(6, 7);
	EXPECT_EQ(6, converter->CopyToBuffer(view, back.data(), 6));
	EXPECT_EQ((std::vector<unsigned char>{0, 10, 255, 200, 1, 2}), back);
	EXPECT_EQ("internal", Raised([&] { converter->CopyToBuffer(view, back.data(), 5); }));
	EXPECT_EQ("internal", Raised([&] { view->GetWriter(); }));
	EXPECT_EQ("internal", Raised([&] { grayRow(view, 2); }));
}

TEST_F(ImageConverterTest, RecordsThatDoNotDescribeTheirBufferAreRefused)
{
	unsigned char pixels[16] = {};
	const CImage records[] = {
		{3, 2, 8, 24, 0, pixels, 0, 0}, // rows shorter than three bytes per pixel
		{3, 2, 3, 16, 0, pixels, 0, 0}, // unknown bits per pixel
		{0, 2, 3, 8, 0, pixels, 0, 0},	{3, 2, 3, 8, 0, nullptr, 0, 0},
		{2, 2, 6, 24, 0, pixels, 2, 0}, // colour with a frame kind
	};
	for (const CImage& record : records) {
		EXPECT_EQ("internal", Raised([&] { converter->ConvertToImage(record); })) << record.BitsPerPixel;
	}
	const CImage plain = {2, 2, 2, 8, 0, pixels, 0, 0};
	EXPECT_EQ("internal", Raised([&] { converter->ConvertNv21ToImage(plain, true, true); }));
}

TEST_F(ImageConverterTest, Nv21ViewCopyAndColour)
{
	// 5 x 2: luma, then one chroma row of V U V U V.
	std::vector<unsigned char> frame = {128, 255, 0, 40, 200, 1, 2, 3, 4, 5, 255, 128, 128, 100, 255};
	const CImage record = {5, 2, 5, 8, 0, frame.data(), 1, 5};
	CPtr<Image::IImage> view = converter->ConvertNv21ToImage(record, true, true);
	CPtr<Image::IImage> copy = converter->ConvertNv21ToImage(record, true, false);
	EXPECT_EQ((std::vector<int>{128, 255, 0, 40, 200}), grayRow(view, 0));
	EXPECT_EQ((std::vector<int>{127, 0, 255, 215, 55}), grayRow(copy, 0));
	EXPECT_EQ(Image::CT_Gray, converter->ConvertToImage(record)->GetColorType());

	CPtr<Image::IImage> rgb = converter->ConvertNv21ToImage(record, false, false);
	CPtr<Image::IRGBImageReader> reader = rgb->GetImageReader<Image::IRGBImageReader>();
	const Image::CRGBColor* row = reader->GetLine(0);
	// Y 128, V 255 (index 0), U 128 (index 1): red clamped high, blue unchanged.
	EXPECT_EQ(255, row[0].Red);
	EXPECT_EQ(128, row[0].Blue);
	// Column 4 of an odd width: V from index 4 (255), U from index 3 (100).
	EXPECT_EQ(255, row[4].Red);
	EXPECT_EQ(119, row[4].Green);
	EXPECT_EQ(150, row[4].Blue);
	reader->ReleaseLine(0);

	std::vector<unsigned char> neutral = {128, 128};
	const CImage narrow = {1, 1, 1, 8, 0, neutral.data(), 1, 1};
	CPtr<Image::IImage> one = converter->ConvertNv21ToImage(narrow, false, false);
	CPtr<Image::IRGBImageReader> oneReader = one->GetImageReader<Image::IRGBImageReader>();
	EXPECT_EQ(128, oneReader->GetLine(0)[0].Blue);
	oneReader->ReleaseLine(0);
	EXPECT_EQ(30, converter->CopyToBuffer(rgb, nullptr, 0));
}

std::string writeDump(const std::vector<int>& header, size_t rowBytes)
{
	char name[] = "/tmp/lectra-dump-XXXXXX";
	const int handle = mkstemp(name);
	std::FILE* file = fdopen(handle, "wb");
	for (int word : header) {
		const unsigned char bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
										static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
		std::fwrite(bytes, 1, 4, file);
	}
	for (size_t i = 0; i < rowBytes; i++) {
		std::fputc(static_cast<int>(i), file);
	}
	std::fclose(file);
	return name;
}

TEST_F(ImageConverterTest, DumpFileSizesAreCheckedAgainstTheFile)
{
	const struct {
		std::vector<int> Header;
		size_t Bytes;
		const char* Expected;
	} cases[] = {
		{{0, 4, 3, 4, 8}, 12, "none"},
		{{0, 4, 3, 4, 8}, 11, "internal"}, // rows beyond the end of the file
		{{0, 4, 3, 12, 24}, 36, "none"},
		{{0, 4, 3, 11, 24}, 36, "internal"},   // rows shorter than their pixels
		{{0, 4, 70000, 4, 8}, 12, "internal"}, // height beyond the file
		{{1, 4, 3, 4, 8}, 12, "internal"},	   // version
		{{0, 4, 3}, 0, "file"},				   // shorter than its header
	};
	for (const auto& entry : cases) {
		const std::string name = writeDump(entry.Header, entry.Bytes);
		const std::string raised = Raised([&] {
			CPtr<Image::IImage> image =
				converter->LoadFromDumpFile(ZObj::CUnicodeString(name.c_str(), -1, ZObj::CP_UTF8_));
			if (entry.Header.size() == 5 && entry.Header[4] == 8) {
				EXPECT_EQ(255 - 4, grayRow(image, 1)[0]);
			}
		});
		std::remove(name.c_str());
		EXPECT_EQ(entry.Expected, raised) << entry.Header[1] << "x" << entry.Header[2] << " " << entry.Bytes;
	}
}

} // namespace
