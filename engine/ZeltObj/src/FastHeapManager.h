#pragma once
// A page-based heap for the many small, short-lived objects of one call or one worker thread: pages of
// about 64 KB are carved first-fit, freed blocks go back to an address-ordered free list (merged with
// their free neighbours), and all pages go back to the parent at once when the heap is destroyed. The
// heap has no lock; wrap it in ZObj::CThreadSafeAllocator to share it between threads.

#include <ZObj/Memory.h>

#include <cstddef>

namespace PAVO4 {

// The page size every engine user passes: 64 KB less room for the page header and the parent's own
// bookkeeping, so that one page stays within 64 KB of the system heap.
const int FastHeapPageSize = 65408;

class CFastHeapManager : public ZObj::IMemoryManager {
public:
	// `pageSize` is the least usable size of a page; `parent` (the default manager when null) gives the
	// pages and must raise the memory exception when it has none.
	explicit CFastHeapManager(int pageSize = FastHeapPageSize, ZObj::IMemoryManager* parent = nullptr);
	~CFastHeapManager() override;
	CFastHeapManager(const CFastHeapManager&) = delete;
	CFastHeapManager& operator=(const CFastHeapManager&) = delete;

	void* Alloc(int size) override;
	void Free(void* block) override;

	// Sum of the sizes (headers included) of the blocks handed out and not yet freed.
	std::size_t AllocatedBytes() const { return allocatedBytes; }
	// Sum of the usable sizes of all pages.
	std::size_t PageBytes() const { return totalPageBytes; }
	int PageCount() const;
	// Number of blocks in the free list and the size of the largest, for callers that watch the heap.
	int FreeBlockCount() const;
	int LargestFreeBlock() const;

	// The size of the block (header included) that Alloc(size) hands out when it takes a block whole.
	static int BlockSizeFor(int size);

private:
	struct CPage;
	struct CFreeBlock;

	// Allocated pages: their parent, the newest page first, and their total usable size.
	ZObj::IMemoryManager* parent;
	CPage* pages;
	std::size_t totalPageBytes;
	int pageSize;
	// Free blocks in ascending address order.
	CFreeBlock* freeList;
	std::size_t allocatedBytes;

	void addPage(int blockSize);
	CFreeBlock* takeFirstFit(int blockSize, int& handedOutSize);
	void insertFreeBlock(char* block, int size);
};

} // namespace PAVO4
