#include "RootMetadata.h"

#include <ZObj/Archive.h>

#include <climits>

namespace Image {

using ZObj::CPtr;
using ZObj::CUnicodeString;
using ZObj::int64;
using ZObj::rational;

namespace {

ZObj::CSerializableClassRegistration<CRootMetadata> registration("Image.RootMetadata");

struct CDeviceSignature {
	const wchar_t* Maker;
	const wchar_t* Model;
};

// Matching is by substring and case-sensitive, hence two rows for the two spellings of one scanner line.
const CDeviceSignature CameraDevices[] = {
	{L"Apple", L"iPhone"}, {L"Apple", L"iPad"}, {L"SAMSUNG", L"GT-"},	{L"Canon", L"PowerShot"},
	{L"Canon", L"IXUS"},   {L"Canon", L"EOS"},	{L"NIKON", L"COOLPIX"}, {L"NIKON", L"NIKON D"},
};
const CDeviceSignature ScannerDevices[] = {
	{L"Canon", L"CanoScan"},
	{L"HP", L"ScanJet"},
	{L"HP", L"Scanjet"},
};

// EXIF tags that cameras write and scanners do not.
const int PhotoExifTags[] = {33434, 33437, 34850, 34852, 34855, 34856, 37377, 37378, 37379, 37380, 37381,
							 37382, 37383, 37384, 37385, 37386, 37396, 41483, 41484, 41486, 41487, 41488,
							 41492, 41493, 41729, 41730, 41986, 41988, 41989, 41991, 41996, 42032, 42033,
							 42034, 42035, 42036, 42037, 34864, 34865, 34866, 34867, 34868, 34869};

// Keys that photos of the property-style source format carry.
const wchar_t* const PhotoPropertyKeys[] = {L"System.Photo.Aperture",
											L"System.Photo.ApertureDenominator",
											L"System.Photo.ApertureNumerator",
											L"System.Photo.Brightness",
											L"System.Photo.BrightnessDenominator",
											L"System.Photo.BrightnessNumerator",
											L"System.Photo.CameraManufacturer",
											L"System.Photo.CameraModel",
											L"System.Photo.CameraSerialNumber",
											L"System.Photo.Contrast",
											L"System.Photo.ContrastText",
											L"System.Photo.DigitalZoom",
											L"System.Photo.DigitalZoomDenominator",
											L"System.Photo.DigitalZoomNumerator",
											L"System.Photo.ExposureBias",
											L"System.Photo.ExposureBiasDenominator",
											L"System.Photo.ExposureBiasNumerator",
											L"System.Photo.ExposureIndex",
											L"System.Photo.ExposureIndexDenominator",
											L"System.Photo.ExposureIndexNumerator",
											L"System.Photo.ExposureProgram",
											L"System.Photo.ExposureProgramText",
											L"System.Photo.ExposureTime",
											L"System.Photo.ExposureTimeDenominator",
											L"System.Photo.ExposureTimeNumerator",
											L"System.Photo.Flash",
											L"System.Photo.FlashEnergy",
											L"System.Photo.FlashEnergyDenominator",
											L"System.Photo.FlashEnergyNumerator",
											L"System.Photo.FlashManufacturer",
											L"System.Photo.FlashModel",
											L"System.Photo.FlashText",
											L"System.Photo.FNumber",
											L"System.Photo.FNumberDenominator",
											L"System.Photo.FNumberNumerator",
											L"System.Photo.FocalLength",
											L"System.Photo.FocalLengthDenominator",
											L"System.Photo.FocalLengthInFilm",
											L"System.Photo.FocalLengthNumerator",
											L"System.Photo.FocalPlaneXResolution",
											L"System.Photo.FocalPlaneXResolutionDenominator",
											L"System.Photo.FocalPlaneXResolutionNumerator",
											L"System.Photo.FocalPlaneYResolution",
											L"System.Photo.FocalPlaneYResolutionDenominator",
											L"System.Photo.FocalPlaneYResolutionNumerator",
											L"System.Photo.GainControl",
											L"System.Photo.GainControlDenominator",
											L"System.Photo.GainControlNumerator",
											L"System.Photo.GainControlText",
											L"System.Photo.ISOSpeed",
											L"System.Photo.LensManufacturer",
											L"System.Photo.LensModel",
											L"System.Photo.LightSource",
											L"System.Photo.MaxAperture",
											L"System.Photo.MaxApertureDenominator",
											L"System.Photo.MaxApertureNumerator",
											L"System.Photo.MeteringMode",
											L"System.Photo.MeteringModeText",
											L"System.Photo.Orientation",
											L"System.Photo.OrientationText",
											L"System.Photo.ProgramMode",
											L"System.Photo.ProgramModeText",
											L"System.Photo.Saturation",
											L"System.Photo.SaturationText",
											L"System.Photo.Sharpness",
											L"System.Photo.SharpnessText",
											L"System.Photo.ShutterSpeed",
											L"System.Photo.ShutterSpeedDenominator",
											L"System.Photo.ShutterSpeedNumerator",
											L"System.Photo.SubjectDistance",
											L"System.Photo.SubjectDistanceDenominator",
											L"System.Photo.SubjectDistanceNumerator",
											L"System.Photo.WhiteBalance",
											L"System.Photo.WhiteBalanceText",
											L"/ifd/xmp/Brightness",
											L"/ifd/xmp/ExposureBiasValue",
											L"/ifd/xmp/ExposureTime",
											L"/ifd/xmp/Flash",
											L"/ifd/xmp/Fnumber",
											L"/ifd/xmp/FocalLength",
											L"/ifd/xmp/LightSource",
											L"/ifd/xmp/ISOSpeedRatings",
											L"/ifd/xmp/WhiteBalance",
											L"/xmp/Brightness",
											L"/xmp/ExposureBiasValue",
											L"/xmp/ExposureTime",
											L"/xmp/Flash",
											L"/xmp/Fnumber",
											L"/xmp/FocalLength",
											L"/xmp/LightSource",
											L"/xmp/ISOSpeedRatings",
											L"/xmp/WhiteBalance"};

const int OrientationTag = 274;
const int MakeTag = 271;
const int ModelTag = 272;
const int BrightnessTag = 37379;
const int SubjectDistanceTag = 37382;
const int LightSourceTag = 37384;
const int FlashTag = 37385;
const int FocalLengthTag = 37386;
const int FocalPlaneXResolutionTag = 41486;
const int FocalPlaneYResolutionTag = 41487;
const int FocalPlaneResolutionUnitTag = 41488;
const int CentimetreUnit = 3;
const int PdfSourceFormat = 8;
// The source format whose photos carry property-style keys instead of EXIF tags.
const int PropertyPhotoSourceFormat = 14;

CUnicodeString ifdPath(int tag)
{
	return CUnicodeString(L"/ifd/") + FormatMetadataTagId(tag);
}
CUnicodeString exifPath(int tag)
{
	return CUnicodeString(L"/ifd/exif/") + FormatMetadataTagId(tag);
}
CUnicodeString gpsPath(int tag)
{
	return CUnicodeString(L"/ifd/gps/") + FormatMetadataTagId(tag);
}

bool readsAsInteger(const CPtr<IMetadataEntry>& entry, int64& value)
{
	return !entry.IsNull() && entry->GetInteger(value);
}
bool readsAsRational(const CPtr<IMetadataEntry>& entry, rational& value)
{
	return !entry.IsNull() && entry->GetRational(value);
}
bool readsAsDouble(const CPtr<IMetadataEntry>& entry, double& value)
{
	return !entry.IsNull() && entry->GetDouble(value);
}
bool readsAsText(const CPtr<IMetadataEntry>& entry)
{
	CUnicodeString text;
	return !entry.IsNull() && entry->GetString(text);
}

CPtr<IMetadataEntry> freshRational(const rational& value, TMetadataEntryType type)
{
	CPtr<IMetadataEntry> entry(new CMetadataEntry());
	entry->SetRational(value, type);
	return entry;
}
CPtr<IMetadataEntry> freshShort(int value)
{
	CPtr<IMetadataEntry> entry(new CMetadataEntry());
	entry->SetInteger(value, MET_Short);
	return entry;
}

bool contains(const CUnicodeString& text, const wchar_t* part)
{
	return text.Find(CUnicodeString(part)) >= 0;
}

template <int N>
bool MatchesDevice(const CDeviceSignature (&table)[N], const CUnicodeString& maker, const CUnicodeString& model)
{
	for (const CDeviceSignature& row : table) {
		ZOBJ_ASSERT(row.Maker[0] != 0 && row.Model[0] != 0);
		if (contains(maker, row.Maker) && contains(model, row.Model)) {
			return true;
		}
	}
	return false;
}

bool isValidLightSource(int64 value)
{
	const int code = static_cast<int>(value);
	return (code >= 0 && code <= 4) || (code >= 9 && code <= 15) || (code >= 17 && code <= 24) || code == 255;
}

// Floating "System.Photo." values that no entry of the type can hold (beyond 32 bits, not a number, or
// negative for the unsigned rational type) do not qualify, rather than failing the query.
bool toRational(double real, TMetadataEntryType type, rational& value)
{
	if (!(real >= -2147483647.0 && real <= 2147483647.0)) {
		return false;
	}
	value = rational(real);
	return type != MET_Rational || value.Numerator() >= 0;
}

bool fitsInt32(int64 value)
{
	return value >= INT_MIN && value <= INT_MAX;
}

} // namespace

CPtr<IMetadataEntry> CRootMetadata::GetEntry(const CUnicodeString& path) const
{
	// A chain of sources: the first that exists and reads as the accepted kind answers.
	struct CChain {
		const CRootMetadata* Root;
		CPtr<IMetadataEntry> Get(const CUnicodeString& source) const { return Root->GetEntry(source); }
		CPtr<IMetadataEntry> FirstRational(const CUnicodeString& tagPath, const wchar_t* propertyKey,
										   const wchar_t* xmpName, TMetadataEntryType freshType) const
		{
			rational value;
			CPtr<IMetadataEntry> entry = Get(tagPath);
			if (readsAsRational(entry, value)) {
				return entry;
			}
			double real = 0;
			if (readsAsDouble(Get(propertyKey), real) && toRational(real, freshType, value)) {
				return freshRational(value, freshType);
			}
			if (xmpName != nullptr) {
				entry = Get(CUnicodeString(L"/ifd/xmp/") + xmpName);
				if (readsAsRational(entry, value)) {
					return entry;
				}
				entry = Get(CUnicodeString(L"/xmp/") + xmpName);
				if (readsAsRational(entry, value)) {
					return entry;
				}
			}
			return CPtr<IMetadataEntry>();
		}
		CPtr<IMetadataEntry> FirstOfKind(const CUnicodeString* sources, int count, bool text) const
		{
			for (int i = 0; i < count; i++) {
				CPtr<IMetadataEntry> entry = Get(sources[i]);
				int64 value = 0;
				if (text ? readsAsText(entry) : readsAsInteger(entry, value)) {
					return entry;
				}
			}
			return CPtr<IMetadataEntry>();
		}
	};
	const CChain chain{this};

	if (path == L"orientation") {
		return getOrientation();
	}
	if (path == L"exif.brightness") {
		return chain.FirstRational(exifPath(BrightnessTag), L"System.Photo.Brightness", L"Brightness", MET_SRational);
	}
	if (path == L"exif.subjectDistance") {
		return chain.FirstRational(exifPath(SubjectDistanceTag), L"System.Photo.SubjectDistance", nullptr,
								   MET_Rational);
	}
	if (path == L"exif.lightSource") {
		return getLightSource();
	}
	if (path == L"exif.flashPresence") {
		const CUnicodeString sources[] = {exifPath(FlashTag), L"System.Photo.Flash", L"/ifd/xmp/Flash/Fired",
										  L"/xmp/Flash/Fired"};
		return chain.FirstOfKind(sources, 4, false);
	}
	if (path == L"exif.focalLength") {
		return chain.FirstRational(exifPath(FocalLengthTag), L"System.Photo.FocalLength", L"FocalLength", MET_Rational);
	}
	if (path == L"exif.focalPlaneXResolution") {
		return getFocalPlaneResolution(FocalPlaneXResolutionTag, L"System.Photo.FocalPlaneXResolution");
	}
	if (path == L"exif.focalPlaneYResolution") {
		return getFocalPlaneResolution(FocalPlaneYResolutionTag, L"System.Photo.FocalPlaneYResolution");
	}
	if (path == L"manufacturerInformation") {
		const CUnicodeString sources[] = {ifdPath(MakeTag), L"System.Photo.CameraManufacturer", L"/ifd/xmp/Make",
										  L"/xmp/Make"};
		return chain.FirstOfKind(sources, 4, true);
	}
	if (path == L"modelInformation") {
		const CUnicodeString sources[] = {ifdPath(ModelTag), L"System.Photo.CameraModel", L"/ifd/xmp/Model",
										  L"/xmp/Model"};
		return chain.FirstOfKind(sources, 4, true);
	}
	if (path == L"isPhoto") {
		CPtr<IMetadataEntry> stored = CMetadata::GetEntry(path);
		return !stored.IsNull() ? stored : freshShort(IsPhoto() ? 1 : 0);
	}
	if (path == L"isPDFWithTextLayer") {
		return freshShort(GetSourceFileFormat() == PdfSourceFormat && HasTextLayer() ? 1 : 0);
	}
	return CMetadata::GetEntry(path);
}

CPtr<IMetadataEntry> CRootMetadata::getOrientation() const
{
	const CUnicodeString sources[] = {ifdPath(OrientationTag), L"System.Photo.Orientation"};
	for (const CUnicodeString& source : sources) {
		CPtr<IMetadataEntry> entry = GetEntry(source);
		int64 value = 0;
		if (readsAsInteger(entry, value)) {
			const int orientation = static_cast<int>(value);
			return orientation >= 1 && orientation <= 8 ? entry : CPtr<IMetadataEntry>();
		}
	}
	return CPtr<IMetadataEntry>();
}

CPtr<IMetadataEntry> CRootMetadata::getLightSource() const
{
	const CUnicodeString sources[] = {exifPath(LightSourceTag), L"System.Photo.LightSource", L"/ifd/xmp/LightSource",
									  L"/xmp/LightSource"};
	for (const CUnicodeString& source : sources) {
		CPtr<IMetadataEntry> entry = GetEntry(source);
		int64 value = 0;
		if (readsAsInteger(entry, value)) {
			return isValidLightSource(value) ? entry : CPtr<IMetadataEntry>();
		}
	}
	return CPtr<IMetadataEntry>();
}

CPtr<IMetadataEntry> CRootMetadata::getFocalPlaneResolution(int tag, const wchar_t* propertyKey) const
{
	rational value;
	double real = 0;
	if (!readsAsRational(GetEntry(exifPath(tag)), value)) {
		if (!readsAsDouble(GetEntry(propertyKey), real) || !toRational(real, MET_SRational, value)) {
			return CPtr<IMetadataEntry>();
		}
	}
	return freshRational(NormalizeFocalPlaneResolution(value), MET_Rational);
}

rational CRootMetadata::NormalizeFocalPlaneResolution(const rational& resolution) const
{
	rational value = resolution;
	// Per inch: a resolution per centimetre is multiplied by 2.54, kept unreduced when it fits.
	int64 unit = 0;
	if (readsAsInteger(GetEntry(exifPath(FocalPlaneResolutionUnitTag)), unit) && unit == CentimetreUnit) {
		int64 numerator = static_cast<int64>(value.Numerator()) * 254;
		int64 denominator = static_cast<int64>(value.Denominator()) * 100;
		if (denominator > INT_MAX || numerator > INT_MAX || numerator < -INT_MAX) {
			rational::reduce(numerator, denominator);
		}
		value = rational(numerator, denominator);
	}
	if (value < rational(0, 1)) {
		value = rational(0, 1);
	}
	return value;
}

int CRootMetadata::GetSourceFileFormat() const
{
	int64 value = 0;
	if (readsAsInteger(GetEntry(L"img/sourceFileFormat"), value) && fitsInt32(value)) {
		return static_cast<int>(value);
	}
	return 0;
}

bool CRootMetadata::HasTextLayer() const
{
	int64 value = 0;
	return readsAsInteger(GetEntry(L"img/hasTextLayer"), value) && fitsInt32(value) && value != 0;
}

bool CRootMetadata::HasGpsPosition() const
{
	for (int tag = 1; tag <= 4; tag++) {
		if (GetEntry(gpsPath(tag)).IsNull()) {
			return false;
		}
	}
	return true;
}

bool CRootMetadata::IsPhotoByExif(const CUnicodeString& maker, const CUnicodeString& model) const
{
	if (GetMetadata(L"/ifd/exif").IsNull()) {
		return false;
	}
	if (MatchesDevice(CameraDevices, maker, model)) {
		return true;
	}
	bool anyTag = false;
	for (int tag : PhotoExifTags) {
		anyTag = !GetEntry(exifPath(tag)).IsNull() || anyTag;
	}
	if (anyTag) {
		return true;
	}
	return !GetMetadata(L"/ifd/gps").IsNull() && HasGpsPosition();
}

bool CRootMetadata::HasPhotoProperties() const
{
	for (const wchar_t* key : PhotoPropertyKeys) {
		if (!GetEntry(key).IsNull()) {
			return true;
		}
	}
	return false;
}

bool CRootMetadata::IsScanner(const CUnicodeString& maker, const CUnicodeString& model)
{
	return MatchesDevice(ScannerDevices, maker, model);
}

bool CRootMetadata::IsPhoto() const
{
	CUnicodeString maker;
	CUnicodeString model;
	CPtr<IMetadataEntry> makerEntry = GetEntry(L"manufacturerInformation");
	if (!makerEntry.IsNull()) {
		makerEntry->GetString(maker);
	}
	CPtr<IMetadataEntry> modelEntry = GetEntry(L"modelInformation");
	if (!modelEntry.IsNull()) {
		modelEntry->GetString(model);
	}
	const bool byExif = IsPhotoByExif(maker, model);
	const bool scanner = IsScanner(maker, model);
	if (byExif || scanner) {
		return byExif && !scanner;
	}
	return GetSourceFileFormat() == PropertyPhotoSourceFormat && HasPhotoProperties();
}

} // namespace Image
