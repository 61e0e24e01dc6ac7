#include "../../../EngineTestSupport.h"
#include "../RecognizerTestSupport.h"

#include <Manager/ZREmbedModule.h>
#include <Session/EngineSession.h>
#include <ZREmbed/Recognizer/Manager/MultiLanguagesRecognizer.h>
#include <ZREmbed/Recognizer/Manager/RecognitionParams.h>
#include <ZREmbed/Recognizer/Manager/RecognizerPool.h>

#include <gtest/gtest.h>

using namespace EngineTest;
using namespace RecognizerTest;

namespace {

const int EnglishGerman[] = {15, 20, 0};
const int GermanEnglish[] = {20, 15, 0};
const int EnglishJapanese[] = {15, 66, 0};
const char Patterns[4] = {};
const char DictionaryA[4] = {};
const char DictionaryB[4] = {};
const void* const OneDictionary[] = {DictionaryA, nullptr};
const void* const TwoDictionaries[] = {DictionaryA, DictionaryB, nullptr};

class RecognizerPoolTest : public ::testing::Test {
protected:
	// The allocator's books start before the session takes its first block.
	struct CFreshAllocator {
		CFreshAllocator() { ResetAllocator(); }
	} freshAllocator;
	CTestFronts fronts;
	CTestSession session;

	CZREmbedModule& Module() const { return session.Get()->ZREmbedModule.Get(); }

	template <class TWork> void Run(TWork&& work)
	{
		ASSERT_EQ(PAVO_RESULT_OK, RunInSession(session, work)) << session.LastError();
	}
};

TEST_F(RecognizerPoolTest, SameParametersReuseTheManagersOthersRebuildThem)
{
	const struct {
		const int* languages;
		const void* const* dictionaries;
		int size;
		int frontsBuilt; // in total so far
	} steps[] = {
		{EnglishGerman, OneDictionary, 2, 2},	  {EnglishGerman, OneDictionary, 2, 2}, // the same: reused
		{GermanEnglish, OneDictionary, 2, 2},											// other order, same languages
		{GermanEnglish, TwoDictionaries, 2, 4},											// one more dictionary: rebuilt
		{GermanEnglish, TwoDictionaries, 4, 6},											// grown by two
		{EnglishJapanese, TwoDictionaries, 1, 8}, // one manager with a European and a CJK front
	};
	for (const auto& step : steps) {
		Run([&] {
			const CRecognitionParams params(step.languages, Patterns, nullptr, step.dictionaries, nullptr, 0, 0);
			CRecognizerPool::Prepare(step.size, params);
			EXPECT_EQ(step.size, GetRecognizerPool()->Size());
			EXPECT_TRUE(GetRecognizerPool()->Params()->IsSame(params));
		});
		EXPECT_EQ(step.frontsBuilt, FrontsCreated.load());
	}
	// Each manager keeps one thread context.
	EXPECT_EQ(1, Module().ThreadContextCount());
	EXPECT_EQ(6, FrontsDeleted.load());
}

TEST_F(RecognizerPoolTest, AcquiresEachManagerOnceAndTakesThemBack)
{
	const CRecognitionParams params(EnglishGerman, Patterns, nullptr, OneDictionary, nullptr, 0, 0);
	Run([&] { CRecognizerPool::Prepare(3, params); });
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, RunInSession(session, [&] {
				  CRecognizerPool& pool = *GetRecognizerPool();
				  CMultiLanguagesRecognizersManager* taken[3];
				  for (int i = 0; i < 3; i++) {
					  taken[i] = pool.Acquire(params, 300, false, false, false, false);
					  EXPECT_EQ(pool.Manager(i), taken[i]) << "managers go out in creation order";
					  EXPECT_TRUE(taken[i]->IsAttached());
					  // The worker now works in the manager's own context, where its European front lives.
					  EXPECT_EQ(taken[i]->EuropeanFront(),
								Module().GetThreadContext()->Slots[CZREmbedThreadContext::EuropeanRecognizer]);
				  }
				  pool.Release(taken[1]);
				  EXPECT_FALSE(taken[1]->IsAttached());
				  EXPECT_EQ(taken[1], pool.Acquire(params, 300, false, false, false, false));
				  pool.Acquire(params, 300, false, false, false, false);
			  }));
	EXPECT_EQ(nullptr, Module().RecognizerPool()) << "the failed call dropped the pool";
	EXPECT_EQ(0, Module().ThreadContextCount());
	EXPECT_EQ(FrontsCreated.load(), FrontsDeleted.load());
	Run([&] { CRecognizerPool::Prepare(1, params); });
	EXPECT_EQ(1, Module().RecognizerPool()->Size()) << "the next preparation builds a new pool";
}

TEST_F(RecognizerPoolTest, ReleasingAManagerNotInUseAndRebuildingInUseAreInternalErrors)
{
	const CRecognitionParams params(EnglishGerman, Patterns, nullptr, OneDictionary, nullptr, 0, 0);
	const CRecognitionParams other(EnglishJapanese, Patterns, nullptr, OneDictionary, nullptr, 0, 0);
	Run([&] { CRecognizerPool::Prepare(2, params); });
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR,
			  RunInSession(session, [&] { GetRecognizerPool()->Release(GetRecognizerPool()->Manager(0)); }));
	Run([&] { CRecognizerPool::Prepare(2, params); });
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, RunInSession(session, [&] {
				  GetRecognizerPool()->Acquire(params, 0, false, false, false, false);
				  GetRecognizerPool()->Acquire(other, 0, false, false, false, false);
			  }));
}

TEST_F(RecognizerPoolTest, ThreadCountResizesAnExistingPool)
{
	const struct {
		int count;
		int result;
		int poolSize;
		int built;
		int deleted;
	} steps[] = {
		{4, PAVO_RESULT_OK, 4, 4, 0},
		{2, PAVO_RESULT_OK, 2, 4, 2}, // the last two go
		{4, PAVO_RESULT_OK, 4, 6, 2}, // two new ones
	};
	const CRecognitionParams params(EnglishGerman, Patterns, nullptr, OneDictionary, nullptr, 0, 0);
	Run([&] { CRecognizerPool::Prepare(4, params); });
	for (const auto& step : steps) {
		EXPECT_EQ(step.result, PavoSetRecognizerThreadsCount(session, step.count));
		ASSERT_NE(nullptr, Module().RecognizerPool());
		EXPECT_EQ(step.poolSize, Module().RecognizerPool()->Size());
		EXPECT_EQ(step.built, FrontsCreated.load());
		EXPECT_EQ(step.deleted, FrontsDeleted.load());
	}
	// A refused count fails the call, and a failed call drops the cached recognizers.
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoSetRecognizerThreadsCount(session, 0));
	EXPECT_EQ(nullptr, Module().RecognizerPool());
	EXPECT_EQ(6, FrontsDeleted.load());
}

TEST_F(RecognizerPoolTest, ThreadContextsBelongToOwners)
{
	int a = 0, b = 0, c = 0;
	Run([&] {
		CZREmbedModule& module = Module();
		module.CreateThreadContext(&a);
		CZREmbedThreadContext* contextA = module.GetThreadContext();
		module.CreateThreadContext(&b);
		CZREmbedThreadContext* contextB = module.GetThreadContext();
		EXPECT_NE(contextA, contextB) << "a new context is current at once";
		module.CreateThreadContext(&c);
		CZREmbedThreadContext* contextC = module.GetThreadContext();
		for (void* slot : contextC->Slots) {
			EXPECT_EQ(nullptr, slot);
		}
		contextC->Slots[CZREmbedThreadContext::AnalysisParameters] = &c;
		module.DestroyThreadContext(&b);
		EXPECT_EQ(2, module.ThreadContextCount());
		module.SelectThreadContext(&a);
		EXPECT_EQ(contextA, module.GetThreadContext());
		module.SelectThreadContext(&c);
		EXPECT_EQ(&c, module.GetThreadContext()->Slots[CZREmbedThreadContext::AnalysisParameters]);
		module.DestroyThreadContext(&a);
		module.DestroyThreadContext(&c);
	});
	const struct {
		const char* what;
		void (*work)(CZREmbedModule&, int*);
	} errors[] = {
		{"registered twice",
		 [](CZREmbedModule& m, int* owner) {
			 m.CreateThreadContext(owner);
			 m.CreateThreadContext(owner);
		 }},
		{"selected unknown", [](CZREmbedModule& m, int* owner) { m.SelectThreadContext(owner); }},
		{"destroyed unknown", [](CZREmbedModule& m, int* owner) { m.DestroyThreadContext(owner); }},
	};
	for (const auto& error : errors) {
		EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, RunInSession(session, [&] { error.work(Module(), &a); })) << error.what;
		EXPECT_EQ(0, Module().ThreadContextCount()) << "the failed call resets the module";
	}
}

} // namespace
