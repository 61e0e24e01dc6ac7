#include "../CmykStreams.h"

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

CCMYKToRGBStream::CCMYKToRGBStream(CReadImageStream* _source) : source(_source)
{
	ZOBJ_ASSERT(source != nullptr);
}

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
	: source(_source), palette(_palette)
{
	ZOBJ_ASSERT(source != nullptr);
	ZOBJ_ASSERT(palette != nullptr);
}

int CCMYKColorMapToRGB::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	ZOBJ_ASSERT(count % PixelBytes == 0);
	const int wanted = count / PixelBytes;
	work.SetSize(wanted);
	const int got = wanted > 0 ? source->Read(work.GetPtr(), wanted) : 0;
	const int size = palette->GetSize();
	uint8* out = static_cast<uint8*>(buffer);
	for (int i = 0; i < got; i++) {
		if (work[i] >= size) {
			RaiseImageCheck(MsgInvalidImageFile(), source->GetFileName());
		}
		CmykToColor(palette->GetColor(work[i]), out + PixelBytes * i);
	}
	return PixelBytes * got;
}

int CCMYKColorMapToRGB::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0 && count % PixelBytes == 0);
	return PixelBytes * source->Skip(count / PixelBytes);
}

} // namespace Image
