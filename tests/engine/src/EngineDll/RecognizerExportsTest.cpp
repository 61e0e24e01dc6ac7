#include "../../EngineTestSupport.h"
#include "../../ZREmbed/Recognizer/RecognizerTestSupport.h"

#include <Manager/ZREmbedModule.h>
#include <Session/EngineSession.h>
#include <ZREmbed/Recognizer/Manager/RecognitionParams.h>
#include <ZREmbed/Recognizer/Manager/RecognizerPool.h>

#include <gtest/gtest.h>

#include <string>

using namespace EngineTest;
using namespace RecognizerTest;

namespace {

const int English[] = {15, 0};
const int Empty[] = {0};
const char Patterns[4] = {};
const char ExtraPatterns[4] = {};
const void* const Dictionaries[] = {nullptr};
const void* const Extra[] = {ExtraPatterns, nullptr};

class RecognizerExportsTest : public ::testing::Test {
protected:
	CTestFronts fronts;
	void SetUp() override { ResetAllocator(); }
	void TearDown() override { EXPECT_EQ(Allocator().Allocs, Allocator().Frees); }
};

TEST_F(RecognizerExportsTest, InitializeChecksArgumentsInOrder)
{
	const struct {
		int threads;
		const int* languages;
		const void* patterns;
		const void* const* extra;
		const void* const* dictionaries;
		int result;
		std::wstring error;
		int countAfter;
	} cases[] = {
		{0, English, Patterns, nullptr, Dictionaries, 3, L"`threadsCount` argument is not positive.", 4},
		{2, nullptr, Patterns, nullptr, Dictionaries, 3, L"`languages` argument is null.", 4},
		{2, English, nullptr, nullptr, nullptr, 3, L"`patterns` argument is null.", 4},
		{2, English, Patterns, nullptr, nullptr, 3, L"`dictionaries` argument is null.", 4},
		// The count is set before the language list is read.
		{2, Empty, Patterns, nullptr, Dictionaries, 3, L"Languages array is empty.", 2},
		// Extra patterns make patterns and dictionaries optional.
		{3, English, nullptr, Extra, nullptr, 0, L"", 3},
		{2, English, Patterns, nullptr, Dictionaries, 0, L"", 2},
	};
	for (const auto& c : cases) {
		CTestSession session;
		EXPECT_EQ(c.result,
				  PavoInitializeRecognizer(session, c.threads, c.languages, c.patterns, c.extra, c.dictionaries, 0, 0));
		if (c.result != 0) {
			EXPECT_EQ(c.error, session.LastError());
			EXPECT_EQ(nullptr, session.Get()->ZREmbedModule.Get().RecognizerPool());
		} else {
			ASSERT_NE(nullptr, session.Get()->ZREmbedModule.Get().RecognizerPool());
			EXPECT_EQ(c.threads, session.Get()->ZREmbedModule.Get().RecognizerPool()->Size());
		}
		int count = 0;
		EXPECT_EQ(0, PavoGetRecognizerThreadsCount(session, &count));
		EXPECT_EQ(c.countAfter, count);
	}
}

TEST_F(RecognizerExportsTest, InitializeKeepsAPoolForTheSameParameters)
{
	CTestSession session;
	ASSERT_EQ(0, PavoInitializeRecognizer(session, 2, English, Patterns, nullptr, Dictionaries, 0, 7));
	ASSERT_EQ(0, PavoInitializeRecognizer(session, 3, English, Patterns, nullptr, Dictionaries, 0, 7));
	EXPECT_EQ(3, FrontsCreated.load()) << "the two managers stayed, one came";
	ASSERT_EQ(0, PavoInitializeRecognizer(session, 3, English, Patterns, nullptr, Dictionaries, 1, 7));
	EXPECT_EQ(6, FrontsCreated.load()) << "another mode rebuilds";
	EXPECT_EQ(1u, session.Get()->ZREmbedModule.Get().RecognizerPool()->Params()->Mode());
}

TEST_F(RecognizerExportsTest, GlobalTwinNeedsTheGlobalSession)
{
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltInitializeRecognizer(2, English, Patterns, nullptr, Dictionaries, 0, 0));
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED,
			  PavoInitializeRecognizer(nullptr, 2, English, Patterns, nullptr, Dictionaries, 0, 0));
	ASSERT_EQ(PAVO_RESULT_OK, ZeltInitialize(&TestAlloc, &TestFree, nullptr));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS,
			  ZeltInitializeRecognizer(0, English, Patterns, nullptr, Dictionaries, 0, 0));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltInitializeRecognizer(2, English, Patterns, nullptr, Dictionaries, 0, 0));
	EXPECT_EQ(2, FrontsCreated.load());
	EXPECT_EQ(PAVO_RESULT_OK, ZeltDeinitialize());
	EXPECT_EQ(2, FrontsDeleted.load());
}

} // namespace
