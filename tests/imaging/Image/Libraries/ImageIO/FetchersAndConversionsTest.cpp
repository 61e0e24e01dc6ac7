// Pixel fetchers, image rows through streams, colour-type conversions and point clamping, over small
// test images whose rows and writer calls are recorded.

#include "ImageIOTestTools.h"

#include "Image/Libraries/ImageIO/ClampToImage.h"
#include "Image/Libraries/ImageIO/ConvertImageFormat.h"
#include "Image/Libraries/ImageIO/ImageTransfer.h"
#include "Image/Libraries/ImageIO/PixelFetchers.h"

#include <Image/ImageInfoEditor.h>
#include <Image/Libraries/ImageStructs/RleLine.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

using namespace ImageIOTest;
using Image::CRGBColor;
using Image::CRleStroke;
using Image::MakeRleStroke;
using Image::RleTerminator;
using ZObj::CPtr;

namespace {

class CTestInfo : public Image::IImageInfo {
public:
	CTestInfo(int _width, int _height) : width(_width), height(_height) {}
	int GetWidth() const override { return width; }
	int GetHeight() const override { return height; }
	int GetHorizontalResolution() const override { return 300; }
	int GetVerticalResolution() const override { return 300; }
	CPtr<Image::IMetadata> GetMetadata() const override { return nullptr; }
	CPtr<IPropertySet> GetProperties() const override { return nullptr; }
	int width;
	int height;
};

typedef std::vector<CRleStroke> CRleRow;

class CTestImage;

// Readers and writers of the test image; they record the rows given back in the image.
class CGrayAccess : public Image::IGrayImageReader {
public:
	explicit CGrayAccess(CTestImage* _image) : image(_image) {}
	void ReleaseLine(int y) override;
	const Image::CGrayColor* GetLine(int y) override;
	CTestImage* image;
};
class CRGBAccess : public Image::IRGBImageReader {
public:
	explicit CRGBAccess(CTestImage* _image) : image(_image) {}
	void ReleaseLine(int y) override;
	const CRGBColor* GetLine(int y) override;
	CTestImage* image;
};
class CRLEAccess : public Image::IRLEImageReader {
public:
	explicit CRLEAccess(CTestImage* _image) : image(_image) {}
	void ReleaseLine(int y) override;
	const CRleStroke* GetLine(int y) override;
	CTestImage* image;
};
class CGrayWriter : public Image::IGrayImageWriter {
public:
	explicit CGrayWriter(CTestImage* _image) : image(_image) {}
	void ReleaseLine(int y) override;
	void SetTruncated(int y) override;
	Image::CGrayColor* GetLine(int y) override;
	CTestImage* image;
};
class CRGBWriter : public Image::IRGBImageWriter {
public:
	explicit CRGBWriter(CTestImage* _image) : image(_image) {}
	void ReleaseLine(int y) override;
	void SetTruncated(int y) override;
	CRGBColor* GetLine(int y) override;
	CTestImage* image;
};
class CRLEWriter : public Image::IRLEImageWriter {
public:
	explicit CRLEWriter(CTestImage* _image) : image(_image) {}
	void ReleaseLine(int y) override;
	void SetTruncated(int y) override;
	CRleStroke* GetLineBuffer(int y) override;
	CRleStroke* GetLineBuffer(int y, int) override { return GetLineBuffer(y); }
	void CommitLine(int y, const CRleStroke* end) override;
	CRleStroke* GetLine(int) override { ZOBJ_INTERNAL_ERROR(); }
	CTestImage* image;
};

// An image of any colour type whose rows are vectors.
class CTestImage : public Image::IImage {
public:
	CTestImage(Image::TColorType _type, int width, int height)
		: type(_type), info(new CTestInfo(width, height)), gray(height, CBytes(width, 0)),
		  color(height, std::vector<CRGBColor>(width, CRGBColor{255, 255, 255})), rle(height, CRleRow{RleTerminator()})
	{
		if (type == Image::CT_Gray) {
			reader = new CGrayAccess(this);
			writer = new CGrayWriter(this);
		} else if (type == Image::CT_RGB) {
			reader = new CRGBAccess(this);
			writer = new CRGBWriter(this);
		} else {
			reader = new CRLEAccess(this);
			writer = new CRLEWriter(this);
		}
	}
	CPtr<Image::IImageInfo> GetImageInfo() const override { return info.Ptr(); }
	Image::TColorType GetColorType() const override { return type; }
	CPtr<Image::IImageReader> GetReader() const override { return reader; }
	CPtr<Image::IImageWriter> GetWriter() override { return writer; }
	bool IsTruncated() const override { return !Truncated.empty(); }
	// The writer of the image as the fetchers take it.
	template <class T> T* Writer() { return dynamic_cast<T*>(writer.Ptr()); }
	operator Image::IGrayImageWriter*() { return Writer<Image::IGrayImageWriter>(); }
	operator Image::IRGBImageWriter*() { return Writer<Image::IRGBImageWriter>(); }
	operator Image::IRLEImageWriter*() { return Writer<Image::IRLEImageWriter>(); }

	Image::TColorType type;
	CPtr<CTestInfo> info;
	std::vector<CBytes> gray;
	std::vector<std::vector<CRGBColor>> color;
	std::vector<CRleRow> rle;
	std::vector<int> Released;
	std::vector<int> Truncated;
	CPtr<Image::IImageReader> reader;
	CPtr<Image::IImageWriter> writer;
};

void CGrayAccess::ReleaseLine(int y)
{
	image->Released.push_back(y);
}
const Image::CGrayColor* CGrayAccess::GetLine(int y)
{
	return image->gray.at(y).data();
}
void CRGBAccess::ReleaseLine(int y)
{
	image->Released.push_back(y);
}
const CRGBColor* CRGBAccess::GetLine(int y)
{
	return image->color.at(y).data();
}
void CRLEAccess::ReleaseLine(int y)
{
	image->Released.push_back(y);
}
const CRleStroke* CRLEAccess::GetLine(int y)
{
	return image->rle.at(y).data();
}
void CGrayWriter::ReleaseLine(int y)
{
	image->Released.push_back(y);
}
void CGrayWriter::SetTruncated(int y)
{
	image->Truncated.push_back(y);
}
Image::CGrayColor* CGrayWriter::GetLine(int y)
{
	return image->gray.at(y).data();
}
void CRGBWriter::ReleaseLine(int y)
{
	image->Released.push_back(y);
}
void CRGBWriter::SetTruncated(int y)
{
	image->Truncated.push_back(y);
}
CRGBColor* CRGBWriter::GetLine(int y)
{
	return image->color.at(y).data();
}
void CRLEWriter::ReleaseLine(int y)
{
	image->Released.push_back(y);
}
void CRLEWriter::SetTruncated(int y)
{
	image->Truncated.push_back(y);
}
CRleStroke* CRLEWriter::GetLineBuffer(int y)
{
	image->rle.at(y).assign(Image::RleLineCapacity(image->info->width), MakeRleStroke(-5, -5));
	return image->rle[y].data();
}
void CRLEWriter::CommitLine(int y, const CRleStroke* end)
{
	const size_t count = end - image->rle.at(y).data();
	EXPECT_LE(count, image->rle[y].size());
	image->rle[y].resize(count);
	EXPECT_TRUE(Image::IsRleTerminator(image->rle[y].back()));
}

// The row's strokes without the terminator, as (start, end) pairs.
std::vector<std::pair<int, int>> strokes(const CRleRow& row)
{
	std::vector<std::pair<int, int>> result;
	for (const CRleStroke& stroke : row) {
		if (Image::IsRleTerminator(stroke)) {
			break;
		}
		result.emplace_back(stroke.Start, stroke.End);
	}
	return result;
}

CPtr<CMemoryReadStream> memory(const CBytes& bytes)
{
	return new CMemoryReadStream(bytes);
}

CBytes rows(int width, int height, int from)
{
	CBytes bytes(static_cast<size_t>(width) * height);
	for (size_t i = 0; i < bytes.size(); i++) {
		bytes[i] = static_cast<unsigned char>(from + i);
	}
	return bytes;
}

} // namespace

TEST(PixelFetchers, ColourBlocksSkipAndStartOver)
{
	const int width = 2;
	CPtr<CMemoryReadStream> stream(new CMemoryReadStream(rows(3 * width, 40, 0)));
	CPtr<CTestInfo> info(new CTestInfo(width, 40));
	CPtr<Image::IRGBImageFetcher> fetcher(new Image::CSimpleRGBImageFetcher(info, stream, 16, 0));
	CPtr<CTestImage> image(new CTestImage(Image::CT_RGB, width, 40));
	for (const int row : {0, 16, 32}) {
		fetcher->Fetch(row, *image);
	}
	EXPECT_EQ(40u, image->Released.size());
	EXPECT_EQ(1, stream->Resets);
	EXPECT_EQ(0, stream->Skips);
	EXPECT_EQ(CRGBColor({234, 235, 236}), image->color[39][0]);
	fetcher->Fetch(0, *image);
	EXPECT_EQ(1, stream->Resets);

	CPtr<CMemoryReadStream> grayStream(new CMemoryReadStream(rows(width, 24, 0)));
	CPtr<CTestInfo> grayInfo(new CTestInfo(width, 24));
	CPtr<Image::IGrayImageFetcher> gray(new Image::CSimpleGrayImageFetcher(grayInfo, grayStream, 4, 0));
	CPtr<CTestImage> grayImage(new CTestImage(Image::CT_Gray, width, 24));
	gray->Fetch(20, *grayImage);
	EXPECT_EQ(5, grayStream->Skips);
	grayImage->Released.clear();
	gray->Fetch(5, *grayImage);
	EXPECT_EQ(1, grayStream->Resets);
	EXPECT_EQ(6, grayStream->Skips);
	EXPECT_EQ(std::vector<int>({4, 5, 6, 7}), grayImage->Released);
	EXPECT_EQ(CBytes({10, 11}), grayImage->gray[5]);
}

TEST(PixelFetchers, MissingRowsAtTheBottom)
{
	const int width = 2;
	const int height = 6;
	for (const int allowed : {3, 1}) {
		CPtr<CMemoryReadStream> stream(new CMemoryReadStream(rows(3 * width, height - 2, 1)));
		stream->bytes.push_back(9);
		CPtr<CTestInfo> info(new CTestInfo(width, height));
		CPtr<Image::IRGBImageFetcher> fetcher(new Image::CSimpleRGBImageFetcher(info, stream, 8, allowed));
		CPtr<CTestImage> image(new CTestImage(Image::CT_RGB, width, height));
		image->color[4][0] = CRGBColor{1, 1, 1};
		if (allowed == 1) {
			EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", fetcher->Fetch(0, *image));
			continue;
		}
		fetcher->Fetch(0, *image);
		EXPECT_EQ(std::vector<int>({4, 5}), image->Truncated);
		// The byte read of the short row does not make a whole pixel, so the row is white from its start.
		EXPECT_EQ(CRGBColor({255, 255, 255}), image->color[4][0]);
		EXPECT_EQ(CRGBColor({255, 255, 255}), image->color[5][1]);
	}
	CPtr<CMemoryReadStream> grayStream(new CMemoryReadStream(rows(3, 1, 7)));
	CPtr<CTestInfo> grayInfo(new CTestInfo(3, 2));
	CPtr<Image::IGrayImageFetcher> gray(new Image::CSimpleGrayImageFetcher(grayInfo, grayStream, 1, 1));
	CPtr<CTestImage> grayImage(new CTestImage(Image::CT_Gray, 3, 2));
	grayImage->gray[1] = {9, 9, 9};
	gray->Fetch(1, *grayImage);
	EXPECT_EQ(CBytes({0, 0, 0}), grayImage->gray[1]);
	EXPECT_INTERNAL(gray->Fetch(2, *grayImage));
	EXPECT_INTERNAL(Image::CSimpleGrayImageFetcher(grayInfo, grayStream, 0, 0));
	EXPECT_INTERNAL(Image::CSimpleGrayImageFetcher(grayInfo, grayStream, 1, -1));
}

TEST(PixelFetchers, RunLengthFromBytesPackedRowsAndWords)
{
	const int width = 5;
	CBytes bytes(static_cast<size_t>(width) * 12, 1);
	bytes[0] = bytes[1] = bytes[4] = 0;
	CPtr<CMemoryReadStream> stream(new CMemoryReadStream(bytes));
	CPtr<CTestInfo> info(new CTestInfo(width, 12));
	CPtr<Image::IRLEImageFetcher> fetcher(new Image::CSimpleRLEImageFetcher(info, stream, 4, 0));
	CPtr<CTestImage> image(new CTestImage(Image::CT_BW, width, 12));
	fetcher->Fetch(9, *image);
	EXPECT_EQ(12u, image->Released.size());
	EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}, {4, 5}}), strokes(image->rle[0]));
	EXPECT_TRUE(strokes(image->rle[11]).empty());

	// Packed strips: width 10 uses 2 bytes a row and ignores the bits past the width.
	std::vector<Image::CReadImageStreamPtr> strips = {new CMemoryReadStream({0x3F, 0x00, 0xFF, 0xC0}),
													  new CMemoryReadStream({0x00})};
	CPtr<CTestInfo> packedInfo(new CTestInfo(10, 3));
	CPtr<Image::IRLEImageFetcher> packed(new Image::CRLEImageFetcherByBWStrips(strips, packedInfo, 2, 1));
	CPtr<CTestImage> packedImage(new CTestImage(Image::CT_BW, 10, 3));
	packed->Fetch(1, *packedImage);
	EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}, {8, 10}}), strokes(packedImage->rle[0]));
	EXPECT_TRUE(strokes(packedImage->rle[1]).empty());
	packed->Fetch(2, *packedImage);
	EXPECT_EQ(std::vector<int>({2}), packedImage->Truncated);
	EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 8}}), strokes(packedImage->rle[2]));

	// Run-length words: chunks of 8 x width bytes hold 10 words, so the fourth row of 3 words is split.
	std::vector<CRleStroke> words;
	for (int r = 0; r < 4; r++) {
		words.insert(words.end(), {MakeRleStroke(r % 2, 2), MakeRleStroke(3, 4 + r % 2), RleTerminator()});
	}
	CBytes wordBytes(reinterpret_cast<const unsigned char*>(words.data()),
					 reinterpret_cast<const unsigned char*>(words.data() + words.size()));
	CPtr<CTestInfo> wordInfo(new CTestInfo(5, 4));
	std::vector<Image::CReadImageStreamPtr> wordStrips = {new CMemoryReadStream(wordBytes)};
	CPtr<Image::IRLEImageFetcher> wordFetcher(new Image::CRLEImageFetcherByRLEStrips(wordStrips, wordInfo, 4, 0));
	CPtr<CTestImage> wordImage(new CTestImage(Image::CT_BW, 5, 4));
	wordFetcher->Fetch(0, *wordImage);
	for (int r = 0; r < 4; r++) {
		EXPECT_EQ((std::vector<std::pair<int, int>>{{r % 2, 2}, {3, 4 + r % 2}}), strokes(wordImage->rle[r])) << r;
	}
	for (const CRleStroke bad : {MakeRleStroke(2, 2), MakeRleStroke(2, 6)}) {
		std::vector<CRleStroke> badWords = {bad, RleTerminator(), RleTerminator()};
		std::vector<Image::CReadImageStreamPtr> badStrips = {
			new CMemoryReadStream(CBytes(reinterpret_cast<const unsigned char*>(badWords.data()),
										 reinterpret_cast<const unsigned char*>(badWords.data() + 3)))};
		CPtr<Image::IRLEImageFetcher> badFetcher(new Image::CRLEImageFetcherByRLEStrips(badStrips, wordInfo, 4, 0));
		EXPECT_INTERNAL(badFetcher->Fetch(0, *wordImage));
	}
	std::vector<Image::CReadImageStreamPtr> ragged = {new CMemoryReadStream({1, 2, 3})};
	CPtr<Image::IRLEImageFetcher> raggedFetcher(new Image::CRLEImageFetcherByRLEStrips(ragged, wordInfo, 4, 5));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", raggedFetcher->Fetch(0, *wordImage));
}

TEST(PixelFetchers, StripCountsAndPositions)
{
	CPtr<CTestInfo> info(new CTestInfo(1, 250));
	auto strips = [](int count) {
		std::vector<Image::CReadImageStreamPtr> result;
		for (int i = 0; i < count; i++) {
			result.push_back(new CMemoryReadStream(rows(1, 100, i * 100)));
		}
		return result;
	};
	EXPECT_NO_ERROR(Image::CGrayImageFetcherByStrips(strips(3), info, 100, 10, 0));
	EXPECT_INTERNAL(Image::CGrayImageFetcherByStrips(strips(2), info, 100, 10, 0));
	// A rows-per-strip of 0 is refused rather than divided by.
	EXPECT_INTERNAL(Image::CGrayImageFetcherByStrips(strips(3), info, 0, 10, 0));
	EXPECT_INTERNAL(Image::CRLEImageFetcherByBWStrips(strips(3), info, 0, 0));
	EXPECT_INTERNAL(Image::CRLEImageFetcherByRLEStrips(strips(3), info, -1, 0));

	CPtr<Image::IGrayImageFetcher> fetcher(new Image::CGrayImageFetcherByStrips(strips(3), info, 100, 10, 60));
	CPtr<CTestImage> image(new CTestImage(Image::CT_Gray, 1, 250));
	fetcher->Fetch(205, *image);
	fetcher->Fetch(15, *image);
	fetcher->Fetch(245, *image);
	EXPECT_EQ(static_cast<unsigned char>(205), image->gray[205][0]);
	EXPECT_EQ(static_cast<unsigned char>(15), image->gray[15][0]);
	EXPECT_EQ(static_cast<unsigned char>(245), image->gray[245][0]);
	EXPECT_TRUE(image->Truncated.empty());
}

TEST(PixelFetchers, CachedImagesOverStreams)
{
	CPtr<Image::IImageInfoEditor> editor = Image::CreateImageInfoEditor();
	CPtr<Image::IImageInfo> info = editor->CreateImageInfo(3, 5, 300);
	CPtr<Image::IImage> gray = Image::CreateGrayImageOverStream(info, new CMemoryReadStream(rows(3, 5, 0)), 2, 0);
	CPtr<Image::IGrayImageReader> reader = gray->GetImageReader<Image::IGrayImageReader>();
	EXPECT_EQ(14, reader->GetLine(4)[2]);
	reader->ReleaseLine(4);
	EXPECT_FALSE(gray->IsTruncated());
	CPtr<Image::IImage> shortGray = Image::CreateGrayImageOverStream(info, new CMemoryReadStream(rows(3, 4, 0)), 2, 1);
	EXPECT_TRUE(shortGray->IsTruncated());
	CPtr<Image::IImageInfo> huge = editor->CreateImageInfo(32513, 1, 300);
	EXPECT_CHECK("ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG",
				 Image::CreateRLEImageOverStream(huge, new CMemoryReadStream({}), 1, 0));
}

TEST(ImageTransfer, RowsOutAndBack)
{
	CPtr<CTestImage> blank(new CTestImage(Image::CT_BW, 8, 3));
	CPtr<CMemoryWriteStream> sink(new CMemoryWriteStream());
	Image::WriteRLEImageToStream(blank, sink);
	EXPECT_EQ(12u, sink->Bytes.size());
	EXPECT_EQ(1, sink->Begins);
	EXPECT_EQ(1, sink->Ends);

	CPtr<CTestImage> bw(new CTestImage(Image::CT_BW, 8, 2));
	bw->rle[0] = {MakeRleStroke(1, 3), MakeRleStroke(5, 8), RleTerminator()};
	CPtr<CMemoryWriteStream> bwSink(new CMemoryWriteStream());
	Image::WriteRLEImageToStream(bw, bwSink);
	CPtr<CTestImage> back(new CTestImage(Image::CT_BW, 8, 2));
	Image::ReadRLEImageFromStream(back, memory(bwSink->Bytes));
	EXPECT_EQ(strokes(bw->rle[0]), strokes(back->rle[0]));
	EXPECT_TRUE(strokes(back->rle[1]).empty());

	for (const CRleRow& bad : {CRleRow{MakeRleStroke(1, 3), MakeRleStroke(3, 5), RleTerminator()},
							   CRleRow{MakeRleStroke(6, 9), RleTerminator()}}) {
		CBytes badBytes(reinterpret_cast<const unsigned char*>(bad.data()),
						reinterpret_cast<const unsigned char*>(bad.data() + bad.size()));
		CPtr<CTestImage> target(new CTestImage(Image::CT_BW, 8, 1));
		EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", Image::ReadRLEImageFromStream(target, memory(badBytes)));
	}
	// A row with more words than any valid row of the width stops at the buffer's end.
	CRleRow longRow(40, MakeRleStroke(0, 1));
	CPtr<CTestImage> target(new CTestImage(Image::CT_BW, 8, 1));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE",
				 Image::ReadRLEImageFromStream(
					 target, memory(CBytes(reinterpret_cast<const unsigned char*>(longRow.data()),
										   reinterpret_cast<const unsigned char*>(longRow.data() + longRow.size())))));

	CPtr<CTestImage> grayTarget(new CTestImage(Image::CT_Gray, 2, 2));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", Image::ReadGrayImageFromStream(grayTarget, memory({1, 2, 3})));
	EXPECT_EQ(CBytes({1, 2}), grayTarget->gray[0]);
	CPtr<CTestImage> colorTarget(new CTestImage(Image::CT_RGB, 1, 1));
	Image::ReadRGBImageFromStream(colorTarget, memory({1, 2, 3}));
	EXPECT_EQ(CRGBColor({1, 2, 3}), colorTarget->color[0][0]);
	EXPECT_INTERNAL(Image::ReadRGBImageFromStream(grayTarget, memory({1, 2, 3})));
}

TEST(ImageTransfer, RegionsAddTransparency)
{
	CPtr<Image::IRegion> region = ZObj::CreateObject<Image::IRegion>("Image.Region");
	region->SetRect(ZObj::CRect(1, 0, 2, 1));
	CPtr<CTestImage> gray(new CTestImage(Image::CT_Gray, 3, 1));
	CPtr<CMemoryWriteStream> sink(new CMemoryWriteStream());
	Image::WriteGrayImageWithRegionToStream(gray, region, sink);
	EXPECT_EQ(CBytes({255, 255, 255, 0, 255, 255}), sink->Bytes);

	CPtr<CTestImage> color(new CTestImage(Image::CT_RGB, 2, 1));
	color->color[0][0] = CRGBColor{1, 2, 3};
	CPtr<CMemoryWriteStream> colorSink(new CMemoryWriteStream());
	Image::WriteRGBImageWithRegionToStream(color, region, colorSink);
	EXPECT_EQ(CBytes({3, 2, 1, 255, 255, 255, 255, 0}), colorSink->Bytes);

	CPtr<CMemoryWriteStream> plain(new CMemoryWriteStream());
	CPtr<CMemoryWriteStream> nullRegion(new CMemoryWriteStream());
	Image::WriteGrayImageToStream(gray, plain);
	Image::WriteGrayImageWithRegionToStream(gray, nullptr, nullRegion);
	EXPECT_EQ(plain->Bytes, nullRegion->Bytes);

	region->SetRect(ZObj::CRect(1, 0, 4, 1));
	EXPECT_INTERNAL(Image::WriteGrayImageWithRegionToStream(gray, region, sink));
	region->SetRect(ZObj::CRect(10, 10, 10, 20));
	EXPECT_NO_ERROR(Image::WriteGrayImageWithRegionToStream(gray, region, sink));
}

TEST(ImageTransfer, SourceFormatMetadata)
{
	CPtr<Image::IMetadata> root = Image::CreateSourceFormatMetadata(5);
	CPtr<Image::IMetadataEntry> entry = root->GetEntry(L"img/sourceFileFormat");
	ASSERT_NE(nullptr, entry.Ptr());
	ZObj::int64 value = 0;
	EXPECT_TRUE(entry->GetInteger(value));
	EXPECT_EQ(5, value);
	EXPECT_EQ(9, entry->GetType());
}

namespace {

// The luminance rule written out: 0.299 R + 0.587 G + 0.114 B with weights scaled to 32768, rounded.
int referenceLuminance(int red, int green, int blue)
{
	return static_cast<int>(std::floor((9798.0 * red + 19235.0 * green + 3735.0 * blue) / 32768.0 + 0.5));
}

template <class TConverter, class TFetcher>
CPtr<CTestImage> convertAll(TConverter* converter, Image::TColorType targetType, int width, int height)
{
	CPtr<TFetcher> keep(converter);
	CPtr<CTestImage> target(new CTestImage(targetType, width, height));
	for (int y = 0; y < height; y++) {
		converter->Fetch(y, *target);
	}
	return target;
}

} // namespace

TEST(ConvertImageFormat, LuminanceGreyAndThresholds)
{
	const std::vector<CRGBColor> pixels = {{128, 128, 128}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
	const CBytes grays = {127, 179, 105, 226, 0};
	CPtr<CTestImage> color(new CTestImage(Image::CT_RGB, 5, 1));
	color->color[0] = pixels;
	auto gray = convertAll<Image::CConvertRGBToGrayImpl, Image::IGrayImageFetcher>(
		new Image::CConvertRGBToGrayImpl(color), Image::CT_Gray, 5, 1);
	EXPECT_EQ(grays, gray->gray[0]);
	for (size_t i = 0; i < pixels.size(); i++) {
		EXPECT_EQ(255 - referenceLuminance(pixels[i].Red, pixels[i].Green, pixels[i].Blue), grays[i]);
	}
	std::mt19937 random(19);
	CPtr<CTestImage> noise(new CTestImage(Image::CT_RGB, 64, 64));
	for (auto& row : noise->color) {
		for (auto& p : row) {
			p = CRGBColor{static_cast<unsigned char>(random()), static_cast<unsigned char>(random()),
						  static_cast<unsigned char>(random())};
		}
	}
	auto noiseGray = convertAll<Image::CConvertRGBToGrayImpl, Image::IGrayImageFetcher>(
		new Image::CConvertRGBToGrayImpl(noise), Image::CT_Gray, 64, 64);
	for (int y = 0; y < 64; y++) {
		for (int x = 0; x < 64; x++) {
			const CRGBColor& p = noise->color[y][x];
			ASSERT_EQ(255 - referenceLuminance(p.Red, p.Green, p.Blue), noiseGray->gray[y][x]);
		}
	}

	struct CCase {
		int Threshold;
		std::vector<std::pair<int, int>> Strokes;
	};
	for (const CCase& c : {CCase{128, {{1, 2}, {3, 4}}}, CCase{127, {{0, 2}, {3, 4}}}, CCase{0, {{0, 5}}}}) {
		CPtr<Image::CConvertRGBToRLEImpl> converter(new Image::CConvertRGBToRLEImpl(color));
		EXPECT_EQ(128, converter->GetThreshold());
		converter->SetThreshold(static_cast<uint8_t>(c.Threshold));
		CPtr<CTestImage> bw(new CTestImage(Image::CT_BW, 5, 1));
		converter->Fetch(0, *bw);
		EXPECT_EQ(c.Strokes, strokes(bw->rle[0])) << c.Threshold;
	}
}

TEST(ConvertImageFormat, TrivialGreyAndRunLengthMembers)
{
	CPtr<CTestImage> color(new CTestImage(Image::CT_RGB, 4, 1));
	color->color[0] = {{255, 255, 0}, {0, 0, 1}, {9, 9, 0}, {0, 0, 200}};
	auto trivialGray = convertAll<Image::CConvertTrivialRGBToGrayImpl, Image::IGrayImageFetcher>(
		new Image::CConvertTrivialRGBToGrayImpl(color), Image::CT_Gray, 4, 1);
	EXPECT_EQ(CBytes({255, 254, 255, 55}), trivialGray->gray[0]);
	auto trivialBw = convertAll<Image::CConvertTrivialRGBToRLEImpl, Image::IRLEImageFetcher>(
		new Image::CConvertTrivialRGBToRLEImpl(color), Image::CT_BW, 4, 1);
	EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}, {2, 3}}), strokes(trivialBw->rle[0]));

	CPtr<CTestImage> gray(new CTestImage(Image::CT_Gray, 4, 1));
	gray->gray[0] = {0, 128, 127, 255};
	auto rgb = convertAll<Image::CConvertGrayToRGBImpl, Image::IRGBImageFetcher>(new Image::CConvertGrayToRGBImpl(gray),
																				 Image::CT_RGB, 4, 1);
	EXPECT_EQ(CRGBColor({255, 255, 255}), rgb->color[0][0]);
	EXPECT_EQ(CRGBColor({127, 127, 127}), rgb->color[0][1]);
	auto grayBw = convertAll<Image::CConvertGrayToRLEImpl, Image::IRLEImageFetcher>(
		new Image::CConvertGrayToRLEImpl(gray), Image::CT_BW, 4, 1);
	EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 2}, {3, 4}}), strokes(grayBw->rle[0]));

	CPtr<CTestImage> bw(new CTestImage(Image::CT_BW, 8, 3));
	bw->rle[0] = {MakeRleStroke(2, 5), MakeRleStroke(5, 7), RleTerminator()};
	bw->rle[2] = {MakeRleStroke(2, 5), MakeRleStroke(4, 7), RleTerminator()};
	CPtr<Image::CConvertRLEToGrayImpl> toGray(new Image::CConvertRLEToGrayImpl(bw));
	CPtr<CTestImage> grayOut(new CTestImage(Image::CT_Gray, 8, 3));
	EXPECT_INTERNAL(toGray->Fetch(0, *grayOut));
	CPtr<Image::CConvertRLEToRGBImpl> toRgb(new Image::CConvertRLEToRGBImpl(bw));
	CPtr<CTestImage> rgbOut(new CTestImage(Image::CT_RGB, 8, 3));
	EXPECT_INTERNAL(toRgb->Fetch(0, *rgbOut));
	EXPECT_EQ(CBytes({0, 0, 255, 255, 255, 255, 255, 0}), grayOut->gray[0]);
	EXPECT_EQ(CBytes(8, 0), grayOut->gray[1]);
	EXPECT_EQ(CRGBColor({0, 0, 0}), rgbOut->color[0][2]);
	EXPECT_EQ(CRGBColor({255, 255, 255}), rgbOut->color[1][2]);

	EXPECT_INTERNAL(Image::CConvertGrayToRGBImpl converter(color));
	EXPECT_INTERNAL(Image::CConvertRGBToGrayImpl converter(nullptr));
}

TEST(ConvertImageFormat, StripsOf260000Bytes)
{
	CPtr<CTestImage> wide(new CTestImage(Image::CT_Gray, 2480, 1));
	EXPECT_EQ(34, Image::CConvertGrayToRGBImpl(wide).GetLinesPerStrip());
	EXPECT_EQ(52, Image::CConvertGrayToRLEImpl(wide).GetLinesPerStrip());
	CPtr<CTestImage> wideColor(new CTestImage(Image::CT_RGB, 2480, 1));
	EXPECT_EQ(104, Image::CConvertRGBToGrayImpl(wideColor).GetLinesPerStrip());
	CPtr<CTestImage> narrow(new CTestImage(Image::CT_BW, 1, 1));
	EXPECT_EQ(260000, Image::CConvertRLEToGrayImpl(narrow).GetLinesPerStrip());

	// 3 lines per strip over 7 rows: 86667 colour bytes per row make 3 rows of 260001 bytes too many.
	CPtr<CTestImage> gray(new CTestImage(Image::CT_Gray, 86666 / 3 + 1, 7));
	CPtr<Image::CConvertGrayToRGBImpl> converter(new Image::CConvertGrayToRGBImpl(gray));
	ASSERT_EQ(2, converter->GetLinesPerStrip());
	CPtr<CTestImage> gray7(new CTestImage(Image::CT_Gray, 28888, 7));
	CPtr<Image::CConvertGrayToRGBImpl> three(new Image::CConvertGrayToRGBImpl(gray7));
	ASSERT_EQ(3, three->GetLinesPerStrip());
	CPtr<CTestImage> target(new CTestImage(Image::CT_RGB, 28888, 7));
	three->Fetch(6, *target);
	EXPECT_EQ(std::vector<int>({6}), target->Released);
	EXPECT_EQ(std::vector<int>({6}), gray7->Released);
	target->Released.clear();
	three->Fetch(4, *target);
	EXPECT_EQ(std::vector<int>({3, 4, 5}), target->Released);
	EXPECT_INTERNAL(three->Fetch(7, *target));
	EXPECT_EQ(300, three->GetResultInfo()->GetHorizontalResolution());
}

// The converted image's information is a new copy of the source's that shares, not copies, its metadata and
// property set.
TEST(ConvertImageFormat, ResultInfoSharesMetadataAndProperties)
{
	CPtr<Image::IImageInfoEditor> editor = Image::CreateImageInfoEditor();
	CPtr<Image::IImageInfo> info = editor->CreateImageInfo(3, 2, 200, 300);
	editor->SetMetadata(info, ZObj::CreateObject<Image::IMetadata>("Image.RootMetadata"), false);
	CPtr<Image::IImage> gray = Image::CreateGrayImageOverStream(info, new CMemoryReadStream(rows(3, 2, 0)), 2, 0);
	CPtr<Image::IImageInfo> sourceInfo = gray->GetImageInfo();
	ASSERT_FALSE(sourceInfo->GetMetadata().IsNull());
	CPtr<Image::CConvertGrayToRGBImpl> converter(new Image::CConvertGrayToRGBImpl(gray));
	const CPtr<Image::IImageInfo>& result = converter->GetResultInfo();
	EXPECT_NE(sourceInfo.Ptr(), result.Ptr());
	EXPECT_EQ(3, result->GetWidth());
	EXPECT_EQ(2, result->GetHeight());
	EXPECT_EQ(200, result->GetHorizontalResolution());
	EXPECT_EQ(300, result->GetVerticalResolution());
	EXPECT_EQ(sourceInfo->GetMetadata().Ptr(), result->GetMetadata().Ptr());
	EXPECT_EQ(sourceInfo->GetProperties().Ptr(), result->GetProperties().Ptr());
}

TEST(ClampToImage, IntegerAndDoublePoints)
{
	ZObj::CPoint point(-3, 10);
	Image::ClampToImage(point, 5, 8);
	EXPECT_EQ(ZObj::CPoint(0, 7), point);
	ZObj::CPoint inside(2, 3);
	Image::ClampToImage(inside, 5, 8);
	EXPECT_EQ(ZObj::CPoint(2, 3), inside);

	Morvane::Geometry::CFPoint low(2.7, -1.0);
	Image::ClampToImage(low, 5, 8);
	EXPECT_EQ(2.7, low.x);
	EXPECT_EQ(-0.5, low.y);
	Morvane::Geometry::CFPoint high(7.2, 9.9);
	Image::ClampToImage(high, 5, 8);
	EXPECT_EQ(5 + -0.50000000000001, high.x);
	EXPECT_EQ(8 + -0.50000000000001, high.y);
	EXPECT_LT(high.x, 4.5);
	Morvane::Geometry::CFPoint edge(4.5, -0.5);
	Image::ClampToImage(edge, 5, 8);
	EXPECT_EQ(5 + -0.50000000000001, edge.x);
	EXPECT_EQ(-0.5, edge.y);
	Morvane::Geometry::CFPoint nan(std::numeric_limits<double>::quiet_NaN(), 1);
	Image::ClampToImage(nan, 5, 8);
	EXPECT_TRUE(std::isnan(nan.x));
}
