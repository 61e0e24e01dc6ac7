#include "Morvane/src/ResourceFile.h"

#include <Corvin/Corvin.h>
#include <ZObj/Array.h>
#include <ZObj/Memory.h>

#include <cstring>
#include <cwchar>
#include <mutex>

namespace Morvane {

namespace {

// The system code of a resource name that no module holds.
const int ErrorResourceNameNotFound = 1814;

struct CResource {
	void* Module;
	ZObj::CUnicodeString Name;
	ZObj::CUnicodeString Type;
	const void* Data;
	int Size;
	const void* Record;
};

// Registered resources, searched under the registry's lock; few and looked up rarely.
class CResourceRegistry {
public:
	static CResourceRegistry& Instance()
	{
		static CResourceRegistry registry;
		return registry;
	}

	void Add(void* module, const wchar_t* name, const wchar_t* type, const void* data, int size)
	{
		std::lock_guard<std::mutex> guard(lock);
		ZObj::CMemoryManagerSwitcher switcher(ZObj::ProcessHeap());
		for (CResource& resource : resources) {
			if (resource.Module == module && resource.Name == name && resource.Type == type) {
				resource.Data = data;
				resource.Size = size;
				return;
			}
		}
		resources.Add(CResource{module, ZObj::CUnicodeString(name), ZObj::CUnicodeString(type), data, size, nullptr});
	}

	void Remove(void* module)
	{
		std::lock_guard<std::mutex> guard(lock);
		for (int i = resources.Size() - 1; i >= 0; i--) {
			if (resources[i].Module == module) {
				resources.DeleteAt(i);
			}
		}
	}

	// The resource of a module (any module for null), copied under the lock since another thread may
	// register or remove resources at any time; the address of its registration record stands for the
	// information handle and is never read through.
	bool Find(void* module, const wchar_t* name, const wchar_t* type, CResource& found)
	{
		std::lock_guard<std::mutex> guard(lock);
		for (const CResource& resource : resources) {
			if ((module == nullptr || resource.Module == module) && resource.Name == name && resource.Type == type) {
				found.Module = resource.Module;
				found.Data = resource.Data;
				found.Size = resource.Size;
				found.Record = &resource;
				return true;
			}
		}
		return false;
	}

private:
	std::mutex lock;
	// On the process heap: the registry outlives every caller's memory manager.
	ZObj::CArray<CResource, ZObj::ProcessHeapMemoryManager> resources;
};

} // namespace

void RegisterModuleResource(void* module, const wchar_t* name, const wchar_t* type, const void* data, int size)
{
	ZOBJ_ASSERT(name != nullptr && type != nullptr && size >= 0 && (data != nullptr || size == 0));
	CResourceRegistry::Instance().Add(module, name, type, data, size);
}

void UnregisterModuleResources(void* module)
{
	CResourceRegistry::Instance().Remove(module);
}

CResourceFile::CResourceFile()
	: module(nullptr), information(nullptr), loaded(nullptr), data(nullptr), size(-1), position(-1)
{}

CResourceFile::CResourceFile(const wchar_t* name, const wchar_t* type, void* _module) : CResourceFile()
{
	Open(name, type, _module);
}

CResourceFile::~CResourceFile()
{
	Close();
}

void CResourceFile::Open(const wchar_t* name, const wchar_t* type, void* _module)
{
	ZOBJ_ASSERT(name != nullptr && type != nullptr);
	ZOBJ_ASSERT(data == nullptr && information == nullptr);
	CResource resource{};
	if (!CResourceRegistry::Instance().Find(_module, name, type, resource)) {
		throw new ZObj::CLastErrorException(ErrorResourceNameNotFound);
	}
	module = resource.Module;
	information = resource.Record;
	loaded = resource.Data;
	data = static_cast<const ZObj::uint8*>(resource.Data);
	size = resource.Size;
	position = 0;
}

ZObj::CUnicodeString CResourceFile::GetFileName() const
{
	const int bufferLength = 4096;
	wchar_t buffer[bufferLength];
	const DWORD length = Corvin::GetModuleFileName(static_cast<HMODULE>(module), buffer, bufferLength);
	return ZObj::CUnicodeString(buffer, length < DWORD(bufferLength) ? static_cast<int>(length) : bufferLength - 1);
}

int CResourceFile::Read(void* buffer, int count)
{
	ZOBJ_ASSERT(count >= 0 && (buffer != nullptr || count == 0));
	ZOBJ_ASSERT(information != nullptr);
	if (count == 0) {
		return 0;
	}
	if (position >= size) {
		ZObj::ThrowFileException(ZObj::FEK_EndOfFile, GetFileName());
	}
	const ZObj::int64 left = size - position;
	const int read = left < count ? static_cast<int>(left) : count;
	std::memcpy(buffer, data + position, static_cast<size_t>(read));
	position += read;
	return read;
}

void CResourceFile::Write(const void*, int)
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"a resource file is read-only", 0);
}

ZObj::int64 CResourceFile::GetPosition() const
{
	return position;
}

ZObj::int64 CResourceFile::Seek(ZObj::int64 offset, TSeekPosition origin)
{
	position = SeekTarget(offset, origin, position);
	return position;
}

void CResourceFile::SetLength(ZObj::int64 length)
{
	ZOBJ_ASSERT(length == size);
}

ZObj::int64 CResourceFile::GetLength() const
{
	return size;
}

void CResourceFile::Abort()
{
	Close();
}

void CResourceFile::Flush() {}

void CResourceFile::Close()
{
	size = -1;
	position = -1;
	data = nullptr;
	loaded = nullptr;
	information = nullptr;
	module = nullptr;
}

} // namespace Morvane
