#include "CropManager.h"

#include <Session/OutputBufferHolder.h>
#include <ZREmbed/Image/AutoCrop/DocumentCrop.h>
#include <ZREmbed/Image/Manager/OutputImages.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace PAVO4 {

void CCropManager::DetectDocumentEdges(const CZeltImage* image, int* documentQuadrangle, unsigned char* found)
{
	ZOBJ_ASSERT(image != nullptr && image->BitsPerPixel >= 2 && documentQuadrangle != nullptr);
	Image_PAVO4::TDocumentQuadrangle quadrangle{};
	bool isFound = Image_PAVO4::DetectDocumentEdgesWithDefaults(*image, quadrangle);
	if (!Image_PAVO4::IsDocumentQuadrangleValid(quadrangle)) {
		const int w = image->ImageWidth;
		const int h = image->ImageHeight;
		quadrangle = {{0, 0, w - 1, 0, 0, h - 1, w - 1, h - 1}};
		// The fallback is not a found document.
		isFound = false;
	}
	std::copy(quadrangle.Points, quadrangle.Points + 8, documentQuadrangle);
	if (found != nullptr) {
		*found = isFound ? 1 : 0;
	}
}

bool CCropManager::IsQuadrangleValid(const int* documentQuadrangle)
{
	ZOBJ_ASSERT(documentQuadrangle != nullptr);
	Image_PAVO4::TDocumentQuadrangle quadrangle{};
	std::copy(documentQuadrangle, documentQuadrangle + 8, quadrangle.Points);
	return Image_PAVO4::IsDocumentQuadrangleValid(quadrangle);
}

void CCropManager::CropImage(const CZeltImage* image, const int* documentQuadrangle, CZeltImage** result,
							 bool keepColor)
{
	ZOBJ_ASSERT(image != nullptr && image->BitsPerPixel >= 2 && documentQuadrangle != nullptr && result != nullptr);
	ZOBJ_ASSERT(IsQuadrangleValid(documentQuadrangle));
	Image_PAVO4::TDocumentQuadrangle quadrangle{};
	std::copy(documentQuadrangle, documentQuadrangle + 8, quadrangle.Points);
	CZeltImage output{};
	Image_PAVO4::CByteArray pixels;
	Image_PAVO4::CropDocumentImage(*image, quadrangle, output, pixels, keepColor);
	COutputBufferHolder holder;
	COutputZeltImage(output).Export(holder);
	*result = static_cast<CZeltImage*>(holder.Detach());
}

} // namespace PAVO4
