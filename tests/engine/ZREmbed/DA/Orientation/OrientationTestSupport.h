#pragma once
// Support of the orientation tests: sample line images that show which way they were turned (a mark in
// one corner), a recognizer that reads lines with a confidence chosen per turn, and layouts built from
// rectangles.

#include "../../../EngineTestSupport.h"
#include "../../Rle/RleTestSupport.h"

#include <ZREmbed/Recognizer/Manager/RecognitionParams.h>
#include <ZREmbed/Recognizer/Manager/RecognizersManager.h>
#include <ZREmbed/TextLayout/TextLayout.h>

#include <ZObj/Memory.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace OrientationTest {

// A line image 48 x 12 with a body of ink and a mark at its top-left corner: after turns the mark sits at
// top-right (one clockwise quarter turn), bottom-right (half turn) or bottom-left (counter-clockwise).
inline PAVO4::CRleImage MarkedLineImage()
{
	RleTest::TBitmap bitmap(12, std::vector<bool>(48));
	bitmap[0][0] = true;
	for (int y = 3; y < 9; y++) {
		for (int x = 4; x < 44; x++) {
			bitmap[y][x] = (x / 3) % 2 == 0;
		}
	}
	return RleTest::ImageOf(bitmap, 48);
}

// Clockwise quarter turns applied to a marked line image (by where its mark is), -1 when it has none.
inline int TurnsOf(const PAVO4::CRleImage& image)
{
	if (image.IsNull()) {
		return -1;
	}
	const RleTest::TBitmap bitmap = RleTest::BitmapOf(image);
	const int w = image.Width() - 1, h = image.Height() - 1;
	if (bitmap[0][0]) {
		return 0;
	}
	if (bitmap[0][w]) {
		return 1;
	}
	if (bitmap[h][w]) {
		return 2;
	}
	return bitmap[h][0] ? 3 : -1;
}

// Reads every line as `count` characters of one code, with a confidence that depends on the turns the
// line image shows: upright reads with `Confidence[0]`, turned lines with the other entries. Vertical
// lines give nothing unless the manager has a CJK language, as the European recognizer does.
class CScriptedManager : public CRecognizersManager {
public:
	explicit CScriptedManager(bool cjk, bool cjkOption = false)
		: CRecognizersManager(
			  new CRecognitionParams(cjk ? CjkLanguages : EuropeanLanguages, Patterns, nullptr, nullptr, nullptr, 0, 0),
			  cjkOption),
		  cjk(cjk)
	{}
	~CScriptedManager() override { delete Params(); }

	int Confidence[4] = {100, 10, 10, 10};
	int CharCount = 60;
	uint32_t Code = 'A';
	int Calls = 0;
	std::vector<int> Flags;

protected:
	ZObj::IMemoryManager* GetWorkMemoryManager() override { return ZObj::CurrentManager(); }
	void DoRecognizeBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>&, ZObj::IMemoryManager*) override {}
	void DoPrebuildWordsInfo(const PAVO4::CTextLineImage&, PAVO4::CPrebuiltTextLineInfo&,
							 ZObj::IMemoryManager*) override
	{}
	void DoRecognizeLine(const PAVO4::CTextLineImage& line, int flags, PAVO4::CTextLine& result,
						 ZObj::IMemoryManager*) override
	{
		Calls++;
		Flags.push_back(flags);
		const int turns = TurnsOf(line.Image);
		if (turns < 0 || ((flags & 2) != 0 && !cjk)) {
			return;
		}
		for (int i = 0; i < CharCount; i++) {
			PAVO4::CTextChar& c = result.Chars.Append();
			c.SmallLetterHeight = 10;
			c.Rect = ZObj::CRect(10 * i, 0, 10 * i + 10, 10);
			c.Variants.Add(PAVO4::CCharVariant{Code, static_cast<uint32_t>(Confidence[turns])});
		}
	}

private:
	static constexpr int EuropeanLanguages[] = {15, 0};
	static constexpr int CjkLanguages[] = {66, 0};
	static constexpr char Patterns[4] = {};
	bool cjk;
};

// A block whose region is the union of its lines' rectangles, each line with the given image.
inline PAVO4::CTextBlock* Block(const std::vector<ZObj::CRect>& lines, const PAVO4::CRleImage& image,
								bool vertical = false)
{
	PAVO4::CTextBlock* block = new PAVO4::CTextBlock();
	for (const ZObj::CRect& rect : lines) {
		block->Region.AddRect(rect);
		PAVO4::CTextLineImage& line = block->LineImages.Append();
		line.Image = image;
		line.Rect = rect;
	}
	block->Attributes = vertical ? PAVO4::CTextBlock::TransposedAttribute : 0;
	return block;
}

} // namespace OrientationTest

namespace OrientationTest {

// A drawn page of text-like boxes and the layout a page analysis would find on it.
struct CDrawnPage {
	int Width = 0;
	int Height = 0;
	std::vector<ZObj::CRect> Boxes;

	// 24 lines of 18 word boxes (20 x 12, 8 apart) on a 600 x 800 page.
	static CDrawnPage Upright()
	{
		CDrawnPage page;
		page.Width = 600;
		page.Height = 800;
		for (int line = 0; line < 24; line++) {
			for (int word = 0; word < 18; word++) {
				const int left = 40 + 28 * word, top = 30 + 30 * line;
				page.Boxes.emplace_back(left, top, left + 20, top + 12);
			}
		}
		return page;
	}

	// The page turned `turns` clockwise quarter turns.
	CDrawnPage Turned(int turns) const
	{
		CDrawnPage page = *this;
		for (int k = 0; k < turns; k++) {
			for (ZObj::CRect& box : page.Boxes) {
				box = ZObj::CRect(page.Height - box.bottom, box.left, page.Height - box.top, box.right);
			}
			std::swap(page.Width, page.Height);
		}
		return page;
	}

	PAVO4::CRleImage Image() const
	{
		RleTest::TBitmap bitmap(Height, std::vector<bool>(Width));
		for (const ZObj::CRect& box : Boxes) {
			for (int y = box.top; y < box.bottom; y++) {
				for (int x = box.left; x < box.right; x++) {
					bitmap[y][x] = true;
				}
			}
		}
		return RleTest::ImageOf(bitmap, Width);
	}

	// Boxes in one row closer than 10 pixels form a line; lines whose columns overlap and that lie less
	// than 20 rows apart form a block. Every line gets `lineImage`.
	void BuildLayout(PAVO4::CTextLayout& layout, const PAVO4::CRleImage& lineImage) const
	{
		std::vector<ZObj::CRect> lines;
		for (const ZObj::CRect& box : Boxes) {
			bool joined = false;
			for (ZObj::CRect& line : lines) {
				if (line.top == box.top && box.left - line.right < 10 && line.left - box.right < 10) {
					line = ZObj::CRect(std::min(line.left, box.left), line.top, std::max(line.right, box.right),
									   line.bottom);
					joined = true;
					break;
				}
			}
			if (!joined) {
				lines.push_back(box);
			}
		}
		std::sort(lines.begin(), lines.end(), [](const ZObj::CRect& a, const ZObj::CRect& b) {
			return a.left != b.left ? a.left < b.left : a.top < b.top;
		});
		std::vector<std::vector<ZObj::CRect>> blocks;
		for (const ZObj::CRect& line : lines) {
			bool placed = false;
			for (std::vector<ZObj::CRect>& block : blocks) {
				const ZObj::CRect& last = block.back();
				if (line.left < last.right && last.left < line.right && line.top - last.bottom < 20 &&
					line.top >= last.top) {
					block.push_back(line);
					placed = true;
					break;
				}
			}
			if (!placed) {
				blocks.push_back({line});
			}
		}
		for (std::vector<ZObj::CRect>& block : blocks) {
			std::sort(block.begin(), block.end(),
					  [](const ZObj::CRect& a, const ZObj::CRect& b) { return a.top < b.top; });
			layout.Blocks.Add(Block(block, lineImage));
		}
	}
};

} // namespace OrientationTest
