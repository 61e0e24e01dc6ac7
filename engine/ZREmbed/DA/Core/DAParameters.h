#pragma once
// The parameter frame of a page analysis: resolution and processing flags that every analysis step reads
// from the calling thread instead of receiving them as arguments. An analysis entry installs a root frame
// for the duration of the call; code that works on a reduced copy of the page pushes a nested frame that
// only changes the resolution. Frames live on the stack of the code that creates them.

#include <cstdint>

struct CZREmbedThreadContext;

namespace DAEmbed_PAVO4 {

class CDAParameters {
public:
	// Root frame: becomes current; a frame already current is an internal error.
	CDAParameters(int32_t resolution, bool isCjk, bool noCjkAnalyzer, bool flag20);
	// Root frame: leaves the thread without a frame. Nested frames pop themselves (PopResolution).
	~CDAParameters();
	CDAParameters(const CDAParameters&) = delete;
	CDAParameters& operator=(const CDAParameters&) = delete;

	bool IsCjk;
	// Keep the European analyzer even for a CJK page.
	bool NoCjkAnalyzer;
	bool Flag20;
	// Dots per inch of the image that the current code works on.
	int32_t Resolution;
	bool SingDetResult;
	bool SingDetEnabled;
	bool ClassifierStepEnabled;
	// The frame hidden by a nested frame; null for a root frame.
	CDAParameters* Previous;

	// The current frame of the calling thread; an internal error outside an analysis.
	static CDAParameters& Current();
	// Stores the page check's result; a frame with Flag20 keeps false.
	static void SetSingDetResult(CDAParameters& frame, bool value);

private:
	struct TNested {};
	explicit CDAParameters(TNested);
	// Copies every flag of the current frame, takes `resolution` and becomes current, hiding that frame.
	void PushResolution(int32_t resolution);
	// Makes the hidden frame current again.
	void PopResolution();
	friend class CDAResolutionFrame;
};

// A nested frame for a reduced page: copies the current frame's flags, sets its own resolution and is
// current until it goes out of scope (also when the scope is left by an exception).
class CDAResolutionFrame {
public:
	explicit CDAResolutionFrame(int32_t resolution) : frame(CDAParameters::TNested())
	{
		frame.PushResolution(resolution);
	}
	~CDAResolutionFrame() { frame.PopResolution(); }
	CDAResolutionFrame(const CDAResolutionFrame&) = delete;
	CDAResolutionFrame& operator=(const CDAResolutionFrame&) = delete;

	CDAParameters& Frame() { return frame; }

private:
	CDAParameters frame;
};

// floor(numerator x R / denominator) with R the current frame's resolution: a length of numerator /
// denominator inch in pixels. The denominator must be positive.
int32_t ScaleByResolution(int32_t numerator, int32_t denominator);
// The same with an explicit resolution (no frame needed).
int32_t ScaleByResolution(int32_t numerator, int32_t denominator, int32_t resolution);

// The calling thread's analysis context; an internal error when the thread has none.
CZREmbedThreadContext& CurrentAnalysisContext();

} // namespace DAEmbed_PAVO4
