#include "ImageRegistry.h"

#include <ZObj/Setup.h>

namespace Image {

using ZObj::CCacheSetup;
using ZObj::CUnicodeString;

namespace {

const wchar_t SectionName[] = L"Image";
const ZObj::TSetupType SetupType = ZObj::ST_User;
const ZObj::TSetupRegistryView RegistryView = ZObj::SRV_Default;

const ZObj::CEnumItem BinarizationItems[] = {
	{0, L"Default"},
	{1, L"Fast"},
	{2, L"Old"},
	{3, L"Id"},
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
	CCacheSetup<CUnicodeString> DefectDetectorLogsDirectory{SectionName, L"DefectDetectorLogsDirectory",
		CUnicodeString(), SetupType, RegistryView};
	CCacheSetup<CUnicodeString> CropLogsDirectory{SectionName, L"CropLogsDirectory", CUnicodeString(), SetupType,
		RegistryView};
	CCacheSetup<bool> DeskewLogs{SectionName, L"deskewLogs", false, SetupType, RegistryView};
	CCacheSetup<bool> BackgroundEstimationLogs{SectionName, L"backgroundEstimationLogs", false, SetupType,
		RegistryView};
	CCacheSetup<bool> ForceRebinarizationOnCreate{SectionName, L"ForceRebinarizationForWholePageDocumentOnCreate",
		false, SetupType, RegistryView};
	CCacheSetup<bool> ForceRebinarizationOnOpen{SectionName, L"ForceRebinarizationForWholePageDocumentOnOpen", false,
		SetupType, RegistryView};
	ZObj::CCacheSetupEnum BinarizationToUseInDocument{SectionName, L"BinarizationToUseInDocument", 0,
		BinarizationItems, SetupType, RegistryView};
	CCacheSetup<bool> RemoveAuxDataOnOpen{SectionName, L"RemoveAuxDataOnOpen", false, SetupType, RegistryView};
	CCacheSetup<bool> DecreaseResolutionOnLargePdf{SectionName, L"DecreaseResolutionOnLargePdf", false, SetupType,
		RegistryView};
};

CImageSettings& settings()
{
	static CImageSettings instance;
	return instance;
}

const CImageSettings& builtAtLoad = settings();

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

CUnicodeString GetDefectDetectorLogsDirectory()
{
	return settings().DefectDetectorLogsDirectory.Get();
}

CUnicodeString GetCropLogsDirectory()
{
	return settings().CropLogsDirectory.Get();
}

bool GetDeskewLogs()
{
	return settings().DeskewLogs.Get();
}

bool GetBackgroundEstimationLogs()
{
	return settings().BackgroundEstimationLogs.Get();
}

bool GetForceRebinarizationForWholePageDocumentOnCreate()
{
	return settings().ForceRebinarizationOnCreate.Get();
}

bool GetForceRebinarizationForWholePageDocumentOnOpen()
{
	return settings().ForceRebinarizationOnOpen.Get();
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

bool GetDecreaseResolutionOnLargePdf()
{
	return settings().DecreaseResolutionOnLargePdf.Get();
}

} // namespace Image
