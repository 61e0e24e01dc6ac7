// Conversion of camera frames into engine images for the caller.

#include "EngineDll/GlobalSession.h"

#include <Session/CallFrame.h>
#include <Session/OutputBufferHolder.h>
#include <ZeltObjects/Src/EngineMessages.h>
#include <ZREmbed/Image/Toolset/Nv21Converters.h>

#include <cstring>

namespace {

// The largest image a result buffer can hold: its byte count is a signed 32-bit size.
const long long MaxResultBytes = 0x7FFFFFFF;

void checkFrame(const CNV21Image& frame)
{
	if (frame.Height < 1 || frame.Width < 1) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Image size must be greater the zero");
	}
	if (frame.Data == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`nv21image` data is null.");
	}
	if (frame.Rotation < 0 || frame.Rotation > 3) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`nv21image` rotation is invalid.");
	}
}

// The turned frame goes straight into the result buffer behind its record: the pixels are written once.
void exportFrame(const CNV21Image& frame, bool colour, COutputBufferHolder& holder)
{
	int width = 0;
	int height = 0;
	Image_PAVO4::RotatedFrameSize(frame.Width, frame.Height, frame.Rotation, width, height);
	const int bits = colour ? 24 : 8;
	const long long rowLength = colour ? (3LL * width + 3) / 4 * 4 : (static_cast<long long>(width) + 3) / 4 * 4;
	const long long bytes = static_cast<long long>(sizeof(CZeltImage)) + rowLength * height;
	if (bytes > MaxResultBytes) {
		ZObj::ThrowMemoryException();
	}
	char* buffer = static_cast<char*>(holder.Allocate(static_cast<int>(bytes)));
	CZeltImage* record = reinterpret_cast<CZeltImage*>(buffer);
	record->ImageWidth = width;
	record->ImageHeight = height;
	record->ImageByteWidth = static_cast<int>(rowLength);
	record->BitsPerPixel = bits;
	record->Resolution = frame.Resolution;
	record->Image = buffer + sizeof(CZeltImage);
	const long long pixelBytes = static_cast<long long>(width) * (bits / 8);
	if (rowLength > pixelBytes) {
		for (int y = 0; y < height; y++) {
			std::memset(static_cast<char*>(record->Image) + y * rowLength + pixelBytes, 0,
						static_cast<size_t>(rowLength - pixelBytes));
		}
	}
	if (colour) {
		Image_PAVO4::ConvertNv21ToRGBInto(frame, *record);
	} else {
		Image_PAVO4::RotateLumaInto(frame, *record);
	}
}

} // namespace

extern "C" PAVO_API int PavoConvertNV21ToZeltImage(CEngineSession* session, const CNV21Image* nv21image,
												   unsigned char colour, CZeltImage** imageBuff)
{
	return RunInCallFrame(session, "PavoConvertNV21ToZeltImage", [&] {
		if (nv21image == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`nv21image` argument is null.");
		}
		if (imageBuff == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`imageBuff` argument is null.");
		}
		*imageBuff = nullptr;
		checkFrame(*nv21image);
		COutputBufferHolder holder;
		exportFrame(*nv21image, colour != 0, holder);
		*imageBuff = static_cast<CZeltImage*>(holder.Detach());
	});
}

extern "C" PAVO_API int ZeltConvertNV21ToZeltImage(const CNV21Image* nv21image, unsigned char colour,
												   CZeltImage** imageBuff)
{
	return CallOnGlobalSession1(PavoConvertNV21ToZeltImage, nv21image, colour, imageBuff);
}
