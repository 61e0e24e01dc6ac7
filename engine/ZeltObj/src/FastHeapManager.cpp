#include "FastHeapManager.h"

#include <ZObj/Exceptions.h>

#include <climits>
#include <cstdint>

namespace PAVO4 {

namespace {

// Block sizes are multiples of the foundation's block alignment (8 bytes on 32-bit builds, 16 on 64-bit
// ones), so that every caller's part keeps the alignment the foundation promises for its managers.
const int Granularity = ZObj::BlockAlignment;
// Every handed-out block starts with its size in an 8-byte header.
const int BlockHeaderSize = 8;
// The smallest block: room for the header and one step of the granularity at least.
const int MinBlockSize = 16;
// A free block is cut only when what stays free is worth keeping; otherwise it is handed out whole.
const int SplitSlack = 80;
// Extra room a page made for one large block gets beyond the block itself.
const int LargePageSlack = 16;
// Requests above this cannot be made into a page whose size fits the parent's interface.
const int MaxRequestSize = INT_MAX / 2;

constexpr int roundUp(long long value, int step)
{
	return static_cast<int>((value + step - 1) / step * step);
}

} // namespace

// The header of a page; the page's usable area follows it.
struct CFastHeapManager::CPage {
	CPage* next;
	CPage* previous;
	std::int32_t usableSize;
	std::int32_t zero;
	std::int32_t reserved;
};

// A free block keeps its links in its own first bytes. The list is singly linked: two addresses and a
// size would not fit the 16-byte smallest block on 64-bit builds, and every walk of the list starts at
// its head and keeps the previous block at hand anyway.
struct CFastHeapManager::CFreeBlock {
	CFreeBlock* next;
	std::int32_t size;
};

static_assert(sizeof(void*) + sizeof(std::int32_t) <= MinBlockSize, "a free block must fit the smallest block");

namespace {

// The page header is padded so that usable areas start where a block's caller part lands on the
// granularity: the parent's blocks are aligned to it, blocks are multiples of it, and the caller's part
// follows the 8-byte block header.
constexpr int PageHeaderSize =
	roundUp(static_cast<long long>(sizeof(void*) * 2 + 3 * sizeof(std::int32_t)) + BlockHeaderSize, Granularity) -
	BlockHeaderSize;

} // namespace

CFastHeapManager::CFastHeapManager(int pageSize_, ZObj::IMemoryManager* parent_)
	: parent(parent_ != nullptr ? parent_ : ZObj::DefaultManager()), pages(nullptr), totalPageBytes(0),
	  pageSize(pageSize_), freeList(nullptr), allocatedBytes(0)
{
	ZOBJ_ASSERT(pageSize > 0 && pageSize <= MaxRequestSize);
}

CFastHeapManager::~CFastHeapManager()
{
	CPage* page = pages;
	while (page != nullptr) {
		CPage* next = page->next;
		parent->Free(page);
		page = next;
	}
}

int CFastHeapManager::BlockSizeFor(int size)
{
	const int blockSize = roundUp(static_cast<long long>(size) + BlockHeaderSize, Granularity);
	return blockSize < MinBlockSize ? MinBlockSize : blockSize;
}

void* CFastHeapManager::Alloc(int size)
{
	if (size < 0 || size > MaxRequestSize) {
		ZObj::ThrowMemoryException();
	}
	const int blockSize = BlockSizeFor(size);

	int handedOutSize = 0;
	char* block = reinterpret_cast<char*>(takeFirstFit(blockSize, handedOutSize));
	if (block == nullptr) {
		addPage(blockSize);
		block = reinterpret_cast<char*>(takeFirstFit(blockSize, handedOutSize));
		ZOBJ_ASSERT(block != nullptr);
	}

	allocatedBytes += handedOutSize;
	*reinterpret_cast<std::int32_t*>(block) = handedOutSize;
	return block + BlockHeaderSize;
}

void CFastHeapManager::Free(void* userBlock)
{
	if (userBlock == nullptr) {
		return;
	}
	char* block = static_cast<char*>(userBlock) - BlockHeaderSize;
	const int size = *reinterpret_cast<std::int32_t*>(block);
	ZOBJ_ASSERT(size >= MinBlockSize && size % Granularity == 0 && static_cast<std::size_t>(size) <= allocatedBytes);
	allocatedBytes -= size;
	insertFreeBlock(block, size);
}

CFastHeapManager::CFreeBlock* CFastHeapManager::takeFirstFit(int blockSize, int& handedOutSize)
{
	CFreeBlock* previous = nullptr;
	for (CFreeBlock* free = freeList; free != nullptr; previous = free, free = free->next) {
		if (free->size < blockSize) {
			continue;
		}
		if (free->size < blockSize + SplitSlack) {
			(previous != nullptr ? previous->next : freeList) = free->next;
			handedOutSize = free->size;
			return free;
		}
		// Cutting from the end keeps the free block's place in the list.
		free->size -= blockSize;
		handedOutSize = blockSize;
		return reinterpret_cast<CFreeBlock*>(reinterpret_cast<char*>(free) + free->size);
	}
	return nullptr;
}

void CFastHeapManager::addPage(int blockSize)
{
	static_assert(sizeof(CPage) <= PageHeaderSize, "the page header must fit its room");
	const long long wanted = static_cast<long long>(blockSize) + LargePageSlack;
	const int usableSize = roundUp(wanted > pageSize ? wanted : pageSize, Granularity);
	// The parent raises the memory exception when it has no page; the heap is unchanged then.
	CPage* page = static_cast<CPage*>(parent->Alloc(PageHeaderSize + usableSize));
	page->next = pages;
	page->previous = nullptr;
	page->usableSize = usableSize;
	page->zero = 0;
	page->reserved = 0;
	if (pages != nullptr) {
		pages->previous = page;
	}
	pages = page;
	totalPageBytes += usableSize;
	insertFreeBlock(reinterpret_cast<char*>(page) + PageHeaderSize, usableSize);
}

void CFastHeapManager::insertFreeBlock(char* block, int size)
{
	CFreeBlock* previous = nullptr;
	CFreeBlock* next = freeList;
	while (next != nullptr && reinterpret_cast<char*>(next) < block) {
		previous = next;
		next = next->next;
	}
	char* previousEnd = previous != nullptr ? reinterpret_cast<char*>(previous) + previous->size : nullptr;
	// An overlap with a free neighbour means the block was freed twice or never came from this heap.
	ZOBJ_ASSERT(previousEnd == nullptr || previousEnd <= block);
	ZOBJ_ASSERT(next == nullptr || block + size <= reinterpret_cast<char*>(next));

	const bool touchesPrevious = previousEnd == block;
	const bool touchesNext = next != nullptr && block + size == reinterpret_cast<char*>(next);
	if (touchesPrevious) {
		previous->size += size;
		if (touchesNext) {
			previous->size += next->size;
			previous->next = next->next;
		}
		return;
	}
	CFreeBlock* freed = reinterpret_cast<CFreeBlock*>(block);
	if (touchesNext) {
		freed->size = size + next->size;
		freed->next = next->next;
	} else {
		freed->size = size;
		freed->next = next;
	}
	(previous != nullptr ? previous->next : freeList) = freed;
}

int CFastHeapManager::PageCount() const
{
	int count = 0;
	for (const CPage* page = pages; page != nullptr; page = page->next) {
		count++;
	}
	return count;
}

int CFastHeapManager::FreeBlockCount() const
{
	int count = 0;
	for (const CFreeBlock* free = freeList; free != nullptr; free = free->next) {
		count++;
	}
	return count;
}

int CFastHeapManager::LargestFreeBlock() const
{
	int largest = 0;
	for (const CFreeBlock* free = freeList; free != nullptr; free = free->next) {
		if (free->size > largest) {
			largest = free->size;
		}
	}
	return largest;
}

} // namespace PAVO4
