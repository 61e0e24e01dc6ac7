#pragma once
// An upright, rectangular image of a document photographed in perspective: the flat sheet's proportions are
// estimated from the quadrangle's perspective, and the photo is resampled through the projective map from the
// output rectangle onto the quadrangle.

#include "DocumentEdges.h"

#include <ZREmbed/Image/Toolset/ProjectiveTransformation.h>

namespace Image_PAVO4 {

// Fills the output record and its pixels (rows padded to 4 bytes). Colour photos become grey unless
// keepColor. Internal error for quadrangles with no sound crop (no width or height, no ratio).
void CropDocumentImage(const CZeltImage& image, const TDocumentQuadrangle& quadrangle, CZeltImage& outputImage,
					   CByteArray& outputBuffer, bool keepColor);
// Height to width of the flat sheet; not positive or not finite when the quadrangle admits none.
double EstimateDocumentAspectRatio(const TDocumentQuadrangle& quadrangle, int width, int height);
// Replaces the photo size in the two variables by the output size (each capped by the value it had).
void ComputeCropSize(const TDocumentQuadrangle& quadrangle, int& width, int& height);
// The map from photo to output coordinates.
void ComputeCropTransformation(const TDocumentQuadrangle& quadrangle, int outputWidth, int outputHeight,
							   TMatrix3x3& matrix);
void ConvertBgrToGray(unsigned char* target, const unsigned char* source, int width, int height, int sourceStride,
					  int bytesPerPixel);

} // namespace Image_PAVO4
