#include "PlatformMemoryManager.h"

#include <ZeltObjects/Src/EngineMessages.h>
#include <ZObj/Exceptions.h>

#include <cstdint>

namespace {

const wchar_t* const MisalignedBlockText =
	L"Alloc function must return pointers aligned to sizeof(void*) bytes: 8 bytes "
	L"for 32-bit OS and 16 bytes for 64-bit OS.";

// The alignment a block of this size must have: 8 bytes from 8 bytes on, and the foundation's block
// alignment (16 bytes on 64-bit builds) from that size on, so that objects the engine places in caller
// memory are as aligned as on any other manager. Smaller blocks cannot hold anything that needs more.
std::uintptr_t requiredAlignment(int size)
{
	if (size >= ZObj::BlockAlignment) {
		return ZObj::BlockAlignment;
	}
	return size >= 8 ? 8 : 1;
}

} // namespace

CPlatformSpecificMemoryManager::CPlatformSpecificMemoryManager(TPavoAllocCallback allocCallback_,
															   TPavoFreeCallback freeCallback_)
	: allocCallback(allocCallback_), freeCallback(freeCallback_)
{
	ZOBJ_ASSERT(allocCallback != nullptr && freeCallback != nullptr);
}

void* CPlatformSpecificMemoryManager::Alloc(int size)
{
	if (size < 0) {
		ZObj::ThrowMemoryException();
	}
	void* block = allocCallback(size);
	if (block == nullptr) {
		ZObj::ThrowMemoryException();
	}
	if (reinterpret_cast<std::uintptr_t>(block) % requiredAlignment(size) != 0) {
		// The block is refused, so it must not stay with the engine.
		freeCallback(block);
		ZObj::GenerateCheck(ERR_BAD_POINTER, MisalignedBlockText);
	}
	return block;
}

void CPlatformSpecificMemoryManager::Free(void* block)
{
	if (block != nullptr) {
		freeCallback(block);
	}
}
