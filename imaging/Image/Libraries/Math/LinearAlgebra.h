#pragma once
// 3 x 3 matrices of doubles: determinant, singularity test and inverse (homographies and their inverses).

#include "MathApi.h"

#include <ZObj/Message.h>

namespace Image {
namespace Math {

// Row by row: m[row][column].
struct CMatrix3x3 {
	double m[3][3];
};

// Below this absolute determinant (the double epsilon, independent of the matrix's scale) a matrix counts
// as singular.
const double SingularDeterminant = 2.220446049250313e-16;

IMAGEMATH_API double Determinant3x3(const CMatrix3x3& matrix);
IMAGEMATH_API bool IsSingular3x3(const CMatrix3x3& matrix);
// The inverse; a singular matrix is an internal error.
IMAGEMATH_API CMatrix3x3 Invert3x3(const CMatrix3x3& matrix);

// "ERR_IMAGE_MATH_LA_SINGULAR_MATRIX", built when the library loads; singular matrices themselves are
// reported as internal errors.
IMAGEMATH_API const ZObj::CMessage& MsgSingularMatrix();

} // namespace Math
} // namespace Image
