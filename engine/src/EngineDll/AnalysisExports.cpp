// Layout analysis, text lines and prebuilt words of a page, without character recognition.

#include "EngineDll/GlobalSession.h"

#include <Request/RecognitionRequest.h>
#include <Session/CallFrame.h>
#include <ZREmbed/Image/Manager/ImageDataInput.h>
#include <ZeltObjects/Src/EngineMessages.h>

namespace {

// Confidence level of the recognition parameters of the analysis functions.
const int AnalysisConfidenceLevel = 3;
// Recognition mode of the prebuilt-words parameters.
const unsigned int PrebuiltWordsMode = 1;

void checkArgument(bool failed, const wchar_t* text)
{
	if (failed) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, text);
	}
}

} // namespace

extern "C" PAVO_API int PavoAnalyzeImage(CEngineSession* session, const int* languages, const void* patterns,
										 const void* const* extraPatterns, const void* const* dictionaries,
										 const CZeltImage* image, int flags, int recognitionMode,
										 TPavoLayout** layoutBuff, int* rotation, void* callbackData,
										 TPavoProgressCallback progressCallback, void* eventCallbackData,
										 TPavoEventCallback eventCallback)
{
	return RunInCallFrame(session, "PavoAnalyzeImage", [&] {
		checkArgument(languages == nullptr, L"`languages` argument is null.");
		checkArgument(extraPatterns == nullptr && patterns == nullptr, L"`patterns` argument is null.");
		checkArgument(extraPatterns == nullptr && dictionaries == nullptr, L"`dictionaries` argument is null.");
		PAVO4::PrecheckZeltImage(image, false);
		checkArgument(layoutBuff == nullptr, L"`layoutBuff` argument is null.");
		*layoutBuff = nullptr;
		if (rotation != nullptr) {
			*rotation = 0;
		}
		PAVO4::CRecognitionRequest request(callbackData, progressCallback, eventCallbackData, eventCallback);
		request.SetImage(image, false);
		request.SetProcessingFlags(static_cast<unsigned int>(flags));
		request.SetRecognitionParams(languages, patterns, extraPatterns, dictionaries, nullptr, nullptr,
									 static_cast<uint32_t>(recognitionMode), AnalysisConfidenceLevel);
		request.AnalyzeImage(layoutBuff, rotation);
	});
}

extern "C" PAVO_API int PavoGetTextLines(CEngineSession* session, const CZeltImage* image, int flags,
										 TPavoRectList** linesBuff, void* callbackData,
										 TPavoProgressCallback progressCallback)
{
	return RunInCallFrame(session, "PavoGetTextLines", [&] {
		PAVO4::PrecheckZeltImage(image, false);
		checkArgument(linesBuff == nullptr, L"`linesBuff` argument is null.");
		*linesBuff = nullptr;
		PAVO4::CRecognitionRequest request(callbackData, progressCallback, nullptr, nullptr);
		request.SetImage(image, false);
		request.SetProcessingFlags(static_cast<unsigned int>(flags));
		request.GetTextLines(linesBuff);
	});
}

extern "C" PAVO_API int PavoPrebuildWordsInfo(CEngineSession* session, const int* languages, const void* patterns,
											  const CZeltImage* image, int flags, void** zeltPrebuiltLayoutInfo,
											  int* rotation, void* callbackData, TPavoProgressCallback progressCallback)
{
	return RunInCallFrame(session, "PavoPrebuildWordsInfo", [&] {
		checkArgument(languages == nullptr, L"`languages` argument is null.");
		checkArgument(patterns == nullptr, L"`patterns` argument is null.");
		PAVO4::PrecheckZeltImage(image, false);
		checkArgument(zeltPrebuiltLayoutInfo == nullptr, L"`zeltPrebuiltLayoutInfo` argument is null.");
		checkArgument(rotation == nullptr, L"`rotation` argument is null.");
		*zeltPrebuiltLayoutInfo = nullptr;
		*rotation = 0;
		PAVO4::CRecognitionRequest request(callbackData, progressCallback, nullptr, nullptr);
		request.SetImage(image, false);
		request.SetProcessingFlags(static_cast<unsigned int>(flags));
		const void* const noDictionaries[] = {nullptr};
		request.SetRecognitionParams(languages, patterns, nullptr, noDictionaries, nullptr, nullptr, PrebuiltWordsMode,
									 AnalysisConfidenceLevel);
		request.PrebuildWordsInfo(zeltPrebuiltLayoutInfo, rotation);
	});
}

extern "C" PAVO_API int ZeltAnalyzeImage(const int* languages, const void* patterns, const void* const* extraPatterns,
										 const void* const* dictionaries, const CZeltImage* image, int flags,
										 int recognitionMode, TPavoLayout** layoutBuff, int* rotation,
										 TZeltProgressCallback progressCallback, TZeltEventCallback eventCallback)
{
	return CallOnGlobalSession1(PavoAnalyzeImage, languages, patterns, extraPatterns, dictionaries, image, flags,
								recognitionMode, layoutBuff, rotation, ZeltProgressUserData(progressCallback),
								ForwardZeltProgress, ZeltEventUserData(eventCallback), ForwardZeltEvent);
}

extern "C" PAVO_API int ZeltGetTextLines(const CZeltImage* image, int flags, TPavoRectList** linesBuff,
										 TZeltProgressCallback progressCallback)
{
	return CallOnGlobalSession1(PavoGetTextLines, image, flags, linesBuff, ZeltProgressUserData(progressCallback),
								ForwardZeltProgress);
}

extern "C" PAVO_API int ZeltPrebuildWordsInfo(const int* languages, const void* patterns, const CZeltImage* image,
											  int flags, void** zeltPrebuiltLayoutInfo, int* rotation,
											  TZeltProgressCallback progressCallback)
{
	return CallOnGlobalSession1(PavoPrebuildWordsInfo, languages, patterns, image, flags, zeltPrebuiltLayoutInfo,
								rotation, ZeltProgressUserData(progressCallback), ForwardZeltProgress);
}
