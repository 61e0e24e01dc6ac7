#include "Morvane/src/ModelDataCache.h"

#include "Morvane/src/Mutex.h"
#include "Morvane/src/Sha1HashAlgorithm.h"

#include <ZObj/Map.h>

#include <atomic>

namespace Morvane {

namespace {

// The system's named mutexes take names of up to 260 characters; a longer load-mutex name keeps its
// prefix and replaces the model name by the SHA-1 of it.
const int MaxMutexNameLength = 260;
const int MaxAge = 2147483647;

// Holds a critical section for a scope; holds nothing when not `needed` (a thread's own table).
class CLockGuard {
public:
	explicit CLockGuard(CRITICAL_SECTION& _section, bool needed = true) : section(needed ? &_section : nullptr)
	{
		if (section != nullptr) {
			EnterCriticalSection(section);
		}
	}
	~CLockGuard()
	{
		if (section != nullptr) {
			LeaveCriticalSection(section);
		}
	}
	CLockGuard(const CLockGuard&) = delete;
	CLockGuard& operator=(const CLockGuard&) = delete;

private:
	CRITICAL_SECTION* section;
};

ZObj::CUnicodeString hexDigest(const ZObj::CUnicodeString& text)
{
	CSha1HashAlgorithm hash;
	hash.AddData(text.Ptr(), text.Length() * static_cast<int>(sizeof(wchar_t)));
	const TSha1Hash digest = hash.GetHashValue();
	ZObj::CUnicodeString result;
	for (int i = 0; i < CSha1HashAlgorithm::HashSize; i++) {
		result.Append(ZObj::CUnicodeString::Format(L"%02x", digest.Bytes[i]));
	}
	return result;
}

} // namespace

// A table of model names: the map compares names exactly, the set as file names. Both always hold the
// same number of entries, so a table never holds two names that are equal as file names.
class CModelDataCache::CTable {
public:
	ZObj::CMap<ZObj::CUnicodeString, ZObj::CPtr<ZObj::IObject>> Entries;
	ZObj::CHashTable<CFileNameKey> Names;

	void CheckSizes() const { ZOBJ_ASSERT(Entries.Size() == Names.Size()); }
};

// One thread's table and the usage ages of the models the thread asked for; each usage holds a reference.
class CModelDataCache::CThreadTable {
public:
	struct CUsage {
		ZObj::CPtr<ZObj::IObject> Object;
		int Age = 0;
	};

	CTable Table;
	ZObj::CMap<ZObj::IObject*, CUsage> Usage;
	// Set when the owning thread ends; the table is destroyed by the next thread that creates its own.
	std::atomic<bool> OwnerEnded{false};
};

CModelDataCache::CModelDataCache()
	: creatorMemory(ZObj::CurrentManager()), modelHeap(creatorMemory), sharedTable(nullptr), threadSlot(nullptr)
{
	InitializeCriticalSection(&cacheLock);
	InitializeCriticalSection(&threadTablesLock);
	ZObj::CMemoryManagerSwitcher switcher(creatorMemory);
	sharedTable = new CTable;
}

CModelDataCache::~CModelDataCache()
{
	ZObj::CMemoryManagerSwitcher switcher(creatorMemory);
	ZObj::CThreadDataStorage* slot = threadSlot.exchange(nullptr);
	if (slot != nullptr) {
		slot->Set(nullptr);
		delete slot;
	}
	for (CThreadTable* table : threadTables) {
		delete table;
	}
	threadTables.DeleteAll();
	DeleteCriticalSection(&threadTablesLock);
	delete sharedTable;
	locator.Release();
	DeleteCriticalSection(&cacheLock);
}

void CModelDataCache::RegisterLocations(CModelDataLocator&) {}

void CModelDataCache::threadEnded(void* table)
{
	static_cast<CThreadTable*>(table)->OwnerEnded = true;
}

CModelDataCache::CThreadTable& CModelDataCache::threadTable()
{
	if (threadSlot.load() == nullptr) {
		CLockGuard guard(threadTablesLock);
		if (threadSlot.load() == nullptr) {
			threadSlot = new ZObj::CThreadDataStorage(&threadEnded);
		}
	}
	ZObj::CThreadDataStorage* slot = threadSlot.load();
	CThreadTable* table = static_cast<CThreadTable*>(slot->Get());
	if (table != nullptr) {
		return *table;
	}
	CLockGuard guard(threadTablesLock);
	// Tables of threads that have ended go first, from the last to the first.
	for (int i = threadTables.Size() - 1; i >= 0; i--) {
		if (threadTables[i]->OwnerEnded) {
			delete threadTables[i];
			threadTables.DeleteAt(i);
		}
	}
	table = new CThreadTable;
	threadTables.Add(table);
	slot->Set(table);
	return *table;
}

CModelDataCache::CTable& CModelDataCache::tableFor(int flags)
{
	return (flags & MDF_PerThread) != 0 ? threadTable().Table : *sharedTable;
}

bool CModelDataCache::lookup(CTable& table, const ZObj::CUnicodeString& name, ZObj::CPtr<ZObj::IObject>& result)
{
	CLockGuard guard(cacheLock, &table == sharedTable);
	const ZObj::CPtr<ZObj::IObject>* stored = table.Entries.Lookup(name);
	if (stored != nullptr) {
		result = *stored;
	}
	return stored != nullptr;
}

void CModelDataCache::store(CTable& table, const ZObj::CUnicodeString& name, const ZObj::CPtr<ZObj::IObject>& value)
{
	CLockGuard guard(cacheLock, &table == sharedTable);
	table.Entries.Set(name, value);
	// A name equal as a file name replaces the stored spelling.
	table.Names.Delete(CFileNameKey(name));
	table.Names.Add(CFileNameKey(name));
	table.CheckSizes();
}

ZObj::CUnicodeString CModelDataCache::LoadMutexName(const ZObj::CUnicodeString& name) const
{
	ZObj::CUnicodeString slashed(name);
	slashed.ReplaceAll(L"\\", L"/");
	const ZObj::CUnicodeString format(L"Velmora.Scrivo.RecPage.ModelDataLoad.%x.%p.%s");
	ZObj::CUnicodeString result = ZObj::CUnicodeString::Format(
		format.Ptr(), static_cast<unsigned>(GetCurrentProcessId()), static_cast<const void*>(this), slashed.Ptr());
	if (result.Length() > MaxMutexNameLength) {
		result = ZObj::CUnicodeString::Format(format.Ptr(), static_cast<unsigned>(GetCurrentProcessId()),
											  static_cast<const void*>(this), hexDigest(slashed).Ptr());
	}
	return result;
}

void CModelDataCache::GetModelData(const ZObj::CUnicodeString& name, int flags, const CModelDataReader& reader,
								   ZObj::CPtr<ZObj::IObject>& result, int age)
{
	// 1. The creator's memory manager is current for the call.
	ZObj::CMemoryManagerSwitcher switcher(creatorMemory);
	// 2. Usage age and model memory.
	const int usageAge = (flags & MDF_Pinned) != 0 ? PinnedAge : age;
	ZObj::IMemoryManager* memory = (flags & MDF_CreatorMemory) != 0 ? creatorMemory : &modelHeap;
	// 3. The table.
	CTable& table = tableFor(flags);

	if ((flags & MDF_NoCaching) != 0) {
		// 4. Look up; load a miss without storing it.
		if (!lookup(table, name, result)) {
			LoadModelData(name, reader, memory, result);
		}
	} else {
		if ((flags & MDF_PerThread) != 0) {
			// 5. The thread's own table needs no lock.
			if (!lookup(table, name, result)) {
				LoadModelData(name, reader, memory, result);
				store(table, name, result);
			}
		} else if (!lookup(table, name, result)) {
			// 6. The shared table: one loader per name, the others wait and find its result.
			CMutex loadMutex(LoadMutexName(name), false, static_cast<LPSECURITY_ATTRIBUTES>(nullptr));
			const bool locked = loadMutex.Lock(INFINITE);
			try {
				if (!lookup(table, name, result)) {
					LoadModelData(name, reader, memory, result);
					store(table, name, result);
				}
			} catch (...) {
				if (locked) {
					try {
						loadMutex.Unlock();
					} catch (ZObj::CException* exception) {
						exception->Delete();
					}
				}
				throw;
			}
			if (locked) {
				try {
					loadMutex.Unlock();
				} catch (ZObj::CException* exception) {
					exception->Delete();
				}
			}
		}
		// 7. The calling thread's usage.
		if (!result.IsNull()) {
			recordUsage(result, usageAge);
		}
	}
	// 8. A miss may be an error.
	if ((flags & MDF_ThrowIfMissing) != 0 && result.IsNull()) {
		ZObj::ThrowFileException(ZObj::FEK_FileNotFound, name);
	}
}

void CModelDataCache::recordUsage(ZObj::IObject* object, int age)
{
	CThreadTable& table = threadTable();
	CThreadTable::CUsage* usage = table.Usage.Lookup(object);
	if (usage != nullptr) {
		if (age < usage->Age) {
			usage->Age = age;
		}
		return;
	}
	CThreadTable::CUsage& added = table.Usage.GetOrCreate(object);
	added.Object = object;
	added.Age = age;
}

void CModelDataCache::LoadModelData(const ZObj::CUnicodeString& name, const CModelDataReader& reader,
									ZObj::IMemoryManager* memory, ZObj::CPtr<ZObj::IObject>& result)
{
	ZObj::CPtr<CModelDataLocator::ILocation> location = Locate(name);
	if (location.IsNull()) {
		return;
	}
	ZOBJ_ASSERT(!reader.IsEmpty());
	{
		ZObj::CMemoryManagerSwitcher switcher(memory);
		reader(location->GetFile(), result);
	}
	location.Release();
}

ZObj::CPtr<CModelDataLocator> CModelDataCache::GetLocator()
{
	CLockGuard guard(cacheLock);
	if (locator.IsNull()) {
		ZObj::CMemoryManagerSwitcher switcher(creatorMemory);
		ZObj::CPtr<CModelDataLocator> created(new CModelDataLocator);
		RegisterLocations(*created);
		locator = created;
	}
	return locator;
}

ZObj::CPtr<CModelDataLocator::ILocation> CModelDataCache::Locate(const ZObj::CUnicodeString& name)
{
	ZObj::CPtr<CModelDataLocator> current = GetLocator();
	return current->Find(name);
}

bool CModelDataCache::replaceLocator(CModelDataLocator* expected, CModelDataLocator* replacement)
{
	ZOBJ_ASSERT(expected != nullptr && replacement != nullptr);
	CLockGuard guard(cacheLock);
	if (locator.Ptr() != expected) {
		return false;
	}
	locator = replacement;
	return true;
}

void CModelDataCache::changeLocator(void (CModelDataLocator::*change)(const ZObj::CUnicodeString&),
									const ZObj::CUnicodeString& argument)
{
	ZObj::CMemoryManagerSwitcher switcher(creatorMemory);
	for (;;) {
		ZObj::CPtr<CModelDataLocator> current = GetLocator();
		ZObj::CPtr<CModelDataLocator> copy(new CModelDataLocator(*current));
		((*copy).*change)(argument);
		if (replaceLocator(current, copy)) {
			return;
		}
	}
}

void CModelDataCache::AddLocation(const ZObj::CUnicodeString& path)
{
	changeLocator(&CModelDataLocator::AddPackage, path);
}

void CModelDataCache::AddDescription(const ZObj::CUnicodeString& text)
{
	changeLocator(&CModelDataLocator::AddDescriptionText, text);
}

void CModelDataCache::ResetLocator()
{
	ZObj::CPtr<CModelDataLocator> dropped;
	{
		CLockGuard guard(cacheLock);
		dropped = locator;
		locator = nullptr;
	}
}

bool CModelDataCache::HasTag(const ZObj::CUnicodeString& name, const ZObj::CUnicodeString& tag)
{
	return GetLocator()->HasTag(name, tag);
}

void CModelDataCache::GetTags(const ZObj::CUnicodeString& name, ZObj::CArray<ZObj::CUnicodeString>& tags)
{
	GetLocator()->GetTags(name, tags);
}

void CModelDataCache::GetNamesWithTag(const ZObj::CUnicodeString& tag, ZObj::CArray<ZObj::CUnicodeString>& names)
{
	GetLocator()->GetNamesWithTag(tag, names);
}

void CModelDataCache::purge(CTable& table, bool removeMisses)
{
	const bool shared = &table == sharedTable;
	int smallestCount = MaxAge;
	for (;;) {
		// Released after the lock, since destroying a model may drop the last outside references of more.
		ZObj::CArray<ZObj::CPtr<ZObj::IObject>> removed;
		bool anyRemoved = false;
		bool shrank = false;
		{
			CLockGuard guard(cacheLock, shared);
			ZObj::THashPosition position = table.Entries.GetFirstPosition();
			while (position != nullptr) {
				const ZObj::THashPosition next = table.Entries.GetNextPosition(position);
				const ZObj::CPtr<ZObj::IObject>& value = table.Entries.GetValue(position);
				if ((value.IsNull() && removeMisses) || (!value.IsNull() && value->RefCount() == 1)) {
					const bool named = table.Names.Delete(CFileNameKey(table.Entries.GetKey(position)));
					ZOBJ_ASSERT(named);
					removed.Add(value);
					table.Entries.DeleteAt(position);
					anyRemoved = true;
				}
				position = next;
			}
			table.CheckSizes();
			if (table.Entries.Size() < smallestCount) {
				smallestCount = table.Entries.Size();
				shrank = true;
			}
		}
		removed.DeleteAll();
		if (!anyRemoved || !shrank) {
			return;
		}
	}
}

void CModelDataCache::ReleaseUnusedModelData(int maxAge, int ageStep)
{
	ZObj::CMemoryManagerSwitcher switcher(creatorMemory);
	CThreadTable& table = threadTable();
	ZOBJ_ASSERT(ageStep >= 0);
	ZObj::THashPosition position = table.Usage.GetFirstPosition();
	while (position != nullptr) {
		const ZObj::THashPosition next = table.Usage.GetNextPosition(position);
		CThreadTable::CUsage& usage = table.Usage.GetValue(position);
		if (usage.Age >= maxAge) {
			table.Usage.DeleteAt(position);
		} else if (usage.Age != PinnedAge) {
			// Ages stop at the largest age instead of wrapping round to young or pinned ones.
			usage.Age = usage.Age > MaxAge - ageStep ? MaxAge : usage.Age + ageStep;
		}
		position = next;
	}
	const bool removeMisses = maxAge == PinnedAge;
	purge(table.Table, removeMisses);
	purge(*sharedTable, removeMisses);
}

void CModelDataCache::ReleaseAllModelData()
{
	ReleaseUnusedModelData(PinnedAge, 0);
}

int CModelDataCache::GetModelDataAge(ZObj::IObject* object)
{
	ZObj::CMemoryManagerSwitcher switcher(creatorMemory);
	const CThreadTable::CUsage* usage = threadTable().Usage.Lookup(object);
	return usage != nullptr ? usage->Age : MaxAge;
}

void CModelDataCache::SetModelDataAge(ZObj::IObject* object, int age)
{
	ZObj::CMemoryManagerSwitcher switcher(creatorMemory);
	CThreadTable::CUsage& usage = threadTable().Usage.GetOrCreate(object);
	usage.Object = object;
	usage.Age = age;
}

} // namespace Morvane
