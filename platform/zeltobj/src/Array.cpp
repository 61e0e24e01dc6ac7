#include <ZObj/Array.h>

#include <cstdint>

namespace ZObj {

namespace ArrayDetail {

// Largest element count of any array: sizes and indexes are 32-bit.
const int MaxElements = 0x7FFFFFFF;

void RaiseIndexError(int index, int size)
{
	GenerateInternalError(0, L"array index out of range", UnicodeStr(index).Ptr(), __FILE__, __LINE__, size);
}

int GrownBufferSize(int current, int needed, int minimumStep)
{
	int64 step = current / 2;
	if (step < minimumStep) {
		step = minimumStep;
	}
	int64 grown = static_cast<int64>(current) + step;
	if (grown < needed) {
		grown = needed;
	}
	return grown > MaxElements ? MaxElements : static_cast<int>(grown);
}

void* AllocateElements(IMemoryManager* manager, int count, std::size_t elementSize, int alignment)
{
	if (count < 0 || (elementSize != 0 && static_cast<std::size_t>(count) > SIZE_MAX / elementSize)) {
		ThrowMemoryException();
	}
	void* block = doAllocOn(manager, static_cast<std::size_t>(count) * elementSize);
	// Managers align blocks to BlockAlignment; a stricter element alignment would need its own padding.
	if (reinterpret_cast<std::uintptr_t>(block) % static_cast<std::uintptr_t>(alignment) != 0) {
		doFree(block);
		ZOBJ_INTERNAL_ERROR_TEXT(L"memory manager block misaligned for array elements", alignment);
	}
	return block;
}

} // namespace ArrayDetail

} // namespace ZObj
