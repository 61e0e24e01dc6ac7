#pragma once
// Corner patches of document quadrangle candidates and their scorer.
//
// The extractor cuts, for every corner of a candidate, the parallelogram spanned by the corner's two sides,
// rectified to an s x s image (s = inner length + outer margin + 1), with the margin outside the corner.
// The scorer is a small convolutional network in plain single precision that turns a 16 x 16 patch into
// the probability that it shows a true document corner. Settings and weights belong to the caller.

#include <Image/Image.h>

#include <ZObj/Object.h>
#include <ZObj/Rect.h>

namespace Image {

struct TCornerPatchSettings {
	// Pixels along each side, into the quadrangle.
	int InnerLength;
	// Pixels beyond the corner.
	int OuterMargin;
};

// The part of a quadrangle candidate the extractor reads and fills.
struct CCornerPatchCandidate {
	// Vertices in order around the quadrangle.
	ZObj::CPoint Quadrangle[4];
	ZObj::CPtr<IImage> Patches[4];
};

class CCornerPatchExtractor {
public:
	explicit CCornerPatchExtractor(const TCornerPatchSettings* _settings) : settings(_settings) {}
	// Fills every candidate's four patches; candidates that share a corner parallelogram share its image.
	void ExtractPatches(const IImage* image, CCornerPatchCandidate* candidates, int count) const;
	// The parallelogram of vertex k: P0 outside the corner, P1 along the next side, P2 inside, P3 along
	// the previous side; coordinates rounded half away from zero.
	void GetCornerParallelogram(const ZObj::CPoint* quadrangle, int k, ZObj::CPoint corners[4]) const;

private:
	const TCornerPatchSettings* settings;
};

class CCornerPatchScorer {
public:
	static const int PatchSide = 16;
	static const int Maps = 32;
	// 32x9 + 32 + 32x32x9 + 32 + 32x288 + 32 + 32x32 + 32 + 32 + 1.
	static const int WeightCount = 19905;

	explicit CCornerPatchScorer(const float* _weights) : weights(_weights) {}
	// 256 values, 16 rows of 16.
	float Score(const float* input);

private:
	static const int FirstSide = 7;
	static const int SecondSide = 3;

	const float* weights;
	float first[Maps][FirstSide][FirstSide];
	float second[Maps][SecondSide][SecondSide];
	float dense1[Maps];
	float dense2[Maps];
};

} // namespace Image
