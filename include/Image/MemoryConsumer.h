#pragma once
// Objects that can give back memory they do not need at the moment and can do without.

#include "ImageApi.h"

#include <ZObj/Object.h>

namespace GarbageCollector {

class IMAGE_API IMemoryConsumer : public virtual ZObj::IObject {
public:
	// Frees what can be rebuilt later; the object keeps its content and stays fully usable.
	virtual void FreeUnusedMemory() = 0;
};

} // namespace GarbageCollector
