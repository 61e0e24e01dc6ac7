#pragma once
// The memory manager over the caller's two allocation callbacks. Every block that reaches the caller
// (the session record, result buffers, PavoAllocMemory blocks, unpacked data, engine handles) comes from
// here. It has no lock: the engine uses it only on the thread that runs the exported call.

#include <Lectra/PavoApi.h>
#include <ZObj/Memory.h>

class CPlatformSpecificMemoryManager : public ZObj::IMemoryManager {
public:
	// Both callbacks must be non-null (the session checks them first).
	CPlatformSpecificMemoryManager(TPavoAllocCallback allocCallback, TPavoFreeCallback freeCallback);

	// A null answer of the callback raises the memory exception. A block of 8 bytes or more that is not
	// 8-byte aligned (on 64-bit builds also a block of 16 bytes or more that is not 16-byte aligned) goes
	// back to the free callback and raises ERR_BAD_POINTER.
	void* Alloc(int size) override;
	// Calls the free callback unless the block is null.
	void Free(void* block) override;

	TPavoAllocCallback AllocCallback() const { return allocCallback; }
	TPavoFreeCallback FreeCallback() const { return freeCallback; }

private:
	TPavoAllocCallback allocCallback;
	TPavoFreeCallback freeCallback;
};
