#pragma once
// The door through which the engine hands a binarised image to the barcode engine: the request record,
// the progress interface and the entry that runs one barcode session over the runs and copies the
// letters out as the engine's character records.

#include <Lectra/PavoRecords.h>
#include <ZObj/Array.h>
#include <ZObj/Types.h>

namespace Barcodes_PAVO4 {

// The engine's barcode progress interface.
class IBarcodeRecognizerCallbackForPavo {
public:
	// The percent of the barcode work done; false stops the recognition.
	virtual bool OnProgress(int percent) = 0;

protected:
	virtual ~IBarcodeRecognizerCallbackForPavo() {}
};

} // namespace Barcodes_PAVO4

// The barcode settings of a request (24 bytes).
struct CBarcodeRecognitionParams {
	ZObj::int32 TypeMask;
	ZObj::int32 OrientationMask;
	ZObj::int32 LinearModes;
	bool Flag1;
	bool Flag2;
	bool Flag3;
	ZObj::int32 DefaultCodePage;
	ZObj::int32 UnknownLetter;

	// Stores the eight values as given.
	static void Init(CBarcodeRecognitionParams& record, int typeMask, int orientationMask, int linearModes, bool flag1,
					 bool flag2, bool flag3, int defaultCodePage, int unknownLetter);
};
static_assert(sizeof(CBarcodeRecognitionParams) == 24, "the barcode request record keeps its 24-byte layout");

// Runs the barcode engine over `runWordCount` run words of `lineCount` lines of `width` pixels (each line
// closed by 0xFFFF7FFF). On success the letters replace the array's contents and *resultType receives the
// symbology's bit (0 with one unknown letter when nothing was read); false, with both untouched, when the
// callback stopped the work. Bad sizes, null or malformed runs are an internal error raised before
// anything is recognised.
bool RecognizeBarcodeForPavo(int lineCount, int width, const ZObj::uint32* runs, int runWordCount, int resolution,
							 const CBarcodeRecognitionParams& request, ZObj::CArray<TPavoChar>& letters,
							 int* resultType, Barcodes_PAVO4::IBarcodeRecognizerCallbackForPavo* callback);
