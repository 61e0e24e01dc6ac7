#include "FindTextMultithreadingRecognizer.h"

#include <Session/EngineSession.h>
#include <ZObj/Map.h>

#include <climits>

namespace {

// Whole photo pixels to Q15, held to the 32-bit range.
int32_t ToQ15(int value)
{
	const long long scaled = static_cast<long long>(value) * 32768;
	return static_cast<int32_t>(scaled > INT_MAX ? INT_MAX : scaled < INT_MIN ? INT_MIN : scaled);
}

// Texts are shared between copies, and the task's live in the workers' exchange heap, which goes with the
// recognizer while the areas stay: the area's copies get texts of their own in the current memory.
ZObj::CUnicodeString OwnCopy(const ZObj::CUnicodeString& text)
{
	return ZObj::CUnicodeString(text.Ptr(), text.Length());
}

void OwnWordTexts(PAVO4::CTextLine& line)
{
	for (PAVO4::CTextWord& word : line.Words) {
		for (PAVO4::CWordVariant& variant : word.Variants) {
			variant.Text = OwnCopy(variant.Text);
		}
	}
}

} // namespace

CFindTextMultithreadingRecognizer::CFindTextMultithreadingRecognizer(const CRecognitionParams* params,
																	 const ITextTranslator* translator, int rotation,
																	 uint32_t flags)
	: CMultiThreadingRecognizersManager(params, 0, false, false, false, false, CurrentSession().RecognizerThreadsCount),
	  translator(translator), rotation(rotation), flags(flags)
{}

void CFindTextMultithreadingRecognizer::RecognizeTextAreas(ZObj::CArray<CTextAreaOnPhoto*>& areas,
														   ZObj::IMemoryManager* callerMemory)
{
	CRecognitionTaskQueues& exchange = Queues();
	// 1. Which area each task works on.
	ZObj::CMap<const void*, CTextAreaOnPhoto*> targets;
	// 2. Queue one task per area, after clearing what an earlier run left in it.
	for (CTextAreaOnPhoto* area : areas) {
		ZOBJ_ASSERT(area != nullptr);
		{
			ZObj::CMemoryManagerSwitcher caller(callerMemory);
			area->SetLine(nullptr);
			area->Segments.DeleteAll();
		}
		ZObj::CPtr<CTaskBase> task;
		{
			ZObj::CMemoryManagerSwitcher shared(&exchange);
			task = new CTextAreaOnPhotoTask(area, translator, rotation, flags);
		}
		targets.Set(task.Ptr(), area);
		exchange.PushTask(task);
	}
	// 3. Collect in completion order.
	for (int n = targets.Size(); n > 0; n--) {
		ZObj::CPtr<CTaskBase> result;
		exchange.PopResult(result);
		ZOBJ_ASSERT(!result.IsNull());
		if (result->IsFailed()) {
			RaiseTaskError(*result);
		}
		ZOBJ_ASSERT(result->GetKind() == TK_TextAreaOnPhoto);
		CTextAreaOnPhoto** target = targets.Lookup(result.Ptr());
		ZOBJ_ASSERT(target != nullptr);
		CTextAreaOnPhoto& area = **target;
		const CTextAreaOnPhotoTask& task = static_cast<const CTextAreaOnPhotoTask&>(*result);
		{
			ZObj::CMemoryManagerSwitcher caller(callerMemory);
			PAVO4::CTextLine* line = new PAVO4::CTextLine();
			area.SetLine(line);
			task.Line().Assign(*line);
			OwnWordTexts(*line);
			// The line's quadrangle, then its baseline and small-letter top line, in Q15.
			area.AreaQuadrangle.SetSize(8);
			for (int i = 0; i < 4; i++) {
				area.AreaQuadrangle[2 * i] = ToQ15(task.Quadrangle()[i].x);
				area.AreaQuadrangle[2 * i + 1] = ToQ15(task.Quadrangle()[i].y);
			}
			const ZObj::CPoint lines[4] = {task.BaselineStart(), task.BaselineEnd(), task.TopLineStart(),
										   task.TopLineEnd()};
			for (int i = 0; i < 4; i++) {
				area.Lines[2 * i] = ToQ15(lines[i].x);
				area.Lines[2 * i + 1] = ToQ15(lines[i].y);
			}
			area.CharQuadrangles.DeleteAll();
			area.CharQuadrangles.AddArray(task.CharQuadrangles());
			area.Segments.DeleteAll();
			for (const CTranslationSegment& segment : task.Segments()) {
				CTranslationSegment& copy = area.Segments.Append();
				copy = segment;
				copy.Text = OwnCopy(segment.Text);
			}
		}
		// The recognizer has no progress stage: this reports nothing and never cancels.
		CRecognizersManager::AddDone(result->GetWeight());
		CRecognizersManager::Step(false);
	}
}
