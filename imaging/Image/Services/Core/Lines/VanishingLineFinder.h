#pragma once
// Finds the dominant family of page lines (near-horizontal or near-vertical) and the line on which the
// crossings of that family with the two opposite image borders lie: for lines converging to one vanishing
// point the crossing ordinates (u1, u2) are related linearly, and RANSAC fits that relation.

#include "LineFinderNew.h"
#include "RansacLineApproximator.h"

#include <Image/CoordinatesConverter.h>

namespace Image {

class CVanishingLineFinder {
public:
	// Family codes.
	static constexpr int VerticalFamily = 0;
	static constexpr int HorizontalFamily = 1;
	static constexpr int NoFamily = 2;

	// The line through the (u1, u2) crossings of the dominant family, its family code and its RANSAC score;
	// (1, 0, 0) with score 0 when no family dominates or fewer than three crossings exist.
	Morvane::Geometry::CFloatLine FindVanishingLine(const IImage* image, int& familyCode, double& score);
	// 1 when the horizontal pixels exceed the vertical ones by a fifth, 0 for the reverse, else 2.
	static int ChooseFamily(double horizontalPixels, double verticalPixels);

private:
	ZObj::CRect rect;
	ZObj::CPtr<IImage> firstFiltered;
	ZObj::CPtr<IImage> secondFiltered;
	ZObj::CPtr<ICompoundCoordinatesConverter> converter;
	std::vector<std::unique_ptr<CSegmentsLine>> horizontalLines;
	std::vector<std::unique_ptr<CSegmentsLine>> verticalLines;

	void prepare(const IImage* image);
	void collectLines();
};

} // namespace Image
