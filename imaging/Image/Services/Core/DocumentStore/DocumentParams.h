#pragma once
// What a document records about its page besides the pixels: the skew angles, the document parameters
// ("parameters.zrdat") and the coordinate converters between the page's versions ("converters.zrdat").
//
// Document attribute bits (CDocumentParams): 0x1 photo, 0x2 preview present, 0x4 gray and chroma as TIFF,
// 0x8 bitonal page as TIFF, 0x10 chroma subsampled, 0x20 / 0x40 chroma phase across / down, 0x80 resolution
// replaced, 0x100 text-layer source, 0x200 resolution doubled, 0x400 fast binarizer, 0x800 unusual
// resolution, 0x1000 preprocessed, 0x2000 copy of the creation options' bit 31.

#include <Image/CoordinatesConverter.h>
#include <Image/LegacyInfo.h>

#include <ZObj/Archive.h>
#include <ZObj/Map.h>

namespace Image {

enum TDocumentAttribute : ZObj::uint32 {
	DA_Photo = 0x1,
	DA_HasPreview = 0x2,
	DA_ComponentsAsTiff = 0x4,
	DA_BitonalPageAsTiff = 0x8,
	DA_ChromaSubsampled = 0x10,
	DA_ChromaPhaseX = 0x20,
	DA_ChromaPhaseY = 0x40,
	DA_ResolutionReplaced = 0x80,
	DA_TextLayer = 0x100,
	DA_ResolutionDoubled = 0x200,
	DA_FastBinarizer = 0x400,
	DA_ResolutionUnusual = 0x800,
	DA_Preprocessed = 0x1000,
	DA_OptionsBit31 = 0x2000
};

// The skew of a page: a main skew, the list of skew values found, and an attribute word
// ("Image.SkewAnglesClass"; archive version 1: attributes, main skew, values).
class ISkewAngles : public IBinaryAttributes {
public:
	virtual ZObj::rational GetMainAngle() const = 0;
	virtual void GetAngles(ZObj::CArray<ZObj::rational>& angles) const = 0;
	// A list of exactly one value must equal the main skew (internal error otherwise).
	virtual void SetAngles(const ZObj::CArray<ZObj::rational>& values, const ZObj::rational& mainSkew) = 0;
};

class CSkewAngles : public ISkewAngles {
public:
	static const int CurrentVersion = 1;
	CSkewAngles() : attributes(0), mainSkew(0, 1) {}

	ZObj::uint32 GetAllAttributes() const override { return attributes; }
	void ChangeAttributes(ZObj::uint32 clearMask, ZObj::uint32 setBits) override
	{
		attributes = setBits | (attributes & ~clearMask);
	}
	ZObj::rational GetMainAngle() const override { return mainSkew; }
	void GetAngles(ZObj::CArray<ZObj::rational>& angles) const override;
	void SetAngles(const ZObj::CArray<ZObj::rational>& values, const ZObj::rational& mainSkew) override;
	void Serialize(ZObj::CArchive& archive) override;
	// The archive form without its attribute word, as parameters of versions 0 and 1 embedded it.
	void SerializeWithoutAttributes(ZObj::CArchive& archive);

protected:
	// The list itself, for extensions that pass it back to GetAngles or SetAngles.
	const ZObj::CArray<ZObj::rational>& Angles() const { return values; }

private:
	ZObj::uint32 attributes;
	ZObj::rational mainSkew;
	ZObj::CArray<ZObj::rational> values;
};

// The document parameters. A consistent object has a page of at least 1 x 1, resolutions of at least 0 and
// a mode value from -1 to 255 (AreValid). Archive version 4 is written; versions 0 to 4 are read.
class CDocumentParams : public IBinaryAttributes {
public:
	static const int CurrentVersion = 4;
	CDocumentParams();

	ZObj::uint32 GetAllAttributes() const override { return attributes; }
	void ChangeAttributes(ZObj::uint32 clearMask, ZObj::uint32 setBits) override
	{
		attributes = setBits | (attributes & ~clearMask);
	}
	bool HasAttribute(ZObj::uint32 bit) const { return (attributes & bit) != 0; }
	void SetAttribute(ZObj::uint32 bit, bool value) { ChangeAttributes(bit, value ? bit : 0); }
	bool AreValid() const;

	void Serialize(ZObj::CArchive& archive) override;

	ZObj::uint32 attributes;
	ZObj::CSize PageSize;
	int Resolution;
	int SecondResolution;
	ZObj::CPtr<ISkewAngles> SkewAngles;
	// Key of an auxiliary object -> its file in the document folder. Every file name is a bare name
	// (IsSafeDocumentFileName): stored parameters naming anything else are refused.
	ZObj::CMap<ZObj::CUnicodeString, ZObj::CUnicodeString> AuxiliaryFiles;
	ZObj::CUnicodeString Producer;
	int ModeValue;
};

// The converters between the page's versions: base image -> source image (first), source image -> page
// (second), page -> preview (present only for documents with a preview). Archive version 0.
class CDocumentCoordinateConverters : public IBinaryAttributes {
public:
	static const int CurrentVersion = 0;
	static const ZObj::uint32 HasPreviewConverter = 0x1;
	CDocumentCoordinateConverters() : attributes(0) {}

	ZObj::uint32 GetAllAttributes() const override { return attributes; }
	void ChangeAttributes(ZObj::uint32 clearMask, ZObj::uint32 setBits) override
	{
		attributes = setBits | (attributes & ~clearMask);
	}
	void Serialize(ZObj::CArchive& archive) override;

	ZObj::uint32 attributes;
	ZObj::CPtr<ICoordinatesConverter> First;
	ZObj::CPtr<ICoordinatesConverter> Second;
	ZObj::CPtr<ICoordinatesConverter> Preview;
};

} // namespace Image
