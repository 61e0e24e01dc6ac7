#pragma once
// Whole-page recognition by an external line recognizer: every text line of every block is cut out of the
// page's 8-bit grey image and all of them go to the recognizer in one call; the texts come back as the
// engine's text lines, and lines without text and blocks without lines leave the layout. Single lines and
// word cutting still go to the wrapped manager.

#include <ZREmbed/Recognizer/Manager/RecognizeLinesAdapter.h>
#include <ZREmbed/Recognizer/Manager/RecognizersManager.h>

class CGrayscaleRecognizersManager : public IRecognizersManager {
public:
	// Takes a reference to the recognizer and owns the inner manager.
	CGrayscaleRecognizersManager(Scrivo16::IRecognizeLinesAdapter* recognizer, IRecognizersManager* inner);
	~CGrayscaleRecognizersManager() override;
	CGrayscaleRecognizersManager(const CGrayscaleRecognizersManager&) = delete;
	CGrayscaleRecognizersManager& operator=(const CGrayscaleRecognizersManager&) = delete;

	// `greyImage` is required (8 bits per pixel, rows ImageWidth bytes apart).
	void RecognizeBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks, const CZeltImage* greyImage,
						 CProgressStage* stage) override;
	// `reserved` must be 0.
	void RecognizeLine(const PAVO4::CTextLineImage& line, int reserved, int flags, PAVO4::CTextLine& result) override;
	void PrebuildWordsInfo(const PAVO4::CTextLineImage& line, int reserved,
						   PAVO4::CPrebuiltTextLineInfo& info) override;
	// The inner manager stops its workers when it is deleted.
	void Finish() override {}
	CRecognizersManager* GetInnerManager() override;

private:
	ZObj::CPtr<Scrivo16::IRecognizeLinesAdapter> recognizer;
	IRecognizersManager* inner;
};
