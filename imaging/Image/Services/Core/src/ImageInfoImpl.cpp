#include "ImageInfoImpl.h"

#include "LegacyInfo.h"
#include <Image/Libraries/ImageIO/Metadata.h>

#include <ZObj/Archive.h>

namespace Image {

using ZObj::CArchive;
using ZObj::CPtr;

namespace {

const int ImageInfoVersion = 4;
// Versions up to 3 start with a word that nothing reads any more.
const int LastVersionWithLeadingWord = 3;
// Versions up to 2 carry the legacy fields instead of the metadata tree.
const int LastLegacyVersion = 2;
const ZObj::uint32 HasMetadataFlag = 0x10;
const ZObj::uint32 HasPropertiesFlag = 0x08;
const ZObj::uint32 LegacyScannerInfoFlag = 0x02;
const ZObj::uint32 LegacyExifInfoFlag = 0x04;
const ZObj::uint32 LegacyPropertiesFlag = 0x08;

ZObj::CSerializableClassRegistration<CImageInfo> registration("Image.ImageInfo");

bool isValidSize(int value)
{
	return value >= 1 || value == -1;
}

// Objects held by an information object are written by class name, so only registered classes qualify.
bool isRegistered(const ZObj::IObject* object)
{
	return !ZObj::GetObjectClassName(*object).IsEmpty();
}

[[noreturn]] void throwBadVersion(const CArchive& archive)
{
	ZObj::GenerateCheck(ZObj::MsgBadArchiveVersion(), L"Unsupported archive version: %1", archive.GetName().Ptr());
}

} // namespace

CImageInfo::CImageInfo() : width(0), height(0), horizontalResolution(0), verticalResolution(0) {}

CImageInfo::CImageInfo(int width_, int height_, int horizontal, int vertical)
	: width(width_), height(height_), horizontalResolution(0), verticalResolution(0)
{
	ZOBJ_ASSERT(horizontal >= 0 && vertical >= 0);
	horizontalResolution = horizontal;
	verticalResolution = vertical;
}

CImageInfo::CImageInfo(const IImageInfo* source, bool copyProperties)
	: width(0), height(0), horizontalResolution(0), verticalResolution(0)
{
	ZOBJ_ASSERT(source != nullptr);
	width = source->GetWidth();
	height = source->GetHeight();
	const int horizontal = source->GetHorizontalResolution();
	const int vertical = source->GetVerticalResolution();
	SetMetadata(source->GetMetadata());
	if (copyProperties) {
		CopyProperties(source->GetProperties());
	} else {
		SetProperties(source->GetProperties());
	}
	SetHorizontalResolution(horizontal);
	SetVerticalResolution(vertical);
}

CImageInfo::~CImageInfo()
{
	properties.Release();
	metadata.Release();
}

void CImageInfo::SetWidth(int value)
{
	ZOBJ_ASSERT(isValidSize(value));
	width = value;
}

void CImageInfo::SetHeight(int value)
{
	ZOBJ_ASSERT(isValidSize(value));
	height = value;
}

void CImageInfo::SetHorizontalResolution(int value)
{
	ZOBJ_ASSERT(value >= 0);
	horizontalResolution = value;
}

void CImageInfo::SetVerticalResolution(int value)
{
	ZOBJ_ASSERT(value >= 0);
	verticalResolution = value;
}

void CImageInfo::SetResolution(int value)
{
	ZOBJ_ASSERT(value >= 0);
	horizontalResolution = value;
	verticalResolution = value;
}

void CImageInfo::SetMetadata(IMetadata* value)
{
	ZOBJ_ASSERT(value == nullptr || isRegistered(value));
	metadata = value;
}

void CImageInfo::CopyMetadata(const IMetadata* value)
{
	if (value == nullptr) {
		metadata = nullptr;
		return;
	}
	CPtr<IMetadata> copy = ZObj::CreateObject<IMetadata>("Image.RootMetadata");
	copy->CopyFrom(value);
	metadata = copy;
}

void CImageInfo::SetProperties(IPropertySet* value)
{
	ZOBJ_ASSERT(value == nullptr || isRegistered(value));
	properties = value;
}

void CImageInfo::CopyProperties(const IPropertySet* value)
{
	if (value == nullptr) {
		properties = nullptr;
		return;
	}
	CPtr<IPropertySet> copy = ZObj::CreateObject<IPropertySet>("Properties.StandalonePropertySet");
	copy->CopyProperties(value);
	properties = copy;
}

void CImageInfo::Serialize(CArchive& archive)
{
	if (archive.IsStoring()) {
		store(archive);
	} else {
		load(archive);
	}
}

void CImageInfo::store(CArchive& archive)
{
	archive.SerializeVersion(ImageInfoVersion);
	archive << static_cast<ZObj::int32>(width) << static_cast<ZObj::int32>(height)
			<< static_cast<ZObj::int32>(horizontalResolution) << static_cast<ZObj::int32>(verticalResolution);
	ZObj::uint32 flags = 0;
	if (!metadata.IsNull()) {
		flags |= HasMetadataFlag;
	}
	if (!properties.IsNull()) {
		flags |= HasPropertiesFlag;
	}
	archive << flags;
	if (!metadata.IsNull()) {
		archive.WriteObject(metadata);
	}
	if (!properties.IsNull()) {
		archive.WriteObject(properties);
	}
}

void CImageInfo::load(CArchive& archive)
{
	// 1. The version, and the discarded word of the older versions.
	const int version = archive.SerializeVersion(ImageInfoVersion);
	if (version <= LastVersionWithLeadingWord) {
		archive.readSimpleType<ZObj::uint32>();
	}
	// 2. Size and resolutions.
	width = archive.readSimpleType<ZObj::int32>();
	height = archive.readSimpleType<ZObj::int32>();
	const int horizontal = archive.readSimpleType<ZObj::int32>();
	const int vertical = archive.readSimpleType<ZObj::int32>();
	if (horizontal < 0) {
		archive.ThrowBadArchive();
	}
	horizontalResolution = horizontal;
	if (vertical < 0) {
		archive.ThrowBadArchive();
	}
	verticalResolution = vertical;
	if (version <= LastLegacyVersion) {
		// 4. Older archives: metadata built from the legacy records.
		loadLegacyFields(archive);
		return;
	}
	// 3. The objects announced by the flags.
	const ZObj::uint32 flags = archive.readSimpleType<ZObj::uint32>();
	metadata = nullptr;
	if ((flags & HasMetadataFlag) != 0) {
		CPtr<ZObj::IObject> object = archive.ReadObject();
		IMetadata* read = dynamic_cast<IMetadata*>(object.Ptr());
		if (read == nullptr) {
			throwBadVersion(archive);
		}
		metadata = read;
	}
	properties = nullptr;
	if ((flags & HasPropertiesFlag) != 0) {
		CPtr<ZObj::IObject> object = archive.ReadObject();
		IPropertySet* read = dynamic_cast<IPropertySet*>(object.Ptr());
		if (read == nullptr) {
			throwBadVersion(archive);
		}
		properties = read;
	}
}

void CImageInfo::loadLegacyFields(CArchive& archive)
{
	// Source format and flags.
	const int sourceFileFormat = archive.ReadSmallValue();
	const ZObj::uint32 flags = archive.readSimpleType<ZObj::uint32>();
	// The records the flags announce.
	CPtr<ImageLegacy::CScannerInfo> scanner;
	if ((flags & LegacyScannerInfoFlag) != 0) {
		scanner = new ImageLegacy::CScannerInfo();
		scanner->Serialize(archive);
	}
	CPtr<ImageLegacy::CExifInfo> exif;
	if ((flags & LegacyExifInfoFlag) != 0) {
		exif = new ImageLegacy::CExifInfo();
		exif->Serialize(archive);
	}
	// The tree replaces the metadata; older archives held no property set we could read.
	metadata = CreateMetadataFromLegacyInfo(sourceFileFormat, scanner, exif);
	properties = nullptr;
	// A legacy property set has no form this library reads.
	if ((flags & LegacyPropertiesFlag) != 0) {
		archive.ThrowBadArchive();
	}
}

CPtr<IMetadata> CreateMetadataFromLegacyInfo(int sourceFileFormat, const ImageLegacy::CScannerInfo* scanner,
											 const ImageLegacy::CExifInfo* exif)
{
	// The tree belongs to no caller's allocator.
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	CPtr<IMetadata> root = ZObj::CreateObject<IMetadata>("Image.RootMetadata");
	if (scanner != nullptr) {
		CPtr<IMetadata> img(new CMetadata());
		scanner->FillMetadata(img);
		root->SetMetadata(L"img", img);
	}
	if (exif != nullptr) {
		CPtr<IMetadata> ifd(new CMetadata());
		CPtr<IMetadata> exifNode(new CMetadata());
		exif->FillMetadata(ifd, exifNode);
		ifd->SetMetadata(L"exif", exifNode);
		root->SetMetadata(L"ifd", ifd);
	}
	CPtr<IMetadataEntry> format(new CMetadataEntry());
	format->SetInteger(sourceFileFormat, MET_SLong);
	root->SetEntry(L"img/sourceFileFormat", format);
	return root;
}

} // namespace Image
