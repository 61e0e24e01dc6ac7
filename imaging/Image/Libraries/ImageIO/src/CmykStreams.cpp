#include "../CmykStreams.h"

#include "PaletteLookup.h"

namespace Image {

const char* const ColorManagementSystemHelperName = "Image.ColorManagementSystemHelper";

namespace {

const int PixelBytes = 3;
const int CmykBytes = 4;
// The codes the colour-management component takes for CMYK input and colour output.
const int CmykProfileCode = 2;
const int RgbProfileCode = 1;

ZObj::CPtr<IColorManagementSystemHelper> createHelper()
{
	ZObj::CPtr<IColorManagementSystemHelper> helper =
		ZObj::CastTo<IColorManagementSystemHelper>(ZObj::DoCreateObject(ColorManagementSystemHelperName));
	ZOBJ_ASSERT(helper != nullptr);
	return helper;
}

} // namespace

CCMYKToRGBStream::CCMYKToRGBStream(CReadImageStream* _source) : CReadImageFilter(_source) {}

int CCMYKToRGBStream::readPixels(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	ZOBJ_ASSERT(count % PixelBytes == 0);
	const int pixels = count / PixelBytes;
	work.SetSize(CmykBytes * pixels);
	ReadExact(*source, work.GetPtr(), CmykBytes * pixels);
	return pixels;
}

int CCMYKToRGBStream::Read(void* buffer, int count)
{
	const int pixels = readPixels(buffer, count);
	uint8* out = static_cast<uint8*>(buffer);
	for (int i = 0; i < pixels; i++) {
		CmykToColor(work.GetPtr() + CmykBytes * i, out + PixelBytes * i);
	}
	return count;
}

int CCMYKToRGBStream::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0 && count % PixelBytes == 0);
	SkipExact(*source, count / PixelBytes * CmykBytes);
	return count;
}

CCMYKToRGBStreamWithColorProfiles::CCMYKToRGBStreamWithColorProfiles(CReadImageStream* source)
	: CCMYKToRGBStream(source), cmykProfile(nullptr), rgbProfile(nullptr), transform(nullptr)
{
	ZObj::CPtr<IColorManagementSystemHelper> helper = createHelper();
	if (helper->IsAvailable()) {
		cmykProfile = helper->GetCMYKProfile();
		rgbProfile = helper->GetRGBProfile();
		if (cmykProfile != nullptr && rgbProfile != nullptr) {
			transform = helper->CreateTransform(cmykProfile, CmykProfileCode, rgbProfile, RgbProfileCode);
		}
	}
}

CCMYKToRGBStreamWithColorProfiles::~CCMYKToRGBStreamWithColorProfiles()
{
	try {
		ZObj::CPtr<IColorManagementSystemHelper> helper = createHelper();
		if (helper->IsAvailable()) {
			if (transform != nullptr) {
				helper->DeleteTransform(transform);
			}
			if (cmykProfile != nullptr) {
				helper->CloseProfile(cmykProfile);
			}
			if (rgbProfile != nullptr) {
				helper->CloseProfile(rgbProfile);
			}
		}
	} catch (ZObj::CException* exception) {
		// A destructor must not throw; the handles are lost with the component.
		ZObj::Warning(exception);
		exception->Delete();
	}
}

int CCMYKToRGBStreamWithColorProfiles::Read(void* buffer, int count)
{
	if (transform == nullptr) {
		return CCMYKToRGBStream::Read(buffer, count);
	}
	const int pixels = readPixels(buffer, count);
	transform->Apply(work.GetPtr(), static_cast<uint8*>(buffer), pixels);
	return count;
}

CCMYKColorMapToRGB::CCMYKColorMapToRGB(CReadImageStream* _source, ICMYKColorMap* _palette)
	: CReadImageFilter(_source), palette(_palette)
{
	ZOBJ_ASSERT(palette != nullptr);
}

int CCMYKColorMapToRGB::Read(void* buffer, int count)
{
	return ReadColorsThroughPalette(*source, *palette, work, buffer, count, CmykToColor);
}

int CCMYKColorMapToRGB::Skip(int count)
{
	return SkipColorsThroughPalette(*source, count);
}

} // namespace Image
