#pragma once
// A memory manager that lists every block it hands out, so that its owner can give them all back at once
// (FreeAll, or the destructor) whatever their users forgot. Alloc and Free are serialised, so the blocks
// of one holder may be taken and returned on several threads.

#include <ZObj/Memory.h>

#include <mutex>

class CHolderMemoryManager : public ZObj::IMemoryManager {
public:
	// `parent` gives and takes back the blocks; it must outlive the holder. Null is an internal error.
	explicit CHolderMemoryManager(ZObj::IMemoryManager* parent);
	// Returns every block still held to the parent.
	~CHolderMemoryManager() override;
	CHolderMemoryManager(const CHolderMemoryManager&) = delete;
	CHolderMemoryManager& operator=(const CHolderMemoryManager&) = delete;

	void* Alloc(int size) override;
	void Free(void* block) override;

	// Returns every block still held to the parent; the manager stays usable.
	void FreeAll();
	int BlockCount() const;
	ZObj::IMemoryManager* Parent() const { return parent; }

private:
	struct CBlockHeader;

	mutable std::recursive_mutex lock;
	ZObj::IMemoryManager* parent;
	CBlockHeader* head;
};
