#include "LegacyInfo.h"

#include <Image/Libraries/ImageIO/Metadata.h>

#include <ZObj/Archive.h>

namespace ImageLegacy {

using Image::CMetadataEntry;
using Image::IMetadataEntry;
using ZObj::CPtr;

namespace {

const int ExifInfoVersion = 1;
const ZObj::uint32 FlashFiredAttribute = 0x1;
// FocalPlaneResolutionUnit: the records always held resolutions per inch.
const int InchUnit = 2;

ZObj::CSerializableClassRegistration<CExifInfo> registration("Image.ExifInfo");

void storeRational(Image::IMetadata* node, int tag, const ZObj::rational& value, Image::TMetadataEntryType type)
{
	CPtr<IMetadataEntry> entry(new CMetadataEntry());
	entry->SetRational(value, type);
	node->SetEntry(Image::FormatMetadataTagId(tag), entry);
}

void storeShort(Image::IMetadata* node, int tag, int value)
{
	CPtr<IMetadataEntry> entry(new CMetadataEntry());
	entry->SetInteger(value, Image::MET_Short);
	node->SetEntry(Image::FormatMetadataTagId(tag), entry);
}

void storeText(Image::IMetadata* node, int tag, const ZObj::CUnicodeString& value)
{
	CPtr<IMetadataEntry> entry(new CMetadataEntry());
	entry->SetString(value, Image::MET_Ascii);
	node->SetEntry(Image::FormatMetadataTagId(tag), entry);
}

} // namespace

CExifInfo::CExifInfo() : brightness(0), lightSource(0), focalLength(0) {}

CExifInfo::CExifInfo(const IExifInfo* source) : brightness(0), lightSource(0), focalLength(0)
{
	ZOBJ_ASSERT(source != nullptr);
	attributes = source->GetAllAttributes();
	brightness = source->GetBrightness();
	subjectDistance = source->GetSubjectDistance();
	lightSource = source->GetLightSource();
	focalLength = source->GetFocalLength();
	focalPlaneXResolution = source->GetFocalPlaneXResolution();
	focalPlaneYResolution = source->GetFocalPlaneYResolution();
	manufacturerInformation = source->GetManufacturerInformation();
	modelInformation = source->GetModelInformation();
}

bool CExifInfo::IsValidLightSource(int value)
{
	return (value >= 0 && value <= 4) || (value >= 9 && value <= 15) || (value >= 17 && value <= 24);
}

void CExifInfo::SetFlashPresence(bool fired)
{
	if (fired) {
		ChangeAttributes(0, FlashFiredAttribute);
	} else {
		ChangeAttributes(FlashFiredAttribute, 0);
	}
}

void CExifInfo::SetLightSource(int value)
{
	ZOBJ_ASSERT(IsValidLightSource(value));
	lightSource = value;
}

void CExifInfo::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(ExifInfoVersion);
	archive.Serialize(attributes);
	archive.Serialize(brightness);
	archive.Serialize(subjectDistance);
	if (archive.IsStoring()) {
		archive.WriteSmallValue(lightSource);
	} else {
		lightSource = archive.ReadSmallValue();
	}
	archive.Serialize(focalLength);
	archive.Serialize(focalPlaneXResolution);
	archive.Serialize(focalPlaneYResolution);
	archive.Serialize(manufacturerInformation);
	archive.Serialize(modelInformation);
	// The metadata tree stores these as unsigned rationals: a negative one is forged data.
	if (archive.IsLoading() &&
		(!IsValidLightSource(lightSource) || subjectDistance.Numerator() < 0 || focalLength < 0 ||
		 focalPlaneXResolution.Numerator() < 0 || focalPlaneYResolution.Numerator() < 0)) {
		archive.ThrowBadArchive();
	}
}

void CExifInfo::FillMetadata(Image::IMetadata* directory, Image::IMetadata* exif) const
{
	ZOBJ_ASSERT(directory != nullptr && exif != nullptr);
	storeRational(exif, 37379, ZObj::rational(brightness, 1), Image::MET_SRational);
	storeRational(exif, 37382, subjectDistance, Image::MET_Rational);
	storeShort(exif, 37384, lightSource);
	storeShort(exif, 37385, (attributes & FlashFiredAttribute) != 0 ? 1 : 0);
	storeRational(exif, 37386, ZObj::rational(focalLength, 1), Image::MET_Rational);
	storeRational(exif, 41486, focalPlaneXResolution, Image::MET_Rational);
	storeRational(exif, 41487, focalPlaneYResolution, Image::MET_Rational);
	storeShort(exif, 41488, InchUnit);
	storeText(directory, 271, manufacturerInformation);
	storeText(directory, 272, modelInformation);
}

} // namespace ImageLegacy
