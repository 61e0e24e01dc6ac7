#pragma once
// A perspective mapping between two image planes: a 3 x 3 matrix of doubles (row by row), the size of the
// image resampling produces and a background colour. A source point (x, y) goes to
// ((m00 x + m01 y + m02) / w, (m10 x + m11 y + m12) / w) with w = m20 x + m21 y + m22.

#include "Image.h"

#include <ZObj/Rect.h>

namespace Image_PAVO4 {

struct TMatrix3x3 {
	double M[3][3];
};

// |det| below the double epsilon (2^-52) counts as singular.
bool IsSingularMatrix3x3(const TMatrix3x3& matrix);
// Internal error for a singular matrix.
TMatrix3x3 InvertMatrix3x3(const TMatrix3x3& matrix);

class CProjectiveTransformation {
public:
	TMatrix3x3 Matrix;
	int ResultWidth = -1;
	int ResultHeight = -1;
	// Blue, green, red.
	unsigned char Background[3] = {0, 0, 0};

	CProjectiveTransformation() {}

	// The destination rounded half away from zero and held to the 32-bit range.
	ZObj::CPoint TransformPoint(const ZObj::CPoint& point) const;
	TMatrix3x3 GetInverseMatrix() const { return InvertMatrix3x3(Matrix); }
};

// The destination as two Q15 values; 0x7FFF8000 for both when the point maps to infinity.
ZObj::CPoint TransformPointToFraction(const CProjectiveTransformation& transformation, const ZObj::CPoint& point);

// Resamples an 8- or 24-bit source through the transformation (bilinear, 8-bit fractions) into a new image
// of the result size, whose pixels go to `pixels`. Destination pixels whose source lies outside take the
// outside value: black for colour, the inverted grey of the background for grey.
void WarpImageProjective(const CZeltImage& source, CZeltImage& destination, CByteArray& pixels,
						 const CProjectiveTransformation& transformation);

} // namespace Image_PAVO4
