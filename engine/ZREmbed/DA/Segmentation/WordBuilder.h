#pragma once
// Words from letters: neighbouring letter-like children of one container, in one text direction, merge
// into one object whose rectangle is their union (the first letter of a group absorbs the others).

#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/DA/Structure/Build.h>

#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

// 1 at v <= lo, 0 at v >= hi, (hi - v) / (hi - lo) between.
ZObj::rational FallingMembership(int32_t lo, int32_t hi, int32_t v);
// 0 at v <= x0, 1 at v >= x1, (v - x0) / (x1 - x0) between.
ZObj::rational RisingMembership(const ZObj::rational& x0, const ZObj::rational& x1, const ZObj::rational& v);

struct CWordBuilderParams {
	// Fills the defaults at the current resolution; the flag is kept.
	explicit CWordBuilderParams(uint8_t flag);

	// Largest gap over which two letters with a common cross end join at once; lower bound of the gap
	// tolerance.
	int32_t AlignedGap;
	// No join across an along gap of this size or more.
	int32_t MaxGap;
	// Gap tolerance as a share of the smaller cross size.
	ZObj::rational GapToCrossRatio;
	// Cross-overlap share at which the overlap membership is full; half of it is where it starts.
	ZObj::rational CrossOverlapRatio;
	// Smallest cross size that the letter-likeness marking accepts.
	int32_t MinCrossSize;
	int32_t SmallLength;
	uint8_t Flag;
};

class CWordBuilder : public CAbstractLineBuilder {
public:
	// `horizontal`: words read left to right; otherwise top to bottom.
	CWordBuilder(CImageObject* source, const CWordBuilderParams* params, bool horizontal);

	void Build() override;
	bool IsSeed(CImageObject* child) override;
	bool TryAttach(CImageObject** current, CImageObject* candidate) override;
	bool IsNextInRange(CImageObject* current, CImageObject* next) override;
	bool IsPreviousInRange(CImageObject* current, CImageObject* previous) override;

	void MarkLetterLike();
	void JoinNeighbourPairs();
	bool IsSameWord(const CImageObject* a, const CImageObject* b) const;
	// The factors by which the cross extents and the strokes of two pieces weigh their gap's verdict.
	ZObj::rational CrossAgreement(const CImageObject* a, const CImageObject* b) const;
	ZObj::rational StrokeAgreement(const CImageObject* a, const CImageObject* b) const;

	const CWordBuilderParams* Params;
	bool Horizontal;

private:
	int32_t alongStart(const CImageObject* o) const { return Horizontal ? o->left : o->top; }
	int32_t alongEnd(const CImageObject* o) const { return Horizontal ? o->right : o->bottom; }
	int32_t crossStart(const CImageObject* o) const { return Horizontal ? o->top : o->left; }
	int32_t crossEnd(const CImageObject* o) const { return Horizontal ? o->bottom : o->right; }
	int32_t crossSize(const CImageObject* o) const { return crossEnd(o) - crossStart(o); }
	int32_t alongSize(const CImageObject* o) const { return alongEnd(o) - alongStart(o); }
	int32_t directionRuns(const CImageObject* o) const { return Horizontal ? o->RunCount : o->TopEdgePixelCount; }
	int32_t otherRuns(const CImageObject* o) const { return Horizontal ? o->TopEdgePixelCount : o->RunCount; }
	void sortStable();
};

} // namespace DAEmbed_PAVO4
