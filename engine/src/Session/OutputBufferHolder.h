#pragma once
// Result buffers. Every result an exported function hands to its caller is one block of caller memory
// (from the session's platform memory manager). A holder owns such a block while the call runs and is
// registered with the call, so that a failing call frees every block still held; the block becomes the
// caller's only through Detach, on success. Holders are used only on the thread that runs the call.

#include <ZObj/List.h>
#include <ZObj/Memory.h>

class COutputBufferHolder : public ZObj::CListNode<COutputBufferHolder> {
public:
	// An empty holder, appended to the registration list of the current call. It must be built inside
	// the call frame, after the module contexts exist (an internal error otherwise).
	COutputBufferHolder();
	// Frees a block still held and leaves the registration list.
	~COutputBufferHolder() override;
	COutputBufferHolder(const COutputBufferHolder&) = delete;
	COutputBufferHolder& operator=(const COutputBufferHolder&) = delete;

	// Frees a block already held, then takes `size` bytes from the session's platform memory manager
	// (memory exception on a null answer, ERR_BAD_POINTER for a misaligned block) and returns them.
	void* Allocate(int size);
	// Frees the held block, if any.
	void Free();
	// Gives the held block (null if none) to the caller of the exported function; the holder is empty.
	void* Detach();
	// Moves the block into `other`, freeing what `other` held first; this holder is empty afterwards.
	void MoveTo(COutputBufferHolder& other);

	void* Buffer() const { return buffer; }
	// Byte size of the held block; -1 when none is held.
	int Size() const { return size; }
	void* Start() const { return start; }

private:
	int size;
	void* buffer;
	void* start;
	ZObj::IMemoryManager* platformManager;

	void clear();
};

typedef ZObj::CList<COutputBufferHolder> COutputBufferHolderList;

// Frees the block of every holder still registered with the current call, last holder first, and
// unlinks them. The holder objects themselves stay with their owners.
void FreePendingOutputBuffers();
// The same for a given registration list.
void FreeOutputBuffers(COutputBufferHolderList& holders);
