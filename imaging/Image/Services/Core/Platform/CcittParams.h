#pragma once
// "Image.CcittParams": the CCITT settings the image records hand to the codec creators. The object also
// answers as the codec's own parameters (ICcittParameters), so the library's Group 4 coder takes it as is.

#include <Image/Libraries/ImageIO/CodecServices.h>

namespace Image {

class ICcittParams : public virtual ZObj::IObject {
public:
	// Pixel values of black and white in the coded rows: (1, 0) sets bits for black, (0, 1) for white.
	// Any other pair is an internal error.
	virtual void SetColors(int black, int white) = 0;
	// The coding scheme: 2 is two-dimensional Group 4 coding, the only one offered (others are an internal
	// error).
	virtual void SetScheme(int scheme) = 0;
	// Pixels per row, at least 1.
	virtual void SetRowWidth(int width) = 0;
};

// The scheme ICcittParams::SetScheme takes for Group 4.
const int CcittGroup4Scheme = 2;

class CCcittParams : public ICcittParams, public CCcittParameters {
public:
	void SetColors(int black, int white) override;
	void SetScheme(int scheme) override;
	void SetRowWidth(int width) override { SetWidth(width); }
};

} // namespace Image
