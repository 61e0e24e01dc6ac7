#pragma once
// The foundation's memory managers. None of the plain managers has a lock: each belongs to one thread
// unless it is wrapped in CThreadSafeAllocator. Each takes its memory from a parent manager (the default
// manager when none is given) and gives everything back when it is destroyed, however many blocks are
// still handed out.

#include "Exceptions.h"
#include "Memory.h"

#include <mutex>
#include <new>
#include <utility>

namespace ZObj {

// A private heap: every block is a block of the parent, listed so that FreeAll (and the destructor) can
// give back everything at once.
class ZOBJ_API CHeapManager : public IMemoryManager {
public:
	explicit CHeapManager(IMemoryManager* parent = nullptr);
	~CHeapManager() override;
	CHeapManager(const CHeapManager&) = delete;
	CHeapManager& operator=(const CHeapManager&) = delete;

	void* Alloc(int size) override;
	void Free(void* block) override;

	// Returns every block to the parent; the manager stays usable.
	void FreeAll();
	int BlockCount() const { return blockCount; }
	// Bytes handed out and not yet freed (callers' sizes).
	std::size_t BytesInUse() const { return bytesInUse; }

private:
	struct CBlockHeader;
	IMemoryManager* parent;
	CBlockHeader* first;
	int blockCount;
	std::size_t bytesInUse;
};

// Cells of one size carved from pages; freed cells go to a free list and are handed out again first.
// Requests larger than the cell are internal errors: the manager serves one family of small objects.
class ZOBJ_API CBlockManager : public IMemoryManager {
public:
	// `cellSize` is rounded up to BlockAlignment; a page holds at least one cell.
	CBlockManager(int cellSize, int pageSize, IMemoryManager* parent = nullptr);
	~CBlockManager() override;
	CBlockManager(const CBlockManager&) = delete;
	CBlockManager& operator=(const CBlockManager&) = delete;

	void* Alloc(int size) override;
	void Free(void* block) override;

	// Forgets every cell handed out and gives the pages back to the parent.
	void Reset();
	int CellSize() const { return cellSize; }
	int CellsInUse() const { return cellsInUse; }
	int PageCount() const { return pageCount; }

private:
	struct CPage;
	struct CFreeCell;
	IMemoryManager* parent;
	int cellSize;
	int cellsPerPage;
	CPage* pages;
	CFreeCell* freeCells;
	// Cells of the newest page that were never handed out; they are cut on demand so a fresh page costs
	// nothing until it is used.
	char* untouched;
	int untouchedCount;
	int cellsInUse;
	int pageCount;

	void addPage();
};

// Stack-like memory: blocks are cut one after another from pages and given back only together, by
// Release to an earlier Mark or by the destructor. Free is accepted and does nothing.
class ZOBJ_API CStackManager : public IMemoryManager {
public:
	// A position to return to.
	struct TMark {
		void* page;
		std::size_t used;
		std::size_t handedOut;
	};

	explicit CStackManager(int pageSize, IMemoryManager* parent = nullptr);
	~CStackManager() override;
	CStackManager(const CStackManager&) = delete;
	CStackManager& operator=(const CStackManager&) = delete;

	void* Alloc(int size) override;
	void Free(void* block) override;

	TMark Mark() const;
	// Gives back everything handed out after the mark. Pages stay with the manager for reuse.
	void Release(const TMark& mark);
	// Gives back everything.
	void ReleaseAll();
	// Bytes handed out since construction, less what was released (block sizes rounded to the alignment).
	std::size_t BytesHandedOut() const { return handedOut; }

private:
	struct CPage;
	IMemoryManager* parent;
	std::size_t pageSize;
	CPage* firstPage;
	CPage* currentPage;
	std::size_t handedOut;

	CPage* newPage(std::size_t minimumSize);
};

// A manager serialised under a recursive lock; Alloc and Free forward to the owned manager.
template <class T> class CThreadSafeAllocator : public IMemoryManager {
public:
	template <class... Args> explicit CThreadSafeAllocator(Args&&... args) : manager(std::forward<Args>(args)...) {}

	void* Alloc(int size) override
	{
		std::lock_guard<std::recursive_mutex> guard(lock);
		return manager.Alloc(size);
	}
	void Free(void* block) override
	{
		if (block == nullptr) {
			return;
		}
		std::lock_guard<std::recursive_mutex> guard(lock);
		manager.Free(block);
	}

	// The lock, for callers that use the owned manager's own operations (Reset, Release ...).
	std::recursive_mutex& Lock() { return lock; }
	// The owned manager; hold Lock() while using it when other threads may allocate.
	T& Manager() { return manager; }

private:
	std::recursive_mutex lock;
	T manager;
};

// Base class whose objects live on the manager of M: `M::Manager()` returns the IMemoryManager*, which
// must outlive every object. Blocks go straight to that manager (no doAlloc header), which keeps small
// cells small; the class-specific delete returns them there whatever manager is current.
template <class M> class CAllocatedOn {
public:
	static void* operator new(std::size_t size) { return M::Manager()->Alloc(checkedSize(size)); }
	static void* operator new[](std::size_t size) { return M::Manager()->Alloc(checkedSize(size)); }
	static void* operator new(std::size_t, void* place) noexcept { return place; }
	static void operator delete(void* block) noexcept { M::Manager()->Free(block); }
	static void operator delete[](void* block) noexcept { M::Manager()->Free(block); }
	static void operator delete(void*, void*) noexcept {}

private:
	static int checkedSize(std::size_t size)
	{
		if (size > static_cast<std::size_t>(0x7FFFFFFF)) {
			ThrowMemoryException();
		}
		return static_cast<int>(size);
	}
};

// A process-wide thread-safe block manager for objects up to CellSize bytes, built on first use and never
// destroyed (objects freed by other libraries' static destructors still find it). Use as the M of
// CAllocatedOn.
template <int CellSize, int PageSize = 65536> class CStaticBlockManager {
public:
	static IMemoryManager* Manager()
	{
		alignas(CThreadSafeAllocator<CBlockManager>) static unsigned char
			storage[sizeof(CThreadSafeAllocator<CBlockManager>)];
		static IMemoryManager* const manager =
			new (storage) CThreadSafeAllocator<CBlockManager>(CellSize, PageSize, DefaultManager());
		return manager;
	}
};

// Allocation policies: a type whose static Manager() names the manager to allocate on. Containers take one
// as a template argument; CAllocatedOn takes one as M.

// The thread's current manager at the time of each allocation (the containers' default). Not for
// CAllocatedOn, whose delete must find the manager again without a block header.
struct CurrentMemoryManager {
	static IMemoryManager* Manager() { return CurrentManager(); }
};

// The process heap: objects and buffers that must outlive any call's manager.
struct ProcessHeapMemoryManager {
	static IMemoryManager* Manager() { return ProcessHeap(); }
};

} // namespace ZObj
