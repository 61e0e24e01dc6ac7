// The current-manager switch and the block header that sends every block back to its own manager.

#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>

#include <cstdlib>
#include <unistd.h>

namespace ZObj {

namespace {

// The header in front of every doAlloc block: the manager that gave it and a check word. The check word
// turns a block that did not come from doAlloc (or one freed twice) into a clear internal error instead of
// a free on a random manager.
struct CBlockHeader {
	IMemoryManager* manager;
	std::uintptr_t check;
};
const std::size_t HeaderSize = 16;
static_assert(sizeof(CBlockHeader) <= HeaderSize, "block header must fit its room");
const std::uintptr_t CheckMask = static_cast<std::uintptr_t>(0x5A3C96E1F00DBA11ull);

// The largest caller size whose block, header included, still fits the manager interface's int.
const std::size_t MaxBlockSize = 0x7FFFFFFF - HeaderSize;

// The C heap. It has no state, so one object serves every thread.
class CDefaultManager : public IMemoryManager {
public:
	constexpr CDefaultManager() {}
	void* Alloc(int size) override
	{
		if (size < 0) {
			ThrowMemoryException();
		}
		// malloc(0) may answer null; every caller gets a real block.
		void* block = std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
		if (block == nullptr) {
			ThrowMemoryException();
		}
		return block;
	}
	void Free(void* block) override { std::free(block); }
};

// Built at compile time and never destroyed: blocks freed by static destructors of other libraries, late
// in process exit, still reach a live manager.
union CDefaultManagerHolder {
	CDefaultManager manager;
	constexpr CDefaultManagerHolder() : manager() {}
	~CDefaultManagerHolder() {}
};
CDefaultManagerHolder defaultHolder;

// Null stands for the default manager, so a new thread needs no set-up. The initial-exec model keeps the
// lookup a single load: the slot is small enough for the room the loader keeps for libraries opened later.
__attribute__((tls_model("initial-exec"))) thread_local IMemoryManager* currentManager = nullptr;

inline IMemoryManager* current()
{
	IMemoryManager* manager = currentManager;
	return manager != nullptr ? manager : &defaultHolder.manager;
}

inline CBlockHeader* headerOf(const void* block)
{
	return reinterpret_cast<CBlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) - HeaderSize);
}

} // namespace

IMemoryManager::~IMemoryManager() {}

IMemoryManager* CurrentManager()
{
	return current();
}

IMemoryManager* DefaultManager()
{
	return &defaultHolder.manager;
}

IMemoryManager* ProcessHeap()
{
	return &defaultHolder.manager;
}

int MemoryPageSize()
{
	static const int pageSize = [] {
		long size = sysconf(_SC_PAGESIZE);
		// The common page size when the system does not tell.
		return size > 0 ? static_cast<int>(size) : 4096;
	}();
	return pageSize;
}

namespace {
// Shared by the exported entry points, so neither pays for a call through the other's interposable symbol.
inline void* allocOn(IMemoryManager* manager, std::size_t size)
{
	if (size > MaxBlockSize) {
		ThrowMemoryException();
	}
	char* raw = static_cast<char*>(manager->Alloc(static_cast<int>(size + HeaderSize)));
	if (raw == nullptr) {
		// A manager from outside that answers null instead of raising.
		ThrowMemoryException();
	}
	CBlockHeader* header = reinterpret_cast<CBlockHeader*>(raw);
	header->manager = manager;
	header->check = reinterpret_cast<std::uintptr_t>(manager) ^ CheckMask;
	return raw + HeaderSize;
}
} // namespace

void* doAllocOn(IMemoryManager* manager, std::size_t size)
{
	return allocOn(manager != nullptr ? manager : current(), size);
}

void* doAlloc(std::size_t size)
{
	return allocOn(current(), size);
}

void doFree(void* block)
{
	if (block == nullptr) {
		return;
	}
	CBlockHeader* header = headerOf(block);
	IMemoryManager* manager = header->manager;
	if (header->check != (reinterpret_cast<std::uintptr_t>(manager) ^ CheckMask)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"freed block was not allocated by doAlloc or was freed twice", 0);
	}
	header->check = 0;
	manager->Free(header);
}

IMemoryManager* ManagerOfBlock(const void* block)
{
	if (block == nullptr) {
		return nullptr;
	}
	return headerOf(block)->manager;
}

CMemoryManagerSwitcher::CMemoryManagerSwitcher(IMemoryManager* manager) : previous(currentManager)
{
	currentManager = manager;
}

CMemoryManagerSwitcher::~CMemoryManagerSwitcher()
{
	currentManager = previous;
}

} // namespace ZObj
