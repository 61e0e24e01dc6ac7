#pragma once
// Per-thread data slots. A slot holds one pointer per thread (null until the thread sets it); the slot's
// destroy function runs for each thread's non-null value when that thread ends.

#include "Exceptions.h"
#include "Memory.h"

#include <new>
#include <pthread.h>

namespace ZObj {

class ZOBJ_API CThreadDataStorage {
public:
	typedef void (*TDestroyFunction)(void* data);

	// Raises an internal error ("Not enough TLS indices") when the system has no slot left.
	explicit CThreadDataStorage(TDestroyFunction destroy = nullptr);
	// Frees the slot. Values that threads still hold are not destroyed: owners clear them first.
	~CThreadDataStorage();
	CThreadDataStorage(const CThreadDataStorage&) = delete;
	CThreadDataStorage& operator=(const CThreadDataStorage&) = delete;

	void* Get() const { return pthread_getspecific(key); }
	void Set(void* data);

private:
	pthread_key_t key;
};

// One T per thread, built on first use with its default constructor on the process heap (never on the
// thread's current manager, which may go away before the thread ends) and destroyed when the thread ends.
template <class T> class CThreadData {
public:
	CThreadData() : storage(&destroy) {}
	// The calling thread's object goes with the slot; other threads' objects go when those threads end.
	~CThreadData()
	{
		void* data = storage.Get();
		storage.Set(nullptr);
		destroy(data);
	}

	T& Get()
	{
		void* data = storage.Get();
		if (data == nullptr) {
			data = create();
		}
		return *static_cast<T*>(data);
	}
	// The calling thread's object, or null when it has none yet.
	T* Find() const { return static_cast<T*>(storage.Get()); }

private:
	CThreadDataStorage storage;

	void* create()
	{
		void* block = doAllocOn(ProcessHeap(), sizeof(T));
		T* object;
		try {
			object = ::new (block) T();
		} catch (...) {
			doFree(block);
			throw;
		}
		storage.Set(object);
		return object;
	}
	static void destroy(void* data)
	{
		if (data != nullptr) {
			static_cast<T*>(data)->~T();
			doFree(data);
		}
	}
};

} // namespace ZObj
