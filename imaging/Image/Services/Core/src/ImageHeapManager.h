#pragma once
// The process-wide memory manager of large image buffers: blocks from the C heap, selected as the current
// manager while strips of strokes and mapped bands are allocated.

#include <ZObj/Memory.h>

namespace Image {

class CImageHeapManager : public ZObj::IMemoryManager {
public:
	void* Alloc(int size) override;
	void Free(void* block) override;

	// The one instance; it lives from the library's load to its unload.
	static CImageHeapManager* Instance();
};

} // namespace Image
