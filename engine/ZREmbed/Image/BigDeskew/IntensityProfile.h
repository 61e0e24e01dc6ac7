#pragma once
// How clearly a projection profile shows text lines: the energy of its detail once the slow background is
// removed, relative to the contrast of the whole working image, optionally weighted by how periodic the
// detail is and how evenly its energy is spread.

#include <ZObj/Array.h>

namespace PAVO4 {

class CIntensityProfile {
public:
	// Contrast: the pixel variance of the working image, positive.
	explicit CIntensityProfile(double contrast);
	// Once; at least one value and a window of at least 1 (the background window is min(size, window)).
	void SetProfile(ZObj::CArray<int>& profile, int window);
	// Mode 0: energy times periodicity; 1: energy; 2: energy times periodicity and spread.
	double GetScore(int mode) const;

private:
	bool initialised;
	ZObj::CArray<int> profile;
	int window;
	double contrast;
};

} // namespace PAVO4
