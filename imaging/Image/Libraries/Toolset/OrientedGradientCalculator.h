#pragma once
// Sobel edges of a gray or colour image written into three gray images of the same size: horizontal and
// vertical gradients around 127 with a magnitude, or the parts of the gradient whose brighter side faces
// away from / towards the image centre with a magnitude. Outputs are the caller's images.

#include "ToolsetApi.h"

#include <Image/Image.h>

namespace Image {

class IMAGETOOLSET_API COrientedGradientCalculator {
public:
	void Calculate(IImage* source, IImage* gradientX, IImage* gradientY, IImage* magnitude);
	void CalculateOriented(IImage* source, IImage* first, IImage* second, IImage* magnitude);

private:
	int width = 0;
	int height = 0;

	void check(IImage* source, IImage* a, IImage* b, IImage* c);
	template <class TRow> void run(IImage* source, IImage* a, IImage* b, IImage* c, TRow row);
};

} // namespace Image
