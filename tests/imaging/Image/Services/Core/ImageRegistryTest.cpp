#include "ImageModelTestTools.h"

#include <Image/Services/Core/src/ImageRegistry.h>

#include <ZObj/Setup.h>

#include <atomic>
#include <thread>

// Every getter reads its key once per load of the library; the store is process-wide, so these tests
// see the values the first reads found and never set a key before checking the defaults.

TEST(ImageRegistry, DefaultsAndCaching)
{
	EXPECT_TRUE(Image::GetBinarizationDirectory().IsEmpty());
	EXPECT_TRUE(Image::GetBinarizationTimerLogFileName().IsEmpty());
	EXPECT_TRUE(Image::GetRecLineBinarizationDirectory().IsEmpty());
	EXPECT_TRUE(Image::GetMathematicaLogsDirectory().IsEmpty());
	EXPECT_TRUE(Image::GetDefectDetectorLogsDirectory().IsEmpty());
	EXPECT_TRUE(Image::GetCropLogsDirectory().IsEmpty());
	EXPECT_FALSE(Image::GetDeskewLogs());
	EXPECT_FALSE(Image::GetBackgroundEstimationLogs());
	EXPECT_FALSE(Image::GetForceRebinarizationForWholePageDocumentOnCreate());
	EXPECT_FALSE(Image::GetForceRebinarizationForWholePageDocumentOnOpen());
	EXPECT_FALSE(Image::GetRemoveAuxDataOnOpen());

	// Read once: a later change of the store is not seen.
	ZObj::SetSetupValue(L"Image", L"CropLogsDirectory", L"/tmp/crop");
	EXPECT_TRUE(Image::GetCropLogsDirectory().IsEmpty());
	ZObj::RemoveSetupValue(L"Image", L"CropLogsDirectory");
}

TEST(ImageRegistry, BinarizationChoiceReadOnceAcrossThreads)
{
	ZObj::SetSetupValue(L"Image", L"BinarizationToUseInDocument", L"Id");
	std::atomic<int> mismatches(0);
	std::vector<std::thread> threads;
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([&] {
			if (Image::GetBinarizationToUseInDocument() != 3) {
				mismatches++;
			}
		});
	}
	for (std::thread& thread : threads) {
		thread.join();
	}
	EXPECT_EQ(0, mismatches.load());
	ZObj::SetSetupValue(L"Image", L"BinarizationToUseInDocument", L"Fast");
	EXPECT_EQ(3, Image::GetBinarizationToUseInDocument());
	ZObj::RemoveSetupValue(L"Image", L"BinarizationToUseInDocument");
}

TEST(ImageRegistry, DefaultsOfTheRemainingKeys)
{
	EXPECT_EQ(std::wstring(L"new"), Image::GetMainBinarizationType().Ptr());
	EXPECT_TRUE(Image::GetEnableSearchSkewAnglesByVerticalText());
	EXPECT_FALSE(Image::GetDontStretchLowResolutionImages());
	EXPECT_FALSE(Image::GetIgnoreBigFieldsOnImageDuringBinarization());
	EXPECT_FALSE(Image::GetDecreaseResolutionOnLargePdf());
	EXPECT_FALSE(Image::GetShouldRunSuitabilityTest());
	EXPECT_TRUE(Image::GetInpaintLogsDirectory().IsEmpty());
	EXPECT_TRUE(Image::GetReceiptsCropLogDir().IsEmpty());
}

// Each key below is read here first, so the value set before the read is the one cached.
TEST(ImageRegistry, StoredValuesOverTheDefaults)
{
	// A tri-state key answers its stored choice whatever the caller's default.
	ZObj::SetSetupValue(L"Image", L"TreatAllImagesAsPhoto", L"True");
	EXPECT_TRUE(Image::GetTreatAllImagesAsPhoto(false));
	ZObj::SetSetupValue(L"Image", L"ZipDocumentColorComponents", L"False");
	EXPECT_FALSE(Image::GetZipDocumentColorComponents(true));
	// A boolean text that does not parse leaves the default.
	ZObj::SetSetupValue(L"Image", L"UseShadowsHighlightsPreprocessingOnPhotoImages", L"maybe");
	EXPECT_TRUE(Image::GetUseShadowsHighlightsPreprocessingOnPhotoImages());
	ZObj::SetSetupValue(L"Image", L"RotateBWThroughGray", L"true");
	EXPECT_TRUE(Image::GetRotateBWThroughGray());
	for (const wchar_t* key : {L"TreatAllImagesAsPhoto", L"ZipDocumentColorComponents",
							   L"UseShadowsHighlightsPreprocessingOnPhotoImages", L"RotateBWThroughGray"}) {
		ZObj::RemoveSetupValue(L"Image", key);
	}
	EXPECT_TRUE(Image::GetTreatAllImagesAsPhoto(false));
	EXPECT_TRUE(Image::GetRotateBWThroughGray());
}
