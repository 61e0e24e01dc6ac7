#pragma once
// "Image.JpegServices" over libjpeg-turbo. The encoder takes a CJpegParameters object when it is created
// and writes the encoded image into the ZObj::CBaseFile given to Start; rows reach it through Write as
// packed bytes (grey brightness, or blue, green, red). The decoder takes a processing callback (or null) and
// a CJpegParameters object that Start fills with the size and components of the image; Decode then
// delivers the rows the same way.

#include <Image/Libraries/ImageIO/CodecServices.h>

namespace Image {

class IJpegParameters : public virtual ZObj::IObject {
public:
	virtual int GetWidth() const = 0;
	virtual int GetHeight() const = 0;
	// 1 grey, 3 colour.
	virtual int GetComponents() const = 0;
	// 1 to 100.
	virtual int GetQuality() const = 0;
	// Dots per inch, 0 when none.
	virtual int GetResolution() const = 0;
	virtual void SetImage(int width, int height, int components, int resolution) = 0;
};

class CJpegParameters : public IJpegParameters {
public:
	// Internal error for sizes below 1, components other than 1 or 3, a quality outside 1 to 100.
	CJpegParameters(int width, int height, int components, int quality, int resolution);
	CJpegParameters() = default;
	int GetWidth() const override { return width; }
	int GetHeight() const override { return height; }
	int GetComponents() const override { return components; }
	int GetQuality() const override { return quality; }
	int GetResolution() const override { return resolution; }
	void SetImage(int width, int height, int components, int resolution) override;

private:
	int width = 0;
	int height = 0;
	int components = 0;
	int quality = 90;
	int resolution = 0;
};

} // namespace Image
