#pragma once
// Keys of setup section "Image": folders for debug output and logs, logging switches and the switches
// of image documents. Each value is read once per load of the library and cached process-wide.

#include <ZObj/UnicodeString.h>

namespace Image {

ZObj::CUnicodeString GetBinarizationDirectory();
ZObj::CUnicodeString GetBinarizationTimerLogFileName();
ZObj::CUnicodeString GetRecLineBinarizationDirectory();
ZObj::CUnicodeString GetMathematicaLogsDirectory();
ZObj::CUnicodeString GetDefectDetectorLogsDirectory();
ZObj::CUnicodeString GetCropLogsDirectory();
bool GetDeskewLogs();
bool GetBackgroundEstimationLogs();
bool GetForceRebinarizationForWholePageDocumentOnCreate();
bool GetForceRebinarizationForWholePageDocumentOnOpen();
// 0 "Default", 1 "Fast", 2 "Old", 3 "Id".
int GetBinarizationToUseInDocument();
bool GetRemoveAuxDataOnOpen();
// Opened PDF files are asked to decrease their resolution.
bool GetDecreaseResolutionOnLargePdf();

} // namespace Image
