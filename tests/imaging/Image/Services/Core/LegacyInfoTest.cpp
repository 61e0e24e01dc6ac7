#include "ImageModelTestTools.h"

#include <Image/Services/Core/src/LegacyInfo.h>
#include <Image/Libraries/ImageIO/Metadata.h>

#include <functional>
#include <iterator>

using namespace ImageModelTest;
using namespace ImageLegacy;
using ZObj::CPtr;
using ZObj::CUnicodeString;
using ZObj::rational;

namespace {

template <class T> CPtr<T> roundTrip(T* record)
{
	CPtr<T> back(new T());
	Load(Store([&](ZObj::CArchive& archive) { record->Serialize(archive); }),
		 [&](ZObj::CArchive& archive) { back->Serialize(archive); });
	return back;
}

} // namespace

TEST(LegacyExifInfo, RecordAndArchive)
{
	CPtr<CExifInfo> record(new CExifInfo());
	const std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& archive) { record->Serialize(archive); });
	EXPECT_EQ(1, bytes[0]);
	CPtr<CExifInfo> back = roundTrip(record.Ptr());
	EXPECT_EQ(0, back->GetLightSource());
	EXPECT_TRUE(back->GetManufacturerInformation().IsEmpty());

	record->ChangeAttributes(0, 0x30);
	record->SetFlashPresence(true);
	EXPECT_EQ(0x31u, record->GetAllAttributes());
	record->SetFlashPresence(false);
	EXPECT_EQ(0x30u, record->GetAllAttributes());
	record->SetBrightness(-4);
	record->SetSubjectDistance(rational(7, 2));
	record->SetLightSource(24);
	EXPECT_INTERNAL_ERROR(record->SetLightSource(16));
	EXPECT_EQ(24, record->GetLightSource());
	record->SetFocalLength(35);
	record->SetFocalPlaneXResolution(rational(300, 1));
	record->SetManufacturerInformation(L"Make");
	record->SetModelInformation(L"Model");
	back = roundTrip(record.Ptr());
	EXPECT_EQ(0x30u, back->GetAllAttributes());
	EXPECT_EQ(-4, back->GetBrightness());
	EXPECT_EQ(rational(7, 2), back->GetSubjectDistance());
	EXPECT_EQ(24, back->GetLightSource());
	EXPECT_TRUE(back->GetModelInformation() == L"Model");
	CPtr<CExifInfo> copy(new CExifInfo(back));
	EXPECT_EQ(35, copy->GetFocalLength());
	EXPECT_INTERNAL_ERROR(CExifInfo(static_cast<const IExifInfo*>(nullptr)));

	// A stored light source outside the valid codes is refused after the whole record was read.
	for (int code : {16, 25, 255}) {
		std::vector<ZObj::uint8> forged = Store([&](ZObj::CArchive& archive) { record->Serialize(archive); });
		// Version, attributes (4), brightness (4), rational (8): the light source's one-byte small value.
		forged[17] = static_cast<ZObj::uint8>(code & 0x7F);
		if (code > 127) {
			forged[17] = 0xFF;
			forged.insert(forged.begin() + 18, 0x01);
		}
		CPtr<CExifInfo> target(new CExifInfo());
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE",
						   Load(forged, [&](ZObj::CArchive& archive) { target->Serialize(archive); }))
			<< code;
	}
}

TEST(LegacyExifInfo, NegativeUnsignedValuesAreRefused)
{
	// The metadata tree keeps subject distance, focal length and focal-plane resolutions as unsigned
	// rationals; a record holding a negative one is forged.
	const std::function<void(CExifInfo&)> forgeries[] = {
		[](CExifInfo& record) { record.SetSubjectDistance(rational(-1, 2)); },
		[](CExifInfo& record) { record.SetFocalLength(-35); },
		[](CExifInfo& record) { record.SetFocalPlaneXResolution(rational(-300, 1)); },
		[](CExifInfo& record) { record.SetFocalPlaneYResolution(rational(-300, 1)); },
	};
	for (std::size_t i = 0; i < std::size(forgeries); i++) {
		CPtr<CExifInfo> record(new CExifInfo());
		forgeries[i](*record);
		const std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& archive) { record->Serialize(archive); });
		CPtr<CExifInfo> target(new CExifInfo());
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", Load(bytes, [&](ZObj::CArchive& archive) { target->Serialize(archive); }))
			<< i;
	}
}

TEST(LegacyExifInfo, FillsMetadata)
{
	CPtr<Image::IMetadata> directory(new Image::CMetadata());
	CPtr<Image::IMetadata> exif(new Image::CMetadata());
	CPtr<CExifInfo> record(new CExifInfo());
	record->FillMetadata(directory, exif);
	ZObj::CArray<CUnicodeString> names;
	exif->GetEntryNames(names, false);
	EXPECT_EQ(8, names.Size());
	directory->GetEntryNames(names, false);
	EXPECT_EQ(2, names.Size());
	const struct {
		int Tag;
		int Type;
	} types[] = {{37379, 10}, {37382, 5}, {37384, 3}, {37385, 3}, {37386, 5}, {41486, 5}, {41487, 5}, {41488, 3}};
	for (const auto& row : types) {
		CPtr<Image::IMetadataEntry> entry = exif->GetEntry(Image::FormatMetadataTagId(row.Tag));
		ASSERT_FALSE(entry.IsNull()) << row.Tag;
		EXPECT_EQ(row.Type, entry->GetType()) << row.Tag;
	}
	ZObj::int64 unit = 0;
	EXPECT_TRUE(exif->GetEntry(L"{id=41488}")->GetInteger(unit));
	EXPECT_EQ(2, unit);
	record->SetFocalLength(35);
	record->FillMetadata(directory, exif);
	rational focal;
	EXPECT_TRUE(exif->GetEntry(L"{id=37386}")->GetRational(focal));
	EXPECT_EQ(35, focal.Numerator());
	EXPECT_EQ(1, focal.Denominator());
	EXPECT_INTERNAL_ERROR(record->FillMetadata(nullptr, exif));
}

TEST(LegacyScannerInfo, RecordAndMetadata)
{
	CPtr<CScannerInfo> record(new CScannerInfo());
	CPtr<CScannerInfo> back = roundTrip(record.Ptr());
	EXPECT_EQ(0, back->GetScanThreshold());
	CPtr<Image::IMetadata> node(new Image::CMetadata());
	record->FillMetadata(node);
	CUnicodeString text(L"x");
	EXPECT_TRUE(node->GetEntry(L"scannerInfo")->GetString(text));
	EXPECT_TRUE(text.IsEmpty());
	EXPECT_EQ(Image::MET_SLong, node->GetEntry(L"scanThreshold")->GetType());
	record->SetScannerInfo(L"flatbed");
	record->SetScanThreshold(-7);
	record->ChangeAttributes(0, 4);
	CPtr<CScannerInfo> copy(new CScannerInfo(roundTrip(record.Ptr()).Ptr()));
	EXPECT_EQ(-7, copy->GetScanThreshold());
	EXPECT_EQ(4u, copy->GetAllAttributes());
	EXPECT_INTERNAL_ERROR(record->FillMetadata(nullptr));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION",
					   Load(CBytes().Small(2).Data, [&](ZObj::CArchive& archive) { record->Serialize(archive); }));
}

TEST(LegacyDocumentParams, VersionsAndCounts)
{
	CPtr<CDocumentParams> params = ZObj::CreateObject<CDocumentParams>("Image.DocumentParams");
	params->ChangeAttributes(0, 0x101);
	params->Sizes[0] = ZObj::CSize(1, 2);
	params->Sizes[7] = ZObj::CSize(15, 16);
	params->Ratio1 = rational(3, 4);
	params->Ratio2 = rational(5, 6);
	params->Value = 99;
	params->Ratios.Add(rational(1, 3));
	params->Ratios.Add(rational(2, 3));
	CPtr<CDocumentParams> back = roundTrip(params.Ptr());
	EXPECT_EQ(0x101u, back->GetAllAttributes());
	EXPECT_EQ(16, back->Sizes[7].cy);
	EXPECT_EQ(rational(5, 6), back->Ratio2);
	EXPECT_EQ(99u, back->Value);
	ASSERT_EQ(2, back->Ratios.Size());
	EXPECT_EQ(rational(2, 3), back->Ratios[1]);

	auto body = [](CBytes& bytes, bool withValue, int count) {
		// Sizes 1 to 5, ratio 1, sizes 6 to 8, ratio 2.
		for (int i = 0; i < 10; i++) {
			bytes.Int(i);
		}
		bytes.Int(1).Int(2);
		for (int i = 0; i < 6; i++) {
			bytes.Int(i);
		}
		bytes.Int(3).Int(4);
		if (withValue) {
			bytes.Int(7);
		}
		bytes.Int(count);
		return bytes.Data;
	};
	CBytes unversioned;
	unversioned.Int(15);
	CPtr<CDocumentParams> loaded(new CDocumentParams());
	Load(body(unversioned, false, 0), [&](ZObj::CArchive& archive) { loaded->Serialize(archive); });
	EXPECT_EQ(15u, loaded->GetAllAttributes());
	EXPECT_EQ(48u, loaded->Value);
	CBytes versioned;
	versioned.Int(16).Int(0x2);
	Load(body(versioned, true, 0), [&](ZObj::CArchive& archive) { loaded->Serialize(archive); });
	EXPECT_EQ(2u, loaded->GetAllAttributes());
	EXPECT_EQ(7u, loaded->Value);
	for (int first : {17, 0x20}) {
		CBytes newer;
		newer.Int(first).Int(0);
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION",
						   Load(body(newer, true, 0), [&](ZObj::CArchive& archive) { loaded->Serialize(archive); }));
	}
	CBytes negative;
	negative.Int(16).Int(0);
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE",
					   Load(body(negative, true, -1), [&](ZObj::CArchive& archive) { loaded->Serialize(archive); }));
	CBytes huge;
	huge.Int(16).Int(0);
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE",
					   Load(body(huge, true, 100000000), [&](ZObj::CArchive& archive) { loaded->Serialize(archive); }));

	loaded->Reset();
	EXPECT_EQ(0u, loaded->GetAllAttributes());
	EXPECT_EQ(0u, loaded->Value);
	EXPECT_EQ(0, loaded->Ratios.Size());
}

TEST(LegacyFileTrailer, ReadAndWrite)
{
	CLegacyFileTrailer trailer;
	trailer.PixelDataOffset = 1078;
	trailer.PropertiesOffset = 5000;
	trailer.Value3 = 0xFFFFFFFF;
	ZObj::CMemoryFile file;
	const std::vector<ZObj::uint8> pixels(40, 0x55);
	file.Write(pixels.data(), 40);
	trailer.WriteToFile(file, 40);
	ASSERT_EQ(40 + 33, file.GetSize());
	EXPECT_EQ(0, std::memcmp(file.GetData() + 40, "KV3TM", 5));
	EXPECT_EQ(1, file.GetData()[45]);

	CLegacyFileTrailer read;
	EXPECT_TRUE(read.ReadFromFile(file, 40));
	EXPECT_EQ(1078, read.PixelDataOffset);
	EXPECT_EQ(0xFFFFFFFFu, read.Value3);
	CLegacyFileTrailer untouched;
	EXPECT_FALSE(untouched.ReadFromFile(file, 73));
	EXPECT_FALSE(untouched.ReadFromFile(file, 0));
	EXPECT_FALSE(untouched.ReadFromFile(file, 70));
	EXPECT_EQ(1, untouched.Version);
	EXPECT_EQ(0, untouched.PixelDataOffset);
	EXPECT_EQ(33, CLegacyFileTrailer::GetSize());

	std::vector<ZObj::uint8> newer(file.GetData(), file.GetData() + file.GetSize());
	newer[45] = 2;
	ZObj::CMemoryFile forged(newer.data(), static_cast<int>(newer.size()));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION", read.ReadFromFile(forged, 40));
	std::vector<ZObj::uint8> shortened(newer.begin(), newer.begin() + 50);
	shortened[45] = 1;
	ZObj::CMemoryFile truncated(shortened.data(), static_cast<int>(shortened.size()));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", read.ReadFromFile(truncated, 40));
}
