#pragma once
// Test managers: one that counts what passes through it, one that always fails and one that answers null
// (an outside manager that breaks the rule).

#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>

#include <atomic>
#include <cstdlib>

namespace ZObjTest {

class CCountingManager : public ZObj::IMemoryManager {
public:
	std::atomic<int> allocs{0};
	std::atomic<int> frees{0};

	void* Alloc(int size) override
	{
		allocs++;
		void* block =
			std::aligned_alloc(ZObj::BlockAlignment, (static_cast<std::size_t>(size) + ZObj::BlockAlignment - 1) /
														 ZObj::BlockAlignment * ZObj::BlockAlignment);
		if (block == nullptr) {
			ZObj::ThrowMemoryException();
		}
		return block;
	}
	void Free(void* block) override
	{
		if (block != nullptr) {
			frees++;
			std::free(block);
		}
	}
	int Live() const { return allocs - frees; }
};

class CFailingManager : public ZObj::IMemoryManager {
public:
	void* Alloc(int) override { ZObj::ThrowMemoryException(); }
	void Free(void*) override {}
};

class CNullManager : public ZObj::IMemoryManager {
public:
	void* Alloc(int) override { return nullptr; }
	void Free(void*) override {}
};

// Runs a call and returns the kind of the foundation exception it raised (deleting it), or -1.
template <class F> int RaisedKind(F&& call)
{
	try {
		call();
	} catch (ZObj::CException* exception) {
		const int kind = exception->Kind();
		exception->Delete();
		return kind;
	}
	return -1;
}

} // namespace ZObjTest
