// Conversion of camera frames into engine images for the caller.

#include "EngineDll/GlobalSession.h"

#include <Session/CallFrame.h>
#include <Session/OutputBufferHolder.h>
#include <ZeltObjects/Src/EngineMessages.h>
#include <ZREmbed/Image/Manager/OutputImages.h>
#include <ZREmbed/Image/Toolset/Nv21Converters.h>

namespace {

// The largest image a result buffer can hold: its byte count is a signed 32-bit size.
const long long MaxResultBytes = 0x7FFFFFFF;

void checkFrame(const CNV21Image& frame, bool colour)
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
	const long long rowBytes = (static_cast<long long>(frame.Width) * (colour ? 3 : 1) + 3) / 4 * 4;
	const long long longestSide = frame.Width > frame.Height ? frame.Width : frame.Height;
	if ((rowBytes + 3) * longestSide + static_cast<long long>(sizeof(CZeltImage)) > MaxResultBytes) {
		ZObj::ThrowMemoryException();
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
		checkFrame(*nv21image, colour != 0);
		ZObj::CPtr<Image_PAVO4::IImage> image = colour != 0
			? Image_PAVO4::CreateRGBImageFromNv21(nv21image, true)
			: Image_PAVO4::CreateImageFromNv21(nv21image, true);
		COutputBufferHolder holder;
		PAVO4::COutputZeltImage(*image->GetConstZeltImage()).Export(holder);
		*imageBuff = static_cast<CZeltImage*>(holder.Detach());
	});
}

extern "C" PAVO_API int ZeltConvertNV21ToZeltImage(const CNV21Image* nv21image, unsigned char colour,
	CZeltImage** imageBuff)
{
	CEngineSession* session = GlobalSession1();
	if (session == nullptr) {
		return PAVO_RESULT_NOT_INITIALIZED;
	}
	return PavoConvertNV21ToZeltImage(session, nv21image, colour, imageBuff);
}
