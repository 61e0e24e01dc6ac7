// The session family: creation and destruction of sessions, caller memory, the last failure text and
// the version.

#include <Session/CallFrame.h>
#include <Session/EngineSession.h>
#include <ZeltObjects/Src/CurrentSession.h>
#include <ZeltObjects/Src/EngineMessages.h>

#include <cstdint>
#include <new>

namespace {

// The version this library reports: the one its public header announces.
const int VersionMajor = PAVO_VERSION_MAJOR;
const int VersionMinor = PAVO_VERSION_MINOR;
const int VersionRelease = PAVO_VERSION_RELEASE;
const int VersionBuild = PAVO_VERSION_BUILD;

} // namespace

extern "C" PAVO_API int PavoCreateSession(TPavoAllocCallback allocCallback, TPavoFreeCallback freeCallback,
										  TPavoLogCallback logCallback, CEngineSession** session)
{
	// 1. Nothing is handed out unless everything below succeeds.
	if (session == nullptr) {
		return PAVO_RESULT_INVALID_ARGUMENTS;
	}
	*session = nullptr;
	// 2. Both memory callbacks are required.
	if (allocCallback == nullptr || freeCallback == nullptr) {
		return PAVO_RESULT_INVALID_ARGUMENTS;
	}
	// 3. The record comes straight from the caller; a block the record cannot live in goes back.
	CPlatformSpecificMemoryManager platformManager(allocCallback, freeCallback);
	void* block = allocCallback(static_cast<int>(sizeof(CEngineSession)));
	if (block == nullptr) {
		return PAVO_RESULT_NOT_ENOUGH_MEMORY;
	}
	if (reinterpret_cast<std::uintptr_t>(block) % alignof(CEngineSession) != 0) {
		freeCallback(block);
		return PAVO_RESULT_INVALID_ARGUMENTS;
	}
	// 4. The new session is current while its modules are built.
	CEngineSession* saved = nullptr;
	SwitchCurrentSession(saved, static_cast<CEngineSession*>(block));
	CEngineSession* record = nullptr;
	int result = PAVO_RESULT_OK;
	try {
		// 5. InitSession.
		record = new (block) CEngineSession(platformManager, logCallback);
		// 6. The nine modules.
		CreateSessionModules(*record);
	} catch (ZObj::CException* exception) {
		result = ExceptionToResultCode(exception);
	} catch (...) {
		result = PAVO_RESULT_INTERNAL_ERROR;
	}
	if (result != PAVO_RESULT_OK) {
		if (record != nullptr) {
			DestroySessionModules(record);
		}
		freeCallback(block);
		RestoreCurrentSession(saved);
		return result;
	}
	// 7. The handle goes to the caller.
	*session = record;
	RestoreCurrentSession(saved);
	return PAVO_RESULT_OK;
}

extern "C" PAVO_API int PavoDestroySession(CEngineSession** session)
{
	if (session == nullptr || *session == nullptr) {
		return PAVO_RESULT_INVALID_ARGUMENTS;
	}
	CEngineSession* record = *session;
	CEngineSession* saved = nullptr;
	SwitchCurrentSession(saved, record);
	const TPavoFreeCallback freeCallback = record->PlatformManager.FreeCallback();
	DestroySessionModules(record);
	freeCallback(record);
	*session = nullptr;
	RestoreCurrentSession(saved);
	return PAVO_RESULT_OK;
}

extern "C" PAVO_API int PavoAllocMemory(CEngineSession* session, int size, void** ptr)
{
	return RunInCallFrame(session, "PavoAllocMemory", [&] {
		if (size <= 0) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`size` argument is less or equal to zero.");
		}
		if (ptr == nullptr) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`ptr` argument is null.");
		}
		*ptr = nullptr;
		*ptr = session->PlatformManager.Alloc(size);
	});
}

extern "C" PAVO_API int PavoFreeMemory(CEngineSession* session, void* ptr)
{
	if (session == nullptr) {
		return PAVO_RESULT_INVALID_ARGUMENTS;
	}
	session->PlatformManager.Free(ptr);
	return PAVO_RESULT_OK;
}

extern "C" PAVO_API int PavoGetLastErrorMessage(CEngineSession* session, const wchar_t** message)
{
	if (session == nullptr || message == nullptr) {
		return PAVO_RESULT_INVALID_ARGUMENTS;
	}
	*message = session->LastErrorText;
	return PAVO_RESULT_OK;
}

extern "C" PAVO_API void PavoGetVersionInfo(int* majorVersion, int* minorVersion, int* releaseNumber, int* buildNumber)
{
	*majorVersion = VersionMajor;
	*minorVersion = VersionMinor;
	*releaseNumber = VersionRelease;
	*buildNumber = VersionBuild;
}
