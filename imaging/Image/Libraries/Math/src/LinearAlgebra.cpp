// 3 x 3 determinant and inverse.

#include "../LinearAlgebra.h"

#include <ZObj/Exceptions.h>

#include <cmath>

namespace Image {
namespace Math {

namespace {

const char* const LinearAlgebraSource = "Image/Libraries/Math/src/LinearAlgebra";
const int ErrSingular = 39;

const ZObj::CMessage SingularMatrixMessage("ERR_IMAGE_MATH_LA_SINGULAR_MATRIX");

} // namespace

const ZObj::CMessage& MsgSingularMatrix()
{
	return SingularMatrixMessage;
}

double Determinant3x3(const CMatrix3x3& matrix)
{
	const double(&m)[3][3] = matrix.m;
	return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
		   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool IsSingular3x3(const CMatrix3x3& matrix)
{
	return std::fabs(Determinant3x3(matrix)) < SingularDeterminant;
}

CMatrix3x3 Invert3x3(const CMatrix3x3& matrix)
{
	const double determinant = Determinant3x3(matrix);
	if (std::fabs(determinant) < SingularDeterminant) {
		ZObj::GenerateInternalError(0, L"singular matrix", L"", LinearAlgebraSource, ErrSingular, 0);
	}
	// The adjugate times one reciprocal: inverse[i][j] is the cofactor of element (j, i) over det.
	const double r = 1.0 / determinant;
	const double(&m)[3][3] = matrix.m;
	CMatrix3x3 inverse;
	inverse.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * r;
	inverse.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * r;
	inverse.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r;
	inverse.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * r;
	inverse.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r;
	inverse.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * r;
	inverse.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * r;
	inverse.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r;
	inverse.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r;
	return inverse;
}

} // namespace Math
} // namespace Image
