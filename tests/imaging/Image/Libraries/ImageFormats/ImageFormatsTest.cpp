// The file formats against files written by independent tools (ImageMagick, tiffcp, Python's PIL):
// exactly the tools' pixels (JPEG within the decoder's rounding, judged by djpeg), the format chosen by
// content, and every truncation and random damage of each file refused with a check error, never a crash.

#include "ImageFormatsTestTools.h"

#include "Image/Services/Core/src/ExtensionsManager.h"

#include <zlib.h>

#include <random>

using namespace ImageFormatsTest;
using ImageIOTest::CCaught;

namespace {

const int PatternWidth = 37;
const int PatternHeight = 23;
const char* const Python = "/usr/bin/python3";

// Twelve colours in diagonal bands, their grey levels, and a bitonal checker of thirds.
void writePatterns(const CScratch& scratch)
{
	static const unsigned char colours[12][3] = {{0, 0, 0},		{255, 255, 255}, {200, 30, 40},	  {20, 180, 60},
												 {30, 60, 220}, {250, 220, 0},	 {120, 120, 120}, {0, 200, 200},
												 {170, 0, 170}, {90, 50, 10},	 {255, 128, 64},  {64, 128, 255}};
	std::string ppm = "P6\n" + std::to_string(PatternWidth) + " " + std::to_string(PatternHeight) + "\n255\n";
	std::string pgm = "P5\n" + std::to_string(PatternWidth) + " " + std::to_string(PatternHeight) + "\n255\n";
	std::string pbm = "P4\n" + std::to_string(PatternWidth) + " " + std::to_string(PatternHeight) + "\n";
	for (int y = 0; y < PatternHeight; y++) {
		unsigned char bits[8] = {};
		for (int x = 0; x < PatternWidth; x++) {
			const unsigned char* colour = colours[(x * 7 + y * 3) % 12];
			ppm.append(reinterpret_cast<const char*>(colour), 3);
			pgm.push_back(static_cast<char>((x * 11 + y * 17) % 256));
			if ((x / 3 + y / 3) % 2 == 0) {
				bits[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
			}
		}
		pbm.append(reinterpret_cast<const char*>(bits), (PatternWidth + 7) / 8);
	}
	WriteBytes(scratch / "src.ppm", CBytes(ppm.begin(), ppm.end()));
	WriteBytes(scratch / "src.pgm", CBytes(pgm.begin(), pgm.end()));
	WriteBytes(scratch / "src.pbm", CBytes(pbm.begin(), pbm.end()));
}

std::string pil(const std::string& code)
{
	return std::string(Python) + " -c \"from PIL import Image; " + code + "\"";
}

// One case: the file a tool writes (shell commands, or Python statements run with PIL's Image), what its
// pixels must be ("src.ppm", "src.pgm", "src.pbm" or the judge's reading "<file>.ppm"), and how.
struct CToolCase {
	const char* File;
	std::string Shell;
	std::string Python;
	const char* Expected;
	int Bits;
	int Tolerance;
	int Format;
};

const char* const Judged = "";

std::vector<CToolCase> toolCases()
{
	return {
		{"rgb.png", "convert src.ppm PNG24:rgb.png", "", "src.ppm", 24, 0, Image::IFFT_Png},
		{"grey.png", "convert src.pgm -define png:color-type=0 -depth 8 grey.png", "", "src.pgm", 8, 0,
		 Image::IFFT_Png},
		{"bits.png", "", "Image.open('src.pbm').save('bits.png')", "src.pbm", 1, 0, Image::IFFT_Png},
		{"palette.png", "", "Image.open('src.ppm').quantize(12).save('palette.png')", Judged, 24, 0, Image::IFFT_Png},
		{"interlaced.png", "convert src.ppm -interlace PNG PNG24:interlaced.png", "", "src.ppm", 24, 0,
		 Image::IFFT_Png},
		{"rgba.png", "", "Image.open('src.ppm').convert('RGBA').save('rgba.png')", "src.ppm", 24, 0, Image::IFFT_Png},
		{"colour.jpg", "", "Image.open('src.ppm').save('colour.jpg', quality=90)", Judged, 24, 1, Image::IFFT_Jpeg},
		{"grey.jpg", "", "Image.open('src.pgm').save('grey.jpg')", Judged, 8, 1, Image::IFFT_Jpeg},
		{"progressive.jpg", "convert src.ppm -interlace JPEG progressive.jpg", "", Judged, 24, 1, Image::IFFT_Jpeg},
		{"none.tif", "tiffcp -c none rgb.tif none.tif", "", "src.ppm", 24, 0, Image::IFFT_Tiff},
		{"lzw.tif", "tiffcp -c lzw rgb.tif lzw.tif", "", "src.ppm", 24, 0, Image::IFFT_Tiff},
		{"predictor.tif", "tiffcp -c lzw:2 rgb.tif predictor.tif", "", "src.ppm", 24, 0, Image::IFFT_Tiff},
		{"packbits.tif", "tiffcp -c packbits rgb.tif packbits.tif", "", "src.ppm", 24, 0, Image::IFFT_Tiff},
		{"deflate.tif", "tiffcp -c zip rgb.tif deflate.tif", "", "src.ppm", 24, 0, Image::IFFT_Tiff},
		{"jpeg.tif", "tiffcp -c jpeg rgb.tif jpeg.tif", "", Judged, 24, 2, Image::IFFT_Tiff},
		{"greylzw.tif", "tiffcp -c lzw grey.tif greylzw.tif", "", "src.pgm", 8, 0, Image::IFFT_Tiff},
		{"g4.tif", "tiffcp -c g4 bits.tif g4.tif", "", "src.pbm", 1, 0, Image::IFFT_Tiff},
		{"g3.tif", "tiffcp -c g3 bits.tif g3.tif", "", "src.pbm", 1, 0, Image::IFFT_Tiff},
		{"palette.tif", "", "Image.open('src.ppm').quantize(12).save('palette.tif')", Judged, 24, 0, Image::IFFT_Tiff},
		{"tiled.tif", "tiffcp -c zip -t -w 16 -l 16 rgb.tif tiled.tif", "", "src.ppm", 24, 0, Image::IFFT_Tiff},
		{"rgb.bmp", "convert src.ppm BMP3:rgb.bmp", "", "src.ppm", 24, 0, Image::IFFT_Bmp},
		{"grey.bmp", "", "Image.open('src.pgm').save('grey.bmp')", "src.pgm", 8, 0, Image::IFFT_Bmp},
		{"bits.bmp", "", "Image.open('src.pbm').save('bits.bmp')", "src.pbm", 1, 0, Image::IFFT_Bmp},
		{"palette.bmp", "", "Image.open('src.ppm').quantize(12).save('palette.bmp')", Judged, 24, 0, Image::IFFT_Bmp},
		{"rgba.bmp", "", "Image.open('src.ppm').convert('RGBA').save('rgba.bmp')", "src.ppm", 24, 0, Image::IFFT_Bmp},
		{"pil.gif", "", "Image.open('src.ppm').quantize(12).save('pil.gif')", Judged, 24, 0, Image::IFFT_Gif},
		{"interlaced.gif", "convert src.ppm -interlace GIF interlaced.gif", "", Judged, 24, 0, Image::IFFT_Gif},
	};
}

// Writes every case's file and the judges' readings: djpeg for JPEG files, PIL for the others.
std::string makeCommands(const std::vector<CToolCase>& cases)
{
	std::string shell = "convert src.ppm -compress none rgb.tif && convert src.pgm -compress none grey.tif && "
						"convert src.pbm -type bilevel -compress none bits.tif";
	std::string python;
	for (const CToolCase& test : cases) {
		if (!test.Shell.empty()) {
			shell += " && " + test.Shell;
		}
		if (!test.Python.empty()) {
			python += test.Python + "; ";
		}
	}
	for (const CToolCase& test : cases) {
		const std::string file = test.File;
		if (test.Expected != Judged) {
			continue;
		}
		if (test.Format == Image::IFFT_Jpeg) {
			shell += " && djpeg -pnm -outfile " + file + ".ppm " + file;
		}
	}
	std::string judges;
	for (const CToolCase& test : cases) {
		if (test.Expected == Judged && test.Format != Image::IFFT_Jpeg) {
			judges += std::string("Image.open('") + test.File + "').convert('RGB').save('" + test.File + ".ppm'); ";
		}
	}
	return pil(python + "pass") + " && " + shell + " && " + pil(judges + "pass");
}

// The six formats of the library in a list, as the image services hold them.
ZObj::CPtr<Image::CFileFormats> libraryFormats()
{
	ZObj::CPtr<Image::CFileFormats> list(new Image::CFileFormats);
	for (const char* name : Image::ImageFileFormatNames) {
		if (ZObj::IsRegisteredClassName(name)) {
			list->AddFormat(ZObj::CreateObject<Image::IImageFileFormat>(name).Ptr());
		}
	}
	return list;
}

ZObj::CUnicodeString utf8(const std::string& path)
{
	return ZObj::CUnicodeString(path.c_str(), -1, ZObj::CP_UTF8_);
}

bool inScratch(const CScratch& scratch, const std::string& command)
{
	return RunTool("cd '" + scratch.Path + "' && " + command);
}

class ImageFormatsToolTest : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Formats, ImageFormatsToolTest,
						 ::testing::Values(Image::IFFT_Png, Image::IFFT_Jpeg, Image::IFFT_Tiff, Image::IFFT_Bmp,
										   Image::IFFT_Gif));

TEST_P(ImageFormatsToolTest, FilesOfIndependentToolsLoadWithTheirPixels)
{
	for (const char* tool : {"convert", "tiffcp", "djpeg"}) {
		ASSERT_TRUE(HasTool(tool)) << tool << " is missing: run scripts/install-deps.sh";
	}
	ASSERT_TRUE(RunTool(pil("pass"))) << "python3-pil is missing: run scripts/install-deps.sh";
	CScratch scratch;
	writePatterns(scratch);
	std::vector<CToolCase> cases;
	for (const CToolCase& test : toolCases()) {
		if (test.Format == GetParam()) {
			cases.push_back(test);
		}
	}
	ASSERT_TRUE(inScratch(scratch, makeCommands(cases)));
	ZObj::CPtr<Image::CFileFormats> formats = libraryFormats();
	Image::COpenImageFileProcessor processor(formats.Ptr());
	for (const CToolCase& test : cases) {
		SCOPED_TRACE(test.File);
		const CCaught caught = ImageIOTest::Run([&] {
			// Found by content under a name without extension, and by extension.
			const std::string bare = scratch / "bare";
			WriteBytes(bare, ReadBytes(scratch / test.File));
			ZObj::CPtr<Image::IImageFileFormat> byContent = processor.FindFormat(utf8(bare));
			ASSERT_TRUE(byContent != nullptr);
			EXPECT_EQ(test.Format, byContent->GetFormatType());
			ZObj::CPtr<Image::IImageFile> file = processor.OpenFile(utf8(scratch / test.File), 0);
			ASSERT_EQ(1, file->GetPageCount());
			Image::CImageFilePage page;
			Image::LoadPage(*file, 0, page);
			EXPECT_EQ(test.Bits, page.BitsPerPixel);
			EXPECT_EQ(test.Bits, file->GetPageInfo(0).BitsPerPixel);
			EXPECT_EQ(PatternWidth, page.Width);
			EXPECT_EQ(PatternHeight, page.Height);
			const std::string expected = test.Expected == Judged ? std::string(test.File) + ".ppm" : test.Expected;
			EXPECT_LE(MaxDifference(ReadPnmAsRgb(scratch / expected), ToRgb(page)), test.Tolerance);
		});
		EXPECT_EQ(ImageIOTest::O_None, caught.Outcome)
			<< caught.Message << " " << std::string(caught.Text.begin(), caught.Text.end());
	}
}

TEST(ImageFormatsTest, MultiPageTiffKeepsEachPageAndItsCompression)
{
	CScratch scratch;
	writePatterns(scratch);
	ASSERT_TRUE(inScratch(
		scratch,
		"convert src.ppm -compress none rgb.tif && convert src.pbm -type bilevel -compress none bits.tif && "
		"tiffcp -c lzw rgb.tif lzw.tif && tiffcp -c g4 bits.tif g4.tif && tiffcp -c packbits rgb.tif pb.tif && "
		"tiffcp lzw.tif g4.tif pb.tif multi.tif"));
	ZObj::CPtr<Image::IImageFileFormat> tiff =
		ZObj::CreateObject<Image::IImageFileFormat>("Image.Format.TiffImageFileFormat");
	ZObj::CPtr<Image::ITiffImageFile> file =
		ZObj::CheckedCast<Image::ITiffImageFile>(tiff->OpenFile(utf8(scratch / "multi.tif")));
	ASSERT_EQ(3, file->GetPageCount());
	const int compressions[] = {5, 4, 32773};
	const char* expected[] = {"src.ppm", "src.pbm", "src.ppm"};
	for (int index = 0; index < 3; index++) {
		Image::CImageFilePage page;
		Image::LoadPage(*file, index, page);
		EXPECT_EQ(compressions[index], file->GetPageCompression(index));
		EXPECT_EQ(0, MaxDifference(ReadPnmAsRgb(scratch / expected[index]), ToRgb(page))) << index;
	}
	EXPECT_INTERNAL(file->GetPageInfo(3));
}

TEST(ImageFormatsTest, ResolutionComesFromTheFile)
{
	CScratch scratch;
	writePatterns(scratch);
	struct CCase {
		const char* File;
		std::string Make;
		int Resolution;
	};
	const CCase cases[] = {
		{"a.png", "convert src.ppm -units PixelsPerInch -density 300 PNG24:a.png", 300},
		{"a.jpg", "convert src.ppm -units PixelsPerInch -density 200 a.jpg", 200},
		{"a.tif", "convert src.ppm -units PixelsPerInch -density 150 a.tif", 150},
		{"a.bmp", "convert src.ppm -units PixelsPerInch -density 96 BMP3:a.bmp", 96},
		{"b.png", "convert src.ppm -strip PNG24:b.png", 0},
	};
	ZObj::CPtr<Image::CFileFormats> formats = libraryFormats();
	Image::COpenImageFileProcessor processor(formats.Ptr());
	for (const CCase& test : cases) {
		ASSERT_TRUE(inScratch(scratch, test.Make)) << test.File;
		ZObj::CPtr<Image::IImageFile> file = processor.OpenFile(utf8(scratch / test.File), 0);
		EXPECT_EQ(test.Resolution, file->GetPageInfo(0).HorizontalResolution) << test.File;
		EXPECT_EQ(test.Resolution, file->GetPageInfo(0).VerticalResolution) << test.File;
	}
}

// The outcome of opening bytes and decoding every page: "" when all went well, the check error's
// identifier otherwise, "internal" or "other" for what must not happen.
std::string openAndDecode(int format, const CBytes& bytes, CBytes* pixels = nullptr)
{
	std::string result;
	const CCaught caught = ImageIOTest::Run([&] {
		ZObj::CPtr<Image::IImageFile> file =
			Image::OpenImageFileBytes(format, std::make_shared<const CBytes>(bytes), ZObj::CUnicodeString(L"damaged"));
		for (int i = 0; i < file->GetPageCount(); i++) {
			Image::CImageFilePage page;
			Image::LoadPage(*file, i, page);
			if (pixels != nullptr) {
				pixels->insert(pixels->end(), page.Pixels.begin(), page.Pixels.end());
			}
		}
	});
	switch (caught.Outcome) {
	case ImageIOTest::O_None:
		return "";
	case ImageIOTest::O_Check:
		return caught.Message;
	case ImageIOTest::O_Internal:
		return "internal: " + std::string(caught.Text.begin(), caught.Text.end());
	default:
		return "other";
	}
}

bool isCleanRefusal(const std::string& outcome)
{
	return outcome.empty() || outcome == "ERR_IMAGE_INVALID_IMAGE_FILE" ||
		   outcome == "ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT" || outcome == "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG";
}

CBytes rawFrameDump(int width, int height, int stride, int bits, size_t dataBytes)
{
	CBytes bytes;
	for (int value : {0, width, height, stride, bits}) {
		for (int i = 0; i < 4; i++) {
			bytes.push_back(static_cast<unsigned char>(static_cast<unsigned>(value) >> (8 * i)));
		}
	}
	for (size_t i = 0; i < dataBytes; i++) {
		bytes.push_back(static_cast<unsigned char>(i * 37));
	}
	return bytes;
}

class ImageFormatsDamageTest : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Formats, ImageFormatsDamageTest,
						 ::testing::Values(Image::IFFT_Png, Image::IFFT_Jpeg, Image::IFFT_Tiff, Image::IFFT_Bmp,
										   Image::IFFT_Gif, Image::IFFT_Nv21));

TEST_P(ImageFormatsDamageTest, ReaderSurvivesEveryTruncationAndRandomDamage)
{
	CScratch scratch;
	writePatterns(scratch);
	struct CCase {
		int Format;
		const char* File;
		std::string Make;
	};
	const CCase cases[] = {
		{Image::IFFT_Png, "a.png", "convert src.ppm -interlace PNG PNG24:a.png"},
		{Image::IFFT_Jpeg, "a.jpg", "convert src.ppm -interlace JPEG a.jpg"},
		{Image::IFFT_Tiff, "a.tif",
		 "convert src.ppm -crop 12x9+0+0 +repage -compress none rgb.tif && "
		 "convert src.pbm -crop 12x9+0+0 +repage -type bilevel -compress none bits.tif && "
		 "tiffcp -c lzw rgb.tif lzw.tif && tiffcp -c g4 bits.tif g4.tif && tiffcp lzw.tif g4.tif a.tif"},
		{Image::IFFT_Bmp, "a.bmp", pil("Image.open('src.ppm').quantize(12).save('a.bmp')")},
		{Image::IFFT_Gif, "a.gif", "convert src.ppm -interlace GIF a.gif"},
		{Image::IFFT_Nv21, "a.nv21", ""},
	};
	std::mt19937 random(20261217);
	for (const CCase& test : cases) {
		if (test.Format != GetParam()) {
			continue;
		}
		SCOPED_TRACE(test.File);
		CBytes valid;
		if (test.Make.empty()) {
			valid = rawFrameDump(8, 6, 8, 12, 8 * 6 + 8 * 3);
		} else {
			ASSERT_TRUE(inScratch(scratch, test.Make));
			valid = ReadBytes(scratch / test.File);
		}
		CBytes pixels;
		ASSERT_EQ("", openAndDecode(test.Format, valid, &pixels));
		for (size_t length = 0; length < valid.size(); length++) {
			CBytes truncatedPixels;
			const std::string outcome =
				openAndDecode(test.Format, CBytes(valid.begin(), valid.begin() + length), &truncatedPixels);
			ASSERT_TRUE(isCleanRefusal(outcome)) << outcome << " at " << length;
			// Only what follows the pixels (an end marker) may be cut off without an error.
			if (outcome.empty()) {
				ASSERT_EQ(pixels, truncatedPixels) << "truncated to " << length << " bytes";
			}
		}
		for (int round = 0; round < 120; round++) {
			CBytes damaged = valid;
			const int changes = 1 + static_cast<int>(random() % 8);
			for (int i = 0; i < changes; i++) {
				damaged[random() % damaged.size()] = static_cast<unsigned char>(random());
			}
			const std::string outcome = openAndDecode(test.Format, damaged);
			ASSERT_TRUE(isCleanRefusal(outcome)) << outcome << " in round " << round;
		}
		for (int round = 0; round < 50; round++) {
			CBytes noise(static_cast<size_t>(random() % 2048));
			for (unsigned char& byte : noise) {
				byte = static_cast<unsigned char>(random());
			}
			// Keep the signature, so the noise reaches the decoder.
			std::copy(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(16, noise.size())),
					  noise.begin());
			const std::string outcome = openAndDecode(test.Format, noise);
			ASSERT_TRUE(isCleanRefusal(outcome)) << outcome << " in noise round " << round;
		}
	}
}

void put32be(CBytes& out, uint32_t value)
{
	for (int shift = 24; shift >= 0; shift -= 8) {
		out.push_back(static_cast<unsigned char>(value >> shift));
	}
}

// A PNG that declares the size and holds no pixels.
CBytes pngHeaderOnly(uint32_t width, uint32_t height)
{
	CBytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	CBytes chunk = {'I', 'H', 'D', 'R'};
	put32be(chunk, width);
	put32be(chunk, height);
	chunk.insert(chunk.end(), {8, 2, 0, 0, 0});
	put32be(bytes, 13);
	bytes.insert(bytes.end(), chunk.begin(), chunk.end());
	put32be(bytes, static_cast<uint32_t>(crc32(0, chunk.data(), static_cast<uInt>(chunk.size()))));
	// A few bytes of image data, so that the reader gets past the header.
	const CBytes data = {'I', 'D', 'A', 'T', 0x78, 0x9C, 0x03, 0x00};
	put32be(bytes, 4);
	bytes.insert(bytes.end(), data.begin(), data.end());
	put32be(bytes, static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
	const CBytes end = {'I', 'E', 'N', 'D'};
	put32be(bytes, 0);
	bytes.insert(bytes.end(), end.begin(), end.end());
	put32be(bytes, static_cast<uint32_t>(crc32(0, end.data(), 4)));
	return bytes;
}

CBytes bmpHeaderOnly(int32_t width, int32_t height)
{
	CBytes bytes = {'B', 'M'};
	auto put = [&bytes](uint32_t value, int count) {
		for (int i = 0; i < count; i++) {
			bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
		}
	};
	put(0, 4);
	put(0, 4);
	put(54, 4);
	put(40, 4);
	put(static_cast<uint32_t>(width), 4);
	put(static_cast<uint32_t>(height), 4);
	put(1, 2);
	put(24, 2);
	for (int i = 0; i < 6; i++) {
		put(0, 4);
	}
	return bytes;
}

CBytes gifScreenOnly(int width, int height)
{
	CBytes bytes = {'G', 'I', 'F', '8', '9', 'a'};
	bytes.insert(bytes.end(),
				 {static_cast<unsigned char>(width), static_cast<unsigned char>(width >> 8),
				  static_cast<unsigned char>(height), static_cast<unsigned char>(height >> 8), 0x80, 0, 0});
	bytes.insert(bytes.end(), {0, 0, 0, 255, 255, 255});
	bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B});
	return bytes;
}

TEST(ImageFormatsTest, DeclaredSizesBeyondTheLimitsAreRefusedBeforeDecoding)
{
	struct CCase {
		const char* Name;
		int Format;
		CBytes Bytes;
		const char* Expected;
	};
	const CCase cases[] = {
		{"png over the pixel count", Image::IFFT_Png, pngHeaderOnly(20000, 20000), "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG"},
		{"png over the side", Image::IFFT_Png, pngHeaderOnly(40000, 10), "ERR_IMAGE_INVALID_IMAGE_FILE"},
		{"png of no pixels", Image::IFFT_Png, pngHeaderOnly(3000, 3000), "ERR_IMAGE_INVALID_IMAGE_FILE"},
		{"bmp over the pixel count", Image::IFFT_Bmp, bmpHeaderOnly(30000, 30000), "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG"},
		{"bmp of no pixels", Image::IFFT_Bmp, bmpHeaderOnly(3000, -3000), "ERR_IMAGE_INVALID_IMAGE_FILE"},
		{"bmp of zero width", Image::IFFT_Bmp, bmpHeaderOnly(0, 10), "ERR_IMAGE_INVALID_IMAGE_FILE"},
		{"bmp of the smallest height", Image::IFFT_Bmp, bmpHeaderOnly(10, INT32_MIN),
		 "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG"},
		{"gif over the side", Image::IFFT_Gif, gifScreenOnly(65535, 65535), "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG"},
		{"gif screen", Image::IFFT_Gif, gifScreenOnly(20000, 20000), "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG"},
		{"gif screen beyond its data", Image::IFFT_Gif, gifScreenOnly(6000, 6000), "ERR_IMAGE_INVALID_IMAGE_FILE"},
		{"dump over the pixel count", Image::IFFT_Nv21, rawFrameDump(20000, 20000, 20000, 8, 0),
		 "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG"},
		{"dump of few bytes", Image::IFFT_Nv21, rawFrameDump(300, 300, 300, 12, 1000), "ERR_IMAGE_INVALID_IMAGE_FILE"},
		{"dump of wrapping stride", Image::IFFT_Nv21, rawFrameDump(2, 2, 0x7FFFFFFF, 24, 12),
		 "ERR_IMAGE_INVALID_IMAGE_FILE"},
	};
	for (const CCase& test : cases) {
		EXPECT_EQ(test.Expected, openAndDecode(test.Format, test.Bytes)) << test.Name;
	}
}

TEST(ImageFormatsTest, RawFrameDumpsDecodeAsGreyColourAndNv21)
{
	// A 2 x 2 NV21 frame: luma 16 (black) and 235 (white), neutral chroma.
	const CBytes nv21 = {0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 12, 0, 0, 0, 16, 235, 235, 16, 128, 128};
	ZObj::CPtr<Image::IImageFile> file =
		Image::OpenImageFileBytes(Image::IFFT_Nv21, std::make_shared<const CBytes>(nv21), ZObj::CUnicodeString(L"f"));
	Image::CImageFilePage page;
	Image::LoadPage(*file, 0, page);
	EXPECT_EQ((CBytes{0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}), ToRgb(page));
	const CBytes grey = rawFrameDump(3, 2, 4, 8, 8);
	file =
		Image::OpenImageFileBytes(Image::IFFT_Nv21, std::make_shared<const CBytes>(grey), ZObj::CUnicodeString(L"g"));
	Image::LoadPage(*file, 0, page);
	EXPECT_EQ(8, page.BitsPerPixel);
	EXPECT_EQ((CBytes{0, 37, 74, 148, 185, 222}), page.Pixels);
}

TEST(ImageFormatsTest, WrittenFilesReadBackAndDecodeWithIndependentTools)
{
	ASSERT_TRUE(HasTool("djpeg") && HasTool("convert"));
	CScratch scratch;
	// A page of each depth with a gradient.
	for (int bits : {1, 8, 24}) {
		SCOPED_TRACE(bits);
		Image::CImageFilePage page;
		Image::AllocatePage(page, Image::CImageFilePageInfo{61, 29, bits, 300, 300});
		for (size_t i = 0; i < page.Pixels.size(); i++) {
			page.Pixels[i] = static_cast<unsigned char>(bits == 1 ? (i * 13) % 256 : (i * 3) % 256);
		}
		const CBytes source = ToRgb(page);
		struct CWriter {
			const char* File;
			int Format;
			int Tolerance;
		};
		for (const CWriter& writer : {CWriter{"w.png", Image::IFFT_Png, 0}, CWriter{"w.bmp", Image::IFFT_Bmp, 0},
									  CWriter{"w.tif", Image::IFFT_Tiff, 0}, CWriter{"w.jpg", Image::IFFT_Jpeg, 255}}) {
			CBytes bytes;
			if (writer.Format == Image::IFFT_Png) {
				Image::WritePngBytes(page, bytes);
			} else if (writer.Format == Image::IFFT_Tiff) {
				Image::WriteTiffBytes({&page}, bytes);
			} else if (writer.Format == Image::IFFT_Bmp) {
				Image::WriteBmpBytes(page, bytes);
			} else {
				Image::WriteJpegBytes(page, 95, bytes);
			}
			WriteBytes(scratch / writer.File, bytes);
			const std::string judge = writer.Format == Image::IFFT_Jpeg
										  ? "djpeg -pnm -outfile judge.ppm w.jpg"
										  : std::string("convert ") + writer.File + " -depth 8 ppm:judge.ppm";
			ASSERT_TRUE(inScratch(scratch, judge)) << writer.File;
			const CBytes judged = ReadPnmAsRgb(scratch / "judge.ppm");
			ZObj::CPtr<Image::IImageFile> file = Image::OpenImageFileBytes(
				writer.Format, std::make_shared<const CBytes>(bytes), ZObj::CUnicodeString(L"w"));
			Image::CImageFilePage back;
			Image::LoadPage(*file, 0, back);
			if (writer.Format == Image::IFFT_Jpeg) {
				// Lossy: ours and djpeg agree exactly, and both stay near the source on average.
				EXPECT_EQ(0, MaxDifference(judged, ToRgb(back)));
				long total = 0;
				for (size_t i = 0; i < source.size(); i++) {
					total += std::abs(source[i] - judged[i]);
				}
				EXPECT_LT(total / static_cast<long>(source.size()), bits == 1 ? 20 : 8);
			} else {
				EXPECT_EQ(0, MaxDifference(source, judged)) << writer.File;
				EXPECT_EQ(source, ToRgb(back)) << writer.File;
				EXPECT_EQ(300, back.HorizontalResolution) << writer.File;
			}
		}
	}
}

TEST(ImageFormatsTest, WrittenTiffPagesAreWhatTiffToolsExpect)
{
	ASSERT_TRUE(HasTool("tiffinfo") && HasTool("tiffcp")) << "libtiff-tools is missing: run scripts/install-deps.sh";
	CScratch scratch;
	struct CCase {
		int Bits;
		int Resolution;
		const char* Compression;
		const char* Photometric;
	};
	const CCase cases[] = {
		{1, 300, "CCITT Group 4", "min-is-white"}, {8, 0, "LZW", "min-is-black"}, {24, 150, "LZW", "RGB color"}};
	std::vector<Image::CImageFilePage> pages;
	for (const CCase& test : cases) {
		Image::CImageFilePage page;
		Image::AllocatePage(page,
							Image::CImageFilePageInfo{37 + test.Bits, 23, test.Bits, test.Resolution, test.Resolution});
		for (size_t i = 0; i < page.Pixels.size(); i++) {
			page.Pixels[i] = static_cast<unsigned char>((i * 29 + i / 7) % 256);
		}
		Image::WhitenRowPadding(page);
		pages.push_back(page);
	}
	// Each page alone, then all three as one file: tiffinfo names the coding, tiffcp copies the file
	// (decoding every strip), and our reader gives back the same pages from both.
	for (const std::vector<size_t>& file : std::vector<std::vector<size_t>>{{0}, {1}, {2}, {0, 1, 2}}) {
		SCOPED_TRACE(file.size() == 1 ? cases[file[0]].Bits : 0);
		std::vector<const Image::CImageFilePage*> written;
		for (size_t index : file) {
			written.push_back(&pages[index]);
		}
		CBytes bytes;
		Image::WriteTiffBytes(written, bytes);
		WriteBytes(scratch / "w.tif", bytes);
		ASSERT_EQ(
			0, std::system(("tiffinfo '" + (scratch / "w.tif") + "' > '" + (scratch / "info.txt") + "' 2>&1").c_str()));
		const CBytes info = ReadBytes(scratch / "info.txt");
		const std::string text(info.begin(), info.end());
		EXPECT_EQ(std::string::npos, text.find("Warning")) << text;
		ASSERT_TRUE(inScratch(scratch, "tiffcp -c none w.tif copy.tif"));
		ZObj::CPtr<Image::IImageFile> copy =
			Image::OpenImageFileBytes(Image::IFFT_Tiff, std::make_shared<const CBytes>(ReadBytes(scratch / "copy.tif")),
									  ZObj::CUnicodeString(L"c"));
		ZObj::CPtr<Image::IImageFile> back = Image::OpenImageFileBytes(
			Image::IFFT_Tiff, std::make_shared<const CBytes>(bytes), ZObj::CUnicodeString(L"w"));
		ASSERT_EQ(static_cast<int>(file.size()), back->GetPageCount());
		ASSERT_EQ(static_cast<int>(file.size()), copy->GetPageCount());
		for (size_t i = 0; i < file.size(); i++) {
			const CCase& test = cases[file[i]];
			EXPECT_NE(std::string::npos, text.find(std::string("Compression Scheme: ") + test.Compression)) << text;
			EXPECT_NE(std::string::npos, text.find(std::string("Photometric Interpretation: ") + test.Photometric))
				<< text;
			Image::CImageFilePage page;
			Image::LoadPage(*back, static_cast<int>(i), page);
			EXPECT_EQ(pages[file[i]].Pixels, page.Pixels);
			EXPECT_EQ(test.Resolution, page.HorizontalResolution);
			Image::CImageFilePage copied;
			Image::LoadPage(*copy, static_cast<int>(i), copied);
			EXPECT_EQ(pages[file[i]].Pixels, copied.Pixels);
		}
	}
}

} // namespace
