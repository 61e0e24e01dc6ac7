// A library built like every deliverable, so the static part's tests can load and unload it and watch its
// start-up items, its DllMain and its module-wide allocation.

#include <StaticPart/StaticPart.h>

#include <Corvin/Corvin.h>
#include <ZObj/Module.h>

#include <cstddef>
#include <cwchar>

#define PROBE_API extern "C" __attribute__((visibility("default")))

namespace {

// The order in which the items and the entry code ran, one letter each: at load into events, at unload
// into the test's own buffer (this library's memory is gone by the time the test reads it).
const int MaxEvents = 31;
char events[MaxEvents + 1];
char* sink = events;
int sinkCount = 0;

void Record(char event)
{
	if (sinkCount < MaxEvents) {
		sink[sinkCount++] = event;
		sink[sinkCount] = '\0';
	}
}

bool ModuleRegistered()
{
	return StaticPart::StaticPartModuleHandle() != nullptr &&
		   Corvin::FindModule(StaticPart::StaticPartModuleHandle(), nullptr) != FALSE;
}

// Declared out of priority order on purpose.
void LateInit()
{
	Record(ModuleRegistered() ? 'L' : 'l');
}
void LateTerm()
{
	Record(ModuleRegistered() ? 'M' : 'm');
}
void EarlyInit()
{
	Record(ModuleRegistered() ? 'E' : 'e');
}
void EarlyTerm()
{
	Record('f');
}
void FailingInit()
{
	Record('x');
	ZOBJ_INTERNAL_ERROR_TEXT(L"probe start-up item failed on purpose", 0);
}
void NeverTerm()
{
	Record('!');
}

STATIC_PART_ITEM(StaticPartModulePriority + 10, LateInit, LateTerm);
STATIC_PART_ITEM(StaticPartFirstPriority + 5, EarlyInit, EarlyTerm);
STATIC_PART_ITEM(StaticPartLastPriority, FailingInit, NeverTerm);

struct alignas(64) CAligned {
	char bytes[64];
};

} // namespace

extern "C" BOOL StaticPartLibraryEntry(HMODULE, DWORD reason, LPVOID)
{
	Record(reason == 1 ? 'D' : 'd');
	return TRUE;
}

PROBE_API const char* ProbeEvents()
{
	return events;
}

// Unload events go to the caller's buffer of at least 32 characters.
PROBE_API void ProbeSetUnloadSink(char* buffer)
{
	sink = buffer;
	sinkCount = 0;
	sink[0] = '\0';
}

PROBE_API bool ProbeStartupError()
{
	return StaticPart::StaticPartHasStartupError();
}

PROBE_API HMODULE ProbeModuleHandle()
{
	return StaticPart::StaticPartModuleHandle();
}

PROBE_API const wchar_t* ProbeModuleFileName()
{
	return StaticPart::StaticPartModuleFileName().Ptr();
}

PROBE_API int* ProbeNewInt(int value)
{
	return new int(value);
}

PROBE_API void ProbeDeleteInt(int* block)
{
	delete block;
}

PROBE_API int* ProbeNewArray(int count)
{
	return new int[count]();
}

PROBE_API void ProbeDeleteArray(int* block)
{
	delete[] block;
}

PROBE_API void* ProbeNewAligned()
{
	return new CAligned();
}

PROBE_API void ProbeDeleteAligned(void* block)
{
	delete static_cast<CAligned*>(block);
}

PROBE_API void* ProbeNewNoThrow(std::size_t size)
{
	return new (std::nothrow) char[size];
}

PROBE_API void ProbeDeleteNoThrow(void* block)
{
	delete[] static_cast<char*>(block);
}

namespace {

int CopyOut(const ZObj::CUnicodeString& text, wchar_t* out, int size)
{
	std::wcsncpy(out, text.Ptr(), static_cast<std::size_t>(size));
	out[size - 1] = L'\0';
	return text.Length();
}

} // namespace

PROBE_API int ProbeDataFilePath(const wchar_t* fileName, const wchar_t* group, wchar_t* out, int size)
{
	return CopyOut(StaticPart::GetDataFilePath(fileName, group, L""), out, size);
}

// The group's folders joined with '|', then the first folder alone after a '#'.
PROBE_API int ProbeSharedFolders(const wchar_t* group, wchar_t* out, int size)
{
	ZObj::CArray<ZObj::CUnicodeString> folders;
	StaticPart::GetSharedFilesFolders(folders, group, L"");
	ZObj::CUnicodeString joined;
	for (int i = 0; i < folders.Size(); i++) {
		joined += (i > 0 ? L"|" : L"");
		joined += folders[i];
	}
	joined += L"#";
	joined += StaticPart::GetSharedFilesFolder(group, L"");
	return CopyOut(joined, out, size);
}
