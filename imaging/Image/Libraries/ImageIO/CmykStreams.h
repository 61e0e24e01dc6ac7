#pragma once
// CMYK data to the library's colour pixels (blue, green, red): 4-byte CMYK pixels by the arithmetic rule,
// the same through an outside colour-management transform when one is available, and CMYK palette indexes.
//
// The rule, in integers: blue = (255 - K)(255 - Y) / 255, green = (255 - K)(255 - M) / 255,
// red = (255 - K)(255 - C) / 255.

#include "PixelStreams.h"

namespace Image {

// A CMYK palette: 4 bytes per entry, cyan, magenta, yellow, black.
class ICMYKColorMap : public virtual ZObj::IObject {
public:
	virtual int GetSize() const = 0;
	virtual void SetSize(int size) = 0;
	// The entry's 4 bytes; the index must lie below the size.
	virtual const uint8* GetColor(int index) const = 0;
};

// An outside transform between colour profiles.
class IProfileTransform {
public:
	virtual void Apply(const uint8* cmykPixels, uint8* colorPixels, int count) = 0;

protected:
	~IProfileTransform() = default;
};

// The outside colour-management component ("Image.ColorManagementSystemHelper").
class IColorManagementSystemHelper : public virtual ZObj::IObject {
public:
	virtual bool IsAvailable() = 0;
	virtual void* GetCMYKProfile() = 0;
	virtual void* GetRGBProfile() = 0;
	virtual void CloseProfile(void* profile) = 0;
	virtual IProfileTransform* CreateTransform(void* inputProfile, int inputCode, void* outputProfile,
											   int outputCode) = 0;
	virtual void DeleteTransform(IProfileTransform* transform) = 0;
};

// One CMYK pixel by the rule.
inline void CmykToColor(const uint8* cmyk, uint8* color)
{
	const int white = 255 - cmyk[3];
	color[0] = static_cast<uint8>(white * (255 - cmyk[2]) / 255);
	color[1] = static_cast<uint8>(white * (255 - cmyk[1]) / 255);
	color[2] = static_cast<uint8>(white * (255 - cmyk[0]) / 255);
}

// Counts are multiples of 3; a source ending inside the requested pixels is "ERR_IMAGE_INVALID_IMAGE_FILE".
class CCMYKToRGBStream : public CReadImageFilter {
public:
	explicit CCMYKToRGBStream(CReadImageStream* source);
	int Read(void* buffer, int count) override;
	int Skip(int count) override;

protected:
	ZObj::CFastArray<uint8, 4000> work;

	// Reads exactly the CMYK pixels of `count` output bytes into the work buffer; returns the pixel count.
	int readPixels(void* buffer, int count);
};

class CCMYKToRGBStreamWithColorProfiles : public CCMYKToRGBStream {
public:
	// The colour-management component must be creatable; when it reports itself unavailable, or gives no
	// profiles or transform, the stream uses the rule.
	explicit CCMYKToRGBStreamWithColorProfiles(CReadImageStream* source);
	~CCMYKToRGBStreamWithColorProfiles() override;
	int Read(void* buffer, int count) override;

private:
	void* cmykProfile;
	void* rgbProfile;
	IProfileTransform* transform;
};

class CCMYKColorMapToRGB : public CReadImageFilter {
public:
	CCMYKColorMapToRGB(CReadImageStream* source, ICMYKColorMap* palette);
	int Read(void* buffer, int count) override;
	int Skip(int count) override;

private:
	ZObj::CPtr<ICMYKColorMap> palette;
	ZObj::CFastArray<uint8, 1000> work;
};

extern const char* const ColorManagementSystemHelperName;

} // namespace Image
