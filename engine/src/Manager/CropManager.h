#pragma once
// Document corners and straightened crops of photos for the exports: the detector runs with its built-in
// parameters, the crop comes back as an 8-bit grey result buffer.

#include <Lectra/PavoRecords.h>

namespace PAVO4 {

class CCropManager {
public:
	// Writes eight corners (top-left, top-right, bottom-left, bottom-right; x then y) and, when `found` is
	// given, whether a document was found. A quadrangle whose corners are out of order becomes the whole
	// photo, and then counts as not found.
	static void DetectDocumentEdges(const CZeltImage* image, int* documentQuadrangle, unsigned char* found);
	// Corners strictly in their places: each top corner above both bottom ones, each left corner left of
	// both right ones.
	static bool IsQuadrangleValid(const int* documentQuadrangle);
	// `*result` receives a result buffer holding the grey crop (record, then rows padded to 4 bytes).
	static void CropImage(const CZeltImage* image, const int* documentQuadrangle, CZeltImage** result, bool keepColor);
};

} // namespace PAVO4
