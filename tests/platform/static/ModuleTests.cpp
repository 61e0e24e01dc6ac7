// Library start-up through the static part: the engine library and a probe library built the same way.

#include <Corvin/Corvin.h>
#include <ZObj/Exceptions.h>
#include <ZObj/FileSystem.h>
#include <ZObj/Memory.h>
#include <ZObj/Module.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

namespace {

const char ProbePath[] = LECTRA_LIB_DIR "/libstaticprobe.so";

TEST(StaticPartModule, EngineLibraryRegistersItself)
{
	// Loaded here rather than trusted to be loaded with the binary: the linker drops a library none of whose
	// symbols the binary uses (--as-needed), and this test uses none.
	void* engine = dlopen(LECTRA_LIB_DIR "/liblectra.so", RTLD_NOW);
	ASSERT_NE(nullptr, engine) << dlerror();
	HMODULE handle = GetModuleHandleA(LECTRA_LIB_DIR "/liblectra.so");
	EXPECT_EQ(engine, handle);
	BOOL error = TRUE;
	EXPECT_TRUE(Corvin::FindModule(handle, &error));
	EXPECT_FALSE(error);
	EXPECT_TRUE(ZObj::IsModuleRegistered(handle));
	EXPECT_TRUE(ZObj::IsResourceModule(handle));
	wchar_t name[4096];
	ASSERT_GT(Corvin::GetModuleFileName(handle, name, 4096), 0u);
	EXPECT_NE(nullptr, std::wcsstr(name, L"liblectra.so"));
	// Its entry point is exported for the module protocol.
	EXPECT_NE(nullptr, GetProcAddress(handle, "DllMain"));
	dlclose(engine);
}

typedef const char* (*TEvents)();
typedef void (*TSetSink)(char*);
typedef bool (*TStartupError)();
typedef HMODULE (*TModuleHandle)();
typedef const wchar_t* (*TModuleFileName)();

template <class T> T Symbol(void* library, const char* name)
{
	void* symbol = dlsym(library, name);
	EXPECT_NE(nullptr, symbol) << name;
	return reinterpret_cast<T>(symbol);
}

TEST(StaticPartModule, LoadAndUnloadRunItemsInOrder)
{
	void* probe = dlopen(ProbePath, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(nullptr, probe) << dlerror();
	// e: the early item before the module is registered; D: DllMain at load; L: the item after the module
	// item sees the registration; x: the last item fails on purpose.
	EXPECT_STREQ("eDLx", Symbol<TEvents>(probe, "ProbeEvents")());
	EXPECT_TRUE(Symbol<TStartupError>(probe, "ProbeStartupError")());

	HMODULE handle = Symbol<TModuleHandle>(probe, "ProbeModuleHandle")();
	EXPECT_EQ(probe, handle);
	EXPECT_STREQ(ProbePath, std::string(Symbol<TModuleFileName>(probe, "ProbeModuleFileName")(),
										Symbol<TModuleFileName>(probe, "ProbeModuleFileName")() +
											std::wcslen(Symbol<TModuleFileName>(probe, "ProbeModuleFileName")()))
								.c_str());
	BOOL error = FALSE;
	EXPECT_TRUE(Corvin::FindModule(handle, &error));
	// The failing item ran after the registration, so the mark was not known then.
	EXPECT_FALSE(error);
	EXPECT_TRUE(ZObj::IsModuleRegistered(handle));
	EXPECT_TRUE(ZObj::IsResourceModule(handle));

	char unloadEvents[32] = {};
	Symbol<TSetSink>(probe, "ProbeSetUnloadSink")(unloadEvents);
	ASSERT_EQ(0, dlclose(probe));
	// Reverse order, the failed item without its term: M: the late item still sees the registration;
	// d: DllMain at unload; f: the early item last.
	EXPECT_STREQ("Mdf", unloadEvents);
	EXPECT_FALSE(Corvin::FindModule(handle, nullptr));
	EXPECT_FALSE(ZObj::IsModuleRegistered(handle));
	EXPECT_FALSE(ZObj::IsResourceModule(handle));
}

// A manager that counts what passes through it, over the C heap.
class CCountingManager : public ZObj::IMemoryManager {
public:
	void* Alloc(int size) override
	{
		allocations++;
		return std::aligned_alloc(ZObj::BlockAlignment, (static_cast<std::size_t>(size) + ZObj::BlockAlignment - 1) /
															ZObj::BlockAlignment * ZObj::BlockAlignment);
	}
	void Free(void* block) override
	{
		if (block != nullptr) {
			frees++;
		}
		std::free(block);
	}
	int allocations = 0;
	int frees = 0;
};

TEST(StaticPartModule, OperatorNewUsesCurrentManager)
{
	void* probe = dlopen(ProbePath, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(nullptr, probe) << dlerror();
	auto newInt = Symbol<int* (*)(int)>(probe, "ProbeNewInt");
	auto deleteInt = Symbol<void (*)(int*)>(probe, "ProbeDeleteInt");
	auto newArray = Symbol<int* (*)(int)>(probe, "ProbeNewArray");
	auto deleteArray = Symbol<void (*)(int*)>(probe, "ProbeDeleteArray");
	auto newAligned = Symbol<void* (*)()>(probe, "ProbeNewAligned");
	auto deleteAligned = Symbol<void (*)(void*)>(probe, "ProbeDeleteAligned");
	auto newNoThrow = Symbol<void* (*)(std::size_t)>(probe, "ProbeNewNoThrow");
	auto deleteNoThrow = Symbol<void (*)(void*)>(probe, "ProbeDeleteNoThrow");

	CCountingManager manager;
	int* single = nullptr;
	int* array = nullptr;
	void* aligned = nullptr;
	{
		ZObj::CMemoryManagerSwitcher switcher(&manager);
		single = newInt(7);
		array = newArray(100);
		aligned = newAligned();
	}
	EXPECT_EQ(3, manager.allocations);
	EXPECT_EQ(&manager, ZObj::ManagerOfBlock(single));
	EXPECT_EQ(&manager, ZObj::ManagerOfBlock(array));
	EXPECT_EQ(7, *single);
	EXPECT_EQ(0, array[99]);
	EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(aligned) % 64);
	// Freed under the default manager, the blocks still go back to theirs.
	deleteInt(single);
	deleteArray(array);
	deleteAligned(aligned);
	EXPECT_EQ(3, manager.frees);

	// The nothrow form answers null where the plain form would raise the memory exception.
	EXPECT_EQ(nullptr, newNoThrow(SIZE_MAX / 2));
	void* small = newNoThrow(10);
	EXPECT_NE(nullptr, small);
	deleteNoThrow(small);
	dlclose(probe);
}

} // namespace

namespace {

typedef int (*TDataFilePath)(const wchar_t*, const wchar_t*, wchar_t*, int);
typedef int (*TSharedFolders)(const wchar_t*, wchar_t*, int);

TEST(StaticPartModule, DataFilesThroughResourcesDirectory)
{
	char pattern[] = "/tmp/staticpart-data-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(pattern));
	const std::string folder = pattern;
	ASSERT_EQ(0, mkdir((folder + "/patterns").c_str(), 0700));
	FILE* file = fopen((folder + "/patterns/European.rom").c_str(), "wb");
	ASSERT_NE(nullptr, file);
	fclose(file);
	const std::wstring wideFolder(folder.begin(), folder.end());
	ZObj::FileSystem::SetResourcesDir(wideFolder.c_str());
	// A relative folder of a group lies under the resources directory.
	ZObj::SetSharedFilesPath(L"StandardPatterns", L"patterns");

	void* probe = dlopen(ProbePath, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(nullptr, probe) << dlerror();
	wchar_t out[4096];
	Symbol<TDataFilePath>(probe, "ProbeDataFilePath")(L"European.rom", L"StandardPatterns", out, 4096);
	EXPECT_EQ(wideFolder + L"/patterns/European.rom", std::wstring(out));
	Symbol<TDataFilePath>(probe, "ProbeDataFilePath")(L"Missing.rom", L"StandardPatterns", out, 4096);
	EXPECT_EQ(std::wstring(), std::wstring(out));
	Symbol<TSharedFolders>(probe, "ProbeSharedFolders")(L"StandardPatterns", out, 4096);
	EXPECT_EQ(wideFolder + L"/patterns|" + wideFolder + L"#" + wideFolder + L"/patterns", std::wstring(out));
	dlclose(probe);

	ZObj::RemoveSharedFilesPaths(L"StandardPatterns");
	ZObj::FileSystem::SetResourcesDir(L"");
	ZObj::FileSystem::DelTree(wideFolder.c_str());
}

} // namespace
