#include "LegacyInfo.h"

#include <Image/ImageFiles.h>
#include <Image/Libraries/ImageIO/Metadata.h>

#include <ZObj/Archive.h>

#include <cstring>

namespace ImageLegacy {

using ZObj::CArchive;
using ZObj::CPtr;

namespace {

const int ScannerInfoVersion = 1;
const ZObj::uint32 DocumentParamsVersion = 16;
// Unversioned archives start with attributes, whose bits 4 to 7 were never used.
const ZObj::uint32 VersionBitsMask = 0xF0;
// The value element of unversioned archives, which did not store it.
const ZObj::uint32 UnversionedValue = 48;
const int TrailerVersion = 1;
const char TrailerMagic[5] = {'K', 'V', '3', 'T', 'M'};
const int TrailerMagicSize = 5;

ZObj::CSerializableClassRegistration<CDocumentParams> registration("Image.DocumentParams");

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Scanner information

CScannerInfo::CScannerInfo() : scanThreshold(0) {}

CScannerInfo::CScannerInfo(const IScannerInfo* source) : scanThreshold(0)
{
	ZOBJ_ASSERT(source != nullptr);
	attributes = source->GetAllAttributes();
	scannerInfo = source->GetScannerInfo();
	scanThreshold = source->GetScanThreshold();
}

void CScannerInfo::Serialize(CArchive& archive)
{
	archive.SerializeVersion(ScannerInfoVersion);
	archive.Serialize(attributes);
	archive.Serialize(scannerInfo);
	archive.Serialize(scanThreshold);
}

void CScannerInfo::FillMetadata(Image::IMetadata* node) const
{
	ZOBJ_ASSERT(node != nullptr);
	CPtr<Image::IMetadataEntry> info(new Image::CMetadataEntry());
	info->SetString(scannerInfo, Image::MET_Ascii);
	node->SetEntry(L"scannerInfo", info);
	CPtr<Image::IMetadataEntry> threshold(new Image::CMetadataEntry());
	threshold->SetInteger(scanThreshold, Image::MET_SLong);
	node->SetEntry(L"scanThreshold", threshold);
}

// ---------------------------------------------------------------------------------------------------------
// Document parameters

CDocumentParams::CDocumentParams() : Value(0) {}

void CDocumentParams::Reset()
{
	ChangeAttributes(0xFFFFFFFFu, 0);
	for (ZObj::CSize& size : Sizes) {
		size = ZObj::CSize(0, 0);
	}
	Ratio1 = ZObj::rational(0, 1);
	Ratio2 = ZObj::rational(0, 1);
	Value = 0;
	Ratios.DeleteAll();
}

void CDocumentParams::Serialize(CArchive& archive)
{
	const int firstSizes = 5;
	if (archive.IsStoring()) {
		archive << DocumentParamsVersion << attributes;
		for (int i = 0; i < firstSizes; i++) {
			archive << Sizes[i];
		}
		archive << Ratio1;
		for (int i = firstSizes; i < SizeCount; i++) {
			archive << Sizes[i];
		}
		archive << Ratio2 << Value << static_cast<ZObj::int32>(Ratios.Size());
		for (const ZObj::rational& ratio : Ratios) {
			archive << ratio;
		}
		return;
	}
	const ZObj::uint32 first = archive.readSimpleType<ZObj::uint32>();
	const bool versioned = (first & VersionBitsMask) != 0;
	if (versioned) {
		if (first > DocumentParamsVersion) {
			ZObj::GenerateCheck(ZObj::MsgBadArchiveVersion(), L"Unsupported archive version: %1",
								archive.GetName().Ptr());
		}
		attributes = archive.readSimpleType<ZObj::uint32>();
	} else {
		attributes = first;
	}
	for (int i = 0; i < firstSizes; i++) {
		archive >> Sizes[i];
	}
	archive >> Ratio1;
	for (int i = firstSizes; i < SizeCount; i++) {
		archive >> Sizes[i];
	}
	archive >> Ratio2;
	if (versioned) {
		archive >> Value;
	} else {
		Value = UnversionedValue;
	}
	const ZObj::int32 count = archive.readSimpleType<ZObj::int32>();
	// Each rational takes eight bytes: a count the archive cannot hold is refused before anything grows.
	archive.CheckCount(count, 8);
	Ratios.SetSize(count);
	for (ZObj::rational& ratio : Ratios) {
		archive >> ratio;
	}
}

// ---------------------------------------------------------------------------------------------------------
// File trailer

void CLegacyFileTrailer::Init()
{
	Version = TrailerVersion;
	PixelDataOffset = 0;
	PropertiesOffset = 0;
	Value1 = 0;
	Value2 = 0;
	Value3 = 0;
	Value4 = 0;
}

void CLegacyFileTrailer::serialize(CArchive& archive)
{
	if (archive.IsStoring()) {
		archive << static_cast<ZObj::int32>(TrailerVersion) << PixelDataOffset << PropertiesOffset << Value1 << Value2
				<< Value3 << Value4;
		return;
	}
	CLegacyFileTrailer loaded;
	archive >> loaded.Version;
	if (loaded.Version > TrailerVersion) {
		ZObj::GenerateCheck(ZObj::MsgBadArchiveVersion(), L"Unsupported archive version: %1", archive.GetName().Ptr());
	}
	archive >> loaded.PixelDataOffset >> loaded.PropertiesOffset >> loaded.Value1 >> loaded.Value2 >> loaded.Value3 >>
		loaded.Value4;
	*this = loaded;
}

bool CLegacyFileTrailer::ReadFromFile(ZObj::CBaseFile& file, ZObj::int64 offset)
{
	if (!Image::IsSeekTargetInside(file, offset, ZObj::CBaseFile::SP_Begin)) {
		return false;
	}
	file.Seek(offset, ZObj::CBaseFile::SP_Begin);
	char magic[TrailerMagicSize];
	if (file.Read(magic, TrailerMagicSize) != TrailerMagicSize ||
		std::memcmp(magic, TrailerMagic, TrailerMagicSize) != 0) {
		return false;
	}
	CArchive archive(&file, CArchive::D_Load, CArchive::DefaultBufferSize);
	serialize(archive);
	return true;
}

void CLegacyFileTrailer::WriteToFile(ZObj::CBaseFile& file, ZObj::int64 offset) const
{
	file.Seek(offset, ZObj::CBaseFile::SP_Begin);
	file.Write(TrailerMagic, TrailerMagicSize);
	CArchive archive(&file, CArchive::D_Store, CArchive::DefaultBufferSize);
	const_cast<CLegacyFileTrailer*>(this)->serialize(archive);
	archive.Close();
}

} // namespace ImageLegacy
