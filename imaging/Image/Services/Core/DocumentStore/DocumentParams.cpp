#include "DocumentParams.h"

#include "DocumentFolder.h"

using ZObj::CArchive;
using ZObj::CUnicodeString;
using ZObj::rational;

namespace Image {

namespace {

const ZObj::CSerializableClassRegistration<CSkewAngles> skewRegistration("Image.SkewAnglesClass");

// The producer text of documents made by this library.
const wchar_t DefaultProducer[] = L"Velmora Scrivo 16.1.1054.0";
// The skew detection method bits of the skew attribute word: a skew found by detection names its method.
const ZObj::uint32 SkewMethodBits = 0x3F;
// Bounds of the creation options' mode value: -1 for none, else a threshold byte.
const int MinModeValue = -1;
const int MaxModeValue = 255;

void readConverter(CArchive& archive, ZObj::CPtr<ICoordinatesConverter>& converter)
{
	ZObj::CPtr<ZObj::IObject> object = archive.ReadObject();
	converter = dynamic_cast<ICoordinatesConverter*>(object.Ptr());
	if (converter.IsNull()) {
		archive.ThrowBadArchive();
	}
}

} // namespace

void CSkewAngles::GetAngles(ZObj::CArray<rational>& result) const
{
	// CopyTo leaves the list alone when the caller hands the object's own list back.
	values.CopyTo(result);
}

void CSkewAngles::SetAngles(const ZObj::CArray<rational>& newValues, const rational& newMainSkew)
{
	ZOBJ_ASSERT(newValues.Size() != 1 || newValues[0] == newMainSkew);
	newValues.CopyTo(values);
	mainSkew = newMainSkew;
}

void CSkewAngles::SerializeWithoutAttributes(CArchive& archive)
{
	archive.Serialize(mainSkew);
	archive.Serialize(values);
	if (archive.IsLoading() && values.Size() == 1 && values[0] != mainSkew) {
		archive.ThrowBadArchive();
	}
}

void CSkewAngles::Serialize(CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	archive.Serialize(attributes);
	SerializeWithoutAttributes(archive);
}

CDocumentParams::CDocumentParams()
	: attributes(0), PageSize(0, 0), Resolution(0), SecondResolution(-1), SkewAngles(new CSkewAngles()),
	  Producer(DefaultProducer), ModeValue(-1)
{}

bool CDocumentParams::AreValid() const
{
	return PageSize.cx >= 1 && PageSize.cy >= 1 && Resolution >= 0 && SecondResolution >= 0 &&
		   ModeValue >= MinModeValue && ModeValue <= MaxModeValue;
}

void CDocumentParams::Serialize(CArchive& archive)
{
	const int version = archive.SerializeVersion(CurrentVersion);
	if (archive.IsStoring()) {
		ZOBJ_ASSERT(!SkewAngles.IsNull());
		archive << attributes << PageSize.cx << PageSize.cy << Resolution << SecondResolution;
		SkewAngles->Serialize(archive);
		archive << static_cast<ZObj::int32>(AuxiliaryFiles.Size());
		for (const auto& entry : AuxiliaryFiles) {
			archive << entry.Key << entry.Value;
		}
		archive << Producer << static_cast<ZObj::int32>(ModeValue);
		return;
	}
	archive >> attributes >> PageSize.cx >> PageSize.cy >> Resolution;
	if (version >= 1) {
		archive >> SecondResolution;
	} else {
		SecondResolution = Resolution;
	}
	ZObj::CPtr<CSkewAngles> skew(new CSkewAngles());
	if (version <= 1) {
		// Older parameters kept the skew's attribute word themselves, before the skew values.
		ZObj::uint32 oldSkewAttributes = 0;
		archive >> oldSkewAttributes;
		skew->SerializeWithoutAttributes(archive);
		skew->ChangeAttributes(0xFFFFFFFF, oldSkewAttributes);
		ZObj::CArray<rational> values;
		skew->GetAngles(values);
		const bool hasSkew = !values.IsEmpty() || skew->GetMainAngle().Numerator() != 0;
		if (hasSkew && (oldSkewAttributes & SkewMethodBits) == 0) {
			archive.ThrowBadArchive();
		}
	} else {
		skew->Serialize(archive);
	}
	SkewAngles = skew.Ptr();
	ZObj::int32 count = 0;
	archive >> count;
	// Each pair takes at least its two string lengths.
	archive.CheckCount(count, 2);
	AuxiliaryFiles.DeleteAll();
	for (int i = 0; i < count; i++) {
		CUnicodeString key;
		CUnicodeString file;
		archive >> key >> file;
		// The file name is joined to the folder: one that could leave it is a damaged file.
		if (key.IsEmpty() || !IsSafeDocumentFileName(file) || AuxiliaryFiles.Lookup(key) != nullptr) {
			archive.ThrowBadArchive();
		}
		AuxiliaryFiles.Set(key, file);
	}
	if (version >= 3) {
		archive >> Producer;
	} else {
		Producer.Empty();
	}
	if (version >= 4) {
		archive >> ModeValue;
	} else {
		ModeValue = -1;
	}
}

void CDocumentCoordinateConverters::Serialize(CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	if (archive.IsStoring()) {
		ZOBJ_ASSERT(!First.IsNull() && !Second.IsNull());
		ChangeAttributes(HasPreviewConverter, Preview.IsNull() ? 0 : HasPreviewConverter);
		archive << attributes;
		archive.WriteObject(First);
		archive.WriteObject(Second);
		if (!Preview.IsNull()) {
			archive.WriteObject(Preview);
		}
		return;
	}
	archive >> attributes;
	readConverter(archive, First);
	readConverter(archive, Second);
	Preview = nullptr;
	if ((attributes & HasPreviewConverter) != 0) {
		readConverter(archive, Preview);
	}
}

} // namespace Image
