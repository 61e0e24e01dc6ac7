// Preparing a session for recognition: unpacking packed data and the number of recognition threads.

#include <Manager/ZREmbedModule.h>
#include <Session/CallFrame.h>
#include <Session/EngineSession.h>
#include <ZeltObjects/Src/EngineMessages.h>
#include <ZREmbed/archiving/PackedData.h>
#include <ZREmbed/EngineBase/ProgressCallback.h>
#include <ZREmbed/Recognizer/Manager/RecognizerPool.h>

extern "C" PAVO_API int PavoUnpackDataFromMemory(CEngineSession* session, const void* dataPtr, int dataSize,
												 void** outputPtr)
{
	return RunInCallFrame(session, "PavoUnpackDataFromMemory", [&] {
		if (dataPtr == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`dataPtr` argument is null.");
		}
		if (dataSize <= 0) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`dataSize` argument is zero.");
		}
		if (outputPtr == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`outputPtr` argument is null.");
		}
		*outputPtr = nullptr;
		if (!IsPackedData(dataPtr, dataSize)) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`dataPtr` doesn't contain packed mobile data.");
		}
		// The block is the caller's: it comes from the caller's allocation callback.
		void* unpacked = nullptr;
		if (!UnpackData(&session->PlatformManager, dataPtr, dataSize, &unpacked)) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"Packed data is damaged.", 0);
		}
		*outputPtr = unpacked;
	});
}

extern "C" PAVO_API int PavoSetRecognizerThreadsCount(CEngineSession* session, int threadsCount)
{
	return RunInCallFrame(session, "PavoSetRecognizerThreadsCount", [&] {
		if (threadsCount <= 0) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`threadsCount` argument is not positive.");
		}
		ZObj::CUnicodeString text(L"Set recognizer threads count to %0");
		text.ReplaceAll(L"%0", ZObj::UnicodeStr(threadsCount));
		TraceToSessionLog(text);
		session->RecognizerThreadsCount = threadsCount;
		// A pool prepared before follows the new count; without one the count waits for the next preparation.
		if (CRecognizerPool* pool = GetRecognizerPool()) {
			pool->Resize(threadsCount);
		}
	});
}

extern "C" PAVO_API int PavoGetRecognizerThreadsCount(CEngineSession* session, int* threadsCount)
{
	return RunInCallFrame(session, "PavoGetRecognizerThreadsCount", [&] {
		if (threadsCount == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`threadsCount` argument is null.");
		}
		*threadsCount = session->RecognizerThreadsCount;
	});
}
