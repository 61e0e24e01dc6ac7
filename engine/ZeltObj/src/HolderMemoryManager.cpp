#include "HolderMemoryManager.h"

#include <ZObj/Exceptions.h>

#include <climits>

// Each block starts with its links in the holder's list. The header is padded to the foundation's block
// alignment so that the caller's part keeps the parent's alignment.
struct alignas(ZObj::BlockAlignment) CHolderMemoryManager::CBlockHeader {
	CBlockHeader* next;
	CBlockHeader* previous;
};

namespace {

const int HeaderSize =
	static_cast<int>(sizeof(void*) * 2 <= ZObj::BlockAlignment ? ZObj::BlockAlignment : sizeof(void*) * 2);

} // namespace

CHolderMemoryManager::CHolderMemoryManager(ZObj::IMemoryManager* parent_) : parent(parent_), head(nullptr)
{
	ZOBJ_ASSERT(parent != nullptr);
}

CHolderMemoryManager::~CHolderMemoryManager()
{
	FreeAll();
}

void* CHolderMemoryManager::Alloc(int size)
{
	static_assert(sizeof(CBlockHeader) == HeaderSize, "the block header must keep the alignment");
	if (size < 0 || size > INT_MAX - HeaderSize) {
		ZObj::ThrowMemoryException();
	}
	std::lock_guard<std::recursive_mutex> guard(lock);
	CBlockHeader* block = static_cast<CBlockHeader*>(parent->Alloc(size + HeaderSize));
	block->previous = nullptr;
	block->next = head;
	if (head != nullptr) {
		head->previous = block;
	}
	head = block;
	return reinterpret_cast<char*>(block) + HeaderSize;
}

void CHolderMemoryManager::Free(void* userBlock)
{
	if (userBlock == nullptr) {
		return;
	}
	CBlockHeader* block = reinterpret_cast<CBlockHeader*>(static_cast<char*>(userBlock) - HeaderSize);
	// The parent is returned the block under the lock too: it may be a manager without a lock of its own
	// (a bare fast heap, the caller's callbacks) that the holder's users share through the holder.
	std::lock_guard<std::recursive_mutex> guard(lock);
	if (block->previous != nullptr) {
		block->previous->next = block->next;
	} else {
		head = block->next;
	}
	if (block->next != nullptr) {
		block->next->previous = block->previous;
	}
	parent->Free(block);
}

void CHolderMemoryManager::FreeAll()
{
	std::lock_guard<std::recursive_mutex> guard(lock);
	while (head != nullptr) {
		CBlockHeader* next = head->next;
		parent->Free(head);
		head = next;
	}
}

int CHolderMemoryManager::BlockCount() const
{
	std::lock_guard<std::recursive_mutex> guard(lock);
	int count = 0;
	for (const CBlockHeader* block = head; block != nullptr; block = block->next) {
		count++;
	}
	return count;
}
