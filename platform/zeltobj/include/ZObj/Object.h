#pragma once
// Reference-counted objects, the smart pointer and the object factory.
//
// IObject counts with interlocked operations and deletes itself when the count drops below 1. CPtr holds
// one reference. Objects cross library boundaries only as IObject-derived interfaces created by dotted
// name through the factory.

#include "Exceptions.h"

#include <atomic>
#include <utility>

namespace ZObj {

class CArchive;

class ZOBJ_API IObject {
public:
	IObject() : refCount(0) {}
	IObject(const IObject&) : refCount(0) {}
	IObject& operator=(const IObject&) { return *this; }
	virtual ~IObject();

	void AddRef() const { refCount.fetch_add(1, std::memory_order_relaxed); }
	void Release() const
	{
		if (refCount.fetch_sub(1, std::memory_order_acq_rel) <= 1) {
			delete this;
		}
	}
	int RefCount() const { return refCount.load(std::memory_order_relaxed); }

	// Serialisation of objects written by class name (CArchive::WriteObject). The default raises an
	// internal error: only serialisable classes override it.
	virtual void Serialize(CArchive& archive);

private:
	mutable std::atomic<int> refCount;
};

// A counted object for one thread: the count is a plain integer.
class ZOBJ_API CFastObject {
public:
	CFastObject() : refCount(0) {}
	CFastObject(const CFastObject&) : refCount(0) {}
	CFastObject& operator=(const CFastObject&) { return *this; }
	virtual ~CFastObject();
	void AddRef() const { ++refCount; }
	void Release() const
	{
		if (--refCount <= 0) {
			delete this;
		}
	}
	int RefCount() const { return refCount; }

private:
	mutable int refCount;
};

// Smart pointer over IObject (or CFastObject) descendants. Dereferencing a null pointer is an internal
// error.
template <class T> class CPtr {
public:
	CPtr() : ptr(nullptr) {}
	CPtr(std::nullptr_t) : ptr(nullptr) {}
	CPtr(T* object) : ptr(object) { addRef(); }
	CPtr(const CPtr& other) : ptr(other.ptr) { addRef(); }
	CPtr(CPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
	template <class U, class = typename std::enable_if<std::is_convertible<U*, T*>::value>::type>
	CPtr(const CPtr<U>& other) : ptr(other.Ptr())
	{
		addRef();
	}
	~CPtr() { release(); }

	CPtr& operator=(const CPtr& other)
	{
		CPtr copy(other);
		std::swap(ptr, copy.ptr);
		return *this;
	}
	CPtr& operator=(CPtr&& other) noexcept
	{
		std::swap(ptr, other.ptr);
		return *this;
	}
	CPtr& operator=(T* object)
	{
		CPtr copy(object);
		std::swap(ptr, copy.ptr);
		return *this;
	}
	CPtr& operator=(std::nullptr_t)
	{
		Release();
		return *this;
	}

	T* Ptr() const { return ptr; }
	T& operator*() const { return *checked(); }
	T* operator->() const { return checked(); }
	operator T*() const { return ptr; }
	bool IsNull() const { return ptr == nullptr; }
	void Release()
	{
		release();
		ptr = nullptr;
	}
	// Hands the reference to the caller without releasing it.
	T* Detach()
	{
		T* result = ptr;
		ptr = nullptr;
		return result;
	}

private:
	T* ptr;

	void addRef() const
	{
		if (ptr != nullptr) {
			ptr->AddRef();
		}
	}
	void release() const
	{
		if (ptr != nullptr) {
			ptr->Release();
		}
	}
	T* checked() const
	{
		if (ptr == nullptr) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"null CPtr dereferenced", 0);
		}
		return ptr;
	}
};

// Interface cast: null when the object is null or not of the requested interface.
template <class To, class From> CPtr<To> CastTo(const CPtr<From>& object)
{
	return CPtr<To>(dynamic_cast<To*>(object.Ptr()));
}

// Checked interface cast: internal error when the object is null or not of the requested interface.
template <class To, class From> CPtr<To> CheckedCast(const CPtr<From>& object)
{
	To* result = dynamic_cast<To*>(object.Ptr());
	if (result == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"bad interface cast", 0);
	}
	return CPtr<To>(result);
}

// Object factory. Names are dotted ("Image.ImageServices"); the type is the registering module's own
// token (any unique address, usually the class's create function or type info), used to unregister.
// Registering a name again with the same type replaces its create function; registering a name that
// another type holds is an internal error. One type may hold several names; unregistering the type
// removes them all. The registry is process-wide and thread-safe.
//
// CopyObject and DuplicateObject (a copy made by writing an object to an archive and reading it back)
// are declared with the archive in Archive.h.
typedef CPtr<IObject> (*TCreateObjectFunction)();

ZOBJ_API void RegisterCreateObjectFunction(TCreateObjectFunction function, const void* type, const char* name);
ZOBJ_API void UnregisterCreateObjectFunction(const void* type);
// The object registered under the name, or null when nothing is registered.
ZOBJ_API CPtr<IObject> DoCreateObject(const char* name);
ZOBJ_API bool IsRegisteredClassName(const char* name);
// The name a type was registered under, or null. The text stays valid until the type is unregistered.
ZOBJ_API const char* GetRegisteredClassName(const void* type);

// Creates by name and casts; internal error when nothing is registered or the cast fails.
template <class T> CPtr<T> CreateObject(const char* name)
{
	CPtr<IObject> object = DoCreateObject(name);
	if (object.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"class is not registered", 0);
	}
	return CheckedCast<T>(object);
}

// Registers a class for the lifetime of a static object. `T` needs a default constructor.
template <class T> class CClassRegistration {
public:
	explicit CClassRegistration(const char* name) { RegisterCreateObjectFunction(&create, &typeToken, name); }
	~CClassRegistration() { UnregisterCreateObjectFunction(&typeToken); }
	static const void* Type() { return &typeToken; }

private:
	static CPtr<IObject> create() { return CPtr<IObject>(new T()); }
	static const char typeToken;
};
template <class T> const char CClassRegistration<T>::typeToken = 0;

} // namespace ZObj
