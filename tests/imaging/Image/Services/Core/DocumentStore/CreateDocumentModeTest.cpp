#include "DocumentStoreTestTools.h"

#include <Image/Services/Core/DocumentStore/CreateDocumentMode.h>
#include <Image/Services/Core/DocumentStore/DocumentParams.h>

using Image::CCreateDocumentMode;
using ImageModelTest::CBytes;
using ImageModelTest::Load;
using ImageModelTest::Store;
using ZObj::CPtr;

namespace {

std::vector<ZObj::uint8> store(CCreateDocumentMode& mode)
{
	return Store([&](ZObj::CArchive& archive) { mode.Serialize(archive); });
}

// An archive of an older version: attributes, [methods], rotation, resolutions, preview, colour, regions
// (version 0, empty), and the version's optional tail.
CBytes oldMode(int version, ZObj::uint32 attributes)
{
	CBytes bytes;
	bytes.Small(version).Int(static_cast<ZObj::int32>(attributes));
	if (version >= 3) {
		bytes.Int(5);
	}
	bytes.Int(1).Int(4).Int(200).Int(150).Int(32).Int(40).Int(0x00000080);
	if (version >= 2) {
		bytes.Small(0).Int(0);
	}
	return bytes;
}

} // namespace

TEST(CreateDocumentMode, DefaultsRoundTripAndClonesAreIndependent)
{
	CPtr<CCreateDocumentMode> mode(new CCreateDocumentMode());
	EXPECT_EQ(0x34200800u, mode->GetAllAttributes());
	EXPECT_EQ(48, mode->GetSkewDetectionMethods());
	EXPECT_EQ(ZObj::CSize(210, 297), mode->GetPaperSize());
	EXPECT_EQ(ZObj::CSize(64, 90), mode->GetPreviewSize());
	EXPECT_EQ(0x00FFFFFFu, mode->GetBackgroundColor().Packed);
	EXPECT_EQ(1, mode->GetBackgroundColor().BW);
	EXPECT_EQ(-1, mode->GetModeValue());
	const std::vector<ZObj::uint8> bytes = store(*mode);
	CPtr<CCreateDocumentMode> back(new CCreateDocumentMode());
	Load(bytes, [&](ZObj::CArchive& archive) { back->Serialize(archive); });
	EXPECT_EQ(bytes, store(*back));

	mode->SetSkewAngles(CPtr<Image::CSkewAngles>(new Image::CSkewAngles()));
	mode->SetModeValue(90);
	mode->SetPaperFormat(4);
	CPtr<Image::ICreateDocumentMode> clone = mode->Clone();
	EXPECT_EQ(90, clone->GetModeValue());
	EXPECT_EQ(ZObj::CSize(216, 279), clone->GetPaperSize());
	EXPECT_FALSE(clone->GetSkewAngles().IsNull());
	EXPECT_NE(mode->GetSkewAngles().Ptr(), clone->GetSkewAngles().Ptr());
	clone->SetModeValue(1);
	EXPECT_EQ(90, mode->GetModeValue());
}

TEST(CreateDocumentMode, SettersCheckTheirValuesAndResetKeepsTheRest)
{
	CPtr<CCreateDocumentMode> mode(new CCreateDocumentMode());
	mode->SetSkewDetectionMethods(0xFF);
	EXPECT_EQ(0x3F, mode->GetSkewDetectionMethods());
	mode->ChangeAttributes(0x10, 0x10);
	EXPECT_NE(0u, mode->GetAllAttributes() & 0x10);
	EXPECT_INTERNAL_ERROR(mode->SetResolution(0, 300));
	EXPECT_INTERNAL_ERROR(mode->SetPaperSize(210, 0));
	EXPECT_INTERNAL_ERROR(mode->SetPreviewSize(ZObj::CSize(0, 1)));
	EXPECT_INTERNAL_ERROR(mode->SetPaperFormat(6));
	mode->SetResolution(200, 100);
	mode->ChangeAttributes(0, 0x520300);
	mode->Reset();
	EXPECT_EQ(0x34200810u, mode->GetAllAttributes());
	EXPECT_EQ(0, mode->GetSkewDetectionMethods());
	EXPECT_EQ(200, mode->GetHorizontalResolution());
}

TEST(CreateDocumentMode, OlderVersionsMoveTheirFieldsAndDamageIsRefused)
{
	// Version 2: the six low attribute bits were the skew methods; no paper size, algorithm or angles.
	CPtr<CCreateDocumentMode> mode(new CCreateDocumentMode());
	Load(oldMode(2, 0x35).Data, [&](ZObj::CArchive& archive) { mode->Serialize(archive); });
	EXPECT_EQ(0x35, mode->GetSkewDetectionMethods());
	EXPECT_EQ(0u, mode->GetAllAttributes());
	EXPECT_EQ(ZObj::rational(1, 4), mode->GetRotation());
	EXPECT_EQ(ZObj::CSize(210, 297), mode->GetPaperSize());
	// Red 128: luminance 38, gray 217, dark.
	EXPECT_EQ(217, mode->GetBackgroundColor().Gray);
	EXPECT_EQ(0, mode->GetBackgroundColor().BW);
	EXPECT_EQ(-1, mode->GetModeValue());

	// Version 8 has skew angles (null here) and no paper size; version 9 brings the paper size back.
	CBytes eight = oldMode(8, 0);
	eight.Small(0);
	Load(eight.Data, [&](ZObj::CArchive& archive) { mode->Serialize(archive); });
	EXPECT_EQ(5, mode->GetSkewDetectionMethods());
	CBytes nine = oldMode(9, 0);
	nine.Int(100).Int(120).Small(0);
	Load(nine.Data, [&](ZObj::CArchive& archive) { mode->Serialize(archive); });
	EXPECT_EQ(ZObj::CSize(100, 120), mode->GetPaperSize());

	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION",
					   Load(oldMode(6, 0).Data, [&](ZObj::CArchive& archive) { mode->Serialize(archive); }));
	CBytes badPaper = oldMode(9, 0);
	badPaper.Int(0).Int(120).Small(0);
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE",
					   Load(badPaper.Data, [&](ZObj::CArchive& archive) { mode->Serialize(archive); }));
	CBytes foreignAngles = oldMode(8, 0);
	const std::string name = "Image.RegionsWithGarbage";
	foreignAngles.Small(static_cast<int>(name.size()));
	for (char ch : name) {
		foreignAngles.Byte(ch);
	}
	foreignAngles.Int(0);
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE",
					   Load(foreignAngles.Data, [&](ZObj::CArchive& archive) { mode->Serialize(archive); }));
}
