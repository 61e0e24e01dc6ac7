#include "../../EngineTestSupport.h"

#include <Barcode/FrontEnd/BarcodeModule.h>
#include <BusinessCard/Analysis/BusinessCardAnalyserModule.h>
#include <BusinessCard/FuzzyMatcher/BusinessCardTextMatcherModule.h>
#include <Grinfo/GrinfoModule.h>
#include <LangInfo/LangInfoModule.h>
#include <LcDict/LcDictModule.h>
#include <Manager/ZREmbedModule.h>
#include <Ocr/RecPage/OcrCjkModule.h>
#include <Session/CallFrame.h>
#include <Session/EngineSession.h>
#include <Session/OutputBufferHolder.h>
#include <Session/QuentaEngineModule.h>
#include <Session/WideBuffer.h>
#include <Session/ZObjPavoModule.h>
#include <ZeltObjects/Src/CurrentSession.h>
#include <ZeltObjects/Src/EngineMessages.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace EngineTest;

namespace {

class CallFrameTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ResetAllocator();
		LogTexts().clear();
		session.reset(new CTestSession(TestLog));
	}
	void TearDown() override
	{
		session.reset();
		EXPECT_EQ(Allocator().Allocs, Allocator().Frees) << "every block taken from the caller goes back";
		EXPECT_EQ(0, Allocator().BadFrees);
	}

	int run(const std::function<void()>& work) { return RunInCallFrame(session->Get(), "TestCall", work); }
	CEngineSession& record() { return *session->Get(); }
	// The current contexts of all modules of the session, in the guard's order.
	std::vector<const void*> contexts()
	{
		CEngineSession& s = record();
		return {s.BarcodeModule.Get().CurrentContext(),
				s.BusinessCardAnalyserModule.Get().CurrentContext(),
				s.BusinessCardTextMatcherModule.Get().CurrentContext(),
				s.ZREmbedModule.Get().CurrentContext(),
				s.GrinfoModule.Get().CurrentContext(),
				s.LangInfoModule.Get().CurrentContext(),
				s.LcDictModule.Get().CurrentContext(),
				s.QuentaEngineModule.Get().CurrentContext(),
				s.OcrCjkModule.Get().CurrentContext(),
				s.ZObjModule.CurrentContext()};
	}
	int liveBlocks() const { return Allocator().Allocs - Allocator().Frees; }

	std::unique_ptr<CTestSession> session;
};

TEST_F(CallFrameTest, FailuresMapToResultCodes)
{
	const ZObj::CMessage otherMessage("ERR_TEST_OTHER");
	const struct {
		std::function<void()> raise;
		int result;
		std::wstring text;
	} cases[] = {
		{[] { ZObj::ThrowMemoryException(); }, PAVO_RESULT_NOT_ENOUGH_MEMORY, L"Not enough memory."},
		{[] { ZObj::ThrowUserException(); }, PAVO_RESULT_STOPPED_BY_CALLBACK, L"Operation terminated by user."},
		{[] { ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`image` argument is null."); }, PAVO_RESULT_INVALID_ARGUMENTS,
		 L"`image` argument is null."},
		{[] { ZObj::GenerateCheck(ERR_BAD_POINTER, L"Pointer to word is misaligned."); }, PAVO_RESULT_INVALID_ARGUMENTS,
		 L"Pointer to word is misaligned."},
		{[] { ZObj::GenerateCheck(ERR_PARALLEL_PROCESSING, L"A task failed."); }, PAVO_RESULT_INTERNAL_ERROR,
		 L"A task failed."},
		{[&] { ZObj::GenerateCheck(otherMessage, L"Other."); }, PAVO_RESULT_INTERNAL_ERROR, L"Other."},
		{[] { ZObj::ThrowFileException(ZObj::FEK_FileNotFound, L"missing.bin"); }, PAVO_RESULT_INTERNAL_ERROR, L""},
		{[] { ZObj::GenerateCheckLastError(5); }, PAVO_RESULT_INTERNAL_ERROR, L""},
		{[] { throw 42; }, PAVO_RESULT_INTERNAL_ERROR, L"Unspecified internal error."},
	};
	for (const auto& c : cases) {
		LogTexts().clear();
		EXPECT_EQ(c.result, run(c.raise));
		ASSERT_EQ(1u, LogTexts().size());
		EXPECT_EQ(LogTexts()[0], session->LastError());
		if (!c.text.empty()) {
			EXPECT_EQ(c.text, session->LastError());
		}
	}
	LogTexts().clear();
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, run([] { ZOBJ_INTERNAL_ERROR(); }));
	EXPECT_NE(std::wstring::npos, session->LastError().find(L"CallFrameTest.cpp"));
}

TEST_F(CallFrameTest, NullSessionDoesNothing)
{
	CTraceRecorder trace;
	bool ran = false;
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, RunInCallFrame(nullptr, "TestCall", [&] { ran = true; }));
	EXPECT_FALSE(ran);
	EXPECT_TRUE(trace.Lines().empty());
	EXPECT_EQ(L"", session->LastError());
}

TEST_F(CallFrameTest, FailureTracesBeginOnly)
{
	CTraceRecorder trace;
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, run([] { ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"bad"); }));
	EXPECT_EQ(std::vector<std::wstring>{L"Begin TestCall\n"}, trace.Lines());
}

TEST_F(CallFrameTest, LongFailureTextIsCutButLoggedWhole)
{
	std::wstring text(1500, L'x');
	text[1022] = L'y';
	text[1023] = L'z';
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, run([&] { ZObj::GenerateCheck(ERR_BAD_ARGUMENT, text.c_str()); }));
	ASSERT_EQ(1u, LogTexts().size());
	EXPECT_EQ(text, LogTexts()[0]);
	EXPECT_EQ(text.substr(0, 1023), session->LastError());

	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, run([&] { ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"short"); }));
	const wchar_t* stored = nullptr;
	PavoGetLastErrorMessage(session->Get(), &stored);
	for (int i = 5; i < LastErrorTextSize; i++) {
		ASSERT_EQ(0, stored[i]) << "the whole array is replaced, at " << i;
	}
}

TEST_F(CallFrameTest, ContextsPerCallAndNestedCalls)
{
	const std::vector<const void*> none(10, nullptr);
	EXPECT_EQ(none, contexts());
	int outerResult = -1;
	outerResult = run([&] {
		const std::vector<const void*> outer = contexts();
		for (const void* context : outer) {
			EXPECT_NE(nullptr, context);
		}
		EXPECT_EQ(session->Get(), GetCurrentSession());
		// An exported call made from inside a callback of another gets contexts of its own.
		EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, run([&] {
					  const std::vector<const void*> inner = contexts();
					  for (size_t i = 0; i < inner.size(); i++) {
						  EXPECT_NE(outer[i], inner[i]);
						  EXPECT_EQ(
							  outer[i],
							  static_cast<const Quenta_PAVO4::CModuleBase::CContextBase*>(inner[i])->PreviousContext());
					  }
					  ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"inner failure");
				  }));
		EXPECT_EQ(outer, contexts());
		EXPECT_EQ(session->Get(), GetCurrentSession());
	});
	EXPECT_EQ(PAVO_RESULT_OK, outerResult);
	EXPECT_EQ(none, contexts());
	EXPECT_EQ(nullptr, record().ActiveCalls);
}

TEST_F(CallFrameTest, CurrentSessionAndMemoryManagerComeBack)
{
	CEngineSession* other = reinterpret_cast<CEngineSession*>(0x1234);
	SetCurrentSession(other);
	ZObj::IMemoryManager* before = ZObj::CurrentManager();
	ZObj::IMemoryManager* during = nullptr;
	EXPECT_EQ(PAVO_RESULT_OK, run([&] { during = ZObj::CurrentManager(); }));
	EXPECT_NE(before, during) << "a call runs on its own heap";
	EXPECT_EQ(other, GetCurrentSession());
	EXPECT_EQ(before, ZObj::CurrentManager());
	EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY, run([] { ZObj::ThrowMemoryException(); }));
	EXPECT_EQ(other, GetCurrentSession());
	EXPECT_EQ(before, ZObj::CurrentManager());
	SetCurrentSession(nullptr);
}

TEST_F(CallFrameTest, ContextsAfterTheFirstLiveOnTheCallHeap)
{
	CFailingManager callerManager;
	ZObj::CMemoryManagerSwitcher switcher(&callerManager);
	EXPECT_EQ(PAVO_RESULT_OK, run([&] {
				  CEngineSession& s = record();
				  auto* zobj = static_cast<CZObjPavoModule::CContext*>(s.ZObjModule.CurrentContext());
				  // The heap's own context cannot live on the heap; it comes from the caller's current manager.
				  EXPECT_EQ(&callerManager, ZObj::ManagerOfBlock(zobj));
				  const std::vector<const void*> all = contexts();
				  for (size_t i = 0; i + 1 < all.size(); i++) {
					  EXPECT_EQ(zobj->CallHeap(), ZObj::ManagerOfBlock(all[i])) << "context " << i;
				  }
			  }));
	EXPECT_EQ(0, callerManager.Live());
}

bool logRanUnderDefaultManager = false;
void logRecordingManager(const wchar_t* text)
{
	logRanUnderDefaultManager = ZObj::CurrentManager() == ZObj::DefaultManager();
	TestLog(text);
}

TEST_F(CallFrameTest, NoMemoryForTheCallHeapFailsCleanly)
{
	CTestSession logged(logRecordingManager);
	logRanUnderDefaultManager = false;
	CFailingManager callerManager(1);
	const int before = liveBlocks();
	{
		ZObj::CMemoryManagerSwitcher switcher(&callerManager);
		EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY, RunInCallFrame(logged.Get(), "TestCall", [] {
					  ADD_FAILURE() << "the work runs only once the contexts exist";
				  }));
		EXPECT_EQ(&callerManager, ZObj::CurrentManager());
	}
	EXPECT_EQ(L"Not enough memory.", logged.LastError());
	EXPECT_EQ(std::vector<std::wstring>{L"Not enough memory."}, LogTexts());
	EXPECT_TRUE(logRanUnderDefaultManager) << "the caller's callbacks never run on the call's heap";
	EXPECT_EQ(nullptr, logged.Get()->ZObjModule.CurrentContext());
	EXPECT_EQ(nullptr, logged.Get()->ActiveCalls);
	EXPECT_EQ(before, liveBlocks());
	EXPECT_EQ(0, callerManager.Live());
}

// Refuses its first allocation only.
class CFirstAllocationFails : public CFailingManager {
public:
	void* Alloc(int size) override
	{
		if (!refused) {
			refused = true;
			ZObj::ThrowMemoryException();
		}
		return CFailingManager::Alloc(size);
	}

private:
	bool refused = false;
};

TEST_F(CallFrameTest, TraceLineWithoutMemoryIsDroppedNotThrown)
{
	CTraceRecorder trace;
	CFirstAllocationFails callerManager;
	int result = -1;
	{
		ZObj::CMemoryManagerSwitcher switcher(&callerManager);
		try {
			result = run([] {});
		} catch (ZObj::CException* exception) {
			exception->Delete();
			ADD_FAILURE() << "an exception left the call";
		}
	}
	EXPECT_EQ(PAVO_RESULT_OK, result);
	EXPECT_EQ(std::vector<std::wstring>{L"End TestCall\n"}, trace.Lines());
	EXPECT_EQ(0, callerManager.Live());
}

TEST_F(CallFrameTest, FailedCallFreesEveryResultBufferAndCallBlock)
{
	const int before = liveBlocks();
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, run([&] {
				  COutputBufferHolder first;
				  COutputBufferHolder second;
				  first.Allocate(40);
				  second.Allocate(80);
				  // A holder inside an object of the call's heap is never destroyed; the frame still frees its block.
				  COutputBufferHolder* third = new (ZObj::doAlloc(sizeof(COutputBufferHolder))) COutputBufferHolder();
				  third->Allocate(8);
				  record().ActiveCalls->CallHolderManager().Alloc(64);
				  EXPECT_EQ(before + 4, liveBlocks());
				  ZOBJ_INTERNAL_ERROR();
			  }));
	EXPECT_EQ(before, liveBlocks());
}

TEST_F(CallFrameTest, SuccessfulCallHandsOutOnlyDetachedBuffers)
{
	const int before = liveBlocks();
	void* result = nullptr;
	EXPECT_EQ(PAVO_RESULT_OK, run([&] {
				  COutputBufferHolder kept;
				  COutputBufferHolder dropped;
				  kept.Allocate(32);
				  dropped.Allocate(32);
				  record().ActiveCalls->CallHolderManager().Alloc(64);
				  result = kept.Detach();
			  }));
	EXPECT_EQ(before + 1, liveBlocks());
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session->Get(), result));
}

TEST_F(CallFrameTest, HolderOperations)
{
	EXPECT_EQ(PAVO_RESULT_OK, run([&] {
				  COutputBufferHolder holder;
				  EXPECT_EQ(-1, holder.Size());
				  EXPECT_EQ(nullptr, holder.Detach());
				  EXPECT_EQ(-1, holder.Size());

				  const int freesBefore = Allocator().Frees;
				  holder.Allocate(16);
				  void* second = holder.Allocate(24);
				  EXPECT_EQ(freesBefore + 1, Allocator().Frees) << "the first block went back once";
				  EXPECT_EQ(second, holder.Buffer());
				  EXPECT_EQ(second, holder.Start());
				  EXPECT_EQ(24, holder.Size());

				  COutputBufferHolder target;
				  target.Allocate(8);
				  holder.MoveTo(target);
				  EXPECT_EQ(freesBefore + 2, Allocator().Frees) << "the target's block went back first";
				  EXPECT_EQ(second, target.Buffer());
				  EXPECT_EQ(24, target.Size());
				  EXPECT_EQ(nullptr, holder.Buffer());
				  EXPECT_EQ(-1, holder.Size());

				  COutputBufferHolderList& list = Quenta_PAVO4::CurrentContextOf<PAVO4::CQuentaEngineModule::CContext>(
													  record().QuentaEngineModule.Get())
													  .Holders();
				  EXPECT_EQ(2, list.Count());
				  FreePendingOutputBuffers();
				  EXPECT_EQ(0, list.Count());
				  EXPECT_EQ(nullptr, target.Buffer());
			  }));
}

TEST_F(CallFrameTest, HolderOutsideACallIsAnInternalError)
{
	SetCurrentSession(session->Get());
	try {
		COutputBufferHolder holder;
		ADD_FAILURE() << "a holder needs the call's contexts";
	} catch (ZObj::CException* exception) {
		EXPECT_EQ(ZObj::EK_Internal, exception->Kind());
		exception->Delete();
	}
	SetCurrentSession(nullptr);
}

TEST_F(CallFrameTest, AbortResetsCachingModules)
{
	CEngineSession& s = record();
	EXPECT_EQ(PAVO_RESULT_OK, run([&] {
				  ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
				  s.ZREmbedModule.Get().SetExtraBuffer(ZObj::doAlloc(32));
				  s.OcrCjkModule.Get().SetExtraBuffer(ZObj::doAlloc(32));
				  s.OcrCjkModule.Get().SessionData().AddLast(new COcrCjkModule::CSessionData());
			  }));
	EXPECT_NE(nullptr, s.ZREmbedModule.Get().ExtraBuffer()) << "a successful call keeps them";
	EXPECT_EQ(1, s.OcrCjkModule.Get().SessionData().Count());
	EXPECT_EQ(PAVO_RESULT_STOPPED_BY_CALLBACK, run([] { ZObj::ThrowUserException(); }));
	EXPECT_EQ(nullptr, s.ZREmbedModule.Get().ExtraBuffer());
	EXPECT_EQ(nullptr, s.OcrCjkModule.Get().ExtraBuffer());
	EXPECT_EQ(0, s.OcrCjkModule.Get().SessionData().Count());
}

TEST_F(CallFrameTest, CallHeapPagesStayWithTheSessionUntilAFailure)
{
	const PAVO4::CBlockReserve& reserve = record().ZObjModule.PageReserve();
	auto work = [] {
		for (int i = 0; i < 40; i++) {
			ZObj::doAlloc(5000);
		}
		ZObj::doAlloc(300000);
	};
	EXPECT_EQ(0, reserve.KeptBlockCount());
	EXPECT_EQ(PAVO_RESULT_OK, run(work));
	const int kept = reserve.KeptBlockCount();
	const std::size_t keptBytes = reserve.KeptBytes();
	EXPECT_GE(kept, 5) << "the call's pages and its large block";
	EXPECT_EQ(PAVO_RESULT_OK, run(work));
	EXPECT_EQ(kept, reserve.KeptBlockCount()) << "the next call reuses them";
	EXPECT_EQ(keptBytes, reserve.KeptBytes());
	EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY, run([&] {
				  work();
				  ZObj::ThrowMemoryException();
			  }));
	EXPECT_EQ(0, reserve.KeptBlockCount()) << "a failed call gives them back";
}

TEST_F(CallFrameTest, ModuleSlotsHoldTheCallsContext)
{
	CEngineSession& s = record();
	const DWORD slot = s.ZREmbedModule.Get().Slot();
	ASSERT_NE(TLS_OUT_OF_INDEXES, slot);
	EXPECT_EQ(PAVO_RESULT_OK, run([&] {
				  EXPECT_EQ(s.ZREmbedModule.Get().CurrentContext(), TlsGetValue(slot));
				  EXPECT_EQ(s.OcrCjkModule.Get().CurrentContext(), TlsGetValue(s.OcrCjkModule.Get().Slot()));
				  EXPECT_NE(TLS_OUT_OF_INDEXES,
							Quenta_PAVO4::CurrentContextOf<CLcDictModule::CContext>(s.LcDictModule.Get()).Slot());
			  }));
	EXPECT_EQ(nullptr, TlsGetValue(slot));
}

TEST_F(CallFrameTest, CallGoesOnWhenNoThreadSlotIsLeft)
{
	std::vector<DWORD> taken;
	for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) {
		taken.push_back(slot);
	}
	CTraceRecorder trace;
	DWORD callSlot = 0;
	EXPECT_EQ(PAVO_RESULT_OK, run([&] {
				  callSlot =
					  Quenta_PAVO4::CurrentContextOf<CLcDictModule::CContext>(record().LcDictModule.Get()).Slot();
			  }));
	for (DWORD slot : taken) {
		TlsFree(slot);
	}
	EXPECT_EQ(TLS_OUT_OF_INDEXES, callSlot);
	EXPECT_EQ(1, trace.Count(L"Not enough TLS indices\n"));
}

std::atomic<int> threadSafeLive(0);
void* threadSafeAlloc(int size)
{
	threadSafeLive++;
	return std::malloc(static_cast<std::size_t>(size));
}
void threadSafeFree(void* block)
{
	threadSafeLive--;
	std::free(block);
}

TEST(CallFrameThreadsTest, SessionsOnTwoThreadsKeepTheirOwnCurrentSessionAndText)
{
	const auto worker = [](const wchar_t* text, int* mismatches) {
		CEngineSession* session = nullptr;
		if (PavoCreateSession(threadSafeAlloc, threadSafeFree, nullptr, &session) != PAVO_RESULT_OK) {
			(*mismatches)++;
			return;
		}
		for (int i = 0; i < 200; i++) {
			const int result = RunInCallFrame(session, "TestCall", [&] {
				if (GetCurrentSession() != session) {
					(*mismatches)++;
				}
				ZObj::GenerateCheck(ERR_BAD_ARGUMENT, text);
			});
			const wchar_t* stored = nullptr;
			PavoGetLastErrorMessage(session, &stored);
			if (result != PAVO_RESULT_INVALID_ARGUMENTS || std::wstring(text) != stored ||
				GetCurrentSession() != nullptr) {
				(*mismatches)++;
			}
		}
		PavoDestroySession(&session);
	};
	int firstMismatches = 0;
	int secondMismatches = 0;
	std::thread first(worker, L"first", &firstMismatches);
	std::thread second(worker, L"second", &secondMismatches);
	first.join();
	second.join();
	EXPECT_EQ(0, firstMismatches);
	EXPECT_EQ(0, secondMismatches);
	EXPECT_EQ(0, threadSafeLive.load());
}

TEST(WideBufferTest, StringsAcrossTheBoundary)
{
	const wchar_t empty[] = {0, L'x', 0};
	EXPECT_TRUE(StringFromWideBuffer(empty).IsEmpty());
	EXPECT_EQ(std::wstring(L"abc\u4E2D"), StringFromWideBuffer(L"abc\u4E2D").Ptr());

	wchar_t target[8] = {L'q', L'q', L'q', L'q', L'q', L'q', L'q', L'q'};
	EXPECT_EQ(target, CopyStringToWideBuffer(ZObj::CUnicodeString(), target));
	EXPECT_EQ(0, target[0]);
	EXPECT_EQ(L'q', target[1]);
	EXPECT_EQ(target + 3, CopyStringToWideBuffer(ZObj::CUnicodeString(L"xyz"), target));
	EXPECT_EQ(std::wstring(L"xyz"), target);
}

} // namespace
