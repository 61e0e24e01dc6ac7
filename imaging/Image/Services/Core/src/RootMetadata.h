#pragma once
// CRootMetadata: the root of an image's metadata tree. It stores entries like every node and also answers
// derived keys: capture values brought to one form from the places different formats keep them, the
// camera maker and model, and the decisions "isPhoto" and "isPDFWithTextLayer". Nothing derived is cached
// or written into the tree.

#include <Image/Libraries/ImageIO/Metadata.h>

namespace Image {

class CRootMetadata : public CMetadata {
public:
	ZObj::CPtr<IMetadataEntry> GetEntry(const ZObj::CUnicodeString& path) const override;

	bool IsPhoto() const;
	int GetSourceFileFormat() const;
	bool HasTextLayer() const;

private:
	ZObj::CPtr<IMetadataEntry> getOrientation() const;
	ZObj::CPtr<IMetadataEntry> getLightSource() const;
	ZObj::CPtr<IMetadataEntry> getFocalPlaneResolution(int tag, const wchar_t* propertyKey) const;
	bool IsPhotoByExif(const ZObj::CUnicodeString& maker, const ZObj::CUnicodeString& model) const;
	bool HasGpsPosition() const;
	bool HasPhotoProperties() const;
	static bool IsScanner(const ZObj::CUnicodeString& maker, const ZObj::CUnicodeString& model);
	// The resolution per inch, never negative: a resolution per centimetre is multiplied by 2.54.
	ZObj::rational NormalizeFocalPlaneResolution(const ZObj::rational& resolution) const;
};

} // namespace Image
