#include "../ImageModelTestTools.h"

#include <Image/ImageModification.h>
#include <Image/ImageServices.h>
#include <Image/ImageTransformer.h>
#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Image/PaintRegions.h>
#include <Image/Services/Core/Platform/PreprocessingService.h>
#include <Image/Services/Core/src/ImageModule.h>

#include <string>
#include <vector>

namespace {

using ZObj::CPtr;

class GarbageCleaningTest : public ::testing::Test {
protected:
	void TearDown() override { Image::ReleaseModuleSingletons(); }
	CPtr<Image::IImageServices> services = ZObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);

	// A bitonal page drawn with 'X' for black.
	CPtr<Image::IImage> draw(const std::vector<std::string>& rows)
	{
		const int width = static_cast<int>(rows[0].size());
		CPtr<Image::IImage> image = services->CreateMemoryRLEImage(width, static_cast<int>(rows.size()), 300);
		CPtr<Image::IRLEImageWriter> writer = image->GetImageWriter<Image::IRLEImageWriter>();
		for (int y = 0; y < static_cast<int>(rows.size()); y++) {
			Image::CRleStroke* line = writer->GetLineBuffer(y, (width + 3) / 2);
			Image::CRleStroke* end = line;
			for (int x = 0; x < width; x++) {
				if (rows[y][x] == 'X' && (x == 0 || rows[y][x - 1] != 'X')) {
					int stop = x;
					while (stop < width && rows[y][stop] == 'X') {
						stop++;
					}
					*end++ = Image::CRleStroke{static_cast<Image::int16>(x), static_cast<Image::int16>(stop)};
				}
			}
			*end++ = Image::RleTerminator();
			writer->CommitLine(y, end);
			writer->ReleaseLine(y);
		}
		return image;
	}
	static std::vector<std::string> picture(const Image::IImage& image)
	{
		CPtr<Image::IImageInfo> info = image.GetImageInfo();
		CPtr<Image::IRLEImageReader> reader = image.GetImageReader<Image::IRLEImageReader>();
		std::vector<std::string> rows;
		for (int y = 0; y < info->GetHeight(); y++) {
			std::string row(static_cast<size_t>(info->GetWidth()), '.');
			for (const auto& run : ImageModelTest::Runs(reader->GetLine(y))) {
				for (int x = run.first; x < run.second; x++) {
					row[static_cast<size_t>(x)] = 'X';
				}
			}
			reader->ReleaseLine(y);
			rows.push_back(row);
		}
		return rows;
	}
	static CPtr<Image::IRegion> rect(int left, int top, int right, int bottom)
	{
		CPtr<Image::IRegion> region = ZObj::CreateObject<Image::IRegion>("Image.Region");
		region->SetRect(ZObj::CRect(left, top, right, bottom));
		return region;
	}
};

const std::vector<std::string> Page = {".X........", //
									   "......XX..", //
									   "......XX..", //
									   "..........", //
									   "XXXXX....X"};

TEST_F(GarbageCleaningTest, TransformersRemoveSmallBlackPartsInsideTheRegion)
{
	struct CCase {
		const char* Name;
		int Parameter; // 0: the isolated-point filter
		ZObj::CRect Region;
		std::vector<std::string> Expected;
	};
	const CCase cases[] = {
		{"isolated points",
		 0,
		 ZObj::CRect(0, 0, 10, 5),
		 {"..........", "......XX..", "......XX..", "..........", "XXXXX....."}},
		{"components of at most 2 x 2",
		 2,
		 ZObj::CRect(0, 0, 10, 5),
		 {"..........", "..........", "..........", "..........", "XXXXX....."}},
		{"only components wholly inside",
		 2,
		 ZObj::CRect(0, 0, 7, 5),
		 {"..........", "......XX..", "......XX..", "..........", "XXXXX....X"}},
		{"everything in the region",
		 -1,
		 ZObj::CRect(0, 3, 3, 5),
		 {".X........", "......XX..", "......XX..", "..........", "...XX....X"}},
	};
	CPtr<Image::IImage> page = draw(Page);
	for (const CCase& test : cases) {
		SCOPED_TRACE(test.Name);
		CPtr<Image::ICompoundCoordinatesConverter> converters =
			ZObj::CreateObject<Image::ICompoundCoordinatesConverter>("Image.CompoundCoordinatesConverter");
		CPtr<Image::IImage> cleaned;
		const CPtr<Image::IRegion> region =
			rect(test.Region.left, test.Region.top, test.Region.right, test.Region.bottom);
		if (test.Parameter == 0) {
			CPtr<Image::IIsolatedPointsRemovalParams> params =
				ZObj::CreateObject<Image::IIsolatedPointsRemovalParams>("Image.IsolatedPointsRemovalParams");
			params->SetRegion(region);
			cleaned = Image::TransformImageByName("Image.IsolatedPointsFilter", page, params, converters);
		} else {
			CPtr<Image::IGarbageRemovalParams> params =
				ZObj::CreateObject<Image::IGarbageRemovalParams>("Image.GarbageRemovalParams");
			params->SetRegion(region);
			params->SetParameter(test.Parameter);
			params->SetFlag(false);
			cleaned = Image::TransformImageByName("Image.GarbageRemovalTransformer", page, params, converters);
		}
		EXPECT_EQ(test.Expected, picture(*cleaned));
		EXPECT_EQ(ZObj::CSize(10, 5), converters->GetTargetSize());
	}
	// The source page is left alone.
	EXPECT_EQ(Page, picture(*page));
}

TEST_F(GarbageCleaningTest, PreprocessingCleansBitonalPages)
{
	// Isolated points over the whole page, then the garbage entry of the modification.
	CPtr<Image::IImageModification> modification =
		ZObj::CreateObject<Image::IImageModification>("Image.ImageModification");
	modification->GetRegionsWithGarbage()->AddRegion(rect(5, 0, 10, 4), 2, 0);
	CPtr<Image::IImage> cleaned = services->PreprocessImage(draw(Page), nullptr, modification, 2);
	const std::vector<std::string> expected = {"..........", "..........", "..........", "..........", "XXXXX....."};
	EXPECT_EQ(expected, picture(*cleaned));
}

} // namespace
