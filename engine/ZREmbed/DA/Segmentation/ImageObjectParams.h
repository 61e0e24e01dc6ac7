#pragma once
// A detached image object with a copy of another object's rectangle and counters and the shape fractions
// that the component classifiers test: P0 to P21 are the component features 0 to 21 (the loop features
// only for objects with loops), MeanRun32 the integer form of feature 22.

#include "ComponentFeatures.h"

#include <ZREmbed/DA/Core/ImageObject.h>

namespace DAEmbed_PAVO4 {

class CImageObjectParams : public CImageObject {
public:
	// `scale` is the scale fraction of the features (resolution / 75).
	CImageObjectParams(const CImageObject& source, const ZObj::rational& scale);

	static const int FractionCount = 22;
	ZObj::rational P[FractionCount];
	// floor(32 * B / (H + V)).
	int32_t MeanRun32;
};

// The five counters of an object in the order of the measurement words.
void CopyMeasurementWords(const CImageObject& object, int* words);

// What the picture test of both classifiers reads from the siblings that follow an object: the siblings
// inside it that are not tiny (their count, and their area weighted up for holes), and `merged`, the
// object's counters plus those of the siblings centred in it that could be pieces of the same letter.
void CollectPictureCandidateSiblings(const CImageObject* object, CImageObject& merged, ZObj::int64& inner,
									 ZObj::int64& innerArea, ZObj::int64& joined);

} // namespace DAEmbed_PAVO4
