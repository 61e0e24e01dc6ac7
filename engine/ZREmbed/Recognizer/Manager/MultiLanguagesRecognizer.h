#pragma once
// The manager that actually recognizes: it owns at most one European and one CJK recognizer front built
// for one set of recognition parameters, and routes every block and line to one of them. A manager with a
// CJK language sends everything to the CJK front (which hands Latin fragments to the European one); a
// manager without sends everything to the European front except vertical lines, which stay unrecognized.
// The manager keeps its own thread context (keyed by its address), so the fronts' per-thread state
// travels with it to whichever worker holds it.

#include "RecognizersManager.h"

#include <ZeltObj/src/FastHeapManager.h>

class IRecognizerFront;
class CZREmbedModule;

class CMultiLanguagesRecognizersManager : public CRecognizersManager {
public:
	// Registers the manager's thread context with the current session's module, then builds the fronts
	// the languages need. A front that fails to build deletes the fronts built before it; the context
	// stays registered until the reset that follows the failed call.
	CMultiLanguagesRecognizersManager(const CRecognitionParams* params, int resolution, bool managerFlag,
									  uint8_t option1, uint8_t option2, uint8_t option3);
	~CMultiLanguagesRecognizersManager() override;

	// A fresh work heap, the manager's thread context selected for the calling thread, the CJK front
	// activated for it.
	void AttachToWorker();
	// Releases the work heap.
	void DetachFromWorker();
	bool IsAttached() const { return workHeap != nullptr; }

	virtual void SetResolution(int dotsPerInch);
	virtual void SetRecognitionFlags(bool managerFlag, uint8_t option1, uint8_t option2, uint8_t option3);

	IRecognizerFront* EuropeanFront() const { return european; }
	IRecognizerFront* CjkFront() const { return cjk; }

protected:
	ZObj::IMemoryManager* GetWorkMemoryManager() override;
	void DoRecognizeBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks,
						   ZObj::IMemoryManager* callerMemory) override;
	void DoRecognizeLine(const PAVO4::CTextLineImage& line, int flags, PAVO4::CTextLine& result,
						 ZObj::IMemoryManager* callerMemory) override;
	void DoPrebuildWordsInfo(const PAVO4::CTextLineImage& line, PAVO4::CPrebuiltTextLineInfo& info,
							 ZObj::IMemoryManager* callerMemory) override;

private:
	CZREmbedModule* module;
	PAVO4::CFastHeapManager* workHeap;
	IRecognizerFront* european;
	IRecognizerFront* cjk;

	void deleteFronts();
	// The front a line or block goes to, or null when it stays unrecognized.
	IRecognizerFront* frontFor(int flags) const;
};
