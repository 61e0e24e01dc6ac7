#pragma once
// The perspective fixer ("Image.PerspectiveFixer"): straightens a quadrangle of a source image into an
// upright target rectangle. It is the converter between the two images and makes the straightened image.

#include "TransformTools.h"

#include <Image/Color.h>

namespace Image {

class CPerspectiveFixer : public ICoordinatesConverter {
public:
	// Zero sizes, to be loaded.
	CPerspectiveFixer();
	// Corners top-left, top-right, bottom-left, bottom-right; they become the target's corners (0, 0),
	// (W, 0), (0, H), (W, H). A degenerate quadrangle makes the fixer the identity of the source.
	CPerspectiveFixer(const ZObj::CSize& sourceSize, const ZObj::CSize& targetSize, const ZObj::CPoint* corners);

	ZObj::CSize GetSourceSize() const override { return sourceSize; }
	ZObj::CSize GetTargetSize() const override { return valid ? targetSize : sourceSize; }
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

	bool IsValid() const { return valid; }
	// The straightened image (bilinear, Q15 weights; pixels without four source neighbours take the fill);
	// the source itself when the fixer is not valid. An image of another size is an internal error.
	ZObj::CPtr<IImage> Warp(const IImage* image, const CColor& fill) const;

private:
	ZObj::CSize sourceSize;
	ZObj::CSize targetSize;
	// Bounding box of the corners; all zero means none.
	ZObj::CRect bounds;
	// a .. h of x = (a X + b Y + c) / (g X + h Y + 1), y = (d X + e Y + f) / (g X + h Y + 1).
	double toSource[8];
	double toTarget[8];
	bool valid;

	void computeMappings(const ZObj::CPoint* corners);
	ZObj::CPtr<ICoordinatesConverter> regionConverter() const;
	template <class TPixel, int Channels>
	void fill(const IImage* source, IImage* target, const unsigned char* background) const;
};

} // namespace Image
