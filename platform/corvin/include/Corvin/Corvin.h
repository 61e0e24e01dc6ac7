/*
 * Corvin: Windows-style system calls over POSIX threads, thread-specific data, file locks and the dynamic
 * loader. Plain C; the few C++ helpers at the end live in the namespace Corvin.
 *
 * Sizes: `long` is 64 bits on this platform, so the Windows 32-bit integer types are fixed-width here:
 * LONG is int32_t and DWORD is uint32_t. Handles, modules and SIZE_T are pointer-sized, so a 32-bit build
 * has the classic record layouts and a 64-bit build the natural ones.
 *
 * Last error: GetLastError reads the calling thread's errno through a fixed mapping, so a caller that
 * stores a POSIX error number in errno reads the matching Windows code (ENOMEM gives 8,
 * ERROR_NOT_ENOUGH_MEMORY). The mapping (errno -> code):
 *   ENOENT 2, ENOTDIR 3, EMFILE/ENFILE 4, EACCES/EPERM 5, EBADF 6, ENOMEM 8, EXDEV 17, EROFS 19,
 *   ENOSYS/ENOTSUP 50, EEXIST 80, EINVAL 87, ENOSPC 112, ENOTEMPTY 145, EBUSY 170, ENAMETOOLONG 206,
 *   EIO 1117, EDEADLK 1131, ETIMEDOUT 1460.
 * Any other errno value e reads as 0x20000000 | e (bit 29 marks codes that are not Windows codes).
 * SetLastError with a code of this table stores the matching errno; other codes are kept in a per-thread
 * cell behind a reserved errno value, so every 32-bit code survives a SetLastError/GetLastError round trip.
 * Like errno, the value is only meaningful right after the failing call.
 */
#ifndef CORVIN_CORVIN_H
#define CORVIN_CORVIN_H

#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#define CORVIN_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef int BOOL;
typedef int32_t LONG;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef LONG HRESULT;
typedef size_t SIZE_T;
typedef void* LPVOID;
typedef void* HANDLE;
typedef void* HMODULE;
typedef wchar_t WCHAR;
typedef const wchar_t* LPCWSTR;
typedef const char* LPCSTR;
typedef DWORD* LPDWORD;
/* Cast it to the symbol's own function type; void (*)(void) converts to any function type without warnings. */
typedef void (*FARPROC)(void);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INFINITE 0xFFFFFFFFu

/* Wait results. */
#define WAIT_OBJECT_0 0u
#define WAIT_ABANDONED 0x80u
#define WAIT_TIMEOUT 0x102u
#define WAIT_FAILED 0xFFFFFFFFu

/* Error codes that the layer itself sets. */
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_FILENAME_EXCED_RANGE 206u
#define ERROR_NO_MORE_ITEMS 259u
#define ERROR_NOT_OWNER 288u

/* Exit code of a thread that is still running. */
#define STILL_ACTIVE 259u

/* HRESULT values of CoCreateGuid. */
#define S_OK ((HRESULT)0)
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define E_INVALIDARG ((HRESULT)0x80070057u)
/* A Windows error code as an HRESULT. */
#define HRESULT_FROM_WIN32(code) ((code) == 0 ? (HRESULT)0 : (HRESULT)(((code)&0xFFFFu) | 0x80070000u))

/* Last error ---------------------------------------------------------------------------------------------- */

/* The calling thread's last error code (see the mapping at the top of this header). */
CORVIN_API DWORD GetLastError(void);
/* Sets the calling thread's last error code. */
CORVIN_API void SetLastError(DWORD code);
/* The Windows code that GetLastError reports for a POSIX error number. */
CORVIN_API DWORD CorvinErrnoToLastError(int errorNumber);

/* Interlocked operations: sequentially consistent atomic updates of a 32-bit value ------------------------ */

/* Adds 1 and returns the new value. */
CORVIN_API LONG InterlockedIncrement(volatile LONG* target);
/* Subtracts 1 and returns the new value. */
CORVIN_API LONG InterlockedDecrement(volatile LONG* target);
/* Stores value and returns the previous value. */
CORVIN_API LONG InterlockedExchange(volatile LONG* target, LONG value);
/* Adds value and returns the previous value. */
CORVIN_API LONG InterlockedExchangeAdd(volatile LONG* target, LONG value);
/* Stores exchange when *target equals comparand; returns the previous value either way. */
CORVIN_API LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand);
/* The same for pointers. */
CORVIN_API void* InterlockedExchangePointer(void* volatile* target, void* value);
CORVIN_API void* InterlockedCompareExchangePointer(void* volatile* target, void* exchange, void* comparand);

/* Critical sections: recursive in-process locks ----------------------------------------------------------- */

typedef struct _CRITICAL_SECTION {
	pthread_mutex_t mutex; /* a recursive POSIX mutex */
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

/* Makes the section ready; it starts unowned. */
CORVIN_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
/* Waits until the section is free or already owned by the calling thread, then enters it once more. */
CORVIN_API void EnterCriticalSection(LPCRITICAL_SECTION section);
/* Enters without waiting; TRUE when entered, FALSE when another thread owns the section. */
CORVIN_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
/* Leaves once; the section is free after as many leaves as enters. */
CORVIN_API void LeaveCriticalSection(LPCRITICAL_SECTION section);
/* Releases the section's resources; it must be unowned. */
CORVIN_API void DeleteCriticalSection(LPCRITICAL_SECTION section);
/* The POSIX mutex under the section, for pthread_cond_wait and pthread_cond_timedwait. A condition variable
 * may only wait on it while the calling thread has entered the section exactly once: a wait releases one
 * level of a recursive mutex, not all of them. */
CORVIN_API pthread_mutex_t* CorvinGetCriticalSectionMutex(LPCRITICAL_SECTION section);

/* Thread-local slots -------------------------------------------------------------------------------------- */

/* Number of slots of the process; TlsAlloc fails once all of them are taken. */
#define CORVIN_TLS_SLOT_COUNT 1088
#define TLS_OUT_OF_INDEXES ((DWORD)0xFFFFFFFFu)

/* A free slot, or TLS_OUT_OF_INDEXES (last error ERROR_NO_MORE_ITEMS) when none is left. A new slot reads
 * null in every thread, also when its index was used and freed before. */
CORVIN_API DWORD TlsAlloc(void);
/* Frees a slot; FALSE (ERROR_INVALID_PARAMETER) for an index that is not allocated. */
CORVIN_API BOOL TlsFree(DWORD index);
/* The calling thread's value in the slot; null when the thread stored none. A successful call sets the last
 * error to 0, so null with ERROR_INVALID_PARAMETER tells a bad index apart from a stored null. */
CORVIN_API LPVOID TlsGetValue(DWORD index);
/* Stores the calling thread's value; FALSE (ERROR_INVALID_PARAMETER or ERROR_NOT_ENOUGH_MEMORY) on failure. */
CORVIN_API BOOL TlsSetValue(DWORD index, LPVOID value);

/* Handles, threads and waits ------------------------------------------------------------------------------ */

typedef struct _SECURITY_ATTRIBUTES {
	DWORD nLength;
	LPVOID lpSecurityDescriptor;
	BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID argument);

/* The only creation flag accepted besides 0; the stack size is always a reservation here. */
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u

/* Starts a thread running start(argument) at once. attributes are ignored; stackSize 0 is the default
 * stack. Returns the thread's handle (close it with CloseHandle) and stores its id in *threadId when
 * threadId is not null; null on failure (ERROR_NOT_ENOUGH_MEMORY when the system refuses another thread,
 * ERROR_INVALID_PARAMETER for a null routine or unknown flags). The thread ends when start returns; its
 * result becomes the exit code. */
CORVIN_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
							   LPVOID argument, DWORD flags, LPDWORD threadId);
/* The calling thread's id: unique among the threads of the process for its life, never 0. */
CORVIN_API DWORD GetCurrentThreadId(void);
CORVIN_API DWORD GetCurrentProcessId(void);
/* The exit code of a thread, STILL_ACTIVE while it runs. FALSE (ERROR_INVALID_HANDLE) for a handle that is
 * not a thread. */
CORVIN_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

/* Waits until the object is signalled (a thread has ended, a mutex has been acquired) or the time-out in
 * milliseconds passes (INFINITE: no limit; 0: a test without waiting). Returns WAIT_OBJECT_0,
 * WAIT_ABANDONED (a mutex acquired whose previous owner process ended while holding it), WAIT_TIMEOUT, or
 * WAIT_FAILED with the last error (ERROR_INVALID_HANDLE for an unknown handle). alertable is ignored: this
 * platform has no asynchronous procedure calls. */
CORVIN_API DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);
CORVIN_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
/* Closes a handle. A running thread goes on running; a mutex lives on while other handles name it. FALSE
 * (ERROR_INVALID_HANDLE) for an unknown handle. */
CORVIN_API BOOL CloseHandle(HANDLE handle);
/* Suspends the calling thread for the given milliseconds. */
CORVIN_API void Sleep(DWORD milliseconds);

/* Mutexes ------------------------------------------------------------------------------------------------- */

/* Creates a mutex, or opens the existing one of that name (then the last error is ERROR_ALREADY_EXISTS,
 * otherwise 0). A named mutex excludes the threads of every process of the same user; a null or empty name
 * gives a mutex of this process alone. initialOwner makes the calling thread its owner when the mutex was
 * created by this call. Names longer than 260 characters fail with ERROR_FILENAME_EXCED_RANGE; the
 * prefixes "Global\" and "Local\" name one and the same mutex here. Ownership is recursive: the owning
 * thread may wait again and must release as often. A process that ends while owning a named mutex leaves it
 * abandoned: the next waiter acquires it with WAIT_ABANDONED. attributes are ignored. */
CORVIN_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
/* Releases one level of ownership; FALSE (ERROR_NOT_OWNER) when the calling thread does not own it. */
CORVIN_API BOOL ReleaseMutex(HANDLE mutex);

/* Frees a block that the layer handed out with malloc (null is ignored); returns null. */
CORVIN_API HANDLE LocalFree(HANDLE memory);

/* Modules ------------------------------------------------------------------------------------------------- */

/* The handle of a loaded module given by its file name (as the dynamic loader knows it: a soname such as
 * "libc.so.6" or a path), or of the main program for a null name. Adds no reference. Null
 * (ERROR_MOD_NOT_FOUND) when no such module is loaded. */
CORVIN_API HMODULE GetModuleHandleA(LPCSTR moduleName);
/* The address of an exported symbol of the module; null (ERROR_PROC_NOT_FOUND) when absent, and for a null
 * module or name (ERROR_INVALID_PARAMETER). */
CORVIN_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

/* GUIDs and memory status --------------------------------------------------------------------------------- */

typedef struct _GUID {
	uint32_t Data1;
	uint16_t Data2;
	uint16_t Data3;
	uint8_t Data4[8];
} GUID;

/* A random (version 4, RFC 4122 variant) GUID from the system's random source. S_OK; E_INVALIDARG for a null
 * pointer; HRESULT_FROM_WIN32 of the system failure otherwise. */
CORVIN_API HRESULT CoCreateGuid(GUID* guid);

typedef struct _MEMORYSTATUS {
	DWORD dwLength;
	DWORD dwMemoryLoad; /* percent of physical memory in use */
	SIZE_T dwTotalPhys;
	SIZE_T dwAvailPhys;
	SIZE_T dwTotalPageFile; /* physical memory plus swap */
	SIZE_T dwAvailPageFile;
	SIZE_T dwTotalVirtual; /* address space of the process */
	SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

/* Fills the record (sizes in bytes). Available physical memory is the kernel's estimate of memory usable
 * without swapping. */
CORVIN_API void GlobalMemoryStatus(LPMEMORYSTATUS status);

#ifdef __cplusplus
} /* extern "C" */

namespace Corvin {

/* The module registry: each library registers its handle and file name at load and removes it at unload.
 * errorFlag records that the library's start-up failed. Adding a handle twice counts twice; DeleteModule
 * undoes one addition and returns FALSE for a handle that is not registered. Thread-safe. */
CORVIN_API BOOL AddModuleW(HMODULE handle, LPCWSTR fileName, BOOL errorFlag);
CORVIN_API BOOL DeleteModule(HMODULE handle);
/* Whether the handle is registered; fills the start-up error mark when errorFlag is not null. */
CORVIN_API BOOL FindModule(HMODULE handle, BOOL* errorFlag);
/* Copies the registered file name of a module into buffer, zero-terminated and cut to size - 1 characters.
 * Returns the length of the whole name, or 0 (ERROR_MOD_NOT_FOUND) for a handle that is not registered. */
CORVIN_API DWORD GetModuleFileName(HMODULE handle, WCHAR* buffer, DWORD size);

} // namespace Corvin
#endif

#endif /* CORVIN_CORVIN_H */
