#pragma once
// The page and its text layout in both text directions for the orientation expert: direction 0 is what the
// page analysis already has; direction 1 is the page turned a quarter turn clockwise, deskewed again and
// analysed again from scratch, so that lines running along the page's y axis become horizontal lines. The
// turned page and its layout are built on the first request for direction 1 and kept until the builder
// goes.

#include "OrientationExpert.h"

#include <ZREmbed/EngineBase/ProgressCallback.h>
#include <ZREmbed/Rle/RleImage.h>
#include <ZREmbed/TextLayout/TextLayout.h>

namespace DAEmbed_PAVO4 {

// The session's own analysis of a page into a text layout (object extraction and the European or CJK
// layout analysis, as the current analysis parameters choose), run on the turned page. The analysis
// reports its first progress step (20 percent of what is left of the stage) after the object extraction
// and may be stopped there.
class IOrientationPageAnalysis {
public:
	virtual ~IOrientationPageAnalysis() {}
	// A new text layout of `page` at `resolution`; the caller owns it.
	virtual PAVO4::CTextLayout* AnalyzeTurnedPage(const PAVO4::CRleImage& page, int resolution,
												  CProgressStage* stage) = 0;
};

class COrientationLayoutsBuilder : public IOrientationLayouts {
public:
	// The session's page, its resolution and result layout; all must outlive the builder, as must the
	// analysis and the stage (which may be null).
	COrientationLayoutsBuilder(const PAVO4::CRleImage& page, int resolution, const PAVO4::CTextLayout& resultLayout,
							   IOrientationPageAnalysis& analysis, CProgressStage* stage);
	~COrientationLayoutsBuilder() override;
	COrientationLayoutsBuilder(const COrientationLayoutsBuilder&) = delete;
	COrientationLayoutsBuilder& operator=(const COrientationLayoutsBuilder&) = delete;

	const PAVO4::CRleImage& GetPageImage(int direction) override;
	const PAVO4::CTextLayout& GetLayout(int direction) override;

	bool HasTurnedLayout() const { return turnedLayout != nullptr; }

private:
	PAVO4::CRleImage page;
	int resolution;
	const PAVO4::CTextLayout& resultLayout;
	IOrientationPageAnalysis& analysis;
	CProgressStage* stage;
	PAVO4::CRleImage turnedPage;
	bool hasTurnedPage;
	PAVO4::CTextLayout* turnedLayout;

	void buildTurned();
	void BuildTurnedPage(int direction);
	void BuildTurnedLayout();
};

} // namespace DAEmbed_PAVO4
