#pragma once
// Older records kept so that data written by earlier versions can still be read: EXIF information,
// scanner information, document parameters and the trailer behind the pixels of older stored bitmaps.

#include <Image/LegacyInfo.h>
#include <Image/Metadata.h>

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

namespace ZObj {
class CArchive;
class CBaseFile;
} // namespace ZObj

namespace ImageLegacy {

// The attribute set the records keep their flags in.
template <class TInterface> class CBinaryAttributes : public TInterface {
public:
	ZObj::uint32 GetAllAttributes() const override { return attributes; }
	void ChangeAttributes(ZObj::uint32 clearMask, ZObj::uint32 setBits) override
	{
		attributes = setBits | (attributes & ~clearMask);
	}

protected:
	ZObj::uint32 attributes = 0;
};

class CExifInfo : public CBinaryAttributes<IExifInfo> {
public:
	CExifInfo();
	// Every value through the source's getters; a null source is an internal error.
	explicit CExifInfo(const IExifInfo* source);

	int GetBrightness() const override { return brightness; }
	ZObj::rational GetSubjectDistance() const override { return subjectDistance; }
	int GetLightSource() const override { return lightSource; }
	int GetFocalLength() const override { return focalLength; }
	ZObj::rational GetFocalPlaneXResolution() const override { return focalPlaneXResolution; }
	ZObj::rational GetFocalPlaneYResolution() const override { return focalPlaneYResolution; }
	ZObj::CUnicodeString GetManufacturerInformation() const override { return manufacturerInformation; }
	ZObj::CUnicodeString GetModelInformation() const override { return modelInformation; }

	void SetBrightness(int value) { brightness = value; }
	void SetSubjectDistance(const ZObj::rational& value) { subjectDistance = value; }
	void SetFlashPresence(bool fired);
	// Codes of the EXIF 2.2 set only; another value is an internal error.
	void SetLightSource(int value);
	void SetFocalLength(int value) { focalLength = value; }
	void SetFocalPlaneXResolution(const ZObj::rational& value) { focalPlaneXResolution = value; }
	void SetFocalPlaneYResolution(const ZObj::rational& value) { focalPlaneYResolution = value; }
	void SetManufacturerInformation(const ZObj::CUnicodeString& value) { manufacturerInformation = value; }
	void SetModelInformation(const ZObj::CUnicodeString& value) { modelInformation = value; }

	void Serialize(ZObj::CArchive& archive) override;
	// Writes the EXIF values into the EXIF node and the make and model into the directory node.
	void FillMetadata(Image::IMetadata* directory, Image::IMetadata* exif) const;

	static bool IsValidLightSource(int value);

private:
	int brightness;
	ZObj::rational subjectDistance;
	int lightSource;
	int focalLength;
	ZObj::rational focalPlaneXResolution;
	ZObj::rational focalPlaneYResolution;
	ZObj::CUnicodeString manufacturerInformation;
	ZObj::CUnicodeString modelInformation;
};

class CScannerInfo : public CBinaryAttributes<IScannerInfo> {
public:
	CScannerInfo();
	explicit CScannerInfo(const IScannerInfo* source);

	ZObj::CUnicodeString GetScannerInfo() const override { return scannerInfo; }
	int GetScanThreshold() const override { return scanThreshold; }
	void SetScannerInfo(const ZObj::CUnicodeString& value) { scannerInfo = value; }
	void SetScanThreshold(int value) { scanThreshold = value; }

	void Serialize(ZObj::CArchive& archive) override;
	// "scannerInfo" (text) and "scanThreshold" (signed long) into the node.
	void FillMetadata(Image::IMetadata* node) const;

private:
	ZObj::CUnicodeString scannerInfo;
	int scanThreshold;
};

class CDocumentParams : public CBinaryAttributes<IBinaryAttributes> {
public:
	static const int SizeCount = 8;

	CDocumentParams();
	void Reset();
	void Serialize(ZObj::CArchive& archive) override;

	// Sizes 1 to 8 are entries 0 to 7.
	ZObj::CSize Sizes[SizeCount];
	ZObj::rational Ratio1;
	ZObj::rational Ratio2;
	ZObj::CArray<ZObj::rational> Ratios;
	ZObj::uint32 Value;
};

// The 33-byte trailer ("KV3TM", version, offsets and four values of the document store).
struct CLegacyFileTrailer {
	static const int Size = 33;

	ZObj::int32 Version;
	ZObj::int32 PixelDataOffset;
	ZObj::int32 PropertiesOffset;
	ZObj::int32 Value1;
	ZObj::int32 Value2;
	ZObj::uint32 Value3;
	ZObj::uint32 Value4;

	CLegacyFileTrailer() { Init(); }
	void Init();
	static int GetSize() { return Size; }
	// False, with the record unchanged, when the offset lies outside the file or no trailer starts there.
	bool ReadFromFile(ZObj::CBaseFile& file, ZObj::int64 offset);
	void WriteToFile(ZObj::CBaseFile& file, ZObj::int64 offset) const;

private:
	void serialize(ZObj::CArchive& archive);
};

} // namespace ImageLegacy
