#pragma once
// Support of the document-analysis tests: a session call with an analysis context on the calling thread
// (parameter frame and component pool, as an analysis call sets them up), and page images made from
// bitmaps.

#include "../../../EngineTestSupport.h"
#include "../../ModelTestSupport.h"
#include "../../Rle/RleTestSupport.h"

#include <Manager/ZREmbedModule.h>
#include <Session/CallFrame.h>
#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/DA/Core/ImageObject.h>

#include <gtest/gtest.h>

namespace DATest {

// Runs `work` inside a session call with a thread context, a root parameter frame of the given resolution
// and a component pool; a failure of the call fails the test with the engine's text.
template <class TWork> void RunInAnalysis(int resolution, TWork&& work, bool withPool = true)
{
	EngineTest::ResetAllocator();
	EngineTest::CTestSession session;
	int owner = 0;
	const int result = RunInCallFrame(session, "DATest", [&] {
		CreateSessionThreadContext(&owner);
		struct CContextGuard {
			const void* owner;
			~CContextGuard() { DestroySessionThreadContext(owner); }
		} guard{&owner};
		DAEmbed_PAVO4::CDAParameters frame(resolution, false, false, false);
		if (withPool) {
			DAEmbed_PAVO4::CComponentPoolScope pool;
			work();
		} else {
			work();
		}
	});
	const std::wstring error = session.LastError();
	ASSERT_EQ(0, result) << std::string(error.begin(), error.end());
}

inline DAEmbed_PAVO4::CHugeRLEImage PageImageOf(const RleTest::TBitmap& bitmap, int width)
{
	DAEmbed_PAVO4::CHugeRLEImage image;
	DAEmbed_PAVO4::CHugeRLEImage::FromRleImage(image, RleTest::ImageOf(bitmap, width));
	return image;
}

inline RleTest::TBitmap BitmapOf(const DAEmbed_PAVO4::CHugeRLEImage& image)
{
	RleTest::TBitmap bitmap(image.Height(), std::vector<bool>(image.Width()));
	for (int y = 0; y < image.Height(); y++) {
		for (const PAVO4::TRleRun* run = image.Line(y); !PAVO4::IsRleTerminator(*run); run++) {
			for (int x = run->Start; x < run->End; x++) {
				bitmap[y][x] = true;
			}
		}
	}
	return bitmap;
}

// The runs of line y as (start, end) pairs.
inline std::vector<std::pair<int, int>> RunsOf(const DAEmbed_PAVO4::CHugeRLEImage& image, int y)
{
	std::vector<std::pair<int, int>> runs;
	for (const PAVO4::TRleRun* run = image.Line(y); !PAVO4::IsRleTerminator(*run); run++) {
		runs.emplace_back(run->Start, run->End);
	}
	return runs;
}

} // namespace DATest
