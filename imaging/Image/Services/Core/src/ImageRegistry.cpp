#include "ImageRegistry.h"

#include <ZObj/Exceptions.h>
#include <ZObj/Setup.h>

namespace Image {

using ZObj::CCacheSetup;
using ZObj::CUnicodeString;

namespace {

const wchar_t SectionName[] = L"Image";
const ZObj::TSetupType SetupType = ZObj::ST_User;
const ZObj::TSetupRegistryView RegistryView = ZObj::SRV_Default;

const ZObj::CEnumItem BinarizationItems[] = {
	{0, L"Default"}, {1, L"Fast"}, {2, L"Old"}, {3, L"Id"}, {0, nullptr},
};

const ZObj::CEnumItem TriStateItems[] = {
	{0, L"Default"},
	{1, L"True"},
	{2, L"False"},
	{0, nullptr},
};

// Built when the library is loaded, in this order, and destroyed when it is unloaded.
struct CImageSettings {
	CUnicodeString Section{SectionName};
	CCacheSetup<CUnicodeString> BinarizationDirectory{SectionName, L"BinarizationDirectory", CUnicodeString(),
													  SetupType, RegistryView};
	CCacheSetup<CUnicodeString> BinarizationTimerLogFileName{SectionName, L"BinarizationTimerLogFileName",
															 CUnicodeString(), SetupType, RegistryView};
	CCacheSetup<CUnicodeString> RecLineBinarizationDirectory{SectionName, L"RecLineBinarizationDirectory",
															 CUnicodeString(), SetupType, RegistryView};
	CCacheSetup<CUnicodeString> MathematicaLogsDirectory{SectionName, L"MathematicaLogsDirectory", CUnicodeString(),
														 SetupType, RegistryView};
	CCacheSetup<bool> DeskewLogs{SectionName, L"deskewLogs", false, SetupType, RegistryView};
	CCacheSetup<CUnicodeString> DefectDetectorLogsDirectory{SectionName, L"DefectDetectorLogsDirectory",
															CUnicodeString(), SetupType, RegistryView};
	CCacheSetup<CUnicodeString> CropLogsDirectory{SectionName, L"CropLogsDirectory", CUnicodeString(), SetupType,
												  RegistryView};
	CCacheSetup<bool> BackgroundEstimationLogs{SectionName, L"backgroundEstimationLogs", false, SetupType,
											   RegistryView};
	CCacheSetup<bool> ForceRebinarizationForWholePageDocumentOnCreate{
		SectionName, L"ForceRebinarizationForWholePageDocumentOnCreate", false, SetupType, RegistryView};
	CCacheSetup<bool> ForceRebinarizationForWholePageDocumentOnOpen{
		SectionName, L"ForceRebinarizationForWholePageDocumentOnOpen", false, SetupType, RegistryView};
	ZObj::CCacheSetupEnum BinarizationToUseInDocument{
		SectionName, L"BinarizationToUseInDocument", 0, BinarizationItems, SetupType, RegistryView};
	CCacheSetup<bool> RemoveAuxDataOnOpen{SectionName, L"RemoveAuxDataOnOpen", false, SetupType, RegistryView};
	ZObj::CCacheSetupEnum ZipDocumentColorComponents{
		SectionName, L"ZipDocumentColorComponents", 0, TriStateItems, SetupType, RegistryView};
	CCacheSetup<bool> DisableColorComponentsDownsampling{SectionName, L"DisableColorComponentsDownsampling", false,
														 SetupType, RegistryView};
	CCacheSetup<bool> DontStretchLowResolutionImages{SectionName, L"DontStretchLowResolutionImages", false, SetupType,
													 RegistryView};
	CCacheSetup<bool> UseShadowsHighlightsPreprocessingOnPhotoImages{
		SectionName, L"UseShadowsHighlightsPreprocessingOnPhotoImages", true, SetupType, RegistryView};
	CCacheSetup<bool> RotateBWThroughGray{SectionName, L"RotateBWThroughGray", false, SetupType, RegistryView};
	CCacheSetup<CUnicodeString> MainBinarizationType{SectionName, L"MainBinarizationType", CUnicodeString(L"new"),
													 SetupType, RegistryView};
	CCacheSetup<CUnicodeString> OfficialDocumentDirectory{SectionName, L"OfficialDocumentDirectory", CUnicodeString(),
														  SetupType, RegistryView};
	CCacheSetup<bool> IgnoreBigFieldsOnImageDuringBinarization{SectionName, L"IgnoreBigFieldsOnImageDuringBinarization",
															   false, SetupType, RegistryView};
	ZObj::CCacheSetupEnum TreatAllImagesAsPhoto{SectionName, L"TreatAllImagesAsPhoto", 0, TriStateItems, SetupType,
												RegistryView};
	CCacheSetup<CUnicodeString> ColorClusterizationDirectory{SectionName, L"ColorClusterizationDirectory",
															 CUnicodeString(), SetupType, RegistryView};
	CCacheSetup<CUnicodeString> ColorFindingDirectory{SectionName, L"ColorFindingDirectory", CUnicodeString(),
													  SetupType, RegistryView};
	CCacheSetup<CUnicodeString> GasCountersDirectory{SectionName, L"GasCountersDirectory", CUnicodeString(), SetupType,
													 RegistryView};
	CCacheSetup<CUnicodeString> UnsharpMaskLogDirectory{SectionName, L"UnsharpMaskLogDirectory", CUnicodeString(),
														SetupType, RegistryView};
	CCacheSetup<CUnicodeString> StampFilterLogDirectory{SectionName, L"StampFilterLogDirectory", CUnicodeString(),
														SetupType, RegistryView};
	CCacheSetup<CUnicodeString> ColorLayerSeparationLogDirectory{SectionName, L"ColorLayerSeparationLogDirectory",
																 CUnicodeString(), SetupType, RegistryView};
	CCacheSetup<bool> EnableSearchSkewAnglesByVerticalText{SectionName, L"EnableSearchSkewAnglesByVerticalText", true,
														   SetupType, RegistryView};
	CCacheSetup<bool> DecreaseResolutionOnLargePdf{SectionName, L"DecreaseResolutionOnLargePdf", false, SetupType,
												   RegistryView};
	CCacheSetup<CUnicodeString> ReceiptsCropLogDir{SectionName, L"ReceiptsCropLogDir", CUnicodeString(), SetupType,
												   RegistryView};
	CCacheSetup<bool> ShouldRunSuitabilityTest{SectionName, L"ShouldRunSuitabilityTest", false, SetupType,
											   RegistryView};
	CCacheSetup<CUnicodeString> InpaintLogsDirectory{SectionName, L"InpaintLogsDirectory", CUnicodeString(), SetupType,
													 RegistryView};
};

CImageSettings& settings()
{
	static CImageSettings instance;
	return instance;
}

const CImageSettings& builtAtLoad = settings();

bool triState(int value, bool defaultValue)
{
	switch (value) {
	case 0:
		return defaultValue;
	case 1:
		return true;
	case 2:
		return false;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"A tri-state setting holds an unknown value.", 0);
	}
}

} // namespace

CUnicodeString GetBinarizationDirectory()
{
	return settings().BinarizationDirectory.Get();
}

CUnicodeString GetBinarizationTimerLogFileName()
{
	return settings().BinarizationTimerLogFileName.Get();
}

CUnicodeString GetRecLineBinarizationDirectory()
{
	return settings().RecLineBinarizationDirectory.Get();
}

CUnicodeString GetMathematicaLogsDirectory()
{
	return settings().MathematicaLogsDirectory.Get();
}

bool GetDeskewLogs()
{
	return settings().DeskewLogs.Get();
}

CUnicodeString GetDefectDetectorLogsDirectory()
{
	return settings().DefectDetectorLogsDirectory.Get();
}

CUnicodeString GetCropLogsDirectory()
{
	return settings().CropLogsDirectory.Get();
}

bool GetBackgroundEstimationLogs()
{
	return settings().BackgroundEstimationLogs.Get();
}

bool GetForceRebinarizationForWholePageDocumentOnCreate()
{
	return settings().ForceRebinarizationForWholePageDocumentOnCreate.Get();
}

bool GetForceRebinarizationForWholePageDocumentOnOpen()
{
	return settings().ForceRebinarizationForWholePageDocumentOnOpen.Get();
}

int GetBinarizationToUseInDocument()
{
	(void)builtAtLoad;
	return settings().BinarizationToUseInDocument.Get();
}

bool GetRemoveAuxDataOnOpen()
{
	return settings().RemoveAuxDataOnOpen.Get();
}

bool GetZipDocumentColorComponents(bool defaultValue)
{
	return triState(settings().ZipDocumentColorComponents.Get(), defaultValue);
}

bool GetDisableColorComponentsDownsampling()
{
	return settings().DisableColorComponentsDownsampling.Get();
}

bool GetDontStretchLowResolutionImages()
{
	return settings().DontStretchLowResolutionImages.Get();
}

bool GetUseShadowsHighlightsPreprocessingOnPhotoImages()
{
	return settings().UseShadowsHighlightsPreprocessingOnPhotoImages.Get();
}

bool GetRotateBWThroughGray()
{
	return settings().RotateBWThroughGray.Get();
}

CUnicodeString GetMainBinarizationType()
{
	return settings().MainBinarizationType.Get();
}

CUnicodeString GetOfficialDocumentDirectory()
{
	return settings().OfficialDocumentDirectory.Get();
}

bool GetIgnoreBigFieldsOnImageDuringBinarization()
{
	return settings().IgnoreBigFieldsOnImageDuringBinarization.Get();
}

bool GetTreatAllImagesAsPhoto(bool defaultValue)
{
	return triState(settings().TreatAllImagesAsPhoto.Get(), defaultValue);
}

CUnicodeString GetColorClusterizationDirectory()
{
	return settings().ColorClusterizationDirectory.Get();
}

CUnicodeString GetColorFindingDirectory()
{
	return settings().ColorFindingDirectory.Get();
}

CUnicodeString GetGasCountersDirectory()
{
	return settings().GasCountersDirectory.Get();
}

CUnicodeString GetUnsharpMaskLogDirectory()
{
	return settings().UnsharpMaskLogDirectory.Get();
}

CUnicodeString GetStampFilterLogDirectory()
{
	return settings().StampFilterLogDirectory.Get();
}

CUnicodeString GetColorLayerSeparationLogDirectory()
{
	return settings().ColorLayerSeparationLogDirectory.Get();
}

bool GetEnableSearchSkewAnglesByVerticalText()
{
	return settings().EnableSearchSkewAnglesByVerticalText.Get();
}

bool GetDecreaseResolutionOnLargePdf()
{
	return settings().DecreaseResolutionOnLargePdf.Get();
}

CUnicodeString GetReceiptsCropLogDir()
{
	return settings().ReceiptsCropLogDir.Get();
}

bool GetShouldRunSuitabilityTest()
{
	return settings().ShouldRunSuitabilityTest.Get();
}

CUnicodeString GetInpaintLogsDirectory()
{
	return settings().InpaintLogsDirectory.Get();
}

} // namespace Image
