// The global-session family: the session-based functions over two process-wide sessions.

#include "GlobalSession.h"

#include <Session/EngineSession.h>
#include <ZeltObjects/Src/CurrentSession.h>

#include <cstring>

namespace {

CEngineSession* globalSession1 = nullptr;
CEngineSession* globalSession2 = nullptr;

template <class TFunction> TFunction callbackFromUserData(void* userData)
{
	TFunction callback;
	static_assert(sizeof(callback) == sizeof(userData), "callbacks travel as user data");
	std::memcpy(&callback, &userData, sizeof(callback));
	return callback;
}

template <class TFunction> void* userDataFromCallback(TFunction callback)
{
	void* userData;
	std::memcpy(&userData, &callback, sizeof(userData));
	return userData;
}

} // namespace

CEngineSession* GlobalSession1()
{
	return globalSession1;
}

CEngineSession* GlobalSession2()
{
	return globalSession2;
}

CEngineSession* GlobalSession2OrSession1()
{
	return globalSession2 != nullptr ? globalSession2 : globalSession1;
}

int ForwardZeltProgress(void* userData, int percent, int eventId, void* data)
{
	if (userData == nullptr) {
		return 1;
	}
	return callbackFromUserData<TZeltProgressCallback>(userData)(percent, eventId, data);
}

void ForwardZeltEvent(void* userData, int kind, void* buffer)
{
	if (userData == nullptr) {
		CEngineSession* session = GetCurrentSession();
		if (session != nullptr) {
			session->PlatformManager.Free(buffer);
		}
		return;
	}
	callbackFromUserData<TZeltEventCallback>(userData)(kind, buffer);
}

void* ZeltProgressUserData(TZeltProgressCallback callback)
{
	return userDataFromCallback(callback);
}

void* ZeltEventUserData(TZeltEventCallback callback)
{
	return userDataFromCallback(callback);
}

extern "C" PAVO_API int ZeltInitialize(TPavoAllocCallback allocCallback, TPavoFreeCallback freeCallback,
									   TPavoLogCallback logCallback)
{
	if (globalSession1 != nullptr) {
		return PAVO_RESULT_SESSION_EXISTS;
	}
	return PavoCreateSession(allocCallback, freeCallback, logCallback, &globalSession1);
}

extern "C" PAVO_API int ZeltDeinitialize(void)
{
	if (globalSession1 == nullptr) {
		return PAVO_RESULT_NOT_INITIALIZED;
	}
	return PavoDestroySession(&globalSession1);
}

extern "C" PAVO_API int ZeltInitialize2Session(TPavoAllocCallback allocCallback, TPavoFreeCallback freeCallback,
											   TPavoLogCallback logCallback)
{
	if (globalSession2 != nullptr) {
		return PAVO_RESULT_SESSION_EXISTS;
	}
	return PavoCreateSession(allocCallback, freeCallback, logCallback, &globalSession2);
}

extern "C" PAVO_API int ZeltDeinitialize2Session(void)
{
	if (globalSession2 == nullptr) {
		return PAVO_RESULT_NOT_INITIALIZED;
	}
	return PavoDestroySession(&globalSession2);
}

extern "C" PAVO_API void ZeltGetVersionInfo(int* majorVersion, int* minorVersion, int* releaseNumber, int* buildNumber)
{
	PavoGetVersionInfo(majorVersion, minorVersion, releaseNumber, buildNumber);
}

extern "C" PAVO_API int ZeltAreCjkLanguagesSupported(void)
{
	return 1;
}

extern "C" PAVO_API int ZeltAllocMemory(int size, void** ptr)
{
	return globalSession1 == nullptr ? PAVO_RESULT_NOT_INITIALIZED : PavoAllocMemory(globalSession1, size, ptr);
}

extern "C" PAVO_API int ZeltFreeMemory(void* ptr)
{
	return globalSession1 == nullptr ? PAVO_RESULT_NOT_INITIALIZED : PavoFreeMemory(globalSession1, ptr);
}

extern "C" PAVO_API int ZeltGetLastErrorMessage(const wchar_t** message)
{
	return globalSession1 == nullptr ? PAVO_RESULT_NOT_INITIALIZED : PavoGetLastErrorMessage(globalSession1, message);
}

extern "C" PAVO_API int ZeltUnpackDataFromMemory(const void* dataPtr, int dataSize, void** outputPtr)
{
	return globalSession1 == nullptr ? PAVO_RESULT_NOT_INITIALIZED
									 : PavoUnpackDataFromMemory(globalSession1, dataPtr, dataSize, outputPtr);
}

extern "C" PAVO_API int ZeltSetRecognizerThreadsCount(int threadsCount)
{
	return globalSession1 == nullptr ? PAVO_RESULT_NOT_INITIALIZED
									 : PavoSetRecognizerThreadsCount(globalSession1, threadsCount);
}
