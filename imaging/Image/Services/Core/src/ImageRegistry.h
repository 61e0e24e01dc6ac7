#pragma once
// Keys of setup section "Image": folders for debug output and logs, logging switches, the switches of image
// documents and of preprocessing. Each value is read once per load of the library and cached process-wide;
// a key missing from the store reads as its default.

#include <ZObj/UnicodeString.h>

namespace Image {

ZObj::CUnicodeString GetBinarizationDirectory();
ZObj::CUnicodeString GetBinarizationTimerLogFileName();
ZObj::CUnicodeString GetRecLineBinarizationDirectory();
ZObj::CUnicodeString GetMathematicaLogsDirectory();
bool GetDeskewLogs();
ZObj::CUnicodeString GetDefectDetectorLogsDirectory();
ZObj::CUnicodeString GetCropLogsDirectory();
bool GetBackgroundEstimationLogs();
bool GetForceRebinarizationForWholePageDocumentOnCreate();
bool GetForceRebinarizationForWholePageDocumentOnOpen();
// 0 "Default", 1 "Fast", 2 "Old", 3 "Id".
int GetBinarizationToUseInDocument();
bool GetRemoveAuxDataOnOpen();
// The caller's default for "Default", true for "True", false for "False".
bool GetZipDocumentColorComponents(bool defaultValue);
bool GetDisableColorComponentsDownsampling();
bool GetDontStretchLowResolutionImages();
bool GetUseShadowsHighlightsPreprocessingOnPhotoImages();
bool GetRotateBWThroughGray();
ZObj::CUnicodeString GetMainBinarizationType();
ZObj::CUnicodeString GetOfficialDocumentDirectory();
bool GetIgnoreBigFieldsOnImageDuringBinarization();
// The caller's default for "Default", true for "True", false for "False".
bool GetTreatAllImagesAsPhoto(bool defaultValue);
ZObj::CUnicodeString GetColorClusterizationDirectory();
ZObj::CUnicodeString GetColorFindingDirectory();
ZObj::CUnicodeString GetGasCountersDirectory();
ZObj::CUnicodeString GetUnsharpMaskLogDirectory();
ZObj::CUnicodeString GetStampFilterLogDirectory();
ZObj::CUnicodeString GetColorLayerSeparationLogDirectory();
bool GetEnableSearchSkewAnglesByVerticalText();
bool GetDecreaseResolutionOnLargePdf();
ZObj::CUnicodeString GetReceiptsCropLogDir();
bool GetShouldRunSuitabilityTest();
ZObj::CUnicodeString GetInpaintLogsDirectory();

} // namespace Image
