#pragma once
// The features by which the text-object classifier tells letters from other ink: shape and run statistics
// of an edge object and the edge-object classifier's verdicts on it. Every value is an integer (ratios in
// thousandths), so a trainer working in single precision sees the same numbers.

#include "AdaBoostClassifier.h"

#include <Image/Libraries/Algorithms/EdgeObjects.h>

#include <vector>

namespace Image {

// Feature ids of the text-object classifier.
enum TTextObjectFeature {
	TOF_Area = 1001,
	TOF_Width = 1002,
	TOF_Height = 1003,
	TOF_RunCount = 1004,
	TOF_TopEdgeCount = 1005,
	TOF_FillPermille = 1006,
	TOF_AspectPermille = 1007,
	TOF_RunsPerRowPermille = 1008,
	TOF_NestedCount = 1009,
	TOF_Score = 1010
};

// The 8-connected objects of a bitonal image, scored by the edge-object classifier.
IMAGEBINARIZATION_API void ExtractAndScoreObjects(IImage* bitonal, CEdgeObjectsCollection& collection);
// Empties `features` and fills them in the order of the ids.
IMAGEBINARIZATION_API void TextObjectFeatures(const CEdgeObject& object, ZObj::CArray<TFeatureValue>& features);

} // namespace Image
