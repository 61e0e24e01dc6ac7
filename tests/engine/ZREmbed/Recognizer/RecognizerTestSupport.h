#pragma once
// Small recognizer fronts for driving the recognition machinery: a line image's baseline is its id and its
// letter height tells the front what to do with it. A recognised line holds the letter 'A' + id, then the
// digit of the flags it was recognised with; its rectangle is the line image's.

#include <Lectra/PavoApi.h>
#include <Session/CallFrame.h>
#include <ZREmbed/Recognizer/Manager/RecognizerFront.h>

#include <atomic>
#include <string>

namespace RecognizerTest {

// Letter heights that steer the test front.
const int RecognizeNormally = 0;
const int GiveNoText = 1;
const int FailLine = 2;

extern std::atomic<int> FrontsCreated;
extern std::atomic<int> FrontsDeleted;
// Set when a front ran on a thread whose context did not name it: the context failed to travel.
extern std::atomic<int> ContextMismatches;

// Installs the test fronts for its lifetime.
class CTestFronts {
public:
	CTestFronts();
	~CTestFronts();

private:
	const CRecognizerFrontFactory* previous;
};

// A line image `width` pixels wide at row `id` * 10.
PAVO4::CTextLineImage MakeLine(int id, int width, int behaviour = RecognizeNormally);
// The text of a line ("A0" for id 0 recognised with flags 0).
std::wstring Text(const PAVO4::CTextLine& line);

// Runs the work in the call frame of the session, as an exported function would; gives the result code.
template <class TWork> int RunInSession(CEngineSession* session, TWork&& work)
{
	return RunInCallFrame(session, "RecognizerTest", work);
}

} // namespace RecognizerTest
