#include "../../EngineTestSupport.h"

#include <Session/CallFrame.h>
#include <Session/EngineSession.h>
#include <Session/OutputBufferHolder.h>
#include <ZREmbed/EngineBase/ProgressCallback.h>

#include <gtest/gtest.h>

using namespace EngineTest;

namespace {

struct CProgressLog {
	std::vector<int> Percents;
	std::vector<int> Events;
	std::vector<void*> Data;
	// Answer 0 from this call on (1-based; 0: never).
	int StopAt = 0;
	int Calls = 0;
};

int recordProgress(void* userData, int percent, int eventId, void* data)
{
	CProgressLog& log = *static_cast<CProgressLog*>(userData);
	log.Calls++;
	log.Percents.push_back(percent);
	log.Events.push_back(eventId);
	log.Data.push_back(data);
	return log.StopAt != 0 && log.Calls >= log.StopAt ? 0 : 1;
}

bool raisesUserException(const std::function<void()>& action)
{
	try {
		action();
	} catch (ZObj::CException* exception) {
		const bool user = exception->Kind() == ZObj::EK_User;
		exception->Delete();
		return user;
	}
	return false;
}

TEST(ProgressStageTest, SubStagesShareTheirParentsSpan)
{
	CProgressCallback callback;
	callback.Init(nullptr, nullptr);
	CProgressStage root;
	root.InitRoot(callback);

	CProgressStage first;
	first.InitSubStage(root, 70);
	EXPECT_EQ(70, first.Span());
	EXPECT_EQ(70, root.Consumed());
	EXPECT_EQ(0, callback.Percent()) << "taking a share moves nothing";
	first.SetPercent(50);
	EXPECT_EQ(35, callback.Percent());
	first.SetPercent(20);
	EXPECT_EQ(35, callback.Percent()) << "progress never goes back";
	first.Finish();
	EXPECT_EQ(70, callback.Percent());

	CProgressStage second;
	second.InitSubStage(root, 50);
	EXPECT_EQ(30, second.Span()) << "only what the parent has left";
	second.AddPercent(50);
	EXPECT_EQ(85, callback.Percent());
	second.AddPercent(50);
	EXPECT_EQ(15 + 7, second.Consumed());
	second.Finish();
	EXPECT_EQ(100, callback.Percent());
	EXPECT_EQ(&second, &second.Stage());
}

TEST(ProgressStageTest, ShareOutsideRangeIsAnInternalErrorAfterTheParentMoved)
{
	CProgressCallback callback;
	callback.Init(nullptr, nullptr);
	CProgressStage root;
	root.InitRoot(callback);
	CProgressStage stage;
	try {
		stage.InitSubStage(root, 120);
		ADD_FAILURE() << "share above 100";
	} catch (ZObj::CException* exception) {
		EXPECT_EQ(ZObj::EK_Internal, exception->Kind());
		exception->Delete();
	}
	EXPECT_EQ(100, root.Consumed());
}

TEST(ProgressCallbackTest, ThrottledChecksSkipEverySixteenth)
{
	CProgressLog log;
	CProgressCallback callback;
	callback.Init(&log, recordProgress);
	for (int i = 1; i <= 48; i++) {
		const int before = log.Calls;
		callback.CheckContinue(true);
		EXPECT_EQ(i % 16 == 0 ? before : before + 1, log.Calls) << i;
	}
	callback.CheckContinue(false);
	EXPECT_EQ(46, log.Calls);
}

TEST(ProgressCallbackTest, StopAnswerRaisesTheUserException)
{
	CProgressLog log;
	log.StopAt = 1;
	CProgressCallback callback;
	callback.Init(&log, recordProgress);
	EXPECT_FALSE(callback.IsContinued()) << "asks without raising";
	EXPECT_TRUE(raisesUserException([&] { callback.CheckContinue(false); }));
	EXPECT_TRUE(raisesUserException([&] { callback.ReportEvent(3, nullptr, false); }));
}

TEST(ProgressCallbackTest, EventsOnceAndWithoutCallback)
{
	CProgressLog log;
	CProgressCallback callback;
	callback.Init(&log, recordProgress);
	int data = 0;
	callback.ReportEvent(1, &data, true);
	callback.ReportEvent(1, &data, true);
	EXPECT_EQ(1, log.Calls);
	EXPECT_EQ(1, log.Events[0]);
	EXPECT_EQ(&data, log.Data[0]);
	callback.ReportEvent(1, nullptr, false);
	EXPECT_EQ(2, log.Calls);
	EXPECT_TRUE(callback.WasReported(1));
	try {
		callback.ReportEvent(32, nullptr, false);
		ADD_FAILURE() << "event ids are bits of a 32-bit mask";
	} catch (ZObj::CException* exception) {
		EXPECT_EQ(ZObj::EK_Internal, exception->Kind());
		exception->Delete();
	}

	CProgressCallback silent;
	silent.Init(nullptr, nullptr);
	silent.ReportEvent(5, nullptr, true);
	EXPECT_FALSE(silent.WasReported(5)) << "nothing recorded without a callback";
	EXPECT_TRUE(silent.IsContinued());
	silent.CheckContinue(false);
}

TEST(ProgressCallbackTest, CallbacksRunUnderTheDefaultManager)
{
	static ZObj::IMemoryManager* seen = nullptr;
	CProgressCallback callback;
	callback.Init(nullptr, [](void*, int, int, void*) {
		seen = ZObj::CurrentManager();
		return 1;
	});
	CFailingManager manager;
	{
		ZObj::CMemoryManagerSwitcher switcher(&manager);
		callback.CheckContinue(false);
	}
	EXPECT_EQ(ZObj::DefaultManager(), seen);
}

class ProgressInCallTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ResetAllocator();
		LogTexts().clear();
	}
	void TearDown() override { EXPECT_EQ(Allocator().Allocs, Allocator().Frees); }
};

TEST_F(ProgressInCallTest, StopInsideACallGivesResult7)
{
	CTestSession session;
	CProgressLog log;
	log.StopAt = 1;
	const int result = RunInCallFrame(session, "TestCall", [&] {
		CProgressCallback callback;
		callback.Init(&log, recordProgress);
		COutputBufferHolder holder;
		holder.Allocate(64);
		callback.CheckContinue(false);
	});
	EXPECT_EQ(PAVO_RESULT_STOPPED_BY_CALLBACK, result);
	EXPECT_EQ(L"Operation terminated by user.", session.LastError());
}

TEST_F(ProgressInCallTest, EventBufferWithoutReceiverIsFreedAtOnce)
{
	CTestSession session;
	int freesAtEvent = -1;
	const int result = RunInCallFrame(session, "TestCall", [&] {
		COutputBufferHolder holder;
		*static_cast<int*>(holder.Allocate(4)) = 2;
		const int before = Allocator().Frees;
		CallEventCallback(CEventCallback(), PAVO_EVENT_ROTATION, holder.Detach());
		freesAtEvent = Allocator().Frees - before;
	});
	EXPECT_EQ(PAVO_RESULT_OK, result);
	EXPECT_EQ(1, freesAtEvent);
}

TEST_F(ProgressInCallTest, EventBufferBelongsToTheReceiver)
{
	CTestSession session;
	static void* received = nullptr;
	static int receivedKind = -1;
	CEventCallback pair;
	int userData = 0;
	pair.SetEventCallback(&userData, [](void* user, int kind, void* buffer) {
		EXPECT_NE(nullptr, user);
		received = buffer;
		receivedKind = kind;
	});
	EXPECT_EQ(PAVO_RESULT_OK, RunInCallFrame(session, "TestCall", [&] {
				  COutputBufferHolder holder;
				  holder.Allocate(4);
				  CallEventCallback(pair, PAVO_EVENT_PREBUILT_WORDS, holder.Detach());
			  }));
	EXPECT_EQ(PAVO_EVENT_PREBUILT_WORDS, receivedKind);
	ASSERT_NE(nullptr, received);
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, received));
}

TEST_F(ProgressInCallTest, TraceToSessionLogReachesTheLogCallback)
{
	CTestSession session(TestLog);
	EXPECT_EQ(PAVO_RESULT_OK, RunInCallFrame(session, "TestCall", [] { TraceToSessionLog(L"Begin RecognizeImage"); }));
	EXPECT_EQ(std::vector<std::wstring>{L"Begin RecognizeImage"}, LogTexts());
	CTestSession silent;
	EXPECT_EQ(PAVO_RESULT_OK, RunInCallFrame(silent, "TestCall", [] { TraceToSessionLog(L"dropped"); }));
}

} // namespace
