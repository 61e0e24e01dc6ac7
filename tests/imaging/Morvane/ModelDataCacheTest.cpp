#include "Morvane/src/ModelDataCache.h"

#include "MorvaneTestTools.h"

#include <ZObj/FileSystem.h>

#include <atomic>
#include <chrono>
#include <thread>

using Morvane::CModelDataCache;
using Morvane::CModelDataReader;
using namespace MorvaneTest;

namespace {

// A model: the bytes of its file.
class CModel : public ZObj::IObject {
public:
	std::string Bytes;
};

// A loader as the imaging library builds them: an object with the cache beside it, one folder as its
// location, counting how often it registers locations and loads.
class CTestLoader : public ZObj::IObject, public CModelDataCache {
public:
	explicit CTestLoader(const std::string& folder) : folder(folder) {}
	~CTestLoader() override {}

	void RegisterLocations(Morvane::CModelDataLocator& locator) override
	{
		registrations++;
		locator.AddPackage(Wide(folder));
	}
	void LoadModelData(const ZObj::CUnicodeString& name, const CModelDataReader& reader, ZObj::IMemoryManager* memory,
					   ZObj::CPtr<ZObj::IObject>& result) override
	{
		loads++;
		CModelDataCache::LoadModelData(name, reader, memory, result);
	}

	std::atomic<int> registrations{0};
	std::atomic<int> loads{0};

private:
	std::string folder;
};

// Reads a whole file into a new model, slowly enough that two threads overlap.
struct CSlowReader {
	std::atomic<int> calls{0};
	void operator()(ZObj::CBaseFile& file, ZObj::CPtr<ZObj::IObject>& result)
	{
		calls++;
		std::this_thread::sleep_for(std::chrono::milliseconds(30));
		ZObj::CPtr<CModel> model(new CModel);
		char buffer[256];
		for (int read = file.Read(buffer, sizeof(buffer)); read > 0; read = file.Read(buffer, sizeof(buffer))) {
			model->Bytes.append(buffer, static_cast<size_t>(read));
		}
		result = model.Ptr();
	}
};

class ModelDataCacheTest : public testing::Test {
protected:
	CScratchFolder folder;
	ZObj::CPtr<CTestLoader> loader;
	CSlowReader readerState;
	CModelDataReader reader = CModelDataReader::Of(readerState);

	void SetUp() override
	{
		folder.Write("a.model", "model a");
		folder.Write("b.model", "model b");
		loader = new CTestLoader(folder.Path());
	}

	ZObj::CPtr<ZObj::IObject> get(const wchar_t* name, int flags, int age = 0)
	{
		ZObj::CPtr<ZObj::IObject> result;
		loader->GetModelData(name, flags, reader, result, age);
		return result;
	}
};

TEST_F(ModelDataCacheTest, SharedLoadsOncePerName)
{
	ZObj::CPtr<ZObj::IObject> results[4];
	std::thread threads[4];
	for (int i = 0; i < 4; i++) {
		threads[i] = std::thread([this, &results, i] { results[i] = get(L"a.model", Morvane::MDF_ThrowIfMissing); });
	}
	for (std::thread& thread : threads) {
		thread.join();
	}
	EXPECT_EQ(readerState.calls, 1);
	for (const auto& result : results) {
		EXPECT_EQ(result.Ptr(), results[0].Ptr());
	}
	EXPECT_EQ(dynamic_cast<CModel*>(results[0].Ptr())->Bytes, "model a");
	EXPECT_EQ(loader->registrations, 1);
}

TEST_F(ModelDataCacheTest, PerThreadTablesLoadPerThread)
{
	ZObj::CPtr<ZObj::IObject> first;
	ZObj::CPtr<ZObj::IObject> second;
	std::thread one([&] { first = get(L"a.model", Morvane::MDF_PerThread); });
	std::thread two([&] { second = get(L"a.model", Morvane::MDF_PerThread); });
	one.join();
	two.join();
	EXPECT_EQ(readerState.calls, 2);
	EXPECT_NE(first.Ptr(), second.Ptr());
	// The same thread asking again finds its own.
	ZObj::CPtr<ZObj::IObject> mine = get(L"b.model", Morvane::MDF_PerThread);
	EXPECT_EQ(get(L"b.model", Morvane::MDF_PerThread).Ptr(), mine.Ptr());
	EXPECT_EQ(readerState.calls, 3);
}

TEST_F(ModelDataCacheTest, MissesAreCachedUntilReleased)
{
	EXPECT_TRUE(get(L"missing.model", 0).IsNull());
	EXPECT_TRUE(get(L"missing.model", 0).IsNull());
	EXPECT_EQ(loader->loads, 1);
	EXPECT_EQ(ErrorOf([&] { get(L"missing.model", Morvane::MDF_ThrowIfMissing); }), "file 2");
	EXPECT_EQ(ErrorTextOf([&] { get(L"missing.model", Morvane::MDF_ThrowIfMissing); }).find("missing.model") !=
				  std::string::npos,
			  true);
	EXPECT_EQ(loader->loads, 1);
	loader->ReleaseAllModelData();
	EXPECT_TRUE(get(L"missing.model", 0).IsNull());
	EXPECT_EQ(loader->loads, 2);
}

TEST_F(ModelDataCacheTest, NoCachingLoadsEveryTime)
{
	EXPECT_FALSE(get(L"a.model", Morvane::MDF_NoCaching).IsNull());
	EXPECT_FALSE(get(L"a.model", Morvane::MDF_NoCaching).IsNull());
	EXPECT_EQ(readerState.calls, 2);
	ZObj::CPtr<ZObj::IObject> cached = get(L"a.model", 0);
	EXPECT_EQ(get(L"a.model", Morvane::MDF_NoCaching).Ptr(), cached.Ptr());
	EXPECT_EQ(readerState.calls, 3);
	EXPECT_EQ(loader->GetModelDataAge(cached), 0);
}

TEST_F(ModelDataCacheTest, TwoSpellingsOfOneFileNameCannotBothBeStored)
{
	// Found models and cached misses alike, with letters beyond ASCII and either kind of slash; each in
	// a cache of its own, since the failed store stays in the table.
	const struct {
		const wchar_t* first;
		const wchar_t* second;
		bool found;
	} spellings[] = {{L"a.model", L"A.MODEL", true},
					 {L"\u00e9.model", L"\u00c9.MODEL", false},
					 {L"\u03c2.model", L"\u03a3.model", false},
					 {L"sub\\x.model", L"SUB/X.model/", false}};
	for (const auto& item : spellings) {
		ASSERT_EQ(ZObj::FileSystem::CmpNames(item.first, item.second), 0);
		loader = new CTestLoader(folder.Path());
		EXPECT_EQ(get(item.first, 0).IsNull(), !item.found) << Narrow(item.first);
		EXPECT_EQ(ErrorOf([&] { get(item.second, 0); }), "internal") << Narrow(item.second);
	}
}

TEST_F(ModelDataCacheTest, LoadMutexNames)
{
	EXPECT_EQ(Narrow(loader->LoadMutexName(L"a\\b")), Narrow(loader->LoadMutexName(L"a/b")));
	EXPECT_EQ(Narrow(loader->LoadMutexName(L"x")).find("Velmora.Scrivo.RecPage.ModelDataLoad."), 0u);
	const ZObj::CUnicodeString longName(L'n', 1000);
	const ZObj::CUnicodeString shortened = loader->LoadMutexName(longName);
	EXPECT_LE(shortened.Length(), 260);
	EXPECT_NE(Narrow(shortened), Narrow(loader->LoadMutexName(ZObj::CUnicodeString(L'n', 999))));
	// A long name still loads.
	EXPECT_TRUE(get(longName, 0).IsNull());
}

TEST_F(ModelDataCacheTest, AgeingReleasesUnusedModels)
{
	{
		ZObj::CPtr<ZObj::IObject> model = get(L"a.model", 0);
		EXPECT_EQ(model->RefCount(), 3); // the table, the thread's usage and ours
	}
	loader->ReleaseUnusedModelData(1, 1);
	ZObj::CPtr<ZObj::IObject> again = get(L"a.model", Morvane::MDF_NoCaching);
	EXPECT_EQ(loader->GetModelDataAge(again), 1);
	again.Release();
	EXPECT_EQ(readerState.calls, 1);
	loader->ReleaseUnusedModelData(1, 1);
	// Gone from the tables: the next request reads the file again.
	get(L"a.model", 0);
	EXPECT_EQ(readerState.calls, 2);

	ZObj::CPtr<ZObj::IObject> pinned = get(L"b.model", Morvane::MDF_Pinned);
	EXPECT_EQ(loader->GetModelDataAge(pinned), CModelDataCache::PinnedAge);
	ZObj::IObject* address = pinned.Ptr();
	pinned.Release();
	for (int i = 0; i < 3; i++) {
		loader->ReleaseUnusedModelData(0, 5);
	}
	EXPECT_EQ(get(L"b.model", 0).Ptr(), address);
	EXPECT_EQ(ErrorOf([&] { loader->ReleaseUnusedModelData(1, -1); }), "internal");
	ZObj::CPtr<CModel> stranger(new CModel);
	EXPECT_EQ(loader->GetModelDataAge(stranger), 2147483647);
	loader->SetModelDataAge(stranger, 7);
	EXPECT_EQ(loader->GetModelDataAge(stranger), 7);
	loader->ReleaseAllModelData();
	EXPECT_EQ(loader->GetModelDataAge(stranger), 2147483647);
	EXPECT_EQ(stranger->RefCount(), 1);

	// Ageing near the largest age stops there rather than wrapping round, and the next pass removes it.
	loader->SetModelDataAge(stranger, 2147483600);
	loader->ReleaseUnusedModelData(2147483647, 1000);
	EXPECT_EQ(loader->GetModelDataAge(stranger), 2147483647);
	loader->ReleaseUnusedModelData(2147483647, 1000);
	EXPECT_EQ(stranger->RefCount(), 1);
}

TEST_F(ModelDataCacheTest, LocatorChangesAreCopiesOnWrite)
{
	loader->GetLocator();
	EXPECT_EQ(loader->registrations, 1);
	loader->ResetLocator();
	EXPECT_TRUE(get(L"b.model", 0) != nullptr);
	EXPECT_EQ(loader->registrations, 2);

	ZObj::CPtr<Morvane::CModelDataLocator> before = loader->GetLocator();
	std::system(("mkdir -p '" + folder.File("extra") + "'").c_str());
	folder.Write("extra/c.model", "model c");
	loader->AddLocation(Wide(folder.File("extra")));
	EXPECT_NE(loader->GetLocator().Ptr(), before.Ptr());
	EXPECT_TRUE(before->Find(L"c.model").IsNull());
	ZObj::CPtr<ZObj::IObject> c = get(L"c.model", 0);
	ASSERT_FALSE(c.IsNull());
	EXPECT_EQ(dynamic_cast<CModel*>(c.Ptr())->Bytes, "model c");

	loader->AddDescription(L"Redirects: {d.model: c.model}\nTags: {small: [c.model]}\n");
	EXPECT_TRUE(loader->HasTag(L"c.model", L"small"));
	ZObj::CArray<ZObj::CUnicodeString> names;
	loader->GetNamesWithTag(L"small", names);
	EXPECT_EQ(names.Size(), 1);
	EXPECT_FALSE(loader->Locate(L"d.model").IsNull());
	EXPECT_EQ(loader->registrations, 2);
}

TEST_F(ModelDataCacheTest, AnEmptyReaderIsAnInternalError)
{
	ZObj::CPtr<ZObj::IObject> result;
	EXPECT_EQ(ErrorOf([&] { loader->GetModelData(L"a.model", 0, CModelDataReader(), result, 0); }), "internal");
	// Nothing was stored: a real reader loads it next.
	EXPECT_FALSE(get(L"a.model", 0).IsNull());
}

} // namespace
