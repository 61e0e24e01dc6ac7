#include "GrayscaleRecognizersManager.h"

#include <ZREmbed/Image/Toolset/MemoryImage.h>

#include <algorithm>

namespace {

// Byte of the stand-in for a line outside the page: one white pixel.
const unsigned char WhitePixel = 0xFF;
// Character flag of a character that starts a word.
const int WordStartCharAttribute = 0x10000;

// Hands the external recognizer's progress to the caller's stage.
class CProgressStageToCallback : public Scrivo16::IRecognizerCallback {
public:
	explicit CProgressStageToCallback(CProgressStage* stage) : stage(stage) {}

	bool OnLineProgress(int, int percent, int) override
	{
		if (stage != nullptr) {
			stage->SetPercent(percent);
			stage->Callback().CheckContinue(false);
		}
		return true;
	}
	void Notify(int) override {}

private:
	CProgressStage* stage;
};

// The cut-out line images with their pixels.
struct CLineCut {
	CZeltImage Image{};
	Image_PAVO4::CByteArray Pixels;
	ZObj::CRect Rect;
};

} // namespace

CGrayscaleRecognizersManager::CGrayscaleRecognizersManager(Scrivo16::IRecognizeLinesAdapter* recognizer,
														   IRecognizersManager* inner)
	: recognizer(recognizer), inner(inner)
{}

CGrayscaleRecognizersManager::~CGrayscaleRecognizersManager()
{
	delete inner;
}

CRecognizersManager* CGrayscaleRecognizersManager::GetInnerManager()
{
	ZOBJ_ASSERT(inner != nullptr);
	return inner->GetInnerManager();
}

void CGrayscaleRecognizersManager::RecognizeLine(const PAVO4::CTextLineImage& line, int reserved, int flags,
												 PAVO4::CTextLine& result)
{
	ZOBJ_ASSERT(reserved == 0);
	ZOBJ_ASSERT(inner != nullptr);
	inner->RecognizeLine(line, 0, flags, result);
}

void CGrayscaleRecognizersManager::PrebuildWordsInfo(const PAVO4::CTextLineImage& line, int reserved,
													 PAVO4::CPrebuiltTextLineInfo& info)
{
	ZOBJ_ASSERT(reserved == 0);
	ZOBJ_ASSERT(inner != nullptr);
	inner->PrebuildWordsInfo(line, 0, info);
}

void CGrayscaleRecognizersManager::RecognizeBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks,
												   const CZeltImage* greyImage, CProgressStage* stage)
{
	// 1. The page's grey image.
	ZOBJ_ASSERT(greyImage != nullptr && greyImage->BitsPerPixel == 8);
	ZOBJ_ASSERT(greyImage->ImageByteWidth == greyImage->ImageWidth);
	ZOBJ_ASSERT(!recognizer.IsNull());
	// 2. One cut per line image of every block.
	int total = 0;
	for (int b = 0; b < blocks.Size(); b++) {
		total += blocks[b].LineImages.Size();
	}
	ZObj::CArray<CLineCut> cuts;
	cuts.SetSize(total);
	ZObj::CArray<const CZeltImage*> images;
	images.SetBufferSize(total);
	// 3. Cut each line out of the page, clipped to it; light-on-dark blocks are inverted.
	const ZObj::CRect page(0, 0, greyImage->ImageWidth, greyImage->ImageHeight);
	int k = 0;
	for (int b = 0; b < blocks.Size(); b++) {
		const PAVO4::CTextBlock& block = blocks[b];
		const bool invert = (block.Attributes & PAVO4::CTextBlock::InvertedAttribute) != 0;
		for (int j = 0; j < block.LineImages.Size(); j++, k++) {
			CLineCut& cut = cuts[k];
			const ZObj::CRect& r = block.LineImages[j].Rect;
			cut.Rect = ZObj::CRect(std::max(r.left, page.left), std::max(r.top, page.top),
								   std::min(r.right, page.right), std::min(r.bottom, page.bottom));
			if (cut.Rect.left < cut.Rect.right && cut.Rect.top < cut.Rect.bottom) {
				Image_PAVO4::CropGrayImage(*greyImage, cut.Image, cut.Pixels, cut.Rect, invert);
			} else {
				cut.Pixels.DeleteAll();
				cut.Pixels.Add(WhitePixel);
				cut.Image = CZeltImage{1, 1, 1, 8, greyImage->Resolution, cut.Pixels.GetPtr()};
			}
			images.Add(&cut.Image);
		}
	}
	// 4, 5. All lines in one call; one result per line image, in order.
	CProgressStageToCallback callback(stage);
	ZObj::CArray<Scrivo16::CRecognizedLineText> results;
	recognizer->RecognizeLines(images, results, &callback);
	ZOBJ_ASSERT(results.Size() == total);
	// 6. Results become text lines; lines without text and blocks without lines go.
	int r = 0;
	for (int b = 0; b < blocks.Size();) {
		PAVO4::CTextBlock& block = blocks[b];
		for (int j = 0; j < block.LineImages.Size(); r++) {
			const Scrivo16::CRecognizedLineText& result = results[r];
			const int n = result.Text.Length();
			if (n == 0) {
				block.LineImages.DeleteAt(j);
				continue;
			}
			const ZObj::CRect& rect = cuts[r].Rect;
			const int w = (rect.right - rect.left) / n;
			ZObj::CArray<PAVO4::CTextChar> chars;
			chars.SetBufferSize(std::max(n, 8));
			for (int i = 0; i < n; i++) {
				PAVO4::CTextChar& c = chars.Append();
				if (result.Chars.IsEmpty()) {
					c.Rect = ZObj::CRect(rect.left + i * w, rect.top, rect.left + (i + 1) * w, rect.bottom);
				} else {
					ZOBJ_ASSERT(i < result.Chars.Size());
					const ZObj::CRect& own = result.Chars[i].Rect;
					c.Rect = ZObj::CRect(own.left + rect.left, own.top + rect.top, own.right + rect.left,
										 own.bottom + rect.top);
					c.Attributes =
						(result.Chars[i].Flags & Scrivo16::RecognizedCharWordStart) != 0 ? WordStartCharAttribute : 0;
				}
				c.Variants.Add(PAVO4::CCharVariant{static_cast<uint32_t>(result.Text[i]), 0});
			}
			PAVO4::CTextLine& line = block.Lines.Add(new PAVO4::CTextLine(chars, 0));
			line.RightToLeft = (result.Flags & Scrivo16::RecognizedLineRightToLeft) != 0 ? 1 : 0;
			j++;
		}
		if (block.LineImages.IsEmpty()) {
			blocks.DeleteAt(b);
		} else {
			b++;
		}
	}
}
