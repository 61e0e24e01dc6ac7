#pragma once
// The undistorted size of a document quadrangle mapped onto an upright rectangle: the longer of each pair
// of opposite sides, the foreshortened dimension stretched by a factor that grows with the angle under
// which a fixed segment across the image is seen from that direction's vanishing point (or set by a known
// aspect ratio). Corners in record order: top-left, top-right, bottom-left, bottom-right.

#include "ToolsetApi.h"

#include <ZObj/Rect.h>

namespace Image {

struct IMAGETOOLSET_API CPerspectiveSideLine {
	int Angle = 360;
	int Distance = 2147483647;
	unsigned char Line[16] = {};
	int Weight = 0;
	int State = 2;
	void Init() { *this = CPerspectiveSideLine(); }
	bool IsValid() const { return Angle <= 359 && Distance != 2147483647 && State != 2; }
};

struct IMAGETOOLSET_API CPerspectiveDirection {
	int Kind = 2;
	CPerspectiveSideLine First;
	CPerspectiveSideLine Second;
	ZObj::CPoint VanishingPoint;
	void Init() { *this = CPerspectiveDirection(); }
	bool IsValid() const
	{
		return First.IsValid() && Second.IsValid() && !(VanishingPoint.x == 0 && VanishingPoint.y == 0);
	}
};

struct IMAGETOOLSET_API CPerspectiveHints {
	CPerspectiveDirection Horizontal;
	CPerspectiveDirection Vertical;
	// 1 adjust the height, 0 the width, 2 undecided.
	int ChooseByHints(const ZObj::CPoint corners[4]) const;
	bool PrefersHeight(const ZObj::CPoint corners[4]) const;
};

// The stretch factor of a viewing angle in degrees, within [1, 3].
IMAGETOOLSET_API double GetPerspectiveStretchFactor(double degrees);

class IMAGETOOLSET_API CPerspectiveSizeAdjuster {
public:
	void Init(const ZObj::CPoint corners[4], const CPerspectiveHints& hints, const ZObj::CSize& imageSize);
	// Positive (internal error otherwise).
	void SetAspectRatio(double ratio);
	ZObj::CSize GetAdjustedSize() const;
	ZObj::CSize AdjustWidth(int width, int height) const;
	ZObj::CSize AdjustHeight(int width, int height) const;

private:
	ZObj::CPoint corners[4];
	CPerspectiveHints hints;
	ZObj::CSize imageSize;
	double aspectRatio = 0;
};

} // namespace Image
