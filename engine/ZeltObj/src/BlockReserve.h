#pragma once
// A reserve of freed blocks between a heap that is made and destroyed for every call and the system heap.
// Blocks given back stay in the reserve, up to a byte limit, and serve the next requests of the same
// size, so that a session's calls reuse one set of pages instead of the system heap shrinking after every
// call and its pages faulting in again on the next. The reserve is thread-safe.

#include <ZObj/Memory.h>

#include <cstddef>
#include <mutex>

namespace PAVO4 {

class CBlockReserve : public ZObj::IMemoryManager {
public:
	// `limit`: the most bytes the reserve keeps; `parent` (the default manager when null) gives the
	// blocks.
	explicit CBlockReserve(std::size_t limit, ZObj::IMemoryManager* parent = nullptr);
	// Gives every kept block back to the parent; blocks still handed out must be freed before.
	~CBlockReserve() override;
	CBlockReserve(const CBlockReserve&) = delete;
	CBlockReserve& operator=(const CBlockReserve&) = delete;

	// A kept block of at least `size` bytes and at most a quarter more when there is one, else a new
	// block of the parent. When the parent has no memory, the kept blocks go back to it and the request
	// is tried once more.
	void* Alloc(int size) override;
	// Keeps the block while the kept bytes stay within the limit, else gives it back to the parent.
	void Free(void* block) override;

	// Gives every kept block back to the parent.
	void ReleaseAll();
	std::size_t KeptBytes() const;
	int KeptBlockCount() const;

private:
	struct CHeader;

	ZObj::IMemoryManager* const parent;
	const std::size_t limit;
	mutable std::mutex lock;
	// Kept blocks, the most recently given back first.
	CHeader* kept;
	std::size_t keptBytes;

	CHeader* takeKept(int size);
	void releaseAll();
};

} // namespace PAVO4
