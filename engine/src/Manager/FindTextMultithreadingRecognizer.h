#pragma once
// Recognises the text areas found on a photo on the session's worker threads: one text-area task per area,
// results written back into the areas on the calling thread in completion order. No progress is reported
// and nothing is cancelled during the call.

#include "MultiThreadingRecognizersManager.h"
#include "TextAreaOnPhotoTask.h"

class CFindTextMultithreadingRecognizer : public CMultiThreadingRecognizersManager {
public:
	// Starts the session's recognition thread count of workers for `params` (which must outlive the
	// recognizer). The translator (null: no translation), the rotation of vertical areas and the task
	// flags go to every task unchanged.
	CFindTextMultithreadingRecognizer(const CRecognitionParams* params, const ITextTranslator* translator, int rotation,
									  uint32_t flags);

	// Recognises every area and replaces its line, quadrangles, character corners and translation
	// segments by the results; everything the areas keep is allocated from `callerMemory`. A failed area
	// stops the workers and raises ERR_PARALLEL_PROCESSING; areas stored before keep their results.
	void RecognizeTextAreas(ZObj::CArray<CTextAreaOnPhoto*>& areas, ZObj::IMemoryManager* callerMemory);

private:
	const ITextTranslator* const translator;
	const int rotation;
	const uint32_t flags;
};
