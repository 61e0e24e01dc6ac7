// Helpers of a camera capture loop: the corners of a document on a photo and its straightened crop.

#include "EngineDll/GlobalSession.h"

#include <Manager/CropManager.h>
#include <Session/CallFrame.h>
#include <ZeltObjects/Src/EngineMessages.h>
#include <ZREmbed/Image/AutoCrop/DocumentEdges.h>
#include <ZREmbed/Image/Manager/ImageDataInput.h>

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
