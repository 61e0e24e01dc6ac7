#pragma once
// The document builder turns the XY-cut block tree of one page into text structure: it cleans each block,
// grows text lines in every leaf block, builds paragraphs, gathers the contents of all blocks into the
// root block's text object (its Words), removes objects that lie in the dark border of the page and
// separates pictures from text. Everything it takes out of the text goes to the caller's target.
//
// The steps that belong to other parts of the analysis (drop caps, the page-border test, the paragraph
// builder and the word merger) reach the builder through the narrow interfaces below, so the page analyser
// can hand in the real collaborators; a step whose collaborator is not given is left out (paragraphs then
// come from the plain split).

#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/DA/PageObjects/PageShadow.h>
#include <ZREmbed/DA/PageObjects/PicBuild.h>

#include <ZObj/Rational.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

class CRXYCBlock;
struct CLineBuilderParams;

// Drop caps: taken out of the leaf blocks before lines are built, given to their paragraphs afterwards.
class IDropCapSteps {
public:
	virtual ~IDropCapSteps() {}
	virtual void FindCandidates(CRXYCBlock* root) = 0;
	virtual void AttachCandidates() = 0;
};

// The dark border of the page.
class IPageBorderTest {
public:
	virtual ~IPageBorderTest() {}
	virtual bool IsInBorder(const CImageObject& object) = 0;
	// A separator that reaches the edge of the working page image.
	virtual bool ReachesPageEdge(const CImageObject& separator) = 0;
};

// The builder's border test over the page shadow: objects of the page's margin zone, and separators that
// reach the edge of the working page image.
class CBorderShadowContext : public IPageBorderTest {
public:
	// `page`: the analysed region; `separators`: the root block's separator object; the size of the working
	// page run-length image; `keepParagraphs`: the builder's line mode (paragraphs are never border then).
	CBorderShadowContext(const ZObj::CRect& page, const CImageObject& separators, int32_t pageWidth, int32_t pageHeight,
						 bool keepParagraphs);
	CBorderShadowContext(const CBorderShadowContext&) = delete;
	CBorderShadowContext& operator=(const CBorderShadowContext&) = delete;

	bool IsInBorder(const CImageObject& object) override { return shadow.IsShadowObject(object); }
	bool ReachesPageEdge(const CImageObject& separator) override { return SeparatorReachesPageEdge(separator, 0, 0); }
	bool SeparatorReachesPageEdge(const CImageObject& separator, int32_t dx, int32_t dy) const
	{
		return shadow.IsEdgeSeparator(separator, dx, dy);
	}

private:
	// Declared before the shadow, which borrows it.
	CPageShadowParams params;
	CPageShadow shadow;
};

// The paragraph parameters of one leaf block, in the order of the paragraph builder's record.
struct TParagraphParamValues {
	ZObj::rational LineHeightRatio;
	ZObj::rational SpacingRatio;
	ZObj::rational OverlapRatio;
	ZObj::rational PitchRatio;
	int32_t SeparatorMargin;
	int32_t BaseWideGapFloor;
	ZObj::rational SeparatorRatio;
	ZObj::rational BaseWideGapRatio;
	int32_t MinPitch;
	int32_t MaxPitch;
	int32_t GutterMargin;
	int32_t WideContainer;
	int32_t GapFloor;
	ZObj::rational GapRatio;
	int32_t WideGapFloor;
	ZObj::rational WideGapRatio;
};

// Groups the lines of a leaf block's text object into paragraphs.
class IParagraphSteps {
public:
	virtual ~IParagraphSteps() {}
	virtual void BuildParagraphs(CImageObject* text, CImageObject* separators, const TParagraphParamValues& values) = 0;
};

// Merges words stacked on one line inside a paragraph.
class IWordMergeStep {
public:
	virtual ~IWordMergeStep() {}
	virtual void MergeWords(CImageObject* paragraph) = 0;
};

class CBuilder {
public:
	// `root` and `target` must not be null (internal error); `source` may be null (no inverted areas).
	CBuilder(CRXYCBlock* root, CImageObject* target, const CImageObject* invertedAreas, uint8_t lineMode);
	virtual ~CBuilder() {}
	CBuilder(const CBuilder&) = delete;
	CBuilder& operator=(const CBuilder&) = delete;

	// Non-zero: paragraphs from the paragraph steps; zero: the plain split.
	int32_t BuildParagraphsSwitch;
	bool OptionalStepSwitch;
	IDropCapSteps* DropCaps;
	IPageBorderTest* Border;
	IParagraphSteps* Paragraphs;
	CPictureLineHolder PictureLines;

	void Run();
	virtual void BuildTextStructure();
	virtual void OptionalStep() {}
	virtual void BuildPictures();
	virtual void FinishDocument() {}

	void RemoveBoxCorners(CRXYCBlock* block);
	void SetAsideLargeObjects(CRXYCBlock* block);
	void BuildBlockLines(CRXYCBlock* block, CLineBuilderParams& params);
	static void AdaptLineParams(const CRXYCBlock* block, CLineBuilderParams& params);
	static bool NeedsNarrowerGaps(const CRXYCBlock* block);
	void SetAsideSmallObjects(CRXYCBlock* block);
	void BuildBlockParagraphs(CRXYCBlock* block);
	void BuildPlainParagraphs(CRXYCBlock* block);
	static void AdaptParagraphParams(const CRXYCBlock* block, TParagraphParamValues& values);
	void GatherBlockContents(CRXYCBlock* block);
	void RemoveBorderObjects();
	bool IsMostlyCovered(const CImageObject* object) const;
	void ClassifyPictures();
	void RunPictureBuilder();
	static void ReturnSetAsideObjects(CImageObject* text, CImageObject* holder);

	CImageObject& SmallObjects() { return smallObjects; }
	CImageObject& LargeObjects() { return largeObjects; }

protected:
	CRXYCBlock* root;
	CImageObject* target;
	const CImageObject* invertedAreas;
	uint8_t lineMode;
	CImageObject smallObjects;
	CImageObject largeObjects;
	CImageObject marks;

	void moveToTarget(CImageObject* object, bool unskew, const CRXYCBlock* block);
};

// The two tolerances of MergeAlignedTextAreas: horizontal reach (1/25 inch) and alignment (1/50 inch).
void SetMergeTolerances(int32_t* record);
// Gives the text lines captured by marked vertical separators of `list` back to the paragraph beside them.
void MergeAlignedTextAreas(const int32_t* tolerances, CRXYCBlock* root, CImageObject* list, IWordMergeStep* merger);

// Limits of AssignSmallObjects: the largest side of a small object (1/25 inch) and its largest distance
// from the text it joins (1/50 inch).
struct CSmallObjectLimits {
	int32_t MaxSize;
	int32_t MaxDistance;
};
void SetSmallObjectLimits(CSmallObjectLimits& limits);
// Gives the small objects of `container` that no block took to the nearest text of the XY-cut root's text
// object (its Words) within the limits: a word, or the nearest line of a paragraph. Separators, their dots
// and pictures stay. Objects of the page's letters that the XY cut copied into the tree
// (IOF_CopiedToBlocks) count as taken; of the others, a copy joins the text when `copy` is set (the page's
// letters stay whole for the line cutter), else the object itself moves.
void AssignSmallObjects(const CSmallObjectLimits& limits, CRXYCBlock* root, CImageObject* container, bool copy);

} // namespace DAEmbed_PAVO4
