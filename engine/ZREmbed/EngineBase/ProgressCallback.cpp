#include "ProgressCallback.h"

#include <Session/EngineSession.h>
#include <ZeltObjects/Src/CurrentSession.h>
#include <ZObj/Exceptions.h>

namespace {

// Throttled checks skip the callback on every multiple of this count.
const int ThrottlePeriod = 16;
// Event identifiers are bits of a 32-bit mask.
const int EventCount = 32;

int clamp(int value, int low, int high)
{
	return value < low ? low : (value > high ? high : value);
}

} // namespace

void CProgressCallback::Init(void* userData_, TPavoProgressCallback callback_)
{
	userData = userData_;
	callback = callback_;
	percent = 0;
	callCounter = 0;
	eventMask = 0;
}

int CProgressCallback::call(int eventId, void* data)
{
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	return callback(userData, percent, eventId, data);
}

void CProgressCallback::CheckContinue(bool throttled)
{
	if (callback == nullptr) {
		return;
	}
	if (throttled) {
		callCounter++;
		if (callCounter % ThrottlePeriod == 0) {
			return;
		}
	}
	if (call(0, nullptr) == 0) {
		ThrowOperationCanceled();
	}
}

void CProgressCallback::ReportEvent(int id, void* data, bool once)
{
	if (callback == nullptr) {
		return;
	}
	ZOBJ_ASSERT(id >= 0 && id < EventCount);
	const unsigned bit = 1u << id;
	if (once && (eventMask & bit) != 0) {
		return;
	}
	eventMask |= bit;
	if (call(id, data) == 0) {
		ThrowOperationCanceled();
	}
}

bool CProgressCallback::IsContinued()
{
	return callback == nullptr || call(0, nullptr) != 0;
}

void CProgressStage::InitRoot(CProgressCallback& callback_)
{
	callback = &callback_;
	span = 100;
	consumed = 0;
}

void CProgressStage::InitSubStage(CProgressStage& parent, int share)
{
	callback = parent.callback;
	const int parentLeft = parent.span - parent.consumed;
	span = clamp(static_cast<int>(static_cast<long long>(parent.span) * share / 100), 0, parentLeft);
	parent.consumed += span;
	consumed = 0;
	ZOBJ_ASSERT(share >= 0 && share <= 100);
}

void CProgressStage::advance(int step)
{
	consumed += step;
	CProgressCallback& record = Callback();
	record.SetPercent(clamp(record.Percent() + step, 0, 100));
}

void CProgressStage::SetPercent(int stagePercent)
{
	const int target = static_cast<int>(static_cast<long long>(span) * stagePercent / 100);
	advance(clamp(target - consumed, 0, span - consumed));
}

void CProgressStage::AddPercent(int stagePercent)
{
	const int left = span - consumed;
	advance(clamp(static_cast<int>(static_cast<long long>(left) * stagePercent / 100), 0, left));
}

void CProgressStage::Finish()
{
	CProgressCallback& record = Callback();
	record.SetPercent(clamp(record.Percent() + span - consumed, 0, 100));
}

CProgressCallback& CProgressStage::Callback() const
{
	ZOBJ_ASSERT(callback != nullptr);
	return *callback;
}

void CallEventCallback(const CEventCallback& pair, int kind, void* buffer)
{
	if (pair.Callback != nullptr) {
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		pair.Callback(pair.UserData, kind, buffer);
		return;
	}
	CurrentSession().PlatformManager.Free(buffer);
}

void ThrowOperationCanceled()
{
	ZObj::ThrowUserException();
}

void TraceToSessionLog(const wchar_t* text)
{
	CEngineSession* session = GetCurrentSession();
	if (session != nullptr && session->LogCallback != nullptr) {
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		session->LogCallback(text);
	}
}

void TraceToSessionLog(const ZObj::CUnicodeString& text)
{
	TraceToSessionLog(text.Ptr());
}
