// Helpers of a camera capture loop: the corners of a document on a photo, its straightened crop, the
// sharpness of a frame, the camera motion between frames that keeps found geometry in place, and the
// colours of text areas.

#include "EngineDll/GlobalSession.h"

#include <Manager/ColorDetectionManager.h>
#include <Manager/CropManager.h>
#include <Manager/MotionEstimationManager.h>
#include <Session/CallFrame.h>
#include <Session/EngineSession.h>
#include <ZeltObjects/Src/EngineMessages.h>
#include <ZREmbed/Image/Manager/ImageDataInput.h>
#include <ZREmbed/Image/MotionEstimation/FrameQualityDetector.h>
#include <ZREmbed/Image/Toolset/Nv21Converters.h>

#include <algorithm>

extern "C" PAVO_API int PavoDetectDocumentEdges(CEngineSession* session, const CZeltImage* image,
												int* documentQuadrangle, unsigned char* found)
{
	return RunInCallFrame(session, "PavoDetectDocumentEdges", [&] {
		PAVO4::PrecheckZeltImage(image, true);
		if (documentQuadrangle == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`documentQuadrangle` argument is null.");
		}
		std::fill(documentQuadrangle, documentQuadrangle + 8, 0);
		if (found != nullptr) {
			*found = 0;
		}
		PAVO4::CCropManager::DetectDocumentEdges(image, documentQuadrangle, found);
	});
}

extern "C" PAVO_API int PavoCropImage(CEngineSession* session, const CZeltImage* image, const int* documentQuadrangle,
									  CZeltImage** preprocessedImageBuff)
{
	return RunInCallFrame(session, "PavoCropImage", [&] {
		PAVO4::PrecheckZeltImage(image, true);
		if (documentQuadrangle == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`documentQuadrangle` argument is null.");
		}
		if (preprocessedImageBuff == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`preprocessedImageBuff` argument is null.");
		}
		if (!PAVO4::CCropManager::IsQuadrangleValid(documentQuadrangle)) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`documentQuadrangle` invalid for operation.");
		}
		*preprocessedImageBuff = nullptr;
		PAVO4::CCropManager::CropImage(image, documentQuadrangle, preprocessedImageBuff, false);
	});
}

namespace {

void checkQualityArguments(int percentile, int sparse, const int* quality)
{
	// Unsigned comparison: negative values fail too.
	if (static_cast<unsigned int>(percentile) > 1000) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`percentile` argument is invalid.");
	}
	if (sparse < 1) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`sparse` argument is invalid.");
	}
	if (quality == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`quality` argument is null.");
	}
}

} // namespace

extern "C" PAVO_API int PavoFrameQuality(CEngineSession* session, const CZeltImage* image, int percentile, int sparse,
										 int borderPercent, int* quality)
{
	return RunInCallFrame(session, "PavoFrameQuality", [&] {
		PAVO4::PrecheckZeltImage(image, false);
		checkQualityArguments(percentile, sparse, quality);
		if (static_cast<unsigned int>(borderPercent) > 100) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`borderPercent` argument is invalid.");
		}
		*quality = Image_PAVO4::PavoFrameQualityImpl(*image, percentile, sparse, borderPercent);
	});
}

extern "C" PAVO_API int PavoFrameQualityNv21(CEngineSession* session, const CNV21Image* image, int percentile,
											 int sparse, const TPavoRect* textRect, int* quality)
{
	return RunInCallFrame(session, "PavoFrameQualityNv21", [&] {
		if (image == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`image` argument is null.");
		}
		if (image->Width < 1 || image->Height < 1) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Image size must be greater the zero");
		}
		if (image->Data == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`nv21image` data is null.");
		}
		checkQualityArguments(percentile, sparse, quality);
		if (textRect == nullptr || textRect->Left < 0 || textRect->Top < 0 || textRect->Left >= textRect->Right ||
			textRect->Top >= textRect->Bottom) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`textRect` argument is invalid.");
		}
		*quality = Image_PAVO4::PavoFrameQualityNv21Impl(*image, percentile, sparse, *textRect);
	});
}

namespace {

void checkImageSize(int width, int height)
{
	if (height < 1 || width < 1) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Image size must be greater the zero");
	}
}

void checkGreyImage(const CZeltImage* image, const wchar_t* nullText)
{
	if (image == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, nullText);
	}
	checkImageSize(image->ImageWidth, image->ImageHeight);
}

void checkFrame(const CNV21Image* frame, const wchar_t* nullText)
{
	if (frame == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, nullText);
	}
	checkImageSize(frame->Width, frame->Height);
}

void checkNotNull(const void* pointer, const wchar_t* text)
{
	if (pointer == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, text);
	}
}

void checkFrameRecord(const CNV21Image* frame)
{
	if (frame->Data == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`nv21image` data is null.");
	}
	if (static_cast<unsigned int>(frame->Rotation) > 3) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`nv21image` rotation is invalid.");
	}
}

PAVO4::CMotionCorrectionContext** contextHandle(TPavoMotionCorrectionContext** context)
{
	return reinterpret_cast<PAVO4::CMotionCorrectionContext**>(context);
}

} // namespace

extern "C" PAVO_API int PavoMotionCorrection(CEngineSession* session, const CZeltImage* image,
											 const CZeltImage* reference, TPavoQuadrangleList* quadrangles,
											 int* corrected)
{
	return RunInCallFrame(session, "PavoMotionCorrection", [&] {
		checkGreyImage(image, L"`image` argument is null.");
		checkGreyImage(reference, L"`reference` argument is null.");
		if (image->BitsPerPixel != 8 || reference->BitsPerPixel != 8) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Only gray images are supported.");
		}
		checkNotNull(quadrangles, L"`quadrangles` argument is null.");
		checkNotNull(corrected, L"`corrected` argument is null.");
		if (quadrangles->Count < 0 || (quadrangles->Count > 0 && quadrangles->Quadrangles == nullptr)) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`quadrangles` argument is invalid.");
		}
		*corrected = 0;
		*corrected = PAVO4::CMotionEstimationManager::MotionCorrection(image, reference, quadrangles) ? 1 : 0;
	});
}

extern "C" PAVO_API int PavoMotionCorrectionNv21(CEngineSession* session, const CNV21Image* image,
												 const CNV21Image* reference, TPavoTextAreasOnPhoto* zeltTextAreas,
												 int* corrected)
{
	return RunInCallFrame(session, "PavoMotionCorrectionNv21", [&] {
		checkFrame(image, L"`image` argument is null.");
		checkNotNull(reference, L"`reference` argument is null.");
		checkNotNull(zeltTextAreas, L"`zeltTextAreas` argument is null.");
		checkNotNull(corrected, L"`corrected` argument is null.");
		checkFrameRecord(image);
		checkFrameRecord(reference);
		*corrected = 0;
		*corrected = PAVO4::CMotionEstimationManager::MotionCorrectionNv21(image, reference, zeltTextAreas) ? 1 : 0;
	});
}

extern "C" PAVO_API int PavoMotionCorrectionWithContextNv21(CEngineSession* session, const CNV21Image* image,
															const CNV21Image* reference,
															TPavoTextAreasOnPhoto* zeltTextAreas,
															TPavoMotionCorrectionContext** context, int /*reserved*/,
															int* corrected)
{
	return RunInCallFrame(session, "PavoMotionCorrectionWithContextNv21", [&] {
		checkFrame(image, L"`image` argument is null.");
		checkNotNull(context, L"`context` argument is null.");
		if (reference == nullptr && *context == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`reference` argument is null while context is not defined.");
		}
		checkNotNull(zeltTextAreas, L"`zeltTextAreas` argument is null.");
		checkNotNull(corrected, L"`corrected` argument is null.");
		checkFrameRecord(image);
		if (reference != nullptr) {
			checkFrameRecord(reference);
		}
		*corrected = 0;
		// The context and the frames it keeps outlive the call: they come from the session's manager.
		ZObj::CMemoryManagerSwitcher sessionMemory(&CurrentSession().PlatformManager);
		*corrected = PAVO4::CMotionEstimationManager::MotionCorrectionWithContextNv21(image, reference, zeltTextAreas,
																					  contextHandle(context))
						 ? 1
						 : 0;
	});
}

extern "C" PAVO_API int PavoMotionCorrectionSetCurrentImageAsNewReference(CEngineSession* session,
																		  TPavoMotionCorrectionContext** context)
{
	return RunInCallFrame(session, "PavoMotionCorrectionSetCurrentImageAsNewReference", [&] {
		checkNotNull(context, L"`context` argument is null.");
		ZObj::CMemoryManagerSwitcher sessionMemory(&CurrentSession().PlatformManager);
		PAVO4::CMotionEstimationManager::SetCurrentImageAsNewReference(*contextHandle(context));
	});
}

extern "C" PAVO_API int PavoMotionCorrectionFreeContext(CEngineSession* session, TPavoMotionCorrectionContext** context)
{
	return RunInCallFrame(session, "PavoMotionCorrectionFreeContext", [&] {
		checkNotNull(context, L"`context` argument is null.");
		PAVO4::CMotionEstimationManager::FreeContext(*contextHandle(context));
		*context = nullptr;
	});
}

extern "C" PAVO_API int PavoFastMotionEstimation(CEngineSession* session, const CZeltImage* image,
												 const CZeltImage* reference, int* horizontalShift, int* verticalShift)
{
	return RunInCallFrame(session, "PavoFastMotionEstimation", [&] {
		checkGreyImage(image, L"`image` argument is null.");
		checkNotNull(reference, L"`reference` argument is null.");
		checkNotNull(horizontalShift, L"`horizontalShift` argument is null.");
		checkNotNull(verticalShift, L"`verticalShift` argument is null.");
		int dx = 0;
		int dy = 0;
		PAVO4::CMotionEstimationManager::FastMotionEstimation(image, reference, dx, dy);
		*horizontalShift = dx;
		*verticalShift = dy;
	});
}

extern "C" PAVO_API int PavoFastMotionEstimationNv21(CEngineSession* session, const CNV21Image* image,
													 const CNV21Image* reference, int* horizontalShift,
													 int* verticalShift)
{
	return RunInCallFrame(session, "PavoFastMotionEstimationNv21", [&] {
		checkFrame(image, L"`image` argument is null.");
		checkNotNull(reference, L"`reference` argument is null.");
		checkNotNull(horizontalShift, L"`horizontalShift` argument is null.");
		checkNotNull(verticalShift, L"`verticalShift` argument is null.");
		checkFrameRecord(image);
		checkFrameRecord(reference);
		int dx = 0;
		int dy = 0;
		PAVO4::CMotionEstimationManager::FastMotionEstimationNv21(image, reference, dx, dy);
		*horizontalShift = dx;
		*verticalShift = dy;
	});
}

extern "C" PAVO_API int PavoDetectColorInTextAreas(CEngineSession* session, const CZeltImage* image,
												   TPavoTextAreasOnPhoto* textAreas)
{
	return RunInCallFrame(session, "PavoDetectColorInTextAreas", [&] {
		checkGreyImage(image, L"`image` argument is null.");
		if (image->BitsPerPixel != 8 && image->BitsPerPixel != 24) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Only gray or color images are supported.");
		}
		checkNotNull(textAreas, L"`textAreas` argument is null.");
		PAVO4::DetectColorInTextAreasOnImage(*image, *textAreas);
	});
}

extern "C" PAVO_API int ZeltDetectDocumentEdges(const CZeltImage* image, int* documentQuadrangle, unsigned char* found)
{
	return CallOnGlobalSession1(PavoDetectDocumentEdges, image, documentQuadrangle, found);
}

extern "C" PAVO_API int ZeltCropImage(const CZeltImage* image, const int* documentQuadrangle,
									  CZeltImage** preprocessedImageBuff)
{
	return CallOnGlobalSession1(PavoCropImage, image, documentQuadrangle, preprocessedImageBuff);
}

extern "C" PAVO_API int ZeltFrameQuality(const CZeltImage* image, int percentile, int sparse, int borderPercent,
										 int* quality)
{
	return CallOnGlobalSession1(PavoFrameQuality, image, percentile, sparse, borderPercent, quality);
}

extern "C" PAVO_API int ZeltFrameQualityNv21(const CNV21Image* image, int percentile, int sparse,
											 const TPavoRect* textRect, int* quality)
{
	return CallOnGlobalSession1(PavoFrameQualityNv21, image, percentile, sparse, textRect, quality);
}

extern "C" PAVO_API int ZeltMotionCorrection(const CZeltImage* image, const CZeltImage* reference,
											 TPavoQuadrangleList* quadrangles, int* corrected)
{
	return CallOnGlobalSession1(PavoMotionCorrection, image, reference, quadrangles, corrected);
}

extern "C" PAVO_API int ZeltMotionCorrectionNv21(const CNV21Image* image, const CNV21Image* reference,
												 TPavoTextAreasOnPhoto* zeltTextAreas, int* corrected)
{
	return CallOnGlobalSession1(PavoMotionCorrectionNv21, image, reference, zeltTextAreas, corrected);
}

extern "C" PAVO_API int ZeltMotionCorrectionWithContextNv21(const CNV21Image* image, const CNV21Image* reference,
															TPavoTextAreasOnPhoto* zeltTextAreas,
															TPavoMotionCorrectionContext** context, int reserved,
															int* corrected)
{
	return CallOnGlobalSession1(PavoMotionCorrectionWithContextNv21, image, reference, zeltTextAreas, context, reserved,
								corrected);
}

extern "C" PAVO_API int ZeltMotionCorrectionSetCurrentImageAsNewReference(TPavoMotionCorrectionContext** context)
{
	return CallOnGlobalSession1(PavoMotionCorrectionSetCurrentImageAsNewReference, context);
}

extern "C" PAVO_API int ZeltMotionCorrectionFreeContext(TPavoMotionCorrectionContext** context)
{
	return CallOnGlobalSession1(PavoMotionCorrectionFreeContext, context);
}

extern "C" PAVO_API int ZeltFastMotionEstimation(const CZeltImage* image, const CZeltImage* reference,
												 int* horizontalShift, int* verticalShift)
{
	return CallOnGlobalSession1(PavoFastMotionEstimation, image, reference, horizontalShift, verticalShift);
}

extern "C" PAVO_API int ZeltFastMotionEstimationNv21(const CNV21Image* image, const CNV21Image* reference,
													 int* horizontalShift, int* verticalShift)
{
	return CallOnGlobalSession1(PavoFastMotionEstimationNv21, image, reference, horizontalShift, verticalShift);
}

extern "C" PAVO_API int ZeltDetectColorInTextAreas(const CZeltImage* image, TPavoTextAreasOnPhoto* textAreas)
{
	return CallOnGlobalSession1(PavoDetectColorInTextAreas, image, textAreas);
}
