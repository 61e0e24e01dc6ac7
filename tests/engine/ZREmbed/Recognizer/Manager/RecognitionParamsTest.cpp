#include "../../../EngineTestSupport.h"

#include <Session/CallFrame.h>
#include <ZREmbed/Recognizer/Manager/RecognitionParams.h>
#include <ZREmbed/Recognizer/Manager/RecognizersManager.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace EngineTest;

namespace {

const char PatternsA[4] = {};
const char PatternsB[4] = {};
const char DictionaryA[4] = {};
const char DictionaryB[4] = {};

std::vector<int> Ids(const CRecognitionParams::TLanguages& list)
{
	return std::vector<int>(list.begin(), list.end());
}

// Runs `work` in a call frame and gives the failure text ("" on success).
template <class TWork> std::wstring FailureOf(TWork&& work)
{
	CTestSession session;
	const int result = RunInCallFrame(session, "ParamsTest", work);
	return result == PAVO_RESULT_OK ? std::wstring() : std::to_wstring(result) + L" " + session.LastError();
}

TEST(RecognitionParamsTest, SplitsLanguagesIntoEuropeanAndCjk)
{
	const struct {
		std::vector<int> languages;
		std::vector<int> european;
		std::vector<int> cjk;
		bool cyrillic;
	} cases[] = {
		{{15, 0}, {15}, {}, false},
		{{1024, 0}, {1024}, {}, false},			 // a user language is European
		{{15, 66, 49, 0}, {15, 49}, {66}, true}, // Japanese goes to the CJK list, Russian is Cyrillic
		{{63, 64, 69, 70, 0}, {63, 70}, {64, 69}, false},
		{{60, 0}, {60}, {}, true},
	};
	for (const auto& c : cases) {
		const CRecognitionParams params(c.languages.data(), PatternsA, nullptr, nullptr, nullptr, 0, 0);
		std::vector<int> all(c.languages.begin(), c.languages.end() - 1);
		EXPECT_EQ(all, Ids(params.Languages()));
		EXPECT_EQ(c.european, Ids(params.EuropeanLanguages()));
		EXPECT_EQ(c.cjk, Ids(params.CjkLanguages()));
		EXPECT_EQ(c.cyrillic, params.HasCyrillicLanguage());
		EXPECT_EQ(1, params.CjkPatterns().Size()) << "a missing list is one terminator";
	}
}

TEST(RecognitionParamsTest, RefusesBadLanguageArrays)
{
	alignas(4) const int storage[3] = {15, 0, 0};
	const int empty[] = {0};
	const int* misaligned = reinterpret_cast<const int*>(reinterpret_cast<const char*>(storage) + 2);
	const struct {
		const int* languages;
		std::wstring failure;
	} cases[] = {
		{nullptr, L"3 Pointer to languages is null."},
		{misaligned, L"3 Languages array is misaligned."},
		{empty, L"3 Languages array is empty."},
		{storage, L""},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.failure,
				  FailureOf([&] { CRecognitionParams(c.languages, PatternsA, nullptr, nullptr, nullptr, 0, 0); }));
	}
	EXPECT_EQ(L"3 Unknown recognition mode.", FailureOf([&] {
				  CRecognitionParams(storage, PatternsA, nullptr, nullptr, nullptr, 2, 0).Validate(false);
			  }));
}

TEST(RecognitionParamsTest, SameParametersIgnoreLanguageOrderOnly)
{
	const int englishGerman[] = {15, 20, 0};
	const int germanEnglish[] = {20, 15, 0};
	const int englishRussian[] = {15, 49, 0};
	const int english[] = {15, 0};
	const void* const dictionaries[] = {DictionaryA, nullptr};
	const void* const otherDictionary[] = {DictionaryB, nullptr};
	const void* const moreDictionaries[] = {DictionaryA, DictionaryB, nullptr};
	const CRecognitionParams base(englishGerman, PatternsA, nullptr, dictionaries, nullptr, 0, 5);
	const struct {
		CRecognitionParams other;
		bool same;
	} cases[] = {
		{{germanEnglish, PatternsA, nullptr, dictionaries, nullptr, 0, 5}, true},
		{{englishRussian, PatternsA, nullptr, dictionaries, nullptr, 0, 5}, false},
		{{english, PatternsA, nullptr, dictionaries, nullptr, 0, 5}, false},
		{{englishGerman, PatternsB, nullptr, dictionaries, nullptr, 0, 5}, false},
		{{englishGerman, PatternsA, nullptr, otherDictionary, nullptr, 0, 5}, false},
		{{englishGerman, PatternsA, nullptr, moreDictionaries, nullptr, 0, 5}, false},
		{{englishGerman, PatternsA, nullptr, dictionaries, nullptr, 1, 5}, false},
		{{englishGerman, PatternsA, nullptr, dictionaries, nullptr, 0, 6}, false},
		{{englishGerman, PatternsA, dictionaries, dictionaries, nullptr, 0, 5}, false},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.same, base.IsSame(c.other));
		EXPECT_EQ(c.same, c.other.IsSame(base));
	}
	const CRecognitionParams copy(base);
	EXPECT_TRUE(copy.IsSame(base));
	EXPECT_EQ(Ids(base.EuropeanLanguages()), Ids(copy.EuropeanLanguages()));
}

TEST(RecognitionParamsTest, KeywordLanguagesMustBeRecognitionLanguages)
{
	const int group[] = {63, 0};
	const int english[] = {15, 0};
	const std::wstring refused =
		L"3 Keywords set doesn't compatible with languages set (keywords language 15 not found in recognition "
		L"languages set).";
	const struct {
		const int* languages;
		int keywordLanguage;
		std::wstring failure;
	} cases[] = {
		{group, 19, L""}, // French stands in the group
		{group, 54, L""},
		{group, 15, refused}, // English needs its own id
		{english, 15, L""},
		{english, 20,
		 L"3 Keywords set doesn't compatible with languages set (keywords language 20 not found in "
		 L"recognition languages set)."},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.failure, FailureOf([&] {
					  CRecognitionParams(c.languages, PatternsA, nullptr, nullptr, nullptr, 0, 0)
						  .CheckKeywordLanguage(c.keywordLanguage);
				  }));
	}
}

// A manager base that does no work, to read its language choice and progress bookkeeping.
class CIdleManager : public CRecognizersManager {
public:
	using CRecognizersManager::CRecognizersManager;

protected:
	ZObj::IMemoryManager* GetWorkMemoryManager() override { return ZObj::CurrentManager(); }
	void DoRecognizeBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>&, ZObj::IMemoryManager*) override {}
	void DoRecognizeLine(const PAVO4::CTextLineImage&, int, PAVO4::CTextLine&, ZObj::IMemoryManager*) override {}
	void DoPrebuildWordsInfo(const PAVO4::CTextLineImage&, PAVO4::CPrebuiltTextLineInfo&,
							 ZObj::IMemoryManager*) override
	{}
};

TEST(RecognizersManagerTest, DetectableLanguagesLeaveOutDigitsAndCjk)
{
	const struct {
		std::vector<int> languages;
		std::vector<int> detectable;
	} cases[] = {
		{{15, 62, 20, 0}, {15, 20}},
		{{62, 0}, {}},
		{{15, 66, 0}, {}},
	};
	for (const auto& c : cases) {
		const CRecognitionParams params(c.languages.data(), PatternsA, nullptr, nullptr, nullptr, 0, 0);
		const CIdleManager manager(&params, false);
		ZObj::CArray<int> detectable;
		manager.CollectDetectableLanguages(detectable);
		EXPECT_EQ(c.detectable, std::vector<int>(detectable.begin(), detectable.end()));
	}
}

TEST(RecognizersManagerTest, ProgressCountsLineWidthAndNeverDividesByZero)
{
	const int english[] = {15, 0};
	const CRecognitionParams params(english, PatternsA, nullptr, nullptr, nullptr, 0, 0);
	CIdleManager manager(&params, false);
	EXPECT_EQ(0, manager.Done());
	EXPECT_EQ(0, manager.Total());
	manager.Step(false); // no stage: nothing reported, nothing cancelled

	PAVO4::COwnedPtrArray<PAVO4::CTextBlock> blocks;
	blocks.Add(new PAVO4::CTextBlock());
	blocks.Add(new PAVO4::CTextBlock());
	PAVO4::CTextLineImage line;
	line.Rect = ZObj::CRect(10, 0, 40, 5);
	blocks[0].LineImages.Add(line);
	line.Rect = ZObj::CRect(0, 0, 70, 5);
	blocks[1].LineImages.Add(line);
	CProgressCallback callback;
	CProgressStage stage;
	stage.InitRoot(callback);
	manager.StartProgress(blocks, &stage);
	EXPECT_EQ(100, manager.Total());
	manager.AddDone(25);
	manager.Step(false);
	EXPECT_EQ(25, callback.Percent());

	PAVO4::COwnedPtrArray<PAVO4::CTextBlock> zeroWidth;
	zeroWidth.Add(new PAVO4::CTextBlock());
	line.Rect = ZObj::CRect(5, 0, 5, 5);
	zeroWidth[0].LineImages.Add(line);
	CProgressCallback secondCallback;
	CProgressStage secondStage;
	secondStage.InitRoot(secondCallback);
	manager.StartProgress(zeroWidth, &secondStage);
	manager.Step(false);
	EXPECT_EQ(100, secondCallback.Percent());
}

} // namespace
