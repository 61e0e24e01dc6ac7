// Private heaps, cell managers and stack managers over a parent manager.

#include <ZObj/MemoryManagers.h>

namespace ZObj {

namespace {

inline std::size_t roundUp(std::size_t size)
{
	return (size + BlockAlignment - 1) & ~static_cast<std::size_t>(BlockAlignment - 1);
}

// Headers in front of the caller's part take a multiple of the alignment so the caller's part keeps it.
template <class T> constexpr std::size_t headerRoom()
{
	return (sizeof(T) + BlockAlignment - 1) / BlockAlignment * BlockAlignment;
}

const std::size_t MaxManagerSize = 0x7FFFFFFF;

inline IMemoryManager* parentOrDefault(IMemoryManager* parent)
{
	return parent != nullptr ? parent : DefaultManager();
}

// The size handed to the parent, which takes an int.
inline int parentSize(std::size_t size)
{
	if (size > MaxManagerSize) {
		ThrowMemoryException();
	}
	return static_cast<int>(size);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// CHeapManager

struct CHeapManager::CBlockHeader {
	CBlockHeader* next;
	CBlockHeader* previous;
	std::size_t size;
};

CHeapManager::CHeapManager(IMemoryManager* parent_)
	: parent(parentOrDefault(parent_)), first(nullptr), blockCount(0), bytesInUse(0)
{}

CHeapManager::~CHeapManager()
{
	FreeAll();
}

void* CHeapManager::Alloc(int size)
{
	if (size < 0) {
		ThrowMemoryException();
	}
	const std::size_t room = headerRoom<CBlockHeader>();
	CBlockHeader* header = static_cast<CBlockHeader*>(parent->Alloc(parentSize(room + static_cast<std::size_t>(size))));
	header->size = static_cast<std::size_t>(size);
	header->previous = nullptr;
	header->next = first;
	if (first != nullptr) {
		first->previous = header;
	}
	first = header;
	blockCount++;
	bytesInUse += header->size;
	return reinterpret_cast<char*>(header) + room;
}

void CHeapManager::Free(void* block)
{
	if (block == nullptr) {
		return;
	}
	CBlockHeader* header = reinterpret_cast<CBlockHeader*>(static_cast<char*>(block) - headerRoom<CBlockHeader>());
	if (header->previous != nullptr) {
		header->previous->next = header->next;
	} else {
		first = header->next;
	}
	if (header->next != nullptr) {
		header->next->previous = header->previous;
	}
	blockCount--;
	bytesInUse -= header->size;
	parent->Free(header);
}

void CHeapManager::FreeAll()
{
	while (first != nullptr) {
		CBlockHeader* next = first->next;
		parent->Free(first);
		first = next;
	}
	blockCount = 0;
	bytesInUse = 0;
}

// ---------------------------------------------------------------------------------------------------------
// CBlockManager

struct CBlockManager::CPage {
	CPage* next;
};

struct CBlockManager::CFreeCell {
	CFreeCell* next;
};

namespace {
// Cells larger than this are not small objects; the bound also keeps page sizes within an int.
const int MaxCellSize = 1 << 28;
} // namespace

CBlockManager::CBlockManager(int cellSize_, int pageSize, IMemoryManager* parent_)
	: parent(parentOrDefault(parent_)), cellSize(0), cellsPerPage(0), pages(nullptr), freeCells(nullptr),
	  untouched(nullptr), untouchedCount(0), cellsInUse(0), pageCount(0)
{
	ZOBJ_ASSERT(cellSize_ > 0 && cellSize_ <= MaxCellSize);
	ZOBJ_ASSERT(pageSize >= 0 && pageSize <= MaxCellSize);
	// A free cell holds the link of the free list.
	cellSize = static_cast<int>(
		roundUp(cellSize_ < static_cast<int>(sizeof(CFreeCell)) ? static_cast<int>(sizeof(CFreeCell)) : cellSize_));
	const int usable = pageSize - static_cast<int>(headerRoom<CPage>());
	cellsPerPage = usable >= cellSize ? usable / cellSize : 1;
}

CBlockManager::~CBlockManager()
{
	Reset();
}

void CBlockManager::addPage()
{
	const std::size_t room = headerRoom<CPage>();
	CPage* page = static_cast<CPage*>(
		parent->Alloc(parentSize(room + static_cast<std::size_t>(cellsPerPage) * static_cast<std::size_t>(cellSize))));
	page->next = pages;
	pages = page;
	pageCount++;
	untouched = reinterpret_cast<char*>(page) + room;
	untouchedCount = cellsPerPage;
}

void* CBlockManager::Alloc(int size)
{
	if (size < 0) {
		ThrowMemoryException();
	}
	if (size > cellSize) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"block is larger than the cell of its block manager", 0);
	}
	void* cell;
	if (freeCells != nullptr) {
		cell = freeCells;
		freeCells = freeCells->next;
	} else {
		if (untouchedCount == 0) {
			addPage();
		}
		cell = untouched;
		untouched += cellSize;
		untouchedCount--;
	}
	cellsInUse++;
	return cell;
}

void CBlockManager::Free(void* block)
{
	if (block == nullptr) {
		return;
	}
	CFreeCell* cell = static_cast<CFreeCell*>(block);
	cell->next = freeCells;
	freeCells = cell;
	cellsInUse--;
}

void CBlockManager::Reset()
{
	while (pages != nullptr) {
		CPage* next = pages->next;
		parent->Free(pages);
		pages = next;
	}
	freeCells = nullptr;
	untouched = nullptr;
	untouchedCount = 0;
	cellsInUse = 0;
	pageCount = 0;
}

// ---------------------------------------------------------------------------------------------------------
// CStackManager

struct CStackManager::CPage {
	CPage* next;
	std::size_t size; // usable bytes
	std::size_t used;

	char* Data() { return reinterpret_cast<char*>(this) + headerRoom<CPage>(); }
};

CStackManager::CStackManager(int pageSize_, IMemoryManager* parent_)
	: parent(parentOrDefault(parent_)), pageSize(0), firstPage(nullptr), currentPage(nullptr), handedOut(0)
{
	ZOBJ_ASSERT(pageSize_ >= 0);
	pageSize = roundUp(static_cast<std::size_t>(pageSize_) > headerRoom<CPage>()
						   ? static_cast<std::size_t>(pageSize_) - headerRoom<CPage>()
						   : BlockAlignment);
}

CStackManager::~CStackManager()
{
	while (firstPage != nullptr) {
		CPage* next = firstPage->next;
		parent->Free(firstPage);
		firstPage = next;
	}
}

CStackManager::CPage* CStackManager::newPage(std::size_t minimumSize)
{
	const std::size_t size = minimumSize > pageSize ? minimumSize : pageSize;
	if (size > MaxManagerSize - headerRoom<CPage>()) {
		ThrowMemoryException();
	}
	CPage* page = static_cast<CPage*>(parent->Alloc(parentSize(headerRoom<CPage>() + size)));
	page->size = size;
	page->used = 0;
	// Inserted right after the current page, so pages kept from before a Release stay in use order.
	if (currentPage == nullptr) {
		page->next = firstPage;
		firstPage = page;
	} else {
		page->next = currentPage->next;
		currentPage->next = page;
	}
	return page;
}

void* CStackManager::Alloc(int size)
{
	if (size < 0) {
		ThrowMemoryException();
	}
	// Every block takes room, so two blocks never share an address.
	const std::size_t blockSize = roundUp(size > 0 ? static_cast<std::size_t>(size) : 1);
	if (currentPage == nullptr || currentPage->size - currentPage->used < blockSize) {
		CPage* next = currentPage == nullptr ? firstPage : currentPage->next;
		if (next != nullptr && next->size >= blockSize) {
			next->used = 0;
		} else {
			next = newPage(blockSize);
		}
		currentPage = next;
	}
	char* block = currentPage->Data() + currentPage->used;
	currentPage->used += blockSize;
	handedOut += blockSize;
	return block;
}

void CStackManager::Free(void*) {}

CStackManager::TMark CStackManager::Mark() const
{
	TMark mark;
	mark.page = currentPage;
	mark.used = currentPage != nullptr ? currentPage->used : 0;
	mark.handedOut = handedOut;
	return mark;
}

void CStackManager::Release(const TMark& mark)
{
	ZOBJ_ASSERT(mark.handedOut <= handedOut);
	currentPage = static_cast<CPage*>(mark.page);
	if (currentPage != nullptr) {
		currentPage->used = mark.used;
	}
	handedOut = mark.handedOut;
}

void CStackManager::ReleaseAll()
{
	currentPage = nullptr;
	handedOut = 0;
}

} // namespace ZObj
