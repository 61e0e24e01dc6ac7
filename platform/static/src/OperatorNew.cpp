// Module-wide operator new and delete over the foundation's current memory manager. The version script
// StaticPart.map keeps them local to the library (see the allocation rule in StaticPart.h).

#include "StaticPart/StaticPart.h"

#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>

#include <cstdint>
#include <new>

namespace {

void* Allocate(std::size_t size)
{
	return ZObj::doAlloc(size);
}

void* AllocateNoThrow(std::size_t size) noexcept
{
	try {
		return ZObj::doAlloc(size);
	} catch (ZObj::CException* exception) {
		exception->Delete();
		return nullptr;
	}
}

// A block that doFree refuses (it did not come from doAlloc, or was freed twice) is reported and left
// alone: handing it to some allocator would corrupt that allocator.
void Free(void* block) noexcept
{
	try {
		ZObj::doFree(block);
	} catch (ZObj::CException* exception) {
		ZObj::Warning(exception);
		exception->Delete();
	}
}

// Alignments beyond the managers' own: the block is over-allocated and the original address is kept just
// in front of the aligned one.
void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
	const std::size_t align = static_cast<std::size_t>(alignment);
	if (align <= static_cast<std::size_t>(ZObj::BlockAlignment)) {
		return Allocate(size);
	}
	if (size > SIZE_MAX - align) {
		ZObj::ThrowMemoryException();
	}
	// The raw block is BlockAlignment-aligned, so rounding raw + one pointer up stays within align bytes.
	char* raw = static_cast<char*>(Allocate(size + align));
	const std::uintptr_t aligned =
		(reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*) + align - 1) & ~static_cast<std::uintptr_t>(align - 1);
	reinterpret_cast<void**>(aligned)[-1] = raw;
	return reinterpret_cast<void*>(aligned);
}

void* AllocateAlignedNoThrow(std::size_t size, std::align_val_t alignment) noexcept
{
	try {
		return AllocateAligned(size, alignment);
	} catch (ZObj::CException* exception) {
		exception->Delete();
		return nullptr;
	}
}

void FreeAligned(void* block, std::align_val_t alignment) noexcept
{
	if (block == nullptr) {
		return;
	}
	if (static_cast<std::size_t>(alignment) <= static_cast<std::size_t>(ZObj::BlockAlignment)) {
		Free(block);
		return;
	}
	Free(static_cast<void**>(block)[-1]);
}

} // namespace

void* operator new(std::size_t size)
{
	return Allocate(size);
}

void* operator new[](std::size_t size)
{
	return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
	return AllocateNoThrow(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
	return AllocateNoThrow(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
	return AllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
	return AllocateAligned(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
	return AllocateAlignedNoThrow(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
	return AllocateAlignedNoThrow(size, alignment);
}

void operator delete(void* block) noexcept
{
	Free(block);
}

void operator delete[](void* block) noexcept
{
	Free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
	Free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
	Free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
	Free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
	Free(block);
}

void operator delete(void* block, std::align_val_t alignment) noexcept
{
	FreeAligned(block, alignment);
}

void operator delete[](void* block, std::align_val_t alignment) noexcept
{
	FreeAligned(block, alignment);
}

void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept
{
	FreeAligned(block, alignment);
}

void operator delete[](void* block, std::size_t, std::align_val_t alignment) noexcept
{
	FreeAligned(block, alignment);
}

void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
	FreeAligned(block, alignment);
}

void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
	FreeAligned(block, alignment);
}
