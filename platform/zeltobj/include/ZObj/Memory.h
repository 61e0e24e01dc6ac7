#pragma once
// Memory managers and the current-manager switch.
//
// Every block taken with doAlloc remembers the manager that gave it (in a 16-byte header in front of the
// caller's part), so doFree returns it there even when another manager is current at that time. Managers
// that are destroyed take their blocks with them: an object must not outlive the manager it was allocated
// on. The current manager is a per-thread setting; a new thread starts with the default manager.

#include "Types.h"

namespace ZObj {

// Alignment every manager gives its blocks: enough for any scalar type and for 16-byte vector loads on
// 64-bit builds.
const int BlockAlignment = sizeof(void*) >= 8 ? 16 : 8;

class ZOBJ_API IMemoryManager {
public:
	virtual ~IMemoryManager();
	// Returns a block of at least `size` bytes, aligned to BlockAlignment (16 bytes on 64-bit builds, so
	// that doAlloc's blocks after their 16-byte header keep that alignment); raises the memory exception on
	// failure, never returns null. A negative size is a memory exception too.
	virtual void* Alloc(int size) = 0;
	// Returns a block taken from this manager; null is ignored.
	virtual void Free(void* block) = 0;
};

// The manager of the calling thread; DefaultManager() unless a switcher is active.
ZOBJ_API IMemoryManager* CurrentManager();
// The process-wide default manager (the C heap, thread-safe).
ZOBJ_API IMemoryManager* DefaultManager();
// The process heap; the same manager as DefaultManager() here.
ZOBJ_API IMemoryManager* ProcessHeap();
// Size of a system memory page.
ZOBJ_API int MemoryPageSize();

// Allocation through the current manager. The block has the manager's alignment (BlockAlignment); a size
// that does not fit the manager's interface raises the memory exception.
ZOBJ_API void* doAlloc(std::size_t size);
// Allocation through the given manager (null = current), with the same bookkeeping as doAlloc.
ZOBJ_API void* doAllocOn(IMemoryManager* manager, std::size_t size);
// Releases a block from doAlloc / doAllocOn to the manager that allocated it; null is ignored.
ZOBJ_API void doFree(void* block);
// The manager that allocated a block from doAlloc.
ZOBJ_API IMemoryManager* ManagerOfBlock(const void* block);

// Makes a manager current for the calling thread for the switcher's lifetime. Null selects the default.
class ZOBJ_API CMemoryManagerSwitcher {
public:
	explicit CMemoryManagerSwitcher(IMemoryManager* manager = nullptr);
	~CMemoryManagerSwitcher();
	CMemoryManagerSwitcher(const CMemoryManagerSwitcher&) = delete;
	CMemoryManagerSwitcher& operator=(const CMemoryManagerSwitcher&) = delete;

private:
	IMemoryManager* previous;
};

} // namespace ZObj
