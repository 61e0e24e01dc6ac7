#pragma once
// Progress and events of long operations. An operation reports how far it is through the caller's
// progress callback, which may stop it, and hands intermediate results to the caller's event callback.
// The work is split into nested stages, each owning a share of its parent's span of the overall 0 to 100
// percent. Moving a stage never calls the caller; the callback sees the new percent at the next check.
// Callbacks run only on the thread of the exported call, under the default memory manager.

#include <Lectra/PavoApi.h>
#include <ZObj/UnicodeString.h>

// The caller's progress callback of one request.
class CProgressCallback {
public:
	CProgressCallback() : userData(nullptr), callback(nullptr), percent(0), callCounter(0), eventMask(0) {}

	// Stores the pair; percent, counter and event mask become 0.
	void Init(void* userData, TPavoProgressCallback callback);
	// Returns only when the operation may go on: without a callback at once; otherwise after asking it
	// (a throttled check skips every 16th call), raising the user exception when it answers 0.
	void CheckContinue(bool throttled);
	// Reports event `id` (0 to 31) with its data; with `once`, an event already reported is not reported
	// again. Without a callback nothing is reported or recorded. An answer of 0 raises the user exception.
	void ReportEvent(int id, void* data, bool once);
	// True without a callback; otherwise whether the callback answers non-zero. Never raises.
	bool IsContinued();

	int Percent() const { return percent; }
	void SetPercent(int newPercent) { percent = newPercent; }
	bool HasCallback() const { return callback != nullptr; }
	bool WasReported(int id) const { return id >= 0 && id < 32 && (eventMask & (1u << id)) != 0; }

private:
	void* userData;
	TPavoProgressCallback callback;
	int percent;
	int callCounter;
	unsigned eventMask;

	int call(int eventId, void* data);
};

// One stage of an operation: a span of the overall scale, in percentage points, and how much of it has
// been used. Progress never goes back.
class CProgressStage {
public:
	CProgressStage() : callback(nullptr), span(0), consumed(0) {}

	// The whole operation: span 100.
	void InitRoot(CProgressCallback& callback);
	// A share (0 to 100 percent) of the parent's span, taken from what the parent has left; the parent
	// counts it as used at once. A share outside 0 to 100 is an internal error (after the parent moved).
	void InitSubStage(CProgressStage& parent, int share);
	// Moves the stage to `stagePercent` of its span.
	void SetPercent(int stagePercent);
	// Moves the stage by `stagePercent` of what is left of its span.
	void AddPercent(int stagePercent);
	// Moves the overall percent to the end of the stage.
	void Finish();

	CProgressCallback& Callback() const;
	// A stage stands where its own reference is asked for; nothing changes.
	CProgressStage& Stage() { return *this; }
	int Span() const { return span; }
	int Consumed() const { return consumed; }

private:
	CProgressCallback* callback;
	int span;
	int consumed;

	void advance(int step);
};

// The caller's event callback pair of a request.
struct CEventCallback {
	void* UserData;
	TPavoEventCallback Callback;

	CEventCallback() : UserData(nullptr), Callback(nullptr) {}
	void SetEventCallback(void* userData, TPavoEventCallback callback)
	{
		UserData = userData;
		Callback = callback;
	}
};

// Hands a buffer (already detached from its holder) to the event callback, whose it then is. Without a
// callback the buffer goes back to the current session's platform memory manager at once.
void CallEventCallback(const CEventCallback& pair, int kind, void* buffer);
// Raises the foundation user exception: the caller asked to stop.
[[noreturn]] void ThrowOperationCanceled();
// Passes the text to the current session's log callback when one is set.
void TraceToSessionLog(const wchar_t* text);
void TraceToSessionLog(const ZObj::CUnicodeString& text);
