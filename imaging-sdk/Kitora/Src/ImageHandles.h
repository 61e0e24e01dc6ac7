#pragma once
// The SDK's image handle.

#include "SdkCall.h"

#include <Image/Image.h>

#include <vector>

namespace Kitora {

class CImageImpl : public Velmora::Pixolo::IImage {
public:
	explicit CImageImpl(int angle);

	Velmora::Kitora::TResultCode GetResult(Velmora::Kitora::CPtr<Velmora::Pixolo::CImageResult>& result) override;
	Velmora::Kitora::TResultCode GetSize(int& width, int& height) override;

	// The handle's own pixels and the record describing them.
	Velmora::Kitora::CImage image;
	std::vector<unsigned char> pixels;
	// Degrees applied by GetResult.
	const int angle;
	// The image every core operation reads; made over the pixels, replaced by crop and rotation.
	ZObj::CPtr<Image::IImage> current;
};

} // namespace Kitora
