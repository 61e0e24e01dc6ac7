#include "../../EngineTestSupport.h"
#include "../../ZREmbed/Recognizer/RecognizerTestSupport.h"

#include <Manager/FindTextMultithreadingRecognizer.h>
#include <Manager/MultiThreadingRecognizersManager.h>
#include <Manager/TextAreaOnPhotoTask.h>
#include <ZREmbed/Recognizer/Manager/MultiLanguagesRecognizer.h>
#include <ZREmbed/Recognizer/Manager/RecognitionParams.h>
#include <ZREmbed/Recognizer/Manager/RecognizerFront.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using namespace EngineTest;
using namespace RecognizerTest;

namespace {

const int English[] = {15, 0};
const int Japanese[] = {66, 0};
const char Patterns[8] = {};
const void* const Dictionaries[] = {nullptr};

// What the scripted front answers to its n-th line (the last entry repeats): the text, one character per
// letter, each carrying `Attributes`.
struct TReading {
	std::wstring Text;
	int Attributes;
};
std::vector<TReading> script;
// Instead of the script: "w" and the width of the line.
bool answerWidth = false;
std::atomic<int> frontCalls{0};
// The character rectangles and the line flags of the last answer (workers answer lines side by side).
std::mutex lastMutex;
std::vector<ZObj::CRect> lastRects;
int lastFlags = -1;

// Cuts the line's band (letter height above the baseline) into one equal part per letter.
class CScriptedFront : public IRecognizerFront {
public:
	void RecognizeLines(const ZObj::CArray<PAVO4::CTextLineImage>& lines, int flags,
						PAVO4::COwnedPtrArray<PAVO4::CTextLine>& results) override
	{
		for (const PAVO4::CTextLineImage& line : lines) {
			const int call = frontCalls++;
			const TReading reading = answerWidth
										 ? TReading{L"w" + std::to_wstring(line.Rect.Width()), 0}
										 : script[call < static_cast<int>(script.size()) ? call : script.size() - 1];
			const int n = static_cast<int>(reading.Text.size());
			ZObj::CArray<PAVO4::CTextChar> chars;
			const std::lock_guard<std::mutex> lock(lastMutex);
			lastRects.clear();
			lastFlags = flags;
			for (int i = 0; i < n; i++) {
				PAVO4::CTextChar& c = chars.Append();
				c.Rect = ZObj::CRect(line.Rect.Width() * i / n, line.Baseline - line.LetterHeight,
									 line.Rect.Width() * (i + 1) / n, line.Baseline);
				c.Attributes = reading.Attributes;
				c.Variants.Add(PAVO4::CCharVariant{static_cast<uint32_t>(reading.Text[i]), 200});
				lastRects.push_back(c.Rect);
			}
			if (n > 0) {
				results.Add(new PAVO4::CTextLine(chars, line.Baseline));
			}
		}
	}
	void BuildWordRects(const PAVO4::CTextLineImage&, ZObj::CArray<ZObj::CRect>&) override {}
	void SetResolution(int) override {}
	void SetOptions(bool, uint8_t, uint8_t, uint8_t) override {}
};

IRecognizerFront* CreateEuropean(const CRecognitionParams&, int, uint8_t, uint8_t, uint8_t)
{
	return new CScriptedFront();
}

IRecognizerFront* CreateCjk(const CRecognitionParams&, IRecognizerFront*, int, bool)
{
	return new CScriptedFront();
}

const CRecognizerFrontFactory ScriptedFactory = {&CreateEuropean, &CreateCjk};

// Translates "abc" into "XY Z": "ab" becomes "XY", "c" becomes "Z"; a third span names characters the
// line does not have.
class CTestTranslator : public ITextTranslator {
public:
	ZObj::CUnicodeString Translate(const ZObj::CUnicodeString&, ZObj::CArray<TTranslatedSpan>& spans) const override
	{
		spans.Add(TTranslatedSpan{0, 2, 0, 2});
		spans.Add(TTranslatedSpan{3, 1, 2, 1});
		spans.Add(TTranslatedSpan{4, 0, 10, 5});
		return ZObj::CUnicodeString(L"XY Z");
	}
};

// The photo is the working image scaled by 2 and moved by (100, 50).
ZObj::CPoint OnPhoto(int x, int y)
{
	return ZObj::CPoint(100 + 2 * x, 50 + 2 * y);
}

// A grey area: light background, a band of dark strokes two pixels wide and four apart across rows
// [6, 18) (or across columns [6, 18) when vertical).
class CTestArea : public CTextAreaOnPhoto {
public:
	static constexpr int Long = 64;
	static constexpr int Short = 24;

	explicit CTestArea(bool vertical = false, int length = Long)
	{
		Vertical = vertical;
		const int width = vertical ? Short : length;
		const int height = vertical ? length : Short;
		GreyPixels.SetSize(width * height);
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				const int along = vertical ? y : x;
				const int across = vertical ? x : y;
				const bool ink = across >= 6 && across < 18 && along >= 2 && along < length - 2 && (along - 2) % 6 < 2;
				GreyPixels[y * width + x] = ink ? 30 : 220;
			}
		}
		GreyImage = CZeltImage{width, height, width, 8, 300, GreyPixels.GetPtr()};
		Image_PAVO4::TMatrix3x3& m = Transformation.Matrix;
		m = Image_PAVO4::TMatrix3x3{{{2, 0, 100}, {0, 2, 50}, {0, 0, 1}}};
		Transformation.ResultWidth = width;
		Transformation.ResultHeight = height;
	}
};

std::wstring Text(const CTextAreaOnPhotoTask& task)
{
	const ZObj::CUnicodeString text = task.Line().GetText();
	return std::wstring(text.Ptr(), static_cast<size_t>(text.Length()));
}

class TextAreaOnPhotoTaskTest : public ::testing::Test {
protected:
	const CRecognizerFrontFactory* previous = nullptr;

	void SetUp() override
	{
		ResetAllocator();
		previous = SetRecognizerFrontFactory(&ScriptedFactory);
		frontCalls = 0;
		answerWidth = false;
	}
	void TearDown() override
	{
		SetRecognizerFrontFactory(previous);
		EXPECT_EQ(Allocator().Allocs, Allocator().Frees);
	}

	// Runs the task on a manager of the calling thread, as a worker would; gives the result code.
	template <class TCheck>
	int RunTask(const CTextAreaOnPhoto& area, const int* languages, int rotation, uint32_t flags,
				const ITextTranslator* translator, TCheck&& check)
	{
		CTestSession session;
		return RunInSession(session, [&] {
			CRecognitionParams params(languages, Patterns, nullptr, Dictionaries, nullptr, 0, 0);
			CMultiLanguagesRecognizersManager manager(&params, 300, false, 0, 0, 0);
			manager.AttachToWorker();
			CTextAreaOnPhotoTask task(&area, translator, rotation, flags);
			try {
				task.Run(manager, ZObj::CurrentManager());
			} catch (...) {
				manager.DetachFromWorker();
				throw;
			}
			manager.DetachFromWorker();
			check(task);
		});
	}
};

TEST_F(TextAreaOnPhotoTaskTest, MapsWorkingRectanglesOntoThePhoto)
{
	const CTestArea area;
	CPhotoMapping mapping;
	ZObj::CPoint quadrangle[4];
	MapAreaRectToPhoto(area.Transformation, ZObj::CRect(2, 3, 10, 8), mapping, quadrangle);
	EXPECT_EQ(ZObj::CPoint(104, 56), mapping.Offset);
	EXPECT_EQ(15, mapping.Transformation.ResultWidth);
	EXPECT_EQ(9, mapping.Transformation.ResultHeight);
	const ZObj::CPoint expected[4] = {OnPhoto(2, 3), OnPhoto(9, 3), OnPhoto(2, 7), OnPhoto(9, 7)};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(expected[i], quadrangle[i]) << i;
	}
	const struct {
		int angle;
		ZObj::CPoint point;
		ZObj::CPoint expected;
	} points[] = {{0, {5, 7}, OnPhoto(5, 7)}, {90, {5, 7}, OnPhoto(7, 5)}, {-90, {5, 7}, OnPhoto(7, 5)}};
	for (const auto& c : points) {
		EXPECT_EQ(c.expected, MapPointToPhoto(mapping, c.angle, c.point)) << c.angle;
	}
	ZObj::CPoint corners[4];
	MapRectCornersToPhoto(mapping, 90, ZObj::CRect(1, 2, 3, 4), corners);
	EXPECT_EQ(OnPhoto(2, 1), corners[0]);
	EXPECT_EQ(OnPhoto(4, 3), corners[3]);

	// A rectangle outside the working image and an angle that is no quarter turn are internal errors.
	CTestSession session;
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, RunInSession(session, [&] {
				  MapAreaRectToPhoto(area.Transformation, ZObj::CRect(0, 0, 65, 8), mapping, quadrangle);
			  }));
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR,
			  RunInSession(session, [&] { MapRectCornersToPhoto(mapping, 45, ZObj::CRect(1, 2, 3, 4), corners); }));
}

TEST_F(TextAreaOnPhotoTaskTest, ReadsTheLineOfTheAreaOntoThePhoto)
{
	const CTestArea area;
	script = {{L"abc", 0}};
	const int result = RunTask(area, English, 0, 0, nullptr, [&](const CTextAreaOnPhotoTask& task) {
		EXPECT_EQ(L"abc", Text(task));
		EXPECT_EQ(CTestArea::Long, task.GetWeight());
		// The line found in the area: rows [6, 18).
		const int n = 3;
		const int w = CTestArea::Long;
		ASSERT_EQ(4 * n, task.CharQuadrangles().Size());
		for (int i = 0; i < n; i++) {
			const int left = w * i / n;
			const int right = w * (i + 1) / n;
			const ZObj::CPoint expected[4] = {OnPhoto(left, 18), OnPhoto(left, 6), OnPhoto(right, 6),
											  OnPhoto(right, 18)};
			for (int k = 0; k < 4; k++) {
				EXPECT_EQ(expected[k], task.CharQuadrangles()[4 * i + k]) << i << " " << k;
			}
			const ZObj::CRect box(OnPhoto(left, 6).x, OnPhoto(left, 6).y, OnPhoto(right, 18).x, OnPhoto(right, 18).y);
			EXPECT_EQ(box, task.Line().Chars[i].Rect) << i;
		}
		EXPECT_EQ(OnPhoto(0, 18), task.BaselineStart());
		EXPECT_EQ(OnPhoto(w - 1, 18), task.BaselineEnd());
		EXPECT_EQ(OnPhoto(0, 6), task.TopLineStart());
		EXPECT_EQ(OnPhoto(w - 1, 6), task.TopLineEnd());
		const ZObj::CPoint quadrangle[4] = {OnPhoto(0, 18), OnPhoto(0, 6), OnPhoto(w, 6), OnPhoto(w, 18)};
		for (int k = 0; k < 4; k++) {
			EXPECT_EQ(quadrangle[k], task.Quadrangle()[k]) << k;
		}
		EXPECT_EQ(ZObj::CRect(100, 62, 100 + 2 * w, 86), task.Line().Rect);
		EXPECT_EQ(0, task.Segments().Size()) << "no translator, no segments";
	});
	EXPECT_EQ(PAVO_RESULT_OK, result);
	EXPECT_EQ(1, frontCalls.load());
}

TEST_F(TextAreaOnPhotoTaskTest, ReadingsVoteAndLettersTurnUpperCase)
{
	const CTestArea area;
	const uint32_t Vote = CTextAreaOnPhotoTask::VoteFlag;
	const uint32_t Upper = CTextAreaOnPhotoTask::UpperCaseFlag;
	const struct {
		const char* what;
		uint32_t flags;
		std::vector<TReading> readings;
		std::wstring text;
		int calls;
	} cases[] = {
		{"one reading without the vote", 0, {{L"abc", 0}, {L"xyz", 0}}, L"abc", 1},
		{"upper case; letters without a letter code stay", Upper, {{L"ab1#", 0}}, L"AB1#", 1},
		{"the second reading agrees: the first stands", Vote, {{L"abc", 0}, {L"abc", 0}, {L"xyz", 0}}, L"abc", 2},
		{"three readings: the median", Vote, {{L"abc", 0}, {L"abd", 0}, {L"abd", 0}}, L"abd", 3},
		{"a tie goes to the first", Vote, {{L"abc", 0}, {L"xyz", 0}, {L"abd", 0}}, L"abc", 3},
		{"marked readings come first", Vote, {{L"abc", 0}, {L"xyz", 0}, {L"abd", 0x10}}, L"abd", 3},
	};
	for (const auto& c : cases) {
		script = c.readings;
		frontCalls = 0;
		const int result = RunTask(area, English, 0, c.flags, nullptr, [&](const CTextAreaOnPhotoTask& task) {
			EXPECT_EQ(c.text, Text(task)) << c.what;
			EXPECT_EQ(4 * static_cast<int>(c.text.size()), task.CharQuadrangles().Size()) << c.what;
		});
		EXPECT_EQ(PAVO_RESULT_OK, result) << c.what;
		EXPECT_EQ(c.calls, frontCalls.load()) << c.what;
	}
}

TEST_F(TextAreaOnPhotoTaskTest, VerticalAreasFollowTheRotationOrTheCjkRecognizer)
{
	const CTestArea area(true);
	script = {{L"ab", 0}};
	const struct {
		const char* what;
		const int* languages;
		int rotation;
		int result;
		int calls;
		int flags;
	} cases[] = {
		{"not read without a rotation", English, 0, PAVO_RESULT_OK, 0, -1},
		{"a quarter turn", English, 1, PAVO_RESULT_OK, 1, 0},
		{"the other quarter turn", English, 2, PAVO_RESULT_OK, 1, 0},
		{"no such rotation", English, 3, PAVO_RESULT_INTERNAL_ERROR, 0, -1},
		{"the CJK recognizer reads vertical lines itself", Japanese, 0, PAVO_RESULT_OK, 1, VerticalLineFlag},
	};
	for (const auto& c : cases) {
		frontCalls = 0;
		lastFlags = -1;
		const int result = RunTask(area, c.languages, c.rotation, 0, nullptr, [&](const CTextAreaOnPhotoTask& task) {
			if (c.calls == 0) {
				// Nothing was read, and the geometry of the empty line is still on the photo.
				EXPECT_EQ(0, task.Line().Chars.Size()) << c.what;
				EXPECT_EQ(OnPhoto(0, 0), task.Quadrangle()[0]) << c.what;
				return;
			}
			ASSERT_EQ(2, task.Line().Chars.Size()) << c.what;
			if (c.rotation != 0) {
				// The turned reading's x and y are exchanged on the way to the photo.
				const ZObj::CRect& r = lastRects[0];
				EXPECT_EQ(OnPhoto(r.top, r.left), task.CharQuadrangles()[1]) << c.what;
				EXPECT_EQ(OnPhoto(r.bottom, r.right), task.CharQuadrangles()[3]) << c.what;
			}
		});
		EXPECT_EQ(c.result, result) << c.what;
		EXPECT_EQ(c.calls, frontCalls.load()) << c.what;
		EXPECT_EQ(c.flags, lastFlags) << c.what;
	}
}

TEST_F(TextAreaOnPhotoTaskTest, TranslationSegmentsCarryTheirColours)
{
	const CTestTranslator translator;
	script = {{L"abc", 0}};
	int colours[2][2] = {};
	for (int inverted = 0; inverted < 2; inverted++) {
		CTestArea area;
		area.Inverted = inverted != 0;
		const int result = RunTask(area, English, 0, 0, &translator, [&](const CTextAreaOnPhotoTask& task) {
			ASSERT_EQ(3, task.Segments().Size());
			const CTranslationSegment& first = task.Segments()[0];
			EXPECT_EQ(ZObj::CUnicodeString(L"XY"), first.Text);
			EXPECT_EQ(ZObj::CUnicodeString(L"Z"), task.Segments()[1].Text);
			// Characters 0 and 1 of the line: columns [0, 42), rows [6, 18).
			EXPECT_EQ(ZObj::CRect(0, 6, 42, 18), first.WorkRect);
			EXPECT_EQ(OnPhoto(0, 6), first.Quadrangle[0]);
			EXPECT_EQ(OnPhoto(41, 17), first.Quadrangle[3]);
			EXPECT_EQ(OnPhoto(0, 18), first.BaselineStart);
			EXPECT_EQ(OnPhoto(41, 18), first.BaselineEnd);
			EXPECT_EQ(12, first.SmallLetterHeight);
			EXPECT_TRUE(task.Segments()[2].WorkRect.IsEmpty()) << "characters the line lacks give no rectangle";
			colours[inverted][0] = first.TextColor;
			colours[inverted][1] = first.BackgroundColor;
		});
		EXPECT_EQ(PAVO_RESULT_OK, result);
	}
	// Strokes of grey 30 on grey 220, as the colour finder reads grey levels (255 - level, see the colour
	// detection tests); light text on a dark area comes out complemented.
	EXPECT_EQ(0xE1E1E1, colours[0][0]);
	EXPECT_EQ(0x232323, colours[0][1]);
	EXPECT_EQ(~colours[0][0] & 0xFFFFFF, colours[1][0]);
	EXPECT_EQ(~colours[0][1] & 0xFFFFFF, colours[1][1]);
}

// Pushes text-area tasks to its workers as the find-text road does.
class CTaskManager : public CMultiThreadingRecognizersManager {
public:
	using CMultiThreadingRecognizersManager::CMultiThreadingRecognizersManager;
	using CMultiThreadingRecognizersManager::Queues;
	using CMultiThreadingRecognizersManager::RunSingleTask;
};

TEST_F(TextAreaOnPhotoTaskTest, RunsOnTheWorkersAndReportsItsFailure)
{
	script = {{L"abc", 0}};
	const CTestArea area;
	const CTestArea vertical(true);
	CTestSession session;
	std::wstring text;
	int result = RunInSession(session, [&] {
		CRecognitionParams params(English, Patterns, nullptr, Dictionaries, nullptr, 0, 0);
		CTaskManager manager(&params, 300, false, false, false, false, 2);
		CTaskBase* task = nullptr;
		{
			ZObj::CMemoryManagerSwitcher shared(&manager.Queues());
			task = new CTextAreaOnPhotoTask(&area, nullptr, 0, CTextAreaOnPhotoTask::UpperCaseFlag);
		}
		const ZObj::CPtr<CTaskBase> done = manager.RunSingleTask(task);
		text = Text(static_cast<const CTextAreaOnPhotoTask&>(*done));
	});
	EXPECT_EQ(PAVO_RESULT_OK, result) << session.LastError().c_str();
	EXPECT_EQ(L"ABC", text);
	result = RunInSession(session, [&] {
		CRecognitionParams params(English, Patterns, nullptr, Dictionaries, nullptr, 0, 0);
		CTaskManager manager(&params, 300, false, false, false, false, 2);
		CTaskBase* task = nullptr;
		{
			ZObj::CMemoryManagerSwitcher shared(&manager.Queues());
			task = new CTextAreaOnPhotoTask(&vertical, nullptr, 3, 0);
		}
		manager.RunSingleTask(task);
	});
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, result);
}

TEST_F(TextAreaOnPhotoTaskTest, FindTextRecognizerGivesEveryAreaItsOwnResults)
{
	answerWidth = true;
	const CTestTranslator translator;
	CTestSession session;
	ASSERT_EQ(PAVO_RESULT_OK, PavoSetRecognizerThreadsCount(session, 3));
	const int result = RunInSession(session, [&] {
		const int widths[] = {64, 70, 76, 82};
		CTestArea areas[4] = {CTestArea(false, 64), CTestArea(false, 70), CTestArea(false, 76), CTestArea(false, 82)};
		ZObj::CArray<CTextAreaOnPhoto*> list;
		for (CTestArea& area : areas) {
			list.Add(&area);
		}
		CRecognitionParams params(English, Patterns, nullptr, Dictionaries, nullptr, 0, 0);
		// A second run replaces the results of the first; the areas keep theirs after the recognizer goes.
		for (int run = 0; run < 2; run++) {
			CFindTextMultithreadingRecognizer recognizer(&params, &translator, 0, 0);
			EXPECT_EQ(3, recognizer.RunningThreads());
			recognizer.RecognizeTextAreas(list, ZObj::CurrentManager());
		}
		for (int i = 0; i < 4; i++) {
			const CTextAreaOnPhoto& area = areas[i];
			const int w = widths[i];
			ASSERT_NE(nullptr, area.Line());
			const ZObj::CUnicodeString text = area.Line()->GetText();
			EXPECT_EQ(L"w" + std::to_wstring(w), std::wstring(text.Ptr(), static_cast<size_t>(text.Length())));
			EXPECT_EQ(4 * 3, area.CharQuadrangles.Size());
			// The line's quadrangle from its bottom-left corner, then baseline and top line, in Q15.
			ASSERT_EQ(8, area.AreaQuadrangle.Size());
			EXPECT_EQ(OnPhoto(0, 18).x * 32768, area.AreaQuadrangle[0]);
			EXPECT_EQ(OnPhoto(0, 18).y * 32768, area.AreaQuadrangle[1]);
			EXPECT_EQ(OnPhoto(w, 6).x * 32768, area.AreaQuadrangle[4]);
			const ZObj::CPoint lines[4] = {OnPhoto(0, 18), OnPhoto(w - 1, 18), OnPhoto(0, 6), OnPhoto(w - 1, 6)};
			for (int k = 0; k < 4; k++) {
				EXPECT_EQ(lines[k].x * 32768, area.Lines[2 * k]) << i << " " << k;
				EXPECT_EQ(lines[k].y * 32768, area.Lines[2 * k + 1]) << i << " " << k;
			}
			ASSERT_EQ(3, area.Segments.Size()) << "replaced, not added";
			EXPECT_EQ(ZObj::CUnicodeString(L"XY"), area.Segments[0].Text);
		}
	});
	EXPECT_EQ(PAVO_RESULT_OK, result) << session.LastError().c_str();
}

TEST_F(TextAreaOnPhotoTaskTest, FindTextRecognizerStopsAtAFailedArea)
{
	script = {{L"abc", 0}};
	CTestSession session;
	const int result = RunInSession(session, [&] {
		CTestArea areas[3] = {CTestArea(), CTestArea(true), CTestArea()};
		ZObj::CArray<CTextAreaOnPhoto*> list;
		for (CTestArea& area : areas) {
			list.Add(&area);
		}
		CRecognitionParams params(English, Patterns, nullptr, Dictionaries, nullptr, 0, 0);
		// The vertical area cannot be read with rotation 3.
		CFindTextMultithreadingRecognizer recognizer(&params, nullptr, 3, 0);
		try {
			recognizer.RecognizeTextAreas(list, ZObj::CurrentManager());
		} catch (...) {
			EXPECT_EQ(0, recognizer.RunningThreads()) << "every worker has stopped";
			throw;
		}
	});
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, result);
}

} // namespace
