#pragma once
// The converter of a projective (perspective) transformation by a 3 x 3 matrix. Points and rectangles are
// arithmetic; regions go through the projective transformer as a raster round trip, so their exact shape
// is the transformer's.

#include "ConverterTools.h"

#include <Image/Libraries/Math/LinearAlgebra.h>

namespace Image {

Math::CMatrix3x3 MatrixFromArray(const double* values);

class CProjectiveTransformationCoordinatesConverter : public ICoordinatesConverter {
public:
	// Both sizes (0, 0) and both matrices zero: to be loaded.
	CProjectiveTransformationCoordinatesConverter();
	// A singular matrix is an internal error.
	CProjectiveTransformationCoordinatesConverter(const ZObj::CSize& sourceSize, const ZObj::CSize& targetSize,
												  const Math::CMatrix3x3& matrix);

	ZObj::CSize GetSourceSize() const override { return sourceSize; }
	ZObj::CSize GetTargetSize() const override { return targetSize; }
	bool IsExact() const override { return true; }
	void MapPointForward(ZObj::CPoint& point, bool clip) const override;
	void MapPointBackward(ZObj::CPoint& point, bool clip) const override;
	void MapFPointForward(CFPoint& point, bool clip) const override;
	void MapFPointBackward(CFPoint& point, bool clip) const override;
	void MapRectForward(ZObj::CRect& rect, bool clip) const override;
	void MapRectBackward(ZObj::CRect& rect, bool clip) const override;
	void MapRegionForward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void MapRegionBackward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void Serialize(ZObj::CArchive& archive) override;

	const Math::CMatrix3x3& GetMatrix() const { return matrix; }

	// A position through a matrix, in the order of operations every caller relies on.
	static CFPoint MapThrough(const Math::CMatrix3x3& matrix, double x, double y);

private:
	ZObj::CSize sourceSize;
	ZObj::CSize targetSize;
	Math::CMatrix3x3 matrix;
	Math::CMatrix3x3 inverseMatrix;

	static void mapPoint(ZObj::CPoint& point, const Math::CMatrix3x3& m);
	static void mapRect(ZObj::CRect& rect, const Math::CMatrix3x3& m);
	void mapRegion(ZObj::CPtr<IRegion>& region, bool clip, const Math::CMatrix3x3& m, const ZObj::CSize& from,
				   const ZObj::CSize& to, bool forward) const;
};

} // namespace Image
