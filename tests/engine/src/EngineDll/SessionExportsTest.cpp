#include "../../EngineTestSupport.h"

#include <Barcode/FrontEnd/BarcodeModule.h>
#include <BusinessCard/Analysis/BusinessCardAnalyserModule.h>
#include <BusinessCard/FuzzyMatcher/BusinessCardTextMatcherModule.h>
#include <Grinfo/GrinfoModule.h>
#include <LangInfo/LangInfoModule.h>
#include <LcDict/LcDictModule.h>
#include <Manager/ZREmbedModule.h>
#include <Ocr/RecPage/OcrCjkModule.h>
#include <Session/EngineSession.h>
#include <Session/QuentaEngineModule.h>
#include <ZeltObjects/Src/CurrentSession.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace EngineTest;

namespace {

class SessionExportsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ResetAllocator();
		LogTexts().clear();
	}
	void TearDown() override
	{
		EXPECT_EQ(Allocator().Allocs, Allocator().Frees) << "every block taken from the caller goes back";
		EXPECT_EQ(0, Allocator().BadFrees);
	}
};

TEST_F(SessionExportsTest, CreateRefusesMissingCallbacks)
{
	const struct {
		TPavoAllocCallback alloc;
		TPavoFreeCallback free;
	} cases[] = {{nullptr, TestFree}, {TestAlloc, nullptr}, {nullptr, nullptr}};
	for (const auto& c : cases) {
		CEngineSession* session = reinterpret_cast<CEngineSession*>(&session);
		EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoCreateSession(c.alloc, c.free, nullptr, &session));
		EXPECT_EQ(nullptr, session);
	}
	EXPECT_EQ(0, Allocator().Allocs);
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoCreateSession(TestAlloc, TestFree, nullptr, nullptr));
}

TEST_F(SessionExportsTest, CreateWithoutMemoryForTheRecordReturns5)
{
	Allocator().FailAt = 1;
	CEngineSession* session = nullptr;
	EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY, PavoCreateSession(TestAlloc, TestFree, TestLog, &session));
	EXPECT_EQ(nullptr, session);
	EXPECT_EQ(0, Allocator().Frees);
	EXPECT_TRUE(LogTexts().empty());
}

TEST_F(SessionExportsTest, CreateRefusesAMisalignedRecordAndGivesItBack)
{
	Allocator().Misalign = 4;
	CEngineSession* session = nullptr;
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoCreateSession(TestAlloc, TestFree, nullptr, &session));
	EXPECT_EQ(nullptr, session);
	EXPECT_EQ(1, Allocator().Frees);
}

TEST_F(SessionExportsTest, ModuleFailuresDuringCreationFreeEverything)
{
	// Modules live on the creating thread's current manager; failing its n-th allocation fails the n-th
	// module (or a part of one), wherever it is in the order.
	for (int failAt = 1; failAt <= 12; failAt++) {
		ResetAllocator();
		CFailingManager manager(failAt);
		CEngineSession* session = nullptr;
		int result;
		{
			ZObj::CMemoryManagerSwitcher switcher(&manager);
			result = PavoCreateSession(TestAlloc, TestFree, nullptr, &session);
		}
		if (result == PAVO_RESULT_OK) {
			ASSERT_NE(nullptr, session);
			ZObj::CMemoryManagerSwitcher switcher(&manager);
			EXPECT_EQ(PAVO_RESULT_OK, PavoDestroySession(&session));
		} else {
			EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY, result) << failAt;
			EXPECT_EQ(nullptr, session);
		}
		EXPECT_EQ(0, manager.Live()) << failAt;
		EXPECT_EQ(Allocator().Allocs, Allocator().Frees) << failAt;
		EXPECT_EQ(nullptr, GetCurrentSession());
	}
}

// A foundation manager over the C heap that records the order of its allocations and frees.
class CRecordingManager : public ZObj::IMemoryManager {
public:
	void* Alloc(int size) override
	{
		const std::size_t rounded =
			(static_cast<std::size_t>(size) + ZObj::BlockAlignment - 1) / ZObj::BlockAlignment * ZObj::BlockAlignment;
		char* block = static_cast<char*>(std::aligned_alloc(ZObj::BlockAlignment, rounded + ZObj::BlockAlignment));
		allocs.push_back({block, size});
		return block;
	}
	void Free(void* block) override
	{
		if (block != nullptr) {
			frees.push_back(block);
			std::free(block);
		}
	}
	// The allocation (0-based) whose block holds the object at `object`; -1 when none does.
	int AllocIndexOf(const void* object) const
	{
		for (std::size_t i = 0; i < allocs.size(); i++) {
			const char* begin = allocs[i].first;
			if (object > begin && object < begin + allocs[i].second + ZObj::BlockAlignment) {
				return static_cast<int>(i);
			}
		}
		return -1;
	}
	void* Block(int index) const { return allocs[index].first; }
	// The position of a block among the frees; -1 when it was not freed.
	int FreeIndexOf(const void* block) const
	{
		auto found = std::find(frees.begin(), frees.end(), block);
		return found == frees.end() ? -1 : static_cast<int>(found - frees.begin());
	}

private:
	std::vector<std::pair<char*, int>> allocs;
	std::vector<void*> frees;
};

TEST_F(SessionExportsTest, ModulesAreCreatedInOrderAndDeletedInReverseOwnerOrder)
{
	CRecordingManager manager;
	CEngineSession* session = nullptr;
	{
		ZObj::CMemoryManagerSwitcher switcher(&manager);
		ASSERT_EQ(PAVO_RESULT_OK, PavoCreateSession(TestAlloc, TestFree, nullptr, &session));
	}
	// Creation order: the C API layer's module comes after the dictionaries, the CJK recognizer's last.
	const std::vector<std::pair<const char*, const void*>> created = {
		{"barcode", &session->BarcodeModule.Get()},
		{"text matcher", &session->BusinessCardTextMatcherModule.Get()},
		{"card analyser", &session->BusinessCardAnalyserModule.Get()},
		{"recognition engine", &session->ZREmbedModule.Get()},
		{"letter codes", &session->GrinfoModule.Get()},
		{"language tables", &session->LangInfoModule.Get()},
		{"dictionaries", &session->LcDictModule.Get()},
		{"C API layer", &session->QuentaEngineModule.Get()},
		{"CJK recognizer", &session->OcrCjkModule.Get()},
	};
	std::map<std::string, void*> blocks;
	int previous = -1;
	for (const auto& module : created) {
		const int index = manager.AllocIndexOf(module.second);
		ASSERT_GT(index, previous) << module.first << " is built on the creating thread's manager, in order";
		previous = index;
		blocks[module.first] = manager.Block(index);
	}

	{
		ZObj::CMemoryManagerSwitcher switcher(&manager);
		ASSERT_EQ(PAVO_RESULT_OK, PavoDestroySession(&session));
	}
	// Deletion runs backwards through the owners' declaration order, which is not the creation order.
	const char* const deleted[] = {"C API layer",	"recognition engine", "CJK recognizer",
								   "dictionaries",	"language tables",	  "letter codes",
								   "card analyser", "text matcher",		  "barcode"};
	previous = -1;
	for (const char* name : deleted) {
		const int index = manager.FreeIndexOf(blocks[name]);
		ASSERT_GT(index, previous) << name;
		previous = index;
	}
}

TEST_F(SessionExportsTest, NewSessionHasEmptyLastErrorAndFourThreads)
{
	CTestSession session;
	EXPECT_EQ(L"", session.LastError());
	int threads = 0;
	EXPECT_EQ(PAVO_RESULT_OK, PavoGetRecognizerThreadsCount(session, &threads));
	EXPECT_EQ(4, threads);
	EXPECT_EQ(nullptr, GetCurrentSession());
}

TEST_F(SessionExportsTest, DestroyTwiceThroughOneVariable)
{
	CEngineSession* session = nullptr;
	ASSERT_EQ(PAVO_RESULT_OK, PavoCreateSession(TestAlloc, TestFree, nullptr, &session));
	EXPECT_EQ(PAVO_RESULT_OK, PavoDestroySession(&session));
	EXPECT_EQ(nullptr, session);
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoDestroySession(&session));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoDestroySession(nullptr));
}

TEST_F(SessionExportsTest, DestroyReturnsTheBlocksTheSessionHolderStillHolds)
{
	CEngineSession* session = nullptr;
	ASSERT_EQ(PAVO_RESULT_OK, PavoCreateSession(TestAlloc, TestFree, nullptr, &session));
	session->HolderManager.Alloc(100);
	session->HolderManager.Alloc(7);
	EXPECT_EQ(3, Allocator().Allocs - Allocator().Frees);
	EXPECT_EQ(PAVO_RESULT_OK, PavoDestroySession(&session));
}

TEST_F(SessionExportsTest, AllocMemoryChecksAndResults)
{
	CTestSession session(TestLog);
	void* block = reinterpret_cast<void*>(&block);

	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, PavoAllocMemory(nullptr, 16, &block));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, 0, &block));
	EXPECT_EQ(L"`size` argument is less or equal to zero.", session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, -3, nullptr));
	EXPECT_EQ(L"`size` argument is less or equal to zero.", session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, 3, nullptr));
	EXPECT_EQ(L"`ptr` argument is null.", session.LastError());

	ASSERT_EQ(PAVO_RESULT_OK, PavoAllocMemory(session, 24, &block));
	EXPECT_EQ(24, Allocator().Sizes.back());
	EXPECT_EQ(L"`ptr` argument is null.", session.LastError()) << "success leaves the text alone";
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, block));

	Allocator().FailAt = static_cast<int>(Allocator().Sizes.size()) + 1;
	EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY, PavoAllocMemory(session, 24, &block));
	EXPECT_EQ(nullptr, block);
	EXPECT_EQ(L"Not enough memory.", session.LastError());

	const std::vector<std::wstring> expectedLog = {L"`size` argument is less or equal to zero.",
												   L"`size` argument is less or equal to zero.",
												   L"`ptr` argument is null.", L"Not enough memory."};
	EXPECT_EQ(expectedLog, LogTexts());
}

TEST_F(SessionExportsTest, AllocMemoryRefusesMisalignedBlocksAndGivesThemBack)
{
	CTestSession session;
	const int freesBefore = Allocator().Frees;
	Allocator().Misalign = 4;
	void* block = nullptr;
	EXPECT_EQ(PAVO_RESULT_OK, PavoAllocMemory(session, 4, &block)) << "blocks under 8 bytes are not checked";
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, block));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, 8, &block));
	EXPECT_EQ(L"Alloc function must return pointers aligned to sizeof(void*) bytes: 8 bytes for 32-bit OS and 16 "
			  L"bytes for 64-bit OS.",
			  session.LastError());
	EXPECT_EQ(freesBefore + 2, Allocator().Frees) << "the refused block went back";
	if (sizeof(void*) == 8) {
		Allocator().Misalign = 8;
		EXPECT_EQ(PAVO_RESULT_OK, PavoAllocMemory(session, 8, &block));
		EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, block));
		EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, 16, &block));
	}
	Allocator().Misalign = 0;
}

TEST_F(SessionExportsTest, FreeMemoryAndLastErrorWithoutSession)
{
	CTestSession session;
	const int freesBefore = Allocator().Frees;
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, nullptr));
	EXPECT_EQ(freesBefore, Allocator().Frees);
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoFreeMemory(nullptr, nullptr));
	const wchar_t* text = nullptr;
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoGetLastErrorMessage(nullptr, &text));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoGetLastErrorMessage(session, nullptr));
	EXPECT_EQ(nullptr, text);
}

TEST_F(SessionExportsTest, VersionNeedsNoSession)
{
	int numbers[4] = {};
	PavoGetVersionInfo(&numbers[0], &numbers[1], &numbers[2], &numbers[3]);
	EXPECT_EQ(1, numbers[0]);
	EXPECT_EQ(0, numbers[1]);
	EXPECT_EQ(12, numbers[2]);
	EXPECT_EQ(168760, numbers[3]);
}

TEST_F(SessionExportsTest, FunctionsWithoutTheFrameTraceAndLogNothingAndKeepTheCurrentSession)
{
	CTestSession session(TestLog);
	void* block = nullptr;
	ASSERT_EQ(PAVO_RESULT_OK, PavoAllocMemory(session, 32, &block));
	ASSERT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, 0, &block));
	LogTexts().clear();

	const auto createAndDestroy = [](int failAt, ZObj::IMemoryManager* moduleManager) {
		Allocator().FailAt = failAt == 0 ? 0 : static_cast<int>(Allocator().Sizes.size()) + failAt;
		CEngineSession* created = nullptr;
		int result;
		{
			ZObj::CMemoryManagerSwitcher switcher(moduleManager);
			result = PavoCreateSession(TestAlloc, TestFree, TestLog, &created);
		}
		Allocator().FailAt = 0;
		if (result == PAVO_RESULT_OK) {
			ZObj::CMemoryManagerSwitcher switcher(moduleManager);
			result = PavoDestroySession(&created);
		}
		return result;
	};
	CFailingManager failingModules(1);
	const struct {
		const char* name;
		std::function<int()> call;
		int result;
	} cases[] = {
		{"create and destroy", [&] { return createAndDestroy(0, nullptr); }, PAVO_RESULT_OK},
		{"create without memory", [&] { return createAndDestroy(1, nullptr); }, PAVO_RESULT_NOT_ENOUGH_MEMORY},
		{"create with a failing module", [&] { return createAndDestroy(0, &failingModules); },
		 PAVO_RESULT_NOT_ENOUGH_MEMORY},
		{"create without callbacks",
		 [] {
			 CEngineSession* created = nullptr;
			 return PavoCreateSession(nullptr, TestFree, TestLog, &created);
		 },
		 PAVO_RESULT_INVALID_ARGUMENTS},
		{"destroy a null handle",
		 [] {
			 CEngineSession* none = nullptr;
			 return PavoDestroySession(&none);
		 },
		 PAVO_RESULT_INVALID_ARGUMENTS},
		{"free", [&] { return PavoFreeMemory(session, block); }, PAVO_RESULT_OK},
		{"free without session", [] { return PavoFreeMemory(nullptr, nullptr); }, PAVO_RESULT_INVALID_ARGUMENTS},
		{"last error",
		 [&] {
			 const wchar_t* text = nullptr;
			 return PavoGetLastErrorMessage(session, &text);
		 },
		 PAVO_RESULT_OK},
		{"version",
		 [] {
			 int numbers[4];
			 PavoGetVersionInfo(&numbers[0], &numbers[1], &numbers[2], &numbers[3]);
			 return PAVO_RESULT_OK;
		 },
		 PAVO_RESULT_OK},
	};
	// A session another call left current must survive every one of them.
	CEngineSession* const outer = session.Get();
	for (const auto& c : cases) {
		CTraceRecorder trace;
		SetCurrentSession(outer);
		EXPECT_EQ(c.result, c.call()) << c.name;
		EXPECT_EQ(outer, GetCurrentSession()) << c.name;
		EXPECT_TRUE(trace.Lines().empty()) << c.name;
		EXPECT_TRUE(LogTexts().empty()) << c.name;
		EXPECT_EQ(L"`size` argument is less or equal to zero.", session.LastError()) << c.name;
	}
	SetCurrentSession(nullptr);
	EXPECT_EQ(0, failingModules.Live());
}

TEST_F(SessionExportsTest, TracesOnlyCallsInTheFrame)
{
	CTraceRecorder trace;
	CTestSession session;
	void* block = nullptr;
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, PavoAllocMemory(nullptr, 8, &block));
	EXPECT_EQ(PAVO_RESULT_OK, PavoAllocMemory(session, 8, &block));
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, block));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, 0, &block));
	const wchar_t* text = nullptr;
	PavoGetLastErrorMessage(session, &text);
	int numbers[4];
	PavoGetVersionInfo(&numbers[0], &numbers[1], &numbers[2], &numbers[3]);

	const std::vector<std::wstring> expected = {L"Begin PavoAllocMemory\n", L"End PavoAllocMemory\n",
												L"Begin PavoAllocMemory\n"};
	EXPECT_EQ(expected, trace.Lines());
}

} // namespace
