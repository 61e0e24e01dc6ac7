#pragma once
// Fixed-point rotation about the image centres, in units of 1/32768 pixel, rounding half away from zero:
// the geometry of rotated images, their sizes and the mapping of points, rectangles and regions between a
// page and its rotated version.

#include <Image/ImageRegion.h>

namespace Image {

// One in Q15.
const int Q15One = 32768;

// Q15 value to the nearest integer, halves away from zero.
inline ZObj::int64 NearestQ15(ZObj::int64 value)
{
	return value >= 0 ? (value + 16384) >> 15 : -((16384 - value) >> 15);
}

// Rounds a double half away from zero.
inline int RoundHalfAway(double value)
{
	return static_cast<int>(value > 0 ? value + 0.5 : value - 0.5);
}

// The rotation of a first size (w, h) into a second size (W, H) by an angle in degrees (positive turns
// clockwise on screen): a source point (x, y) goes to (C x - S y + OffsetX, S x + C y + OffsetY) in Q15, a
// target point back to (C x + S y + BackOffsetX, C y - S x + BackOffsetY).
class CRegionRotator {
public:
	CRegionRotator(const ZObj::CSize& from, const ZObj::CSize& to, const ZObj::rational& angle);

	int Cos() const { return c; }
	int Sin() const { return s; }
	const ZObj::CSize& FromSize() const { return from; }
	const ZObj::CSize& ToSize() const { return to; }

	// Q15 positions.
	ZObj::int64 ForwardX(ZObj::int64 x, ZObj::int64 y) const { return c * x - s * y + offsetX; }
	ZObj::int64 ForwardY(ZObj::int64 x, ZObj::int64 y) const { return s * x + c * y + offsetY; }
	ZObj::int64 BackX(ZObj::int64 x, ZObj::int64 y) const { return c * x + s * y + backOffsetX; }
	ZObj::int64 BackY(ZObj::int64 x, ZObj::int64 y) const { return c * y - s * x + backOffsetY; }

	void MapPoint(ZObj::CPoint& point) const;
	// The pixels whose centres lie in the bounding box of the rotated rectangle (a one-pixel line maps
	// its end pixels' centres).
	void MapRect(ZObj::CRect& rect) const;
	// Replaces the region by its rotated image: thick parts are sampled back bilinearly, one-pixel-thin
	// parts drawn forward so that they survive.
	void MapRegion(ZObj::CPtr<IRegion>& region) const;

private:
	ZObj::CSize from;
	// Whether the target pixel's bilinear sample of the source raster is black.
	bool sample(const void* sourceRaster, ZObj::int64 x, ZObj::int64 y) const;
	ZObj::CSize to;
	ZObj::int64 c;
	ZObj::int64 s;
	ZObj::int64 offsetX;
	ZObj::int64 offsetY;
	ZObj::int64 backOffsetX;
	ZObj::int64 backOffsetY;
};

// cos and sin of the angle in Q15, rounded half away from zero.
void GetRotationQ15(const ZObj::rational& angle, int& cosine, int& sine);
// The size of an image of this size rotated by the angle about its centre.
ZObj::CSize GetRotatedImageSize(const ZObj::CSize& size, const ZObj::rational& angle);

} // namespace Image
