// Preparing the session's recognizers ahead of the first recognition.

#include "GlobalSession.h"

#include <Manager/ZREmbedModule.h>
#include <Session/CallFrame.h>
#include <Session/EngineSession.h>
#include <ZeltObjects/Src/EngineMessages.h>
#include <ZREmbed/Recognizer/Manager/RecognitionParams.h>
#include <ZREmbed/Recognizer/Manager/RecognizerPool.h>

extern "C" PAVO_API int PavoInitializeRecognizer(CEngineSession* session, int threadsCount, const int* languages,
												 const void* patterns, const void* const* extraPatterns,
												 const void* const* dictionaries, int recognitionMode,
												 int confidenceLevel)
{
	return RunInCallFrame(session, "PavoInitializeRecognizer", [&] {
		if (threadsCount <= 0) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`threadsCount` argument is not positive.");
		}
		if (languages == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`languages` argument is null.");
		}
		// With extra pattern blocks the main patterns and dictionaries are optional.
		if (extraPatterns == nullptr) {
			if (patterns == nullptr) {
				ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`patterns` argument is null.");
			}
			if (dictionaries == nullptr) {
				ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`dictionaries` argument is null.");
			}
		}
		session->RecognizerThreadsCount = threadsCount;
		const CRecognitionParams params(languages, patterns, extraPatterns, dictionaries, nullptr,
										static_cast<uint32_t>(recognitionMode), confidenceLevel);
		CRecognizerPool::Prepare(threadsCount, params);
	});
}

extern "C" PAVO_API int ZeltInitializeRecognizer(int threadsCount, const int* languages, const void* patterns,
												 const void* const* extraPatterns, const void* const* dictionaries,
												 int recognitionMode, int confidenceLevel)
{
	return CallOnGlobalSession1(PavoInitializeRecognizer, threadsCount, languages, patterns, extraPatterns,
								dictionaries, recognitionMode, confidenceLevel);
}
