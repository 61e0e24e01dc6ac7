#include "ImageModelTestTools.h"
#include "TestPropertySet.h"

#include <Image/Libraries/ImageIO/Metadata.h>
#include <Image/Services/Core/src/ImageInfoImpl.h>
#include <Image/Services/Core/src/LegacyInfo.h>
#include <Image/Services/Core/src/MemoryImage.h>

using namespace ImageModelTest;
using Image::CImageInfo;
using ZObj::CPtr;

namespace {

CPtr<Image::IMetadata> rootWithEntry(const wchar_t* path, ZObj::int64 value)
{
	CPtr<Image::IMetadata> root = ZObj::CreateObject<Image::IMetadata>("Image.RootMetadata");
	CPtr<Image::IMetadataEntry> entry(new Image::CMetadataEntry());
	entry->SetInteger(value, Image::MET_SLong);
	root->SetEntry(path, entry);
	return root;
}

CPtr<CImageInfo> loadInfo(const std::vector<ZObj::uint8>& bytes)
{
	CPtr<CImageInfo> info(new CImageInfo());
	Load(bytes, [&](ZObj::CArchive& archive) { info->Serialize(archive); });
	return info;
}

} // namespace

TEST(ImageInfo, FactoryFormIsEmpty)
{
	CPtr<Image::IImageInfo> info = ZObj::CreateObject<Image::IImageInfo>("Image.ImageInfo");
	EXPECT_EQ(0, info->GetWidth());
	EXPECT_EQ(0, info->GetHeight());
	EXPECT_EQ(0, info->GetHorizontalResolution());
	EXPECT_EQ(0, info->GetVerticalResolution());
	EXPECT_TRUE(info->GetMetadata().IsNull());
	EXPECT_TRUE(info->GetProperties().IsNull());
}

TEST(ImageInfo, SettersRefuseValuesAndKeepTheField)
{
	CPtr<CImageInfo> info(new CImageInfo(10, 20, 300, 200));
	info->SetWidth(-1);
	info->SetHeight(-1);
	EXPECT_EQ(-1, info->GetWidth());
	info->SetWidth(7);
	EXPECT_INTERNAL_ERROR(info->SetWidth(0));
	EXPECT_INTERNAL_ERROR(info->SetHeight(-2));
	EXPECT_EQ(7, info->GetWidth());
	EXPECT_EQ(-1, info->GetHeight());
	info->SetResolution(0);
	EXPECT_EQ(0, info->GetHorizontalResolution());
	EXPECT_EQ(0, info->GetVerticalResolution());
	EXPECT_INTERNAL_ERROR(info->SetHorizontalResolution(-1));
	EXPECT_INTERNAL_ERROR(info->SetVerticalResolution(-1));
	EXPECT_EQ(0, info->GetHorizontalResolution());
	EXPECT_INTERNAL_ERROR(CImageInfo(1, 1, -1, 0));
}

TEST(ImageInfo, UnregisteredMetadataOrPropertiesAreRefused)
{
	class CUnregisteredSet : public CPropertySetImpl {};
	class CUnregisteredNode : public Image::CMetadata {};
	CPtr<CImageInfo> info(new CImageInfo(1, 1, 0, 0));
	CPtr<IPropertySet> set(new CUnregisteredSet());
	CPtr<Image::IMetadata> node(new CUnregisteredNode());
	EXPECT_INTERNAL_ERROR(info->SetProperties(set));
	EXPECT_INTERNAL_ERROR(info->SetMetadata(node));
	EXPECT_TRUE(info->GetProperties().IsNull());
	EXPECT_TRUE(info->GetMetadata().IsNull());
}

TEST(ImageInfo, CopySharesMetadataAndCopiesOrSharesProperties)
{
	CPtr<CImageInfo> source(new CImageInfo(3, 4, 100, 200));
	CPtr<CTestPropertySet> properties(new CTestPropertySet());
	SetValues(properties, {1, 2, 3});
	source->SetProperties(properties);
	source->SetMetadata(rootWithEntry(L"a", 5));

	CPtr<CImageInfo> shared(new CImageInfo(source, false));
	EXPECT_EQ(source->GetMetadata().Ptr(), shared->GetMetadata().Ptr());
	EXPECT_EQ(source->GetProperties().Ptr(), shared->GetProperties().Ptr());
	EXPECT_EQ(3, shared->GetWidth());
	EXPECT_EQ(200, shared->GetVerticalResolution());

	CPtr<CImageInfo> copied(new CImageInfo(source, true));
	EXPECT_EQ(source->GetMetadata().Ptr(), copied->GetMetadata().Ptr());
	ASSERT_NE(source->GetProperties().Ptr(), copied->GetProperties().Ptr());
	EXPECT_EQ(Values(properties), Values(copied->GetProperties()));

	EXPECT_INTERNAL_ERROR(CImageInfo(nullptr, false));
}

TEST(ImageInfo, ArchiveOfVersionFourRoundTrips)
{
	CPtr<CImageInfo> plain(new CImageInfo(640, 480, 300, 150));
	const std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& archive) { plain->Serialize(archive); });
	// Version 4 as one small-value byte, four int32, flags 0.
	const std::vector<ZObj::uint8> expected = CBytes().Small(4).Int(640).Int(480).Int(300).Int(150).Int(0).Data;
	EXPECT_EQ(expected, bytes);
	CPtr<CImageInfo> back = loadInfo(bytes);
	EXPECT_EQ(640, back->GetWidth());
	EXPECT_EQ(150, back->GetVerticalResolution());
	EXPECT_TRUE(back->GetMetadata().IsNull());

	CPtr<CImageInfo> full(new CImageInfo(5, 6, 1, 2));
	full->SetMetadata(rootWithEntry(L"/ifd/{id=274}", 6));
	CPtr<CTestPropertySet> properties(new CTestPropertySet());
	SetValues(properties, {9});
	full->SetProperties(properties);
	CPtr<CImageInfo> fullBack = loadInfo(Store([&](ZObj::CArchive& archive) { full->Serialize(archive); }));
	ZObj::int64 value = 0;
	ASSERT_FALSE(fullBack->GetMetadata().IsNull());
	EXPECT_TRUE(fullBack->GetMetadata()->GetEntry(L"orientation")->GetInteger(value));
	EXPECT_EQ(6, value);
	EXPECT_EQ(std::vector<int>{9}, Values(fullBack->GetProperties()));
}

TEST(ImageInfo, OlderAndForgedArchives)
{
	// Version 3 skips one word before the width.
	CPtr<CImageInfo> v3 = loadInfo(CBytes().Small(3).Int(0x12345678).Int(8).Int(9).Int(10).Int(11).Int(0).Data);
	EXPECT_EQ(8, v3->GetWidth());
	EXPECT_EQ(11, v3->GetVerticalResolution());

	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION", loadInfo(CBytes().Small(5).Int(1).Int(1).Int(1).Int(1).Int(0).Data));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", loadInfo(CBytes().Small(4).Int(1).Int(1).Int(-1).Int(1).Int(0).Data));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", loadInfo(CBytes().Small(4).Int(1).Int(1).Int(1).Int(-5).Int(0).Data));
	// Metadata announced but a null object stored (empty class name).
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION",
					   loadInfo(CBytes().Small(4).Int(1).Int(1).Int(1).Int(1).Int(0x10).Small(0).Data));
	// Announced but missing altogether.
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", loadInfo(CBytes().Small(4).Int(1).Int(1).Int(1).Int(1).Int(0x10).Data));
	// A property set where the metadata belongs.
	CPtr<CImageInfo> wrong(new CImageInfo(1, 1, 0, 0));
	CPtr<CTestPropertySet> properties(new CTestPropertySet());
	wrong->SetProperties(properties);
	std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& archive) { wrong->Serialize(archive); });
	bytes[17] = 0x10;
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION", loadInfo(bytes));
}

TEST(ImageInfo, LegacyArchivesBecomeRootMetadata)
{
	// Version 2, format 7, flags 0.
	CPtr<CImageInfo> v2 = loadInfo(CBytes().Small(2).Int(0).Int(4).Int(5).Int(6).Int(7).Small(7).Int(0).Data);
	ZObj::CArray<ZObj::CUnicodeString> names;
	ASSERT_FALSE(v2->GetMetadata().IsNull());
	v2->GetMetadata()->GetEntryNames(names, false);
	EXPECT_EQ(0, names.Size());
	v2->GetMetadata()->GetMetadataNames(names, false);
	ASSERT_EQ(1, names.Size());
	EXPECT_TRUE(names[0] == L"img");
	ZObj::int64 format = 0;
	CPtr<Image::IMetadataEntry> entry = v2->GetMetadata()->GetEntry(L"img/sourceFileFormat");
	ASSERT_FALSE(entry.IsNull());
	EXPECT_EQ(Image::MET_SLong, entry->GetType());
	EXPECT_TRUE(entry->GetInteger(format));
	EXPECT_EQ(7, format);
	EXPECT_TRUE(v2->GetProperties().IsNull());

	// Version 1 with scanner and EXIF records (flags 0x06).
	ImageLegacy::CScannerInfo scanner;
	scanner.SetScannerInfo(L"flatbed");
	scanner.SetScanThreshold(128);
	ImageLegacy::CExifInfo exif;
	exif.SetFocalLength(35);
	const std::vector<ZObj::uint8> records = Store([&](ZObj::CArchive& archive) {
		scanner.Serialize(archive);
		exif.Serialize(archive);
	});
	CBytes v1;
	v1.Small(1).Int(0).Int(4).Int(5).Int(6).Int(7).Small(3).Int(0x06);
	v1.Data.insert(v1.Data.end(), records.begin(), records.end());
	CPtr<CImageInfo> info = loadInfo(v1.Data);
	CPtr<Image::IMetadata> root = info->GetMetadata();
	EXPECT_FALSE(root->GetMetadata(L"img").IsNull());
	EXPECT_FALSE(root->GetMetadata(L"ifd/exif").IsNull());
	ZObj::CUnicodeString text;
	EXPECT_TRUE(root->GetEntry(L"img/scannerInfo")->GetString(text));
	EXPECT_TRUE(text == L"flatbed");
	ZObj::rational focal;
	EXPECT_TRUE(root->GetEntry(L"exif.focalLength")->GetRational(focal));
	EXPECT_EQ(ZObj::rational(35, 1), focal);

	// Written again it is version 4 with the converted tree.
	const std::vector<ZObj::uint8> again = Store([&](ZObj::CArchive& archive) { info->Serialize(archive); });
	EXPECT_EQ(4, again[0]);
	EXPECT_EQ(0x10, again[17]);
	CPtr<CImageInfo> reread = loadInfo(again);
	EXPECT_TRUE(reread->GetMetadata()->GetEntry(L"img/scanThreshold")->GetInteger(format));
	EXPECT_EQ(128, format);

	// A property set announced by the legacy flags is refused after the rest was read.
	CPtr<CImageInfo> target(new CImageInfo());
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE",
					   Load(CBytes().Small(0).Int(0).Int(4).Int(5).Int(6).Int(7).Small(2).Int(0x08).Data,
							[&](ZObj::CArchive& archive) { target->Serialize(archive); }));
	EXPECT_FALSE(target->GetMetadata().IsNull());
	EXPECT_TRUE(target->GetProperties().IsNull());
}

TEST(ImageInfo, TypedAccessRefusesAnotherColourType)
{
	CPtr<Image::IImage> gray(new Image::CMemoryGrayImage(2, 2, 0, 1));
	EXPECT_INTERNAL_ERROR(gray->GetImageReader<Image::IRGBImageReader>());
	EXPECT_NE(nullptr, gray->GetImageReader<Image::IGrayImageReader>().Ptr());
}
