#pragma once
// Model files loaded once by name and handed to every later caller. The cache knows no file format: the
// caller's reader turns the opened file into a model object. Where a name is found is the business of
// the model-data locator, which the cache builds on first use and lets the derived loader fill.
//
// Any thread may call any operation. Loading one name into the shared table is serialised by a named
// mutex of that name, so the reader runs once per name and process; different names load in parallel.
// No file is read under the cache's own lock.

#include "Morvane/src/ModelDataLocator.h"

#include <Corvin/Corvin.h>
#include <ZObj/MemoryManagers.h>
#include <ZObj/ThreadData.h>

#include <atomic>

namespace Morvane {

// Bits of the flags of CModelDataCache::GetModelData.
enum TModelDataFlags {
	// A name that no location holds raises the file exception (kind 2) instead of leaving the result null.
	MDF_ThrowIfMissing = 0x1,
	// The calling thread's own table instead of the shared one; no load mutex.
	MDF_PerThread = 0x2,
	// Look the name up, but load a miss without storing it or recording its use; no load mutex.
	MDF_NoCaching = 0x4,
	// Record the use as pinned: ageing never releases it.
	MDF_Pinned = 0x8,
	// Allocate the model from the creator's memory manager instead of the cache's model heap.
	MDF_CreatorMemory = 0x10
};

// Reads one model from an opened file into the result holder. A reader reads the model completely and
// keeps no reference to the file, which closes when the load ends.
class CModelDataReader {
public:
	typedef void (*TFunction)(void* context, ZObj::CBaseFile& file, ZObj::CPtr<ZObj::IObject>& result);

	CModelDataReader() : function(nullptr), context(nullptr) {}
	CModelDataReader(TFunction _function, void* _context) : function(_function), context(_context) {}
	// A reader over any callable taking (ZObj::CBaseFile&, ZObj::CPtr<ZObj::IObject>&); the callable must
	// outlive the reader.
	template <class F> static CModelDataReader Of(F& callable)
	{
		return CModelDataReader([](void* c, ZObj::CBaseFile& file,
								   ZObj::CPtr<ZObj::IObject>& result) { (*static_cast<F*>(c))(file, result); },
								&callable);
	}

	bool IsEmpty() const { return function == nullptr; }
	void operator()(ZObj::CBaseFile& file, ZObj::CPtr<ZObj::IObject>& result) const { function(context, file, result); }

private:
	TFunction function;
	void* context;
};

class MORVANE_API CModelDataCache {
public:
	// The usage age of a pinned entry.
	static constexpr int PinnedAge = -2147483647 - 1;

	CModelDataCache();
	// Not virtual: each derived loader's destructor runs it.
	~CModelDataCache();
	CModelDataCache(const CModelDataCache&) = delete;
	CModelDataCache& operator=(const CModelDataCache&) = delete;

	// Fills the new locator; the base adds nothing. Runs under the cache lock and may only add locations.
	virtual void RegisterLocations(CModelDataLocator& locator);
	// Finds the name and lets the reader read it with the given memory manager current.
	virtual void LoadModelData(const ZObj::CUnicodeString& name, const CModelDataReader& reader,
							   ZObj::IMemoryManager* memory, ZObj::CPtr<ZObj::IObject>& result);

	// The model of the name, or null when no location holds it (cached as a miss). `age` is the usage age
	// recorded for the calling thread.
	void GetModelData(const ZObj::CUnicodeString& name, int flags, const CModelDataReader& reader,
					  ZObj::CPtr<ZObj::IObject>& result, int age);

	ZObj::CPtr<CModelDataLocator> GetLocator();
	ZObj::CPtr<CModelDataLocator::ILocation> Locate(const ZObj::CUnicodeString& name);
	// Change the locator copy-on-write: a published locator is never changed in place.
	void AddLocation(const ZObj::CUnicodeString& path);
	void AddDescription(const ZObj::CUnicodeString& text);
	void ResetLocator();
	bool HasTag(const ZObj::CUnicodeString& name, const ZObj::CUnicodeString& tag);
	void GetTags(const ZObj::CUnicodeString& name, ZObj::CArray<ZObj::CUnicodeString>& tags);
	void GetNamesWithTag(const ZObj::CUnicodeString& tag, ZObj::CArray<ZObj::CUnicodeString>& names);

	// Ages the calling thread's usage: entries at or above maxAge go, the others grow by ageStep; then
	// models that only the tables hold are released (and cached misses when maxAge is PinnedAge).
	void ReleaseUnusedModelData(int maxAge, int ageStep);
	void ReleaseAllModelData();
	// The calling thread's age of the object; 2147483647 when it has none.
	int GetModelDataAge(ZObj::IObject* object);
	void SetModelDataAge(ZObj::IObject* object, int age);

	// The name of the named mutex that serialises loading the model name into this cache.
	ZObj::CUnicodeString LoadMutexName(const ZObj::CUnicodeString& name) const;

	class CTable;
	class CThreadTable;

private:
	ZObj::IMemoryManager* creatorMemory;
	// Models live here unless the caller asks for the creator's memory; several threads may load at once.
	ZObj::CThreadSafeAllocator<ZObj::CHeapManager> modelHeap;
	mutable CRITICAL_SECTION cacheLock;
	ZObj::CPtr<CModelDataLocator> locator;
	CTable* sharedTable;
	// Per-thread tables: a thread-data slot with each thread's table, and the list of all of them.
	std::atomic<ZObj::CThreadDataStorage*> threadSlot;
	ZObj::CArray<CThreadTable*> threadTables;
	CRITICAL_SECTION threadTablesLock;

	CTable& tableFor(int flags);
	CThreadTable& threadTable();
	bool lookup(CTable& table, const ZObj::CUnicodeString& name, ZObj::CPtr<ZObj::IObject>& result);
	void store(CTable& table, const ZObj::CUnicodeString& name, const ZObj::CPtr<ZObj::IObject>& value);
	void recordUsage(ZObj::IObject* object, int age);
	void purge(CTable& table, bool removeMisses);
	bool replaceLocator(CModelDataLocator* expected, CModelDataLocator* replacement);
	// Applies `change` to a copy of the current locator and puts the copy in its place, starting over while
	// another thread replaced the locator meanwhile.
	void changeLocator(void (CModelDataLocator::*change)(const ZObj::CUnicodeString&),
					   const ZObj::CUnicodeString& argument);
	static void threadEnded(void* table);
};

} // namespace Morvane
