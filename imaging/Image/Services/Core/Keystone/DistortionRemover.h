#pragma once
// The perspective remover: picks the result size from the quadrangle's area and aspect ratio, builds the
// projective matrix from the source to the result and runs the projective transformation with it.

#include <Image/Libraries/Math/LinearAlgebra.h>
#include <Image/DistortionRemover.h>

namespace Image {

class CRemovePerspectiveDistortion : public IRemovePerspectiveDistortion {
public:
	CRemovePerspectiveDistortion();

	void SetCorner0(const ZObj::CPoint& point) override { corners[0] = point; }
	const ZObj::CPoint& GetCorner0() const override { return corners[0]; }
	void SetCorner1(const ZObj::CPoint& point) override { corners[1] = point; }
	const ZObj::CPoint& GetCorner1() const override { return corners[1]; }
	void SetCorner3(const ZObj::CPoint& point) override { corners[3] = point; }
	const ZObj::CPoint& GetCorner3() const override { return corners[3]; }
	void SetCorner2(const ZObj::CPoint& point) override { corners[2] = point; }
	const ZObj::CPoint& GetCorner2() const override { return corners[2]; }
	bool IsConvex() const override;
	void SetAspectRatio(double ratio) override;
	void SetFocalLength(double value) override;
	double GetFocalLength() const override { return focalLength; }
	void SetBackgroundColor(unsigned char red, unsigned char green, unsigned char blue) override;
	void SetCropToQuadrangle(bool crop) override { cropToQuadrangle = crop; }
	ZObj::CPtr<IImage> Apply(const IImage* image, ICompoundCoordinatesConverter* converters) override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize) override;
	void SetTargetSize(int width, int height) override;

	const Math::CMatrix3x3& GetMatrix() const { return matrix; }

	// The matrix that maps the unit square's corners onto the quadrangle's corners 0 to 3.
	static Math::CMatrix3x3 SquareToQuadrangle(const ZObj::CPoint* quadrangle);
	// The real object's width (corner 0 to 1) over its height (corner 0 to 3), from its perspective image.
	static double EstimateAspectRatio(const ZObj::CPoint* quadrangle, const ZObj::CSize& imageSize, double focalLength);

private:
	ZObj::CPoint corners[4];
	double aspectRatio;
	bool hasTargetSize;
	ZObj::CSize targetSize;
	double focalLength;
	CImageColor background;
	bool cropToQuadrangle;
	Math::CMatrix3x3 matrix;

	ZObj::CSize resultSize(const ZObj::CSize& sourceSize) const;
	Math::CMatrix3x3 projectiveMatrix(const ZObj::CPoint* quadrangle, const ZObj::CSize& size) const;
	// Computes the result size and Matrix for the source size.
	ZObj::CSize prepare(const ZObj::CSize& sourceSize);
};

} // namespace Image
