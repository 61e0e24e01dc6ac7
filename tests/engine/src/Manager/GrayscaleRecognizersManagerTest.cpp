#include "../../EngineTestSupport.h"

#include <Manager/GrayscaleRecognizersManager.h>
#include <Session/CallFrame.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace EngineTest;

namespace {

// Answers each line image with the next scripted result and records what it was given.
class CScriptedRecognizer : public Scrivo16::IRecognizeLinesAdapter {
public:
	std::vector<Scrivo16::CRecognizedLineText> script;
	std::vector<std::vector<unsigned char>> received;

	void RecognizeLines(const ZObj::CArray<const CZeltImage*>& lines,
						ZObj::CArray<Scrivo16::CRecognizedLineText>& results,
						Scrivo16::IRecognizerCallback* callback) override
	{
		for (int i = 0; i < lines.Size(); i++) {
			const CZeltImage& image = *lines[i];
			const unsigned char* pixels = static_cast<const unsigned char*>(image.Image);
			received.emplace_back(pixels, pixels + image.ImageWidth * image.ImageHeight);
			results.Add(script[static_cast<size_t>(i)]);
			callback->OnLineProgress(i, (i + 1) * 100 / lines.Size(), lines.Size());
		}
	}
};

Scrivo16::CRecognizedLineText Result(const wchar_t* text, std::vector<ZObj::CRect> rects = {}, uint32_t charFlags = 0)
{
	Scrivo16::CRecognizedLineText result;
	result.Text = text;
	for (const ZObj::CRect& rect : rects) {
		result.Chars.Add(Scrivo16::CRecognizedCharRecord{rect, charFlags});
	}
	return result;
}

PAVO4::CTextLineImage LineAt(const ZObj::CRect& rect)
{
	PAVO4::CTextLineImage line;
	line.Rect = rect;
	return line;
}

std::vector<ZObj::CRect> CharRects(const PAVO4::CTextLine& line)
{
	std::vector<ZObj::CRect> rects;
	for (const PAVO4::CTextChar& c : line.Chars) {
		rects.push_back(c.Rect);
	}
	return rects;
}

TEST(GrayscaleRecognizersManagerTest, TurnsExternalTextsIntoLinesAndDropsEmptyOnes)
{
	// A 12 x 4 page whose pixel at (x, y) is 10 * y + x.
	std::vector<unsigned char> pixels;
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 12; x++) {
			pixels.push_back(static_cast<unsigned char>(10 * y + x));
		}
	}
	const CZeltImage page{12, 4, 12, 8, 300, pixels.data()};
	ZObj::CPtr<CScriptedRecognizer> recognizer(new CScriptedRecognizer());
	recognizer->script = {
		Result(L"ab"), // block 0, width 10
		Result(L"ab"), // block 0, width 11
		Result(L""),   // block 1: all lines empty
		Result(L""),   // block 2, outside the page
		Result(L"xy", {ZObj::CRect(0, 0, 2, 1), ZObj::CRect(2, 0, 4, 1)}, Scrivo16::RecognizedCharWordStart),
	};
	PAVO4::COwnedPtrArray<PAVO4::CTextBlock> blocks;
	PAVO4::CTextBlock& first = blocks.Add(new PAVO4::CTextBlock());
	first.LineImages.Add(LineAt(ZObj::CRect(0, 0, 10, 1)));
	first.LineImages.Add(LineAt(ZObj::CRect(1, 1, 14, 2))); // clipped to 11 columns
	blocks.Add(new PAVO4::CTextBlock()).LineImages.Add(LineAt(ZObj::CRect(0, 2, 2, 3)));
	PAVO4::CTextBlock& third = blocks.Add(new PAVO4::CTextBlock());
	third.LineImages.Add(LineAt(ZObj::CRect(20, 20, 30, 30)));
	third.Attributes = PAVO4::CTextBlock::InvertedAttribute;
	third.LineImages.Add(LineAt(ZObj::CRect(2, 3, 6, 4)));
	blocks.Add(new PAVO4::CTextBlock()); // a picture block: no lines at all

	CGrayscaleRecognizersManager manager(recognizer, nullptr);
	CProgressCallback callback;
	CProgressStage stage;
	stage.InitRoot(callback);
	manager.RecognizeBlocks(blocks, &page, &stage);
	EXPECT_EQ(100, callback.Percent());

	ASSERT_EQ(2, blocks.Size());
	ASSERT_EQ(2, blocks[0].Lines.Size());
	EXPECT_EQ((std::vector<ZObj::CRect>{ZObj::CRect(0, 0, 5, 1), ZObj::CRect(5, 0, 10, 1)}),
			  CharRects(blocks[0].Lines[0]));
	EXPECT_EQ((std::vector<ZObj::CRect>{ZObj::CRect(1, 1, 6, 2), ZObj::CRect(6, 1, 11, 2)}),
			  CharRects(blocks[0].Lines[1]))
		<< "the last column stays uncovered";
	ASSERT_EQ(1, blocks[1].LineImages.Size());
	ASSERT_EQ(1, blocks[1].Lines.Size());
	const PAVO4::CTextLine& xy = blocks[1].Lines[0];
	EXPECT_EQ((std::vector<ZObj::CRect>{ZObj::CRect(2, 3, 4, 4), ZObj::CRect(4, 3, 6, 4)}), CharRects(xy));
	EXPECT_EQ(0x10000, xy.Chars[0].Attributes);
	EXPECT_EQ(static_cast<uint32_t>(L'y'), xy.Chars[1].GetUnicode());

	ASSERT_EQ(5u, recognizer->received.size());
	EXPECT_EQ((std::vector<unsigned char>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), recognizer->received[0]);
	EXPECT_EQ(std::vector<unsigned char>{0xFF}, recognizer->received[3])
		<< "a line outside the page is one white pixel";
	EXPECT_EQ((std::vector<unsigned char>{255 - 32, 255 - 33, 255 - 34, 255 - 35}), recognizer->received[4])
		<< "light-on-dark blocks are inverted";
}

TEST(GrayscaleRecognizersManagerTest, SingleLinesNeedAZeroSecondArgument)
{
	ResetAllocator();
	CTestSession session;
	ZObj::CPtr<CScriptedRecognizer> recognizer(new CScriptedRecognizer());
	const PAVO4::CTextLineImage line = LineAt(ZObj::CRect(0, 0, 4, 4));
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, RunInCallFrame(session, "GrayscaleTest", [&] {
				  CGrayscaleRecognizersManager manager(recognizer, nullptr);
				  PAVO4::CTextLine result;
				  manager.RecognizeLine(line, 1, 0, result);
			  }));
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, RunInCallFrame(session, "GrayscaleTest",
														 [&] {
															 CGrayscaleRecognizersManager manager(recognizer, nullptr);
															 PAVO4::COwnedPtrArray<PAVO4::CTextBlock> blocks;
															 manager.RecognizeBlocks(blocks, nullptr, nullptr);
														 }))
		<< "no grey image";
	EXPECT_EQ(1, recognizer->RefCount()) << "the manager gave its reference back";
}

} // namespace
