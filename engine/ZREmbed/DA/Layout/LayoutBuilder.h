#pragma once
// The two last passes over the page's text object. The final text filter moves out of the text what is not
// text (objects of picture areas, small blocks, small lonely words, small or sparse non-text objects) and
// turns large dense non-text objects into pictures. The layout builder then joins text lines that stand
// side by side on one row, also across former block borders, and attaches a line to the paragraph beside
// which it stands, unless a vertical separator runs between them.

#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/DA/Structure/Build.h>

#include <ZObj/Rational.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

struct CLayoutBuilderParams {
	CLayoutBuilderParams();

	// 1/5 inch: the smallest horizontal reach of a join.
	int32_t MinAllowance;
	// The two lines' vertical overlap against their joint extent.
	ZObj::rational SpanRatio;
	// Bound on the height difference, in units of the smaller height.
	ZObj::rational HeightRatio;
};

class CLayoutBuilder : public CAbstractLineBuilder {
public:
	// `source` is the text object, its children in top-edge order; `barriers` holds the separators that may
	// stand between two lines. Nothing is owned.
	CLayoutBuilder(CImageObject* source, CImageObject* barriers, const CLayoutBuilderParams* params);

	bool IsSeed(CImageObject* object) override;
	bool TryAttach(CImageObject** current, CImageObject* candidate) override;

	bool LinesAlign(const CImageObject& p, const CImageObject& q, int32_t allowance) const;
	bool ParagraphAccepts(const CImageObject& paragraph, const CImageObject& line, int32_t allowance) const;
	bool IsCrowded(const CImageObject& paragraph, const CImageObject& line) const;

private:
	CImageObject* barriers;
	const CLayoutBuilderParams* params;
};

struct CFinalTextFilterParams {
	CFinalTextFilterParams();

	int32_t PictureSize;
	int32_t SmallBlockHeight;
	int32_t TextBlockWidth;
	int32_t SmallWidth;
	int32_t SmallWidthStrict;
	int32_t SmallHeight;
	int32_t SmallHeightStrict;
};

class CFinalTextFilter {
public:
	// Moved objects are appended to `target`; nothing is owned.
	CFinalTextFilter(CImageObject* target, const CFinalTextFilterParams* params) : Target(target), Params(params) {}

	// Walks the children of the text object, moving to the target what is not text.
	void Apply(CImageObject* text);

	bool IsSmallBlock(const CImageObject& object) const;
	bool IsSmallWord(const CImageObject& object) const;
	bool HasTextAround(const CImageObject& text, const CImageObject& object) const;
	// True when rules close the object in on all four sides and it is no speck: an entry of a ruled table
	// or a box, text however short.
	bool IsRuledCellEntry(const CImageObject& object) const;

	CImageObject* Target;
	const CFinalTextFilterParams* Params;
	// The page's separators, or null; not owned.
	const CImageObject* Rules = nullptr;
};

} // namespace DAEmbed_PAVO4
