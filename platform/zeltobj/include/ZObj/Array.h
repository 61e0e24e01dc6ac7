#pragma once
// Growable arrays.
//
// CArray<T> keeps its elements in one buffer from a memory manager: the manager of the allocation policy
// `M` (M::Manager(), by default the thread's current manager) when the buffer is taken; the buffer always
// goes back to that manager, whatever manager is current when it is freed. Elements are constructed and
// destroyed properly and moved (not copied) when the buffer grows, so strings and counted pointers are
// fine elements; element types that are trivially copyable are moved with memmove. Arrays are not
// copyable by assignment: CopyTo copies, MoveTo hands the buffer over.
//
// Indexes are checked: an index outside [0, Size()) is an internal error.

#include "Exceptions.h"
#include "Memory.h"
#include "MemoryManagers.h"
#include "Object.h"
#include "UnicodeString.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace ZObj {

namespace ArrayDetail {

// Out-of-line work shared by every instance.
[[noreturn]] ZOBJ_API void RaiseIndexError(int index, int size);
// The buffer size after growth: at least `needed`, and at least `current` grown by max(minimumStep,
// current / 2), so appending one by one stays linear.
ZOBJ_API int GrownBufferSize(int current, int needed, int minimumStep);
// A buffer for `count` elements of `elementSize` bytes from the manager (null: current); memory
// exception when the byte size overflows.
ZOBJ_API void* AllocateElements(IMemoryManager* manager, int count, std::size_t elementSize, int alignment);

// Smallest growth step of a heap buffer: keeps tiny arrays from reallocating on every append.
const int MinimumGrowth = 8;

template <class T> struct CElementOps {
	static const bool Trivial = std::is_trivially_copyable<T>::value;

	static void DefaultConstruct(T* at, int count)
	{
		for (int i = 0; i < count; i++) {
			new (at + i) T();
		}
	}
	static void Destroy(T* at, int count)
	{
		if constexpr (!std::is_trivially_destructible<T>::value) {
			for (int i = 0; i < count; i++) {
				at[i].~T();
			}
		}
	}
	// Moves `count` elements into raw memory and ends the sources' lifetime.
	static void Relocate(T* to, T* from, int count)
	{
		if constexpr (Trivial) {
			if (count > 0) {
				std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(T));
			}
		} else {
			for (int i = 0; i < count; i++) {
				new (to + i) T(std::move(from[i]));
				from[i].~T();
			}
		}
	}
};

} // namespace ArrayDetail

// Shared body of CArray and CFastArray. A negative `bufferSize` marks a buffer that is not ours to free
// (the inline room of a CFastArray).
template <class T, class M = CurrentMemoryManager, int Alignment = alignof(T)> class CArrayBody {
	typedef ArrayDetail::CElementOps<T> Ops;

public:
	typedef T TElement;
	static constexpr int NotFound = -1;

	CArrayBody(const CArrayBody&) = delete;
	CArrayBody& operator=(const CArrayBody&) = delete;

	int Size() const { return size; }
	bool IsEmpty() const { return size == 0; }
	int BufferSize() const { return bufferSize < 0 ? -bufferSize : bufferSize; }

	const T* GetPtr() const { return data; }
	T* GetPtr() { return data; }
	T* begin() { return data; }
	T* end() { return data + size; }
	const T* begin() const { return data; }
	const T* end() const { return data + size; }

	T& operator[](int index)
	{
		check(index);
		return data[index];
	}
	const T& operator[](int index) const
	{
		check(index);
		return data[index];
	}
	T& First() { return (*this)[0]; }
	const T& First() const { return (*this)[0]; }
	T& Last() { return (*this)[size - 1]; }
	const T& Last() const { return (*this)[size - 1]; }

	void Add(const T& value)
	{
		if (size < BufferSize()) {
			new (data + size) T(value);
			size++;
		} else {
			growAndAppend(value);
		}
	}
	void Add(T&& value)
	{
		if (size < BufferSize()) {
			new (data + size) T(std::move(value));
			size++;
		} else {
			growAndAppend(std::move(value));
		}
	}
	// Appends `count` copies.
	void Add(const T& value, int count) { InsertAt(size, value, count); }
	// Appends copies of the elements of another array.
	template <class Other> void AddArray(const Other& other)
	{
		const int count = other.Size();
		SetBufferSize(size + count);
		for (int i = 0; i < count; i++) {
			Add(other[i]);
		}
	}
	// Appends a default-constructed element and returns it.
	T& Append()
	{
		if (size >= BufferSize()) {
			reallocate(ArrayDetail::GrownBufferSize(BufferSize(), size + 1, minimumStep()));
		}
		new (data + size) T();
		return data[size++];
	}

	// Inserts `count` copies before position `index` (0..Size()).
	void InsertAt(int index, const T& value, int count = 1)
	{
		checkInsert(index, count);
		if (count == 0) {
			return;
		}
		// The value may be an element of this array: copy it before anything moves.
		const T copy(value);
		const int oldSize = size;
		SetBufferSize(size + count);
		for (int i = 0; i < count; i++) {
			new (data + size) T(copy);
			size++;
		}
		rotateIntoPlace(index, oldSize);
	}
	void InsertAt(int index, T&& value)
	{
		checkInsert(index, 1);
		T moved(std::move(value));
		const int oldSize = size;
		SetBufferSize(size + 1);
		new (data + size) T(std::move(moved));
		size++;
		rotateIntoPlace(index, oldSize);
	}

	// Deletes `count` elements from position `index`; the rest moves down.
	void DeleteAt(int index, int count = 1)
	{
		if (count < 0 || index < 0 || index > size - count) {
			ArrayDetail::RaiseIndexError(index, size);
		}
		if (count == 0) {
			return;
		}
		if constexpr (Ops::Trivial) {
			std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + count),
						 (size - index - count) * sizeof(T));
		} else {
			std::move(data + index + count, data + size, data + index);
			Ops::Destroy(data + size - count, count);
		}
		size -= count;
	}
	void DeleteLast() { DeleteAt(size - 1); }
	// Destroys every element; the buffer stays for reuse.
	void DeleteAll()
	{
		Ops::Destroy(data, size);
		size = 0;
	}

	// New elements are default-constructed, extra ones destroyed.
	void SetSize(int newSize)
	{
		if (newSize < 0) {
			ArrayDetail::RaiseIndexError(newSize, size);
		}
		if (newSize > size) {
			SetBufferSize(newSize);
			Ops::DefaultConstruct(data + size, newSize - size);
		} else {
			Ops::Destroy(data + newSize, size - newSize);
		}
		size = newSize;
	}
	// Makes room for at least `newBufferSize` elements; never drops elements or shrinks the buffer.
	void SetBufferSize(int newBufferSize)
	{
		if (newBufferSize > BufferSize()) {
			reallocate(ArrayDetail::GrownBufferSize(BufferSize(), newBufferSize, minimumStep()));
		}
	}

	int Find(const T& value, int from = 0) const
	{
		for (int i = from < 0 ? 0 : from; i < size; i++) {
			if (data[i] == value) {
				return i;
			}
		}
		return NotFound;
	}
	bool Has(const T& value) const { return Find(value) != NotFound; }

	// Replaces the contents of `destination` with copies of the elements.
	template <class Other> void CopyTo(Other& destination) const
	{
		if (static_cast<const void*>(&destination) == static_cast<const void*>(this)) {
			return;
		}
		destination.DeleteAll();
		destination.AddArray(*this);
	}

	template <class U, class N, int A> bool operator==(const CArrayBody<U, N, A>& other) const
	{
		if (size != other.Size()) {
			return false;
		}
		for (int i = 0; i < size; i++) {
			if (!(data[i] == other[i])) {
				return false;
			}
		}
		return true;
	}
	template <class U, class N, int A> bool operator!=(const CArrayBody<U, N, A>& other) const
	{
		return !(*this == other);
	}

protected:
	T* data;
	int size;
	int bufferSize;

	// Over an outside buffer of `inlineSize` elements (or none).
	CArrayBody(T* inlineBuffer, int inlineSize) : data(inlineBuffer), size(0), bufferSize(-inlineSize) {}
	~CArrayBody() { release(); }

	bool ownsBuffer() const { return bufferSize > 0; }
	// Growth out of inline room adds at least the inline size; heap buffers grow by at least
	// MinimumGrowth elements (and by half their size, see GrownBufferSize).
	int minimumStep() const { return bufferSize < 0 ? -bufferSize : ArrayDetail::MinimumGrowth; }
	// Destroys the elements and frees an owned buffer; afterwards the body holds nothing.
	void release()
	{
		Ops::Destroy(data, size);
		size = 0;
		if (ownsBuffer()) {
			doFree(data);
		}
	}
	// Takes over the buffer of another body that owns its buffer.
	void stealBuffer(CArrayBody& other)
	{
		data = other.data;
		size = other.size;
		bufferSize = other.bufferSize;
		other.data = nullptr;
		other.size = 0;
		other.bufferSize = 0;
	}
	// Moves the elements of another body one by one (its buffer is not ours to take).
	void moveElementsFrom(CArrayBody& other)
	{
		SetBufferSize(size + other.size);
		Ops::Relocate(data + size, other.data, other.size);
		size += other.size;
		other.size = 0;
	}
	void reallocate(int newBufferSize)
	{
		T* newData = static_cast<T*>(ArrayDetail::AllocateElements(M::Manager(), newBufferSize, sizeof(T), Alignment));
		Ops::Relocate(newData, data, size);
		if (ownsBuffer()) {
			doFree(data);
		}
		data = newData;
		bufferSize = newBufferSize;
	}

private:
	void check(int index) const
	{
		if (static_cast<unsigned>(index) >= static_cast<unsigned>(size)) {
			ArrayDetail::RaiseIndexError(index, size);
		}
	}
	void checkInsert(int index, int count) const
	{
		if (index < 0 || index > size || count < 0) {
			ArrayDetail::RaiseIndexError(index, size);
		}
	}
	// The new element is built in the new buffer before the old one goes: `value` may live in it.
	template <class V> void growAndAppend(V&& value)
	{
		const int newBufferSize = ArrayDetail::GrownBufferSize(BufferSize(), size + 1, minimumStep());
		T* newData = static_cast<T*>(ArrayDetail::AllocateElements(M::Manager(), newBufferSize, sizeof(T), Alignment));
		try {
			new (newData + size) T(std::forward<V>(value));
		} catch (...) {
			doFree(newData);
			throw;
		}
		Ops::Relocate(newData, data, size);
		if (ownsBuffer()) {
			doFree(data);
		}
		data = newData;
		bufferSize = newBufferSize;
		size++;
	}
	// The elements from `oldSize` on were appended; move them to `index`.
	void rotateIntoPlace(int index, int oldSize)
	{
		if (index == oldSize) {
			return;
		}
		const int count = size - oldSize;
		if constexpr (Ops::Trivial) {
			// A small stack copy keeps the common single-element insert free of allocations.
			alignas(T) unsigned char staging[sizeof(T) * 4];
			if (count <= 4) {
				std::memcpy(staging, static_cast<const void*>(data + oldSize), count * sizeof(T));
				std::memmove(static_cast<void*>(data + index + count), static_cast<const void*>(data + index),
							 (oldSize - index) * sizeof(T));
				std::memcpy(static_cast<void*>(data + index), staging, count * sizeof(T));
				return;
			}
		}
		std::rotate(data + index, data + oldSize, data + size);
	}
};

template <class T, class M = CurrentMemoryManager> class CArray : public CArrayBody<T, M> {
	typedef CArrayBody<T, M> TBody;

public:
	CArray() : TBody(nullptr, 0) {}
	CArray(CArray&& other) noexcept : TBody(nullptr, 0) { this->stealBuffer(other); }
	CArray& operator=(CArray&& other) noexcept
	{
		if (this != &other) {
			this->release();
			this->stealBuffer(other);
		}
		return *this;
	}

	// Hands every element (and the buffer) to `destination`, whose old contents are destroyed; this array
	// is empty afterwards.
	void MoveTo(CArray& destination)
	{
		if (&destination != this) {
			destination = std::move(*this);
		}
	}
	// Destroys the elements and frees the buffer.
	void FreeBuffer()
	{
		this->release();
		this->data = nullptr;
		this->bufferSize = 0;
	}
	void Swap(CArray& other)
	{
		std::swap(this->data, other.data);
		std::swap(this->size, other.size);
		std::swap(this->bufferSize, other.bufferSize);
	}
};

// An array of counted references; elements hold one reference each.
template <class T, class M = CurrentMemoryManager> class CObjectArray : public CArray<CPtr<T>, M> {
public:
	CObjectArray() {}
	CObjectArray(CObjectArray&& other) noexcept : CArray<CPtr<T>, M>(std::move(other)) {}
	CObjectArray& operator=(CObjectArray&& other) noexcept
	{
		CArray<CPtr<T>, M>::operator=(std::move(other));
		return *this;
	}
	void Add(T* object) { CArray<CPtr<T>, M>::Add(CPtr<T>(object)); }
	void Add(const CPtr<T>& object) { CArray<CPtr<T>, M>::Add(object); }
	void Add(CPtr<T>&& object) { CArray<CPtr<T>, M>::Add(std::move(object)); }
	int Find(const T* object, int from = 0) const
	{
		for (int i = from < 0 ? 0 : from; i < this->Size(); i++) {
			if (this->data[i].Ptr() == object) {
				return i;
			}
		}
		return this->NotFound;
	}
};

typedef CArray<CUnicodeString> CStringArray;

} // namespace ZObj
