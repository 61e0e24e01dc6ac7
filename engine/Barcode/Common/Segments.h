#pragma once
// Small geometric tools: axis-parallel segments and their crossings, rotation of run-length images by
// any angle, and exact scaling of integer lists.

#include "RleImage.h"

#include <ZObj/Array.h>

namespace Barcodes_PAVO4 {

class CHorizontalOrVerticalSegment {
public:
	enum TOrientation { O_Point = 0, O_Horizontal = 1, O_Vertical = 2 };
	enum TCrossing { C_None = 0, C_Point = 1, C_Overlap = 2 };

	// A slanted segment is an internal error.
	CHorizontalOrVerticalSegment(const CPoint& first, const CPoint& second);

	void Transpose();
	int GetOrientation() const;
	// 0 no common point, 1 one common point (returned), 2 a collinear overlap.
	int Intersect(const CHorizontalOrVerticalSegment& other, CPoint& point) const;

	int x1;
	int y1;
	int x2;
	int y2;
};

// Replaces the image by its rotation by the angle (degrees): quarter turns exactly, the rest (within
// +-45 degrees) by two shears.
void RotateRleImage(CRLEImageHolder& image, double angle);
// Every element x becomes x * numerator / denominator rounded half up.
void MultiplyByRational(ZObj::CArray<int32>& values, int numerator, int denominator);
double MultiplyDivide(double a, double b, double c);

} // namespace Barcodes_PAVO4
