#include "OrientationLayoutsBuilder.h"

#include <ZREmbed/Image/Deskew/Deskew.h>

#include <ZObj/Exceptions.h>

namespace DAEmbed_PAVO4 {

namespace {

// Progress, in percent of what is left of the stage, once the turned page is analysed.
const int AnalysisProgress = 20;

} // namespace

COrientationLayoutsBuilder::COrientationLayoutsBuilder(const PAVO4::CRleImage& page, int resolution,
													   const PAVO4::CTextLayout& resultLayout,
													   IOrientationPageAnalysis& analysis, CProgressStage* stage)
	: page(page), resolution(resolution), resultLayout(resultLayout), analysis(analysis), stage(stage),
	  hasTurnedPage(false), turnedLayout(nullptr)
{}

COrientationLayoutsBuilder::~COrientationLayoutsBuilder()
{
	delete turnedLayout;
}

const PAVO4::CRleImage& COrientationLayoutsBuilder::GetPageImage(int direction)
{
	ZOBJ_ASSERT(direction == 0 || direction == 1);
	if (direction == 0) {
		return page;
	}
	buildTurned();
	return turnedPage;
}

const PAVO4::CTextLayout& COrientationLayoutsBuilder::GetLayout(int direction)
{
	ZOBJ_ASSERT(direction == 0 || direction == 1);
	if (direction == 0) {
		return resultLayout;
	}
	buildTurned();
	ZOBJ_ASSERT(turnedLayout != nullptr);
	return *turnedLayout;
}

void COrientationLayoutsBuilder::buildTurned()
{
	if (turnedLayout == nullptr) {
		BuildTurnedPage(1);
		BuildTurnedLayout();
	}
}

void COrientationLayoutsBuilder::BuildTurnedPage(int direction)
{
	ZOBJ_ASSERT(direction == 1 && !hasTurnedPage);
	PAVO4::CRleImage turned = page;
	if (!turned.IsNull()) {
		turned.RotateRight();
		ZObj::rational slope(0, 1);
		PAVO4::DeskewImage(turned, nullptr, resolution, slope);
	}
	turnedPage = turned;
	hasTurnedPage = true;
}

void COrientationLayoutsBuilder::BuildTurnedLayout()
{
	ZOBJ_ASSERT(turnedLayout == nullptr && hasTurnedPage);
	turnedLayout = analysis.AnalyzeTurnedPage(turnedPage, resolution, stage);
	ZOBJ_ASSERT(turnedLayout != nullptr);
	if (stage != nullptr) {
		stage->AddPercent(AnalysisProgress);
		stage->Callback().CheckContinue(false);
	}
}

} // namespace DAEmbed_PAVO4
