#pragma once
// Support of the page-object tests: work run inside an engine call with a thread context and an analysis
// parameter frame, and image objects drawn as rectangles.

#include "../../../EngineTestSupport.h"

#include <Manager/ZREmbedModule.h>
#include <Session/CallFrame.h>
#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Core/ImageObject.h>

#include <gtest/gtest.h>

namespace PageObjectsTest {

using DAEmbed_PAVO4::CImageObject;

// Runs work in an engine call of a test session, on a thread context of its own, under an analysis frame.
class CAnalysisTest : public ::testing::Test {
protected:
	EngineTest::CTestSession session;

	template <class TWork> void Run(TWork&& work, int resolution = 300, bool flag20 = false)
	{
		int owner = 0;
		const int result = RunInCallFrame(session, "PageObjectsTest", [&] {
			CreateSessionThreadContext(&owner);
			try {
				DAEmbed_PAVO4::CDAParameters frame(resolution, false, false, flag20);
				work();
			} catch (...) {
				DestroySessionThreadContext(&owner);
				throw;
			}
			DestroySessionThreadContext(&owner);
		});
		ASSERT_EQ(0, result) << session.LastError();
	}
};

// A solid rectangle object: every pixel black, one run a row.
inline CImageObject* Solid(int l, int t, int r, int b, uint32_t kinds = 0)
{
	CImageObject* o = new CImageObject(ZObj::CRect(l, t, r, b), kinds);
	o->PixelCount = (r - l) * (b - t);
	o->RunCount = b - t;
	o->TopEdgePixelCount = r - l;
	o->MaxRunLength = r - l;
	return o;
}

// An object with given counters.
inline CImageObject* Shape(int l, int t, int r, int b, uint32_t kinds, int pixels, int runs, int topEdges = 0)
{
	CImageObject* o = new CImageObject(ZObj::CRect(l, t, r, b), kinds);
	o->PixelCount = pixels;
	o->RunCount = runs;
	o->TopEdgePixelCount = topEdges;
	o->MaxRunLength = r - l;
	return o;
}

inline bool SameRect(const ZObj::CRect& a, const ZObj::CRect& b)
{
	return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace PageObjectsTest
