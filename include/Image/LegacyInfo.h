#pragma once
// Records that older archives and stored documents carry: EXIF and scanner information over a 32-bit
// attribute set.

#include "ImageApi.h"

#include <ZObj/Object.h>
#include <ZObj/Rational.h>
#include <ZObj/UnicodeString.h>

class IMAGE_API IBinaryAttributes : public virtual ZObj::IObject {
public:
	virtual ZObj::uint32 GetAllAttributes() const = 0;
	// The set becomes setBits | (set & ~clearMask).
	virtual void ChangeAttributes(ZObj::uint32 clearMask, ZObj::uint32 setBits) = 0;
};

namespace ImageLegacy {

class IMAGE_API IExifInfo : public IBinaryAttributes {
public:
	virtual int GetBrightness() const = 0;
	virtual ZObj::rational GetSubjectDistance() const = 0;
	virtual int GetLightSource() const = 0;
	virtual int GetFocalLength() const = 0;
	virtual ZObj::rational GetFocalPlaneXResolution() const = 0;
	virtual ZObj::rational GetFocalPlaneYResolution() const = 0;
	virtual ZObj::CUnicodeString GetManufacturerInformation() const = 0;
	virtual ZObj::CUnicodeString GetModelInformation() const = 0;
};

class IMAGE_API IScannerInfo : public IBinaryAttributes {
public:
	virtual ZObj::CUnicodeString GetScannerInfo() const = 0;
	virtual int GetScanThreshold() const = 0;
};

} // namespace ImageLegacy
