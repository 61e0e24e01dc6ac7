#include "../../EngineTestSupport.h"
#include "../../ZREmbed/Recognizer/RecognizerTestSupport.h"

#include <Manager/GrayscaleRecognizersManager.h>
#include <Manager/MultiThreadingRecognizersManager.h>
#include <Manager/ZREmbedModule.h>
#include <Request/RecognitionRequest.h>
#include <Session/EngineSession.h>
#include <ZREmbed/Recognizer/Manager/RecognitionParams.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace EngineTest;
using namespace RecognizerTest;

namespace {

const int English[] = {15, 0};
const int EnglishJapanese[] = {15, 66, 0};
const char Patterns[8] = {};
const void* const Dictionaries[] = {nullptr};

// The request's layout comes from document analysis; the tests place one directly.
class CTestRequest : public PAVO4::CRecognitionRequest {
public:
	CTestRequest(void* progressData = nullptr, TPavoProgressCallback progressFunction = nullptr)
		: CRecognitionRequest(progressData, progressFunction, nullptr, nullptr)
	{}

	// Blocks of `lines` lines each; ids count up over the layout.
	void SetLayout(const std::vector<int>& lines)
	{
		textLayout.reset(new PAVO4::CTextLayout());
		int id = 0;
		for (int count : lines) {
			PAVO4::CTextBlock& block = textLayout->Blocks.Add(new PAVO4::CTextBlock());
			for (int i = 0; i < count; i++, id++) {
				block.LineImages.Add(MakeLine(id, 41 + id));
			}
		}
	}
	std::vector<std::wstring> Texts() const
	{
		std::vector<std::wstring> texts;
		for (int b = 0; b < textLayout->Blocks.Size(); b++) {
			const PAVO4::CTextBlock& block = textLayout->Blocks[b];
			for (int i = 0; i < block.Lines.Size(); i++) {
				texts.push_back(Text(block.Lines[i]));
			}
		}
		return texts;
	}
};

IRecognizersManager* CurrentManager()
{
	return Quenta_PAVO4::CurrentContextOf<CZREmbedModule::CContext>(CurrentZREmbedModule()).RecognizersManager();
}

int StopAtSecondCall(void* calls, int, int, void*)
{
	return ++*static_cast<int*>(calls) < 2 ? 1 : 0;
}

// Answers every line with its width as text.
class CWidthRecognizer : public Scrivo16::IRecognizeLinesAdapter {
public:
	void RecognizeLines(const ZObj::CArray<const CZeltImage*>& lines,
						ZObj::CArray<Scrivo16::CRecognizedLineText>& results, Scrivo16::IRecognizerCallback*) override
	{
		for (const CZeltImage* line : lines) {
			Scrivo16::CRecognizedLineText& result = results.Append();
			result.Text = std::to_wstring(line->ImageWidth).c_str();
		}
	}
};

class CNotARecognizer : public ZObj::IObject {};

// The languages each detector call was asked about, and the characters of the blocks it saw.
std::vector<std::vector<int>> detectorCalls;
int detectorChars = 0;

void RecordDetectorCall(const ZObj::CArray<int>& languages, CProgressCallback&,
						const PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks)
{
	detectorCalls.emplace_back(languages.begin(), languages.end());
	for (int b = 0; b < blocks.Size(); b++) {
		detectorChars += blocks[b].GetText().Length();
	}
}

class RecognitionRequestTest : public ::testing::Test {
protected:
	CTestFronts fronts;

	void SetUp() override { ResetAllocator(); }
	void TearDown() override { EXPECT_EQ(Allocator().Allocs, Allocator().Frees) << "the request frees all it took"; }
};

TEST_F(RecognitionRequestTest, FlagsFollowTheLanguages)
{
	CTestSession session;
	struct TCase {
		const int* Languages;
		bool BusinessCard;
		bool EventFunction;
		unsigned int Flags;
		unsigned int Expected;
	} cases[] = {
		{English, false, true, 0x400, 0x400},
		{English, false, true, 0x410, 0x010},
		{EnglishJapanese, false, true, 0x400, 0x010},
		{EnglishJapanese, false, true, 0x100, 0x110},
		{English, true, true, 0x500, 0x400},
		{English, true, true, 0x010, 0x010},
		{EnglishJapanese, true, true, 0x500, 0x050},
		// Without an event function the prebuilt words have nowhere to go.
		{English, false, false, 0xC01, 0x801},
	};
	for (const TCase& c : cases) {
		const int result = RunInSession(session, [&] {
			int events = 0;
			const TPavoEventCallback ignore = [](void*, int, void*) {};
			PAVO4::CRecognitionRequest request(nullptr, nullptr, &events, c.EventFunction ? ignore : nullptr);
			request.SetRecognitionParams(c.Languages, Patterns, nullptr, Dictionaries, nullptr, nullptr, 0, 0);
			request.SetProcessingFlags(c.Flags);
			if (c.BusinessCard) {
				request.AdjustFlagsForBusinessCard();
			} else {
				request.AdjustFlagsForLanguages();
			}
			EXPECT_EQ(c.Expected, request.ProcessingFlags()) << std::hex << c.Flags << (c.BusinessCard ? " card" : "");
		});
		EXPECT_EQ(PAVO_RESULT_OK, result) << session.LastError().c_str();
	}
	// An unknown recognition mode is the parameters' check error.
	const int result = RunInSession(session, [&] {
		PAVO4::CRecognitionRequest request(nullptr, nullptr, nullptr, nullptr);
		request.SetRecognitionParams(English, Patterns, nullptr, Dictionaries, nullptr, nullptr, 2, 0);
		request.AdjustFlagsForLanguages();
	});
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, result);
	EXPECT_EQ(L"Unknown recognition mode.", session.LastError());
}

TEST_F(RecognitionRequestTest, RecognizesTheLayoutOnTheSessionsWorkers)
{
	CTestSession session;
	ASSERT_EQ(PAVO_RESULT_OK, PavoSetRecognizerThreadsCount(session, 3));
	std::vector<std::wstring> texts;
	const int result = RunInSession(session, [&] {
		CTestRequest request;
		request.SetRecognitionParams(English, Patterns, nullptr, Dictionaries, nullptr, nullptr, 0, 0);
		request.SetLayout({2, 3});
		CProgressCallback callback;
		callback.Init(nullptr, nullptr);
		CProgressStage root;
		root.InitRoot(callback);
		request.RecognizeLayout(root, 100);
		IRecognizersManager* manager = request.RecognizersManager();
		auto* workers = dynamic_cast<CMultiThreadingRecognizersManager*>(manager);
		ASSERT_NE(nullptr, workers);
		EXPECT_EQ(3, workers->RunningThreads()) << "the session's thread count";
		EXPECT_EQ(manager, CurrentManager()) << "the call knows its manager";
		request.CreateRecognizersManager();
		EXPECT_EQ(manager, request.RecognizersManager()) << "created once";
		request.BuildPrebuiltWordsInfo();
		const PAVO4::CPrebuiltTextLayoutInfo& info = *request.PrebuiltLayoutInfo();
		ASSERT_EQ(2, info.Blocks.Size());
		ASSERT_EQ(3, info.Blocks[1].Lines.Size());
		EXPECT_EQ(2, info.Blocks[1].Lines[2].WordRects.Size()) << "the test front cuts each line in two words";
		texts = request.Texts();
	});
	EXPECT_EQ(PAVO_RESULT_OK, result) << session.LastError().c_str();
	EXPECT_EQ((std::vector<std::wstring>{L"A0", L"B0", L"C0", L"D0", L"E0"}), texts);
	EXPECT_EQ(PAVO_RESULT_OK, RunInSession(session, [&] { EXPECT_EQ(nullptr, CurrentManager()); }));
}

TEST_F(RecognitionRequestTest, DetectorIsAskedAboutTheEuropeanLanguagesOfTheText)
{
	const int Digits[] = {62, 0};
	const int EnglishGermanDigits[] = {15, 62, 11, 0};
	struct TCase {
		const int* Languages;
		std::vector<std::vector<int>> Calls;
	} cases[] = {
		{English, {{15}}},
		{EnglishGermanDigits, {{15, 11}}},
		{EnglishJapanese, {}},
		{Digits, {}},
	};
	CTestSession session;
	const TReportLayoutLanguages previous = SetLanguageDetector(&RecordDetectorCall);
	for (const TCase& c : cases) {
		detectorCalls.clear();
		detectorChars = 0;
		const int result = RunInSession(session, [&] {
			CTestRequest request;
			request.SetRecognitionParams(c.Languages, Patterns, nullptr, Dictionaries, nullptr, nullptr, 0, 0);
			request.SetLayout({3});
			CProgressCallback callback;
			callback.Init(nullptr, nullptr);
			CProgressStage root;
			root.InitRoot(callback);
			request.RecognizeLayout(root, 100);
		});
		EXPECT_EQ(PAVO_RESULT_OK, result) << session.LastError().c_str();
		EXPECT_EQ(c.Calls, detectorCalls);
		if (!c.Calls.empty()) {
			EXPECT_GE(detectorChars, 6) << "the detector reads the recognised text";
		}
	}
	SetLanguageDetector(previous);
}

TEST_F(RecognitionRequestTest, ExternalRecognizerReadsTheGreyPage)
{
	CTestSession session;
	std::vector<unsigned char> pixels(64 * 48, 0xFF);
	const CZeltImage page{64, 48, 64, 8, 300, pixels.data()};
	std::vector<std::wstring> texts;
	const int result = RunInSession(session, [&] {
		CTestRequest request;
		request.SetImage(&page, false);
		const ZObj::CPtr<ZObj::IObject> recognizer(new CWidthRecognizer());
		request.SetRecognitionParams(English, Patterns, nullptr, Dictionaries, nullptr, &recognizer, 0, 0);
		CProgressCallback callback;
		callback.Init(nullptr, nullptr);
		CProgressStage root;
		root.InitRoot(callback);
		request.Preprocess(root, 50, true);
		EXPECT_NE(nullptr, request.GrayImage().Image) << "an external recognizer reads grey levels";
		request.SetLayout({2});
		request.RecognizeLayout(root, 50);
		auto* grey = dynamic_cast<CGrayscaleRecognizersManager*>(request.RecognizersManager());
		ASSERT_NE(nullptr, grey);
		auto* inner = dynamic_cast<CMultiThreadingRecognizersManager*>(grey->GetInnerManager());
		ASSERT_NE(nullptr, inner);
		EXPECT_EQ(1, inner->RunningThreads());
		texts = request.Texts();
	});
	EXPECT_EQ(PAVO_RESULT_OK, result) << session.LastError().c_str();
	EXPECT_EQ((std::vector<std::wstring>{L"41", L"42"}), texts);
}

TEST_F(RecognitionRequestTest, RefusesAnObjectThatIsNoLineRecognizer)
{
	CTestSession session;
	bool paramsInPlace = false;
	const int result = RunInSession(session, [&] {
		CTestRequest request;
		const ZObj::CPtr<ZObj::IObject> object(new CNotARecognizer());
		try {
			request.SetRecognitionParams(English, Patterns, nullptr, Dictionaries, nullptr, &object, 0, 0);
		} catch (...) {
			paramsInPlace = request.RecognitionParams() != nullptr && request.ExternalRecognizer() == nullptr;
			throw;
		}
	});
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, result);
	EXPECT_TRUE(paramsInPlace);
}

TEST_F(RecognitionRequestTest, CancellationStopsTheWorkersBeforeTheLayoutGoes)
{
	CTestSession session;
	int calls = 0;
	const int result = RunInSession(session, [&] {
		CTestRequest request(&calls, &StopAtSecondCall);
		request.SetRecognitionParams(English, Patterns, nullptr, Dictionaries, nullptr, nullptr, 0, 0);
		request.SetLayout({6, 6, 6});
		CProgressStage root;
		CProgressCallback callback;
		callback.Init(&calls, &StopAtSecondCall);
		root.InitRoot(callback);
		request.RecognizeLayout(root, 100);
	});
	EXPECT_EQ(PAVO_RESULT_STOPPED_BY_CALLBACK, result);
	EXPECT_EQ(FrontsCreated.load(), FrontsDeleted.load());
}

} // namespace
