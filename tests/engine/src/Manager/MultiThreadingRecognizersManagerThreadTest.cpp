#include "../../EngineTestSupport.h"
#include "../../ZREmbed/Recognizer/RecognizerTestSupport.h"

#include <Manager/MultiThreadingRecognizersManager.h>
#include <Manager/ZREmbedModule.h>
#include <Session/EngineSession.h>
#include <ZREmbed/Recognizer/Manager/RecognitionParams.h>
#include <ZREmbed/Recognizer/Manager/RecognizerPool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace EngineTest;
using namespace RecognizerTest;

namespace {

const int English[] = {15, 0};
const int EnglishJapanese[] = {15, 66, 0};
const char Patterns[8] = {};
const void* const Dictionaries[] = {nullptr};

struct CBlockSpec {
	std::vector<int> behaviours; // one line per entry; ids count up over the whole layout
	bool transposed;
};

void BuildBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks, const std::vector<CBlockSpec>& specs)
{
	int id = 0;
	for (const CBlockSpec& spec : specs) {
		PAVO4::CTextBlock& block = blocks.Add(new PAVO4::CTextBlock());
		block.Attributes = spec.transposed ? PAVO4::CTextBlock::TransposedAttribute : 0;
		for (int behaviour : spec.behaviours) {
			block.LineImages.Add(MakeLine(id, 41 + id, behaviour));
			id++;
		}
		// Old recognised lines go whatever happens to the new ones.
		block.Lines.Add(new PAVO4::CTextLine());
	}
}

std::vector<std::vector<std::wstring>> Texts(const PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks)
{
	std::vector<std::vector<std::wstring>> result;
	for (int b = 0; b < blocks.Size(); b++) {
		result.emplace_back();
		for (int i = 0; i < blocks[b].Lines.Size(); i++) {
			result.back().push_back(Text(blocks[b].Lines[i]));
		}
	}
	return result;
}

// The progress callback of the tests: records percents and events, answers `answer`.
struct CProgressLog {
	std::vector<int> percents;
	std::vector<int> events;
	int calls = 0;
	int stopAtCall = 0; // 0: never
};

int LogProgress(void* userData, int percent, int eventId, void*)
{
	CProgressLog& log = *static_cast<CProgressLog*>(userData);
	log.calls++;
	if (eventId != 0) {
		log.events.push_back(eventId);
	} else {
		log.percents.push_back(percent);
	}
	return log.stopAtCall != 0 && log.calls >= log.stopAtCall ? 0 : 1;
}

class MultiThreadingManagerTest : public ::testing::Test {
protected:
	CTestFronts fronts;

	void SetUp() override { ResetAllocator(); }
	void TearDown() override
	{
		EXPECT_EQ(Allocator().Allocs, Allocator().Frees) << "every block taken from the caller goes back";
		EXPECT_EQ(0, ContextMismatches.load()) << "each front works in its manager's thread context";
	}

	// Recognises the layout on `threads` workers; gives the result code.
	// The layout lives in the call's memory, so it is built, recognised and read inside the call.
	int Recognize(CEngineSession* session, int threads, const int* languages, const std::vector<CBlockSpec>& layout,
				  std::vector<std::vector<std::wstring>>* texts = nullptr, CProgressLog* log = nullptr)
	{
		return RunInSession(session, [&] {
			PAVO4::COwnedPtrArray<PAVO4::CTextBlock> blocks;
			BuildBlocks(blocks, layout);
			CRecognitionParams params(languages, Patterns, nullptr, Dictionaries, nullptr, 0, 0);
			CProgressCallback callback;
			callback.Init(log, log != nullptr ? &LogProgress : nullptr);
			CProgressStage stage;
			stage.InitRoot(callback);
			CMultiThreadingRecognizersManager manager(&params, 300, false, false, false, false, threads);
			EXPECT_EQ(threads, manager.RunningThreads());
			manager.RecognizeBlocks(blocks, nullptr, &stage);
			for (int b = 0; b < blocks.Size(); b++) {
				for (int i = 0; i < blocks[b].Lines.Size(); i++) {
					EXPECT_EQ(8, blocks[b].Lines[i].Rect.Height()) << "the line's rectangle comes with its result";
				}
			}
			if (texts != nullptr) {
				*texts = Texts(blocks);
			}
		});
	}
};

TEST_F(MultiThreadingManagerTest, SameResultsOnOneToEightWorkers)
{
	const std::vector<CBlockSpec> layout = {
		{{0, 0, GiveNoText, 0, 0, 0}, false},
		{{}, false},
		{{0, 0, 0}, true},
		{{GiveNoText, GiveNoText}, false},
		{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
	};
	const std::vector<std::vector<std::wstring>> expected = {
		{L"A0", L"B0", L"D0", L"E0", L"F0"},
		{},
		{}, // vertical lines need a CJK language
		{},
		{L"L0", L"M0", L"N0", L"O0", L"P0", L"Q0", L"R0", L"S0", L"T0", L"U0", L"V0", L"W0"},
	};
	CTestSession session;
	for (int threads = 1; threads <= 8; threads++) {
		std::vector<std::vector<std::wstring>> texts;
		ASSERT_EQ(PAVO_RESULT_OK, Recognize(session, threads, English, layout, &texts)) << session.LastError();
		EXPECT_EQ(expected, texts) << threads << " workers";
	}
	// The pool follows each request's thread count; the fronts were built once per new manager only.
	EXPECT_EQ(8, FrontsCreated.load());
}

TEST_F(MultiThreadingManagerTest, CjkLanguagesSendTransposedBlocksToTheCjkFront)
{
	CTestSession session;
	std::vector<std::vector<std::wstring>> texts;
	ASSERT_EQ(PAVO_RESULT_OK, Recognize(session, 2, EnglishJapanese, {{{0, 0}, true}}, &texts)) << session.LastError();
	EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"B2", L"A2"}}), texts);

	ASSERT_EQ(PAVO_RESULT_OK, RunInSession(session, [&] {
				  CRecognitionParams params(English, Patterns, nullptr, Dictionaries, nullptr, 0, 0);
				  CMultiThreadingRecognizersManager manager(&params, 300, false, false, false, false, 1);
				  const PAVO4::CTextLineImage vertical = MakeLine(0, 20);
				  PAVO4::CTextLine line;
				  manager.RecognizeLine(vertical, 0, VerticalLineFlag, line);
				  EXPECT_TRUE(line.Chars.IsEmpty()) << "without a CJK language vertical lines stay unrecognized";
			  }));
}

TEST_F(MultiThreadingManagerTest, ProgressFollowsLineWidthAndReportsFirstResultOnce)
{
	CTestSession session;
	CProgressLog log;
	ASSERT_EQ(PAVO_RESULT_OK, RunInSession(session, [&] {
				  PAVO4::COwnedPtrArray<PAVO4::CTextBlock> blocks;
				  BuildBlocks(blocks, {{{0, 0, 0, 0}, false}});
				  CRecognitionParams params(English, Patterns, nullptr, Dictionaries, nullptr, 0, 0);
				  CProgressCallback callback;
				  callback.Init(&log, &LogProgress);
				  CProgressStage stage;
				  stage.InitRoot(callback);
				  CMultiThreadingRecognizersManager manager(&params, 300, false, false, false, false, 3);
				  // Recognizers on workers ask for event 1; their own progress steps are ignored.
				  manager.ReportFirstResult();
				  manager.AddDone(1000);
				  manager.Step(false);
				  manager.RecognizeBlocks(blocks, nullptr, &stage);
				  EXPECT_EQ(nullptr, manager.ProgressStage());
			  }));
	EXPECT_EQ(std::vector<int>{1}, log.events);
	ASSERT_EQ(4u, log.percents.size());
	// Widths 41 + 42 + 43 + 44 = 170: the last result brings 100 %, each step moves forward.
	EXPECT_EQ(100, log.percents.back());
	for (size_t i = 1; i < log.percents.size(); i++) {
		EXPECT_LT(log.percents[i - 1], log.percents[i]);
	}
}

TEST_F(MultiThreadingManagerTest, CancelEndsTheCallWithResult7AndJoinsTheWorkers)
{
	for (int threads : {1, 4}) {
		CTestSession session;
		CProgressLog log;
		log.stopAtCall = 1;
		EXPECT_EQ(PAVO_RESULT_STOPPED_BY_CALLBACK,
				  Recognize(session, threads, English, {{std::vector<int>(40, 0), false}}, nullptr, &log));
		EXPECT_EQ(1, log.calls) << "the callback is not asked again after it said stop";
		EXPECT_EQ(nullptr, session.Get()->ZREmbedModule.Get().RecognizerPool()) << "a failed call drops the pool";
		EXPECT_EQ(0, session.Get()->ZREmbedModule.Get().ThreadContextCount());
	}
}

TEST_F(MultiThreadingManagerTest, FailingTaskGivesParallelProcessingError)
{
	for (int threads : {1, 3}) {
		CTestSession session;
		EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR,
				  Recognize(session, threads, English, {{{0, 0, 0, FailLine, 0, 0, 0, 0, 0, 0}, false}}));
		EXPECT_NE(std::wstring::npos, session.LastError().find(L"test line cannot be read")) << session.LastError();
	}
}

TEST_F(MultiThreadingManagerTest, SingleLineAndWordsInfoGoThroughTheWorkers)
{
	CTestSession session;
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, RunInSession(session, [&] {
				  CRecognitionParams params(English, Patterns, nullptr, Dictionaries, nullptr, 0, 0);
				  CMultiThreadingRecognizersManager manager(&params, 300, false, false, false, false, 2);
				  const PAVO4::CTextLineImage line = MakeLine(3, 60);
				  PAVO4::CTextLine result;
				  manager.RecognizeLine(line, 0, 0, result);
				  EXPECT_EQ(L"D0", Text(result));

				  PAVO4::CPrebuiltTextLineInfo info;
				  manager.PrebuildWordsInfo(line, 0, info);
				  EXPECT_EQ(line.Rect, info.Rect);
				  ASSERT_EQ(2, info.WordRects.Size());
				  EXPECT_EQ(ZObj::CRect(0, 30, 30, 38), info.WordRects[0]);
				  EXPECT_EQ(ZObj::CRect(30, 30, 60, 38), info.WordRects[1]);

				  const PAVO4::CTextLineImage failing = MakeLine(4, 60, FailLine);
				  PAVO4::CTextLine untouched;
				  manager.RecognizeLine(failing, 0, 0, untouched);
			  }));
	EXPECT_NE(std::wstring::npos, session.LastError().find(L"test line cannot be read"));
}

TEST_F(MultiThreadingManagerTest, StopTwiceAndWorkAfterStop)
{
	CTestSession session;
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, RunInSession(session, [&] {
				  CRecognitionParams params(English, Patterns, nullptr, Dictionaries, nullptr, 0, 0);
				  CMultiThreadingRecognizersManager manager(&params, 300, false, false, false, false, 4);
				  manager.Finish();
				  EXPECT_EQ(0, manager.RunningThreads());
				  manager.Finish();
				  // Zero tasks: no worker took a manager.
				  EXPECT_EQ(0, GetRecognizerPool()->InUseCount());
				  const PAVO4::CTextLineImage line = MakeLine(0, 20);
				  PAVO4::CTextLine result;
				  manager.RecognizeLine(line, 0, 0, result);
			  }));
}

TEST_F(MultiThreadingManagerTest, WorkerFailingOutsideATaskDoesNotLeaveTheCollectorWaiting)
{
	CTestSession session;
	ASSERT_EQ(PAVO_RESULT_OK, RunInSession(session, [&] {
				  CRecognitionTaskQueues queues;
				  // A worker without a session fails before it takes any task.
				  const CRecognitionThreadStart start = {nullptr, &queues, nullptr, 0, {false, false, false, false}};
				  {
					  CRecognitionThread thread(start);
					  thread.Start();
					  ZObj::CPtr<CTaskBase> result;
					  ASSERT_TRUE(queues.PopResult(result));
					  EXPECT_TRUE(result->IsFailed());
					  EXPECT_EQ(TK_WorkerFailure, result->GetKind());
					  EXPECT_EQ(static_cast<DWORD>(-1), thread.WaitForExit(INFINITE));
				  }
				  queues.CloseAndDrain();
			  }));
}

TEST_F(MultiThreadingManagerTest, QueuedTasksAreReleasedUnrunWhenTheQueueCloses)
{
	CTestSession session;
	ASSERT_EQ(PAVO_RESULT_OK, RunInSession(session, [&] {
				  CRecognitionTaskQueues queues;
				  const PAVO4::CTextLineImage line = MakeLine(0, 20);
				  ZObj::CPtr<CTaskBase> task;
				  {
					  ZObj::CMemoryManagerSwitcher shared(&queues);
					  task = new CRecognitionTask(&line, 0);
				  }
				  queues.PushTask(task);
				  queues.PushTask(task);
				  EXPECT_EQ(3, task->RefCount());
				  queues.CloseAndDrain();
				  EXPECT_EQ(1, task->RefCount());
				  EXPECT_TRUE(queues.AreTasksClosed());
				  ZObj::CPtr<CTaskBase> none;
				  EXPECT_FALSE(queues.PopTask(none)) << "a closed, empty queue does not wait";
				  queues.CloseAndDrain();
				  task = nullptr;
			  }));
}

// Without recognizer fronts the pool cannot be prepared: the constructor fails before any worker starts,
// and the call ends cleanly.
TEST_F(MultiThreadingManagerTest, ConstructionFailureLeavesNothingRunning)
{
	CTestSession session;
	const CRecognizerFrontFactory* installed = SetRecognizerFrontFactory(nullptr);
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, Recognize(session, 4, English, {{{0, 0}, false}}));
	SetRecognizerFrontFactory(installed);
	EXPECT_EQ(nullptr, session.Get()->ZREmbedModule.Get().RecognizerPool());
	EXPECT_EQ(0, session.Get()->ZREmbedModule.Get().ThreadContextCount());
	EXPECT_EQ(PAVO_RESULT_OK, Recognize(session, 4, English, {{{0, 0}, false}})) << "the next call builds the pool";
}

// Caller memory for sessions used on several threads at once (the shared test allocator serves one thread).
std::atomic<int> concurrentBlocks{0};
void* ConcurrentAlloc(int size)
{
	concurrentBlocks++;
	return std::malloc(static_cast<size_t>(size));
}
void ConcurrentFree(void* block)
{
	concurrentBlocks--;
	std::free(block);
}

// Two sessions, each recognising on four workers at the same time, share nothing but the process.
TEST_F(MultiThreadingManagerTest, TwoSessionsOnFourThreadsEach)
{
	const std::vector<CBlockSpec> layout = {{std::vector<int>(24, 0), false}, {{0, 0, 0, 0, 0}, true}};
	std::vector<std::vector<std::wstring>> texts[2];
	int results[2] = {-1, -1};
	auto run = [&](int index) {
		CEngineSession* session = nullptr;
		ASSERT_EQ(PAVO_RESULT_OK, PavoCreateSession(&ConcurrentAlloc, &ConcurrentFree, nullptr, &session));
		for (int round = 0; round < 3; round++) {
			results[index] = Recognize(session, 4, English, layout, &texts[index]);
		}
		EXPECT_EQ(PAVO_RESULT_OK, PavoDestroySession(&session));
	};
	std::thread first(run, 0);
	std::thread second(run, 1);
	first.join();
	second.join();
	EXPECT_EQ(PAVO_RESULT_OK, results[0]);
	EXPECT_EQ(PAVO_RESULT_OK, results[1]);
	EXPECT_EQ(0, concurrentBlocks.load());
	EXPECT_EQ(texts[0], texts[1]);
	ASSERT_EQ(2u, texts[0].size());
	EXPECT_EQ(24u, texts[0][0].size());
	EXPECT_TRUE(texts[0][1].empty());
}

} // namespace
