#pragma once
// Recognizer managers: the interface shared by requests, recognizers and adapters, and the base that does
// the bookkeeping around the work of a concrete manager. A manager receives work in three shapes (blocks
// of lines, one line, the word rectangles of one line), runs it under its own work memory manager and
// writes what the caller keeps in the caller's memory manager. Progress is counted in pixels of line
// width: recognizers report each finished line with AddDone and Step on the inner manager of the call.
// A manager is used by one thread at a time.

#include <Lectra/PavoRecords.h>
#include <ZREmbed/EngineBase/ProgressCallback.h>
#include <ZREmbed/TextLayout/PrebuiltLayoutInfo.h>
#include <ZREmbed/TextLayout/TextLayout.h>

#include <ZObj/Memory.h>

class CRecognitionParams;
class CRecognizersManager;

// The language detector of the language tools, reached through one installed function so that managers do
// not depend on it: given the candidate languages, the progress callback and the recognised blocks, it
// reports the languages the text is written in itself (events 3 or 4 with the list of ids), and nothing for
// an empty list, a language it does not know or a text under 50 characters.
typedef void (*TReportLayoutLanguages)(const ZObj::CArray<int>& languages, CProgressCallback& callback,
									   const PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks);
// Installs the detector for the process and gives the previous one; null (the start) reports nothing.
TReportLayoutLanguages SetLanguageDetector(TReportLayoutLanguages detector);

class IRecognizersManager {
public:
	virtual ~IRecognizersManager() {}

	// Recognises every line image of every block into the block's recognised lines (replacing the old
	// ones). `greyImage` is the page's 8-bit image for managers that read grey levels; `stage` receives
	// the progress and may cancel.
	virtual void RecognizeBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks, const CZeltImage* greyImage,
								 CProgressStage* stage) = 0;
	// Recognises one line image into `result`; `reserved` must be 0. No progress is reported.
	virtual void RecognizeLine(const PAVO4::CTextLineImage& line, int reserved, int flags,
							   PAVO4::CTextLine& result) = 0;
	// Cuts one line image into word rectangles without recognising characters.
	virtual void PrebuildWordsInfo(const PAVO4::CTextLineImage& line, int reserved,
								   PAVO4::CPrebuiltTextLineInfo& info) = 0;
	// Ends work in flight (a manager with workers stops and joins them). Callable more than once.
	virtual void Finish() = 0;
	// The manager that counts progress for the call.
	virtual CRecognizersManager* GetInnerManager() = 0;
};

class CRecognizersManager : public IRecognizersManager {
public:
	CRecognizersManager(const CRecognitionParams* params, bool managerFlag);

	void RecognizeBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks, const CZeltImage* greyImage,
						 CProgressStage* stage) override;
	void RecognizeLine(const PAVO4::CTextLineImage& line, int reserved, int flags, PAVO4::CTextLine& result) override;
	void PrebuildWordsInfo(const PAVO4::CTextLineImage& line, int reserved,
						   PAVO4::CPrebuiltTextLineInfo& info) override;
	void Finish() override {}
	CRecognizersManager* GetInnerManager() override { return this; }

	// Reports event 1 (the first result) once, while a block recognition runs.
	virtual void ReportFirstResult();
	// While a block recognition runs: moves the stage to done * 100 / total percent and lets the progress
	// callback stop the call (the user exception).
	virtual void Step(bool throttled);
	virtual void AddDone(int width);

	// The progress bookkeeping of a block recognition alone: total width of all lines, done 0.
	void StartProgress(const PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks, CProgressStage* stage);

	const CRecognitionParams* Params() const { return params; }
	bool ManagerFlag() const { return managerFlag; }
	int Done() const { return done; }
	int Total() const { return total; }
	CProgressStage* ProgressStage() const { return progressStage; }

	// The European languages of the parameters that a language detector can tell apart (no "Digits");
	// empty when the parameters hold a CJK language, which is never reported.
	void CollectDetectableLanguages(ZObj::CArray<int>& languages) const;
	// Runs after every block recognition: the installed detector reports the languages of the blocks' text
	// to `callback`; nothing happens for CJK parameters, an empty candidate list or without a detector.
	void ReportDetectedLanguages(const PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks,
								 CProgressCallback& callback) const;

	// Placing results in the caller's memory.
	static PAVO4::CTextLine& AddResultLine(PAVO4::CTextBlock& block, ZObj::IMemoryManager* memory);
	static void CopyResultLine(const PAVO4::CTextLine& source, PAVO4::CTextLine& target, ZObj::IMemoryManager* memory);
	// The line must be empty and one of the block's lines.
	static void RemoveResultLine(PAVO4::CTextLine& line, PAVO4::CTextBlock& block, ZObj::IMemoryManager* memory);

protected:
	virtual ZObj::IMemoryManager* GetWorkMemoryManager() = 0;
	virtual void DoRecognizeBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks,
								   ZObj::IMemoryManager* callerMemory) = 0;
	virtual void DoRecognizeLine(const PAVO4::CTextLineImage& line, int flags, PAVO4::CTextLine& result,
								 ZObj::IMemoryManager* callerMemory) = 0;
	virtual void DoPrebuildWordsInfo(const PAVO4::CTextLineImage& line, PAVO4::CPrebuiltTextLineInfo& info,
									 ZObj::IMemoryManager* callerMemory) = 0;

	void SetManagerFlag(bool flag) { managerFlag = flag; }

private:
	const CRecognitionParams* params;
	bool managerFlag;
	CProgressStage* progressStage;
	int done;
	int total;
};
