// Helpers of a camera capture loop: the corners of a document on a photo, its straightened crop, and the
// sharpness of a frame.

#include "EngineDll/GlobalSession.h"

#include <Manager/CropManager.h>
#include <Session/CallFrame.h>
#include <ZeltObjects/Src/EngineMessages.h>
#include <ZREmbed/Image/AutoCrop/DocumentEdges.h>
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
		Image_PAVO4::TDocumentQuadrangle quadrangle{};
		std::copy(documentQuadrangle, documentQuadrangle + 8, quadrangle.Points);
		if (!Image_PAVO4::IsDocumentQuadrangleValid(quadrangle)) {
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

extern "C" PAVO_API int PavoFrameQuality(CEngineSession* session, const CZeltImage* image, int percentile,
	int sparse, int borderPercent, int* quality)
{
	return RunInCallFrame(session, "PavoFrameQuality", [&] {
		PAVO4::PrecheckZeltImage(image, false);
		checkQualityArguments(percentile, sparse, quality);
		if (static_cast<unsigned int>(borderPercent) > 100) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`borderPercent` argument is invalid.");
		}
		*quality = Image_PAVO4::FrameQualityWithBorder(*image, percentile, sparse, borderPercent);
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
		const CZeltImage luma = Image_PAVO4::GetLumaPlaneRecord(*image);
		*quality = Image_PAVO4::CFrameQualityDetector::Measure(luma, percentile, sparse, *textRect);
	});
}

extern "C" PAVO_API int ZeltDetectDocumentEdges(const CZeltImage* image, int* documentQuadrangle, unsigned char* found)
{
	CEngineSession* session = GlobalSession1();
	if (session == nullptr) {
		return PAVO_RESULT_NOT_INITIALIZED;
	}
	return PavoDetectDocumentEdges(session, image, documentQuadrangle, found);
}

extern "C" PAVO_API int ZeltCropImage(const CZeltImage* image, const int* documentQuadrangle,
									  CZeltImage** preprocessedImageBuff)
{
	CEngineSession* session = GlobalSession1();
	if (session == nullptr) {
		return PAVO_RESULT_NOT_INITIALIZED;
	}
	return PavoCropImage(session, image, documentQuadrangle, preprocessedImageBuff);
}

extern "C" PAVO_API int ZeltFrameQuality(const CZeltImage* image, int percentile, int sparse, int borderPercent,
	int* quality)
{
	CEngineSession* session = GlobalSession1();
	if (session == nullptr) {
		return PAVO_RESULT_NOT_INITIALIZED;
	}
	return PavoFrameQuality(session, image, percentile, sparse, borderPercent, quality);
}

extern "C" PAVO_API int ZeltFrameQualityNv21(const CNV21Image* image, int percentile, int sparse,
	const TPavoRect* textRect, int* quality)
{
	CEngineSession* session = GlobalSession1();
	if (session == nullptr) {
		return PAVO_RESULT_NOT_INITIALIZED;
	}
	return PavoFrameQualityNv21(session, image, percentile, sparse, textRect, quality);
}
