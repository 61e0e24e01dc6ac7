// Preprocessing of page images for the caller: the binarized and deskewed page, and the enhanced grey
// image of a passport photo.

#include "EngineDll/GlobalSession.h"

#include <Manager/PassportPreprocessManager.h>
#include <Request/RecognitionRequest.h>
#include <Session/CallFrame.h>
#include <ZeltObjects/Src/EngineMessages.h>
#include <ZREmbed/Image/Manager/ImageDataInput.h>

extern "C" PAVO_API int PavoPreprocessImage(CEngineSession* session, const CZeltImage* image, int flags,
											CZeltImage** preprocessedImageBuff, void** transformationInfo,
											void* callbackData, TPavoProgressCallback progressCallback)
{
	return RunInCallFrame(session, "PavoPreprocessImage", [&] {
		PAVO4::PrecheckZeltImage(image, false);
		if (preprocessedImageBuff == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`preprocessedImageBuff` argument is null.");
		}
		if (transformationInfo == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`transformationInfo` argument is null.");
		}
		*preprocessedImageBuff = nullptr;
		*transformationInfo = nullptr;
		PAVO4::CRecognitionRequest request(callbackData, progressCallback, nullptr, nullptr);
		request.SetImage(image, false);
		request.SetProcessingFlags(static_cast<unsigned int>(flags));
		request.PreprocessImageToBuffer(preprocessedImageBuff, transformationInfo);
	});
}

extern "C" PAVO_API int PavoPreprocessPassportImage(CEngineSession* session, const CZeltImage* image,
													CZeltImage** preprocessedImageBuff)
{
	return RunInCallFrame(session, "PavoPreprocessPassportImage", [&] {
		PAVO4::PrecheckZeltImage(image, true);
		if (preprocessedImageBuff == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`preprocessedImageBuff` argument is null.");
		}
		*preprocessedImageBuff = nullptr;
		PAVO4::PreprocessPassportImage(image, preprocessedImageBuff, false);
	});
}

extern "C" PAVO_API int ZeltPreprocessImage(const CZeltImage* image, int flags, CZeltImage** preprocessedImageBuff,
											void** transformationInfo, TZeltProgressCallback progressCallback)
{
	return CallOnGlobalSession1(PavoPreprocessImage, image, flags, preprocessedImageBuff, transformationInfo,
								ZeltProgressUserData(progressCallback), ForwardZeltProgress);
}

extern "C" PAVO_API int ZeltPreprocessPassportImage(const CZeltImage* image, CZeltImage** preprocessedImageBuff)
{
	return CallOnGlobalSession1(PavoPreprocessPassportImage, image, preprocessedImageBuff);
}
