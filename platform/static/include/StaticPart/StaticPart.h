#pragma once
// The static part: code linked into every deliverable library, each library holding its own hidden copy.
//
// Allocation rule. The static part replaces operator new and delete (all forms) inside each library with
// the foundation's doAlloc / doFree, so every object the library's own code creates lives on the calling
// thread's current memory manager. The replacement is local to the library (the linker keeps these symbols
// out of its exports), so code compiled elsewhere still uses the global operators. Hence:
//   - memory that compiled code outside the library allocates with the global operator new (libstdc++'s
//     prebuilt std::string, iostreams and std::locale code among it) must never be released by the
//     library's own delete, and the other way round. Library code therefore uses no std::string, iostreams
//     or std::locale; header-only templates (std::vector, std::sort, std::atomic, std::mutex) are safe
//     because every library of ours links with -Bsymbolic-functions, so the template code a library emits
//     is the code it calls, even where another library exports a copy of the same instantiation;
//   - a block freed by the library's delete that did not come from doAlloc is reported as a warning and
//     left alone rather than handed to a wrong allocator;
//   - operator new raises the foundation's memory exception (not std::bad_alloc) when memory runs out; the
//     nothrow forms answer null.
//
// Start-up. When a library is loaded, the static part runs its start-up items in order of priority inside
// the foundation's static-part bracket; the module registration (handle and file name through the dynamic
// loader, the `DllMain` entry, the portability layer's module registry, the foundation's module and
// resource-module registration, the foundation version check) is the item at StaticPartModulePriority.
// At unload the items' terminations run in the reverse order. A library adds its own items with
// STATIC_PART_ITEM; items of one priority run in no fixed order among themselves. The items run before the
// library's ordinary static objects are built (and end after they are destroyed), so they must not rely on
// them.

#include <Corvin/Corvin.h>
#include <ZObj/Array.h>
#include <ZObj/UnicodeString.h>

#include <pthread.h>

// The library's own entry code, run by its `DllMain` with the reason (1 load, 0 unload, others passed on).
// A library defines it to add entry code; without a definition the answer is 1.
extern "C" BOOL StaticPartLibraryEntry(HMODULE module, DWORD reason, LPVOID reserved)
	__attribute__((weak, visibility("hidden")));

// A start-up item of the library: init runs at load, term (when init completed) at unload; either may be
// null. Both may raise foundation exceptions: a failing init is reported, marks the library's start-up as
// failed and stops the remaining inits.
struct CStaticPartItem {
	int priority;
	void (*init)();
	void (*term)();
	const char* name;
	bool done;
};

// Priorities: lower runs first at load and last at unload.
const int StaticPartFirstPriority = 0;
// Module registration; items that need the module registered come after it.
const int StaticPartModulePriority = 1000;
const int StaticPartLastPriority = 2000;

// Items are gathered by the linker into one section of the library, so they need no code to register and
// run in priority order whatever the order of the library's object files.
#define STATIC_PART_ITEM_SECTION "lectra_static_part_items"
#define STATIC_PART_ITEM_CONCAT2(a, b) a##b
#define STATIC_PART_ITEM_CONCAT(a, b) STATIC_PART_ITEM_CONCAT2(a, b)
#define STATIC_PART_ITEM(priority, init, term)                                                                         \
	__attribute__((used, section(STATIC_PART_ITEM_SECTION), aligned(alignof(CStaticPartItem)))) CStaticPartItem        \
	STATIC_PART_ITEM_CONCAT(staticPartItem, __LINE__) = {priority, init, term, #init, false}

namespace StaticPart {

// The library's own module handle and file name (known from the module item on).
HMODULE StaticPartModuleHandle();
const ZObj::CUnicodeString& StaticPartModuleFileName();
// Whether an item of the library's start-up failed (or its `DllMain` answered 0).
bool StaticPartHasStartupError();

// Data files found by group in the shared-files folders (the foundation's lookup, given the resources
// directory). Empty when the file is found nowhere. These live in the namespace StaticPart because the
// foundation's own functions of the same names would make unqualified calls ambiguous.
ZObj::CUnicodeString GetDataFilePath(const ZObj::CUnicodeString& fileName, const ZObj::CUnicodeString& group,
									 const ZObj::CUnicodeString& subKey);
// The first folder of a group.
ZObj::CUnicodeString GetSharedFilesFolder(const ZObj::CUnicodeString& group, const ZObj::CUnicodeString& subKey);
// All folders of a group in search order.
void GetSharedFilesFolders(ZObj::CArray<ZObj::CUnicodeString>& folders, const ZObj::CUnicodeString& group,
						   const ZObj::CUnicodeString& subKey);

// A POSIX condition variable on the monotonic clock, waited on with a POSIX mutex (or the mutex of a
// critical section entered exactly once). A failing POSIX call raises the foundation's memory exception
// for lack of memory and a check error with the system code otherwise.
class CConditionVariable {
public:
	CConditionVariable() : initialized(false) {}
	~CConditionVariable() { Destroy(); }
	CConditionVariable(const CConditionVariable&) = delete;
	CConditionVariable& operator=(const CConditionVariable&) = delete;

	void Init();
	// Waits until signalled; spurious wake-ups happen, so callers wait in a loop over their condition.
	void Wait(pthread_mutex_t* mutex);
	void Wait(CRITICAL_SECTION* section) { Wait(CorvinGetCriticalSectionMutex(section)); }
	// Waits at most the given milliseconds (negative: no limit); false when the time ran out.
	bool TimedWait(pthread_mutex_t* mutex, int milliseconds);
	bool TimedWait(CRITICAL_SECTION* section, int milliseconds)
	{
		return TimedWait(CorvinGetCriticalSectionMutex(section), milliseconds);
	}
	// Wakes one waiter.
	void Signal();
	// Wakes every waiter.
	void Broadcast();
	// Destroys the variable, ignoring errors; nothing happens when it is not initialised.
	void Destroy();

private:
	pthread_cond_t condition;
	bool initialized;
};

} // namespace StaticPart
