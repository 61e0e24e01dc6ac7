#pragma once
// CFastArray<T, N>: a CArray with room for N elements inside the object, so small arrays need no heap
// block. Beyond N elements the contents move to a heap buffer from the policy's manager (growing by at
// least N elements at that step); they never move back on their own (FreeBuffer returns to the inline
// room). With Aligned16 set, the inline room and every heap buffer start on a 16-byte boundary, for
// vector loads over the elements.

#include "Array.h"

namespace ZObj {

template <class T, int N, class M = CurrentMemoryManager, bool Aligned16 = false>
class CFastArray : public CArrayBody<T, M, (Aligned16 && alignof(T) < 16) ? 16 : alignof(T)> {
	static_assert(N > 0, "a fast array needs inline room");
	static constexpr int StorageAlignment = (Aligned16 && alignof(T) < 16) ? 16 : alignof(T);
	typedef CArrayBody<T, M, StorageAlignment> TBody;

public:
	static constexpr int InlineSize = N;

	CFastArray() : TBody(inlineBuffer(), N) {}
	CFastArray(CFastArray&& other) noexcept : TBody(inlineBuffer(), N) { takeFrom(other); }
	CFastArray& operator=(CFastArray&& other) noexcept
	{
		if (this != &other) {
			FreeBuffer();
			takeFrom(other);
		}
		return *this;
	}

	// Destroys the elements and goes back to the inline room.
	void FreeBuffer()
	{
		this->release();
		this->data = inlineBuffer();
		this->bufferSize = -N;
	}
	bool IsInline() const { return this->bufferSize < 0; }
	void MoveTo(CFastArray& destination)
	{
		if (&destination != this) {
			destination = std::move(*this);
		}
	}

private:
	alignas(StorageAlignment) unsigned char storage[sizeof(T) * N];

	T* inlineBuffer() { return reinterpret_cast<T*>(storage); }
	// Heap buffers change hands; inline elements are moved one by one.
	void takeFrom(CFastArray& other)
	{
		if (other.IsInline()) {
			this->moveElementsFrom(other);
		} else {
			this->stealBuffer(other);
			other.data = other.inlineBuffer();
			other.bufferSize = -N;
		}
	}
};

} // namespace ZObj
