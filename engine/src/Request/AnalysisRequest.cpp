// Request stages and operations that run document analysis: the layout of the working page, the layout
// inside caller blocks, and the operations that stop after analysis (layout, text lines, prebuilt words).

#include "RecognitionRequest.h"

#include <Manager/ZREmbedModule.h>
#include <Session/OutputBufferHolder.h>
#include <ZREmbed/DA/Core/EmbeddedDA.h>
#include <ZREmbed/Recognizer/Manager/RecognitionParams.h>
#include <ZeltObjects/Src/EngineMessages.h>
#include <ZObj/Exceptions.h>

namespace PAVO4 {

namespace {

// Processing bits handed to document analysis.
const unsigned int CjkPageFlag = 0x10;
const unsigned int KeepEuropeanAnalyzerFlag = 0x80;
const unsigned int AnalysisFlag20 = 0x20;

// Shares of the analysis operations' root stage.
const int AnalyzeImagePreprocessShare = 35;
const int AnalyzeImageAnalysisShare = 65;
const int TextLinesPreprocessShare = 50;
const int TextLinesAnalysisShare = 50;
const int PrebuiltPreprocessShare = 80;
const int PrebuiltAnalysisShare = 10;

} // namespace

void CRecognitionRequest::AnalyzeLayout(CProgressStage& parent, int share)
{
	CProgressStage stage;
	stage.InitSubStage(parent, share);
	CRecognitionEngineContextScope context;
	ZOBJ_ASSERT(!workingPageImage.IsNull());
	const unsigned int bits = flags.Value();
	DAEmbed_PAVO4::CEmbeddedDA session(workingPageImage, resolution.Resolution(), (bits & CjkPageFlag) != 0,
									   (bits & KeepEuropeanAnalyzerFlag) != 0, (bits & AnalysisFlag20) != 0);
	session.AnalyzeLayout(stage, false, nullptr);
	textLayout.reset(new CTextLayout());
	session.GetLayout(*textLayout);
	stage.Finish();
}

void CRecognitionRequest::AnalyzePage(CProgressStage& parent, int share)
{
	CProgressStage stage;
	stage.InitSubStage(parent, share);
	AnalyzeLayout(stage, 100);
	stage.Finish();
}

void CRecognitionRequest::AnalyzeGivenBlocks(CProgressStage& parent, int share, int blockCount,
											 const TPavoTextBlock* blocks)
{
	CProgressStage stage;
	stage.InitSubStage(parent, share);
	ZObj::CArray<DAEmbed_PAVO4::CGivenBlock> given;
	given.SetSize(blockCount);
	for (int i = 0; i < blockCount; i++) {
		const TPavoTextBlock& block = blocks[i];
		if (block.RegionRectCount < 0 || (block.RegionRectCount > 0 && block.RegionRects == nullptr)) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Block region is invalid.");
		}
		for (int k = 0; k < block.RegionRectCount; k++) {
			const TPavoRect& r = block.RegionRects[k];
			given[i].Region.AddRect(ZObj::CRect(r.Left, r.Top, r.Right, r.Bottom));
		}
		transformationInfo.MapRegions(given[i].Region);
		given[i].Attributes = block.Attributes;
		given[i].LineOption = false;
	}
	CRecognitionEngineContextScope context;
	ZOBJ_ASSERT(!workingPageImage.IsNull());
	const unsigned int bits = flags.Value();
	DAEmbed_PAVO4::CEmbeddedDA session(workingPageImage, resolution.Resolution(), (bits & CjkPageFlag) != 0,
									   (bits & KeepEuropeanAnalyzerFlag) != 0, (bits & AnalysisFlag20) != 0);
	session.AnalyzeGivenBlocks(stage, given);
	textLayout.reset(new CTextLayout());
	session.GetLayout(*textLayout);
	stage.Finish();
}

void CRecognitionRequest::AnalyzeImage(TPavoLayout** layoutBuffer, int* rotation)
{
	TraceToSessionLog(L"Begin AnalyzeImage");
	*layoutBuffer = nullptr;
	CProgressStage root;
	root.InitRoot(progress);
	Preprocess(root, AnalyzeImagePreprocessShare, true);
	AnalyzePage(root, AnalyzeImageAnalysisShare);
	ReleasePageImages();
	ZOBJ_ASSERT(textLayout != nullptr);
	textLayout->Transform(transformationInfo);
	COutputBufferHolder holder;
	textLayout->ExportToBuffer(holder);
	*layoutBuffer = static_cast<TPavoLayout*>(holder.Detach());
	if (rotation != nullptr) {
		*rotation = transformationInfo.RotationCode;
	}
	root.Finish();
}

void CRecognitionRequest::GetTextLines(TPavoRectList** linesBuffer)
{
	TraceToSessionLog(L"Begin GetTextLines");
	*linesBuffer = nullptr;
	businessCardMode = false;
	CProgressStage root;
	root.InitRoot(progress);
	Preprocess(root, TextLinesPreprocessShare, true);
	AnalyzeLayout(root, TextLinesAnalysisShare);
	ZOBJ_ASSERT(textLayout != nullptr);
	textLayout->Transform(transformationInfo);
	COutputBufferHolder holder;
	textLayout->ExportElementRects(holder);
	*linesBuffer = static_cast<TPavoRectList*>(holder.Detach());
	root.Finish();
}

void CRecognitionRequest::PrebuildWordsInfo(void** prebuiltInfoBuffer, int* rotation)
{
	TraceToSessionLog(L"Begin PrebuildWordsInfo");
	*prebuiltInfoBuffer = nullptr;
	ZOBJ_ASSERT(recognitionParams != nullptr);
	if (recognitionParams->CjkLanguages().Size() > 0 || (flags.Value() & CjkPageFlag) != 0) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"This function doesn't support CJK languages.");
	}
	businessCardMode = false;
	CProgressStage root;
	root.InitRoot(progress);
	Preprocess(root, PrebuiltPreprocessShare, true);
	AnalyzePage(root, PrebuiltAnalysisShare);
	ReleasePageImages();
	BuildPrebuiltWordsInfo();
	COutputBufferHolder holder;
	prebuiltLayoutInfo->ExportToBuffer(holder);
	*prebuiltInfoBuffer = holder.Detach();
	if (rotation != nullptr) {
		*rotation = transformationInfo.RotationCode;
	}
	root.Finish();
}

} // namespace PAVO4
