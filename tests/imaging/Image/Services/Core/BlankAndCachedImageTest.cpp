#include "ImageModelTestTools.h"

#include <Image/Services/Core/src/BlankImage.h>
#include <Image/Services/Core/src/CachedImage.h>

#include <cstring>

using namespace ImageModelTest;
using namespace Image;
using ZObj::CPtr;

namespace {

// Writes `strip` lines per call, each line filled with its number; optionally skips one line and marks
// the last line truncated.
class CStripGrayFetcher : public IGrayImageFetcher {
public:
	CStripGrayFetcher(int width_, int height_, int strip_) : width(width_), height(height_), strip(strip_) {}
	std::vector<int> Calls;
	int Skipped = -1;
	bool TruncateLast = false;

	void Fetch(int line, IGrayImageWriter* writer) override
	{
		Calls.push_back(line);
		// Held by a counted reference for a while, as a stream fetcher may do.
		CPtr<IGrayImageWriter> held(writer);
		for (int y = line; y < line + strip && y < height; y++) {
			if (y == Skipped) {
				continue;
			}
			CGrayColor* row = held->GetLine(y);
			std::memset(row, y, width);
			if (TruncateLast && y == height - 1) {
				held->SetTruncated(y);
				row[width - 1] = 0;
			}
			held->ReleaseLine(y);
		}
	}

private:
	int width;
	int height;
	int strip;
};

class CRGBFetcher : public IRGBImageFetcher {
public:
	void Fetch(int line, IRGBImageWriter* writer) override
	{
		CRGBColor* row = writer->GetLine(line);
		row[0] = CRGBColor{1, 2, static_cast<unsigned char>(line)};
		row[1] = CRGBColor{4, 5, 6};
		writer->ReleaseLine(line);
	}
};

class CRLEFetcher : public IRLEImageFetcher {
public:
	void Fetch(int line, IRLEImageWriter* writer) override
	{
		CRleStroke* buffer = writer->GetLineBuffer(line, 3);
		buffer[0] = MakeRleStroke(line, line + 2);
		buffer[1] = RleTerminator();
		writer->CommitLine(line, buffer + 2);
		writer->ReleaseLine(line);
	}
};

} // namespace

TEST(BlankImage, OneSharedRowOfTheColour)
{
	CPtr<IImage> black(new CBlankRLEImage(100, 50, 300, 0));
	CPtr<IImage> white(new CBlankRLEImage(100, 50, 300, 1));
	CPtr<IRLEImageReader> blackReader = black->GetImageReader<IRLEImageReader>();
	for (int y : {0, 25, 49}) {
		EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 100}}), Runs(blackReader->GetLine(y)));
		EXPECT_TRUE(Runs(white->GetImageReader<IRLEImageReader>()->GetLine(y)).empty());
	}
	EXPECT_EQ(CT_BW, black->GetColorType());

	const CRGBColor color = {10, 20, 30};
	CPtr<IImage> rgb(new CBlankRGBImage(3, 2, 0, color));
	CPtr<IRGBImageReader> first = rgb->GetImageReader<IRGBImageReader>();
	CPtr<IRGBImageReader> second = rgb->GetImageReader<IRGBImageReader>();
	const CRGBColor* row = first->GetLine(0);
	EXPECT_EQ(row, first->GetLine(1));
	EXPECT_EQ(row, second->GetLine(1));
	for (int x = 0; x < 3; x++) {
		EXPECT_EQ(color, row[x]);
	}
	EXPECT_INTERNAL_ERROR(first->GetLine(2));
	EXPECT_INTERNAL_ERROR(first->GetLine(-1));
	first->ReleaseLine(7);
	EXPECT_INTERNAL_ERROR(rgb->GetWriter());
	EXPECT_INTERNAL_ERROR(black->GetWriter());

	CPtr<CImageInfo> info(new CImageInfo(4, 3, 0, 0));
	CPtr<IImage> gray(new CBlankGrayImage(info, 200));
	EXPECT_EQ(CT_Gray, gray->GetColorType());
	EXPECT_EQ(200, gray->GetImageReader<IGrayImageReader>()->GetLine(2)[3]);
	EXPECT_NE(info.Ptr(), gray->GetImageInfo().Ptr());
	EXPECT_INTERNAL_ERROR(CBlankRLEImage(40000, 2, 0, 0));
}

TEST(CachedImage, FetchesEachLineOnce)
{
	CPtr<CStripGrayFetcher> fetcher(new CStripGrayFetcher(5, 40, 16));
	CPtr<CCachedGrayImage> image = CCachedGrayImage::Create(5, 40, 300, fetcher);
	EXPECT_EQ((std::vector<int>{0, 16, 32}), fetcher->Calls);
	CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	EXPECT_EQ(39, reader->GetLine(39)[4]);
	EXPECT_FALSE(image->IsTruncated());
	EXPECT_INTERNAL_ERROR(image->GetWriter());
	EXPECT_INTERNAL_ERROR(image->FreeUnusedMemory());

	// A line the fetcher did not write is not asked for again and cannot be read.
	CPtr<CStripGrayFetcher> gappy(new CStripGrayFetcher(5, 10, 1));
	gappy->Skipped = 5;
	gappy->TruncateLast = true;
	CPtr<CCachedGrayImage> holes = CCachedGrayImage::Create(5, 10, 0, gappy);
	EXPECT_EQ(10u, gappy->Calls.size());
	CPtr<IGrayImageReader> holesReader = holes->GetImageReader<IGrayImageReader>();
	EXPECT_INTERNAL_ERROR(holesReader->GetLine(5));
	EXPECT_EQ(4, holesReader->GetLine(4)[0]);
	EXPECT_TRUE(holes->IsTruncated());
	EXPECT_EQ(0, holesReader->GetLine(9)[4]);

	EXPECT_INTERNAL_ERROR(CCachedGrayImage::Create(0, 5, 0, fetcher));
	EXPECT_EQ(3u, fetcher->Calls.size());
	EXPECT_INTERNAL_ERROR(CCachedGrayImage::Create(3, 3, 0, nullptr));
	EXPECT_INTERNAL_ERROR(CCachedGrayImage::Create(nullptr, fetcher));
}

TEST(CachedImage, ReadersHoldLinesIndependently)
{
	CPtr<CCachedRGBImage> image = CCachedRGBImage::Create(2, 3, 0, CPtr<CRGBFetcher>(new CRGBFetcher()));
	EXPECT_EQ(CT_RGB, image->GetColorType());
	CPtr<IImageReader> firstReader = image->GetReader();
	CPtr<IImageReader> secondReader = image->GetReader();
	ICachedRGBImageReader* first = dynamic_cast<ICachedRGBImageReader*>(firstReader.Ptr());
	ICachedRGBImageReader* second = dynamic_cast<ICachedRGBImageReader*>(secondReader.Ptr());
	ASSERT_NE(nullptr, first);
	EXPECT_EQ(2, first->GetLine(2)[0].Red);
	second->GetLine(2);
	first->ReleaseLine(2);
	EXPECT_FALSE(first->GetLockedLines().Has(2));
	EXPECT_TRUE(second->GetLockedLines().Has(2));
	EXPECT_INTERNAL_ERROR(first->ReleaseLine(1));
	first->GetLine(1);
	first->GetLine(1);
	first->ReleaseLine(1);
	EXPECT_FALSE(first->GetLockedLines().Has(1));
	EXPECT_INTERNAL_ERROR(first->ReleaseLine(1));
	EXPECT_INTERNAL_ERROR(first->GetLine(3));
}

TEST(CachedImage, RunLengthSlots)
{
	CPtr<CCachedRLEImage> image = CCachedRLEImage::Create(100, 4, 0, CPtr<CRLEFetcher>(new CRLEFetcher()));
	EXPECT_EQ(51, image->GetLineCapacity());
	CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	const CRleStroke* line0 = reader->GetLine(0);
	const CRleStroke* line3 = reader->GetLine(3);
	EXPECT_EQ(204 * 3, reinterpret_cast<const char*>(line3) - reinterpret_cast<const char*>(line0));
	EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 5}}), Runs(line3));

	// The writer part checks commits against the line's slot.
	IRLEImageWriter* writer = image.Ptr();
	CRleStroke* slot = writer->GetLineBuffer(1);
	EXPECT_EQ(slot, writer->GetLineBuffer(1, 500));
	EXPECT_INTERNAL_ERROR(writer->CommitLine(1, slot));
	slot[0] = MakeRleStroke(0, 1);
	EXPECT_INTERNAL_ERROR(writer->CommitLine(1, slot + 1));
	EXPECT_INTERNAL_ERROR(writer->CommitLine(1, slot + 52));
	EXPECT_INTERNAL_ERROR(writer->GetLine(1));
	EXPECT_INTERNAL_ERROR(writer->GetLineBuffer(4));
}

TEST(CachedImage, CreationRefusesSidesAboveTheSizeLimitBeforeFetching)
{
	struct CCase {
		int Width;
		int Height;
		const char* Raised;
	};
	const CCase cases[] = {
		{32512, 2, "none"},
		{2, 32512, "none"},
		{32513, 2, "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG"},
		{2, 32513, "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG"},
	};
	for (const CCase& c : cases) {
		SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
		const bool accepted = std::string(c.Raised) == "none";
		CPtr<IImageInfo> info(new CImageInfo(c.Width, c.Height, 0, 0));

		CPtr<CStripGrayFetcher> gray(new CStripGrayFetcher(c.Width, c.Height, c.Height));
		CPtr<IImage> image;
		EXPECT_EQ(c.Raised, Raised([&] { image = CreateCachedGrayImage(info, gray); }));
		EXPECT_EQ(accepted ? 1u : 0u, gray->Calls.size());
		EXPECT_EQ(accepted, !image.IsNull());

		CPtr<CRGBFetcher> rgb(new CRGBFetcher());
		EXPECT_EQ(c.Raised, Raised([&] { CreateCachedRGBImage(info, rgb); }));
		CPtr<CRLEFetcher> rle(new CRLEFetcher());
		EXPECT_EQ(c.Raised, Raised([&] { CreateCachedRLEImage(info, rle); }));
	}
	EXPECT_INTERNAL_ERROR(CreateCachedGrayImage(nullptr, CPtr<CStripGrayFetcher>(new CStripGrayFetcher(1, 1, 1))));
}
