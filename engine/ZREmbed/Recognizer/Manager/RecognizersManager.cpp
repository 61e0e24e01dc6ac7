#include "RecognizersManager.h"

#include "RecognitionParams.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<TReportLayoutLanguages> languageDetector{nullptr};

// Clears the progress stage however the block recognition ends.
class CStageScope {
public:
	explicit CStageScope(CProgressStage*& stage) : stage(stage) {}
	~CStageScope() { stage = nullptr; }
	CStageScope(const CStageScope&) = delete;
	CStageScope& operator=(const CStageScope&) = delete;

private:
	CProgressStage*& stage;
};

} // namespace

TReportLayoutLanguages SetLanguageDetector(TReportLayoutLanguages detector)
{
	return languageDetector.exchange(detector);
}

CRecognizersManager::CRecognizersManager(const CRecognitionParams* params, bool managerFlag)
	: params(params), managerFlag(managerFlag), progressStage(nullptr), done(0), total(0)
{}

void CRecognizersManager::RecognizeBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks, const CZeltImage*,
										  CProgressStage* stage)
{
	ZObj::IMemoryManager* callerMemory = ZObj::CurrentManager();
	ZObj::CMemoryManagerSwitcher workMemory(GetWorkMemoryManager());
	CStageScope stageScope(progressStage);
	StartProgress(blocks, stage);
	DoRecognizeBlocks(blocks, callerMemory);
	if (stage != nullptr) {
		ReportDetectedLanguages(blocks, stage->Callback());
	}
}

void CRecognizersManager::RecognizeLine(const PAVO4::CTextLineImage& line, int, int flags, PAVO4::CTextLine& result)
{
	ZObj::IMemoryManager* callerMemory = ZObj::CurrentManager();
	ZObj::CMemoryManagerSwitcher workMemory(GetWorkMemoryManager());
	progressStage = nullptr;
	done = 0;
	total = 0;
	DoRecognizeLine(line, flags, result, callerMemory);
}

void CRecognizersManager::PrebuildWordsInfo(const PAVO4::CTextLineImage& line, int, PAVO4::CPrebuiltTextLineInfo& info)
{
	ZObj::IMemoryManager* callerMemory = ZObj::CurrentManager();
	ZObj::CMemoryManagerSwitcher workMemory(GetWorkMemoryManager());
	DoPrebuildWordsInfo(line, info, callerMemory);
}

void CRecognizersManager::StartProgress(const PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks, CProgressStage* stage)
{
	progressStage = stage;
	int64_t width = 0;
	for (int b = 0; b < blocks.Size(); b++) {
		const ZObj::CArray<PAVO4::CTextLineImage>& lines = blocks[b].LineImages;
		for (int i = 0; i < lines.Size(); i++) {
			width += lines[i].Rect.right - lines[i].Rect.left;
		}
	}
	ZOBJ_ASSERT(width >= 0 && width <= INT32_MAX);
	total = static_cast<int>(width);
	done = 0;
}

void CRecognizersManager::ReportFirstResult()
{
	if (progressStage != nullptr) {
		progressStage->Callback().ReportEvent(1, nullptr, true);
	}
}

void CRecognizersManager::Step(bool throttled)
{
	if (progressStage == nullptr) {
		return;
	}
	// Lines of zero width carry no weight: with nothing to weigh, the work counts as done.
	const int percent = total > 0 ? static_cast<int>(static_cast<int64_t>(done) * 100 / total) : 100;
	progressStage->SetPercent(percent);
	progressStage->Callback().CheckContinue(throttled);
}

void CRecognizersManager::AddDone(int width)
{
	done += width;
}

void CRecognizersManager::CollectDetectableLanguages(ZObj::CArray<int>& languages) const
{
	languages.DeleteAll();
	if (params == nullptr || params->HasCjkLanguages()) {
		return;
	}
	for (int id : params->EuropeanLanguages()) {
		if (id != DigitsLanguage) {
			languages.Add(id);
		}
	}
}

void CRecognizersManager::ReportDetectedLanguages(const PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks,
												  CProgressCallback& callback) const
{
	const TReportLayoutLanguages detector = languageDetector.load();
	if (detector == nullptr) {
		return;
	}
	ZObj::CArray<int> languages;
	CollectDetectableLanguages(languages);
	if (!languages.IsEmpty()) {
		detector(languages, callback, blocks);
	}
}

PAVO4::CTextLine& CRecognizersManager::AddResultLine(PAVO4::CTextBlock& block, ZObj::IMemoryManager* memory)
{
	ZObj::CMemoryManagerSwitcher switcher(memory);
	return block.Lines.Add(new PAVO4::CTextLine());
}

void CRecognizersManager::CopyResultLine(const PAVO4::CTextLine& source, PAVO4::CTextLine& target,
										 ZObj::IMemoryManager* memory)
{
	ZObj::CMemoryManagerSwitcher switcher(memory);
	source.Assign(target);
}

void CRecognizersManager::RemoveResultLine(PAVO4::CTextLine& line, PAVO4::CTextBlock& block,
										   ZObj::IMemoryManager* memory)
{
	ZObj::CMemoryManagerSwitcher switcher(memory);
	ZOBJ_ASSERT(line.Chars.IsEmpty());
	for (int i = 0; i < block.Lines.Size(); i++) {
		if (&block.Lines[i] == &line) {
			block.Lines.DeleteAt(i);
			return;
		}
	}
	ZOBJ_INTERNAL_ERROR_TEXT(L"line to remove is not in its block", 0);
}
