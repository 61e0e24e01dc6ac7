#include "DocumentStoreTestTools.h"

#include <Image/Services/Core/DocumentStore/DocumentParams.h>
#include <Image/Services/Core/Converters/CoordinatesConverters.h>

using Image::CDocumentParams;
using ImageModelTest::CBytes;
using ImageModelTest::Load;
using ImageModelTest::Store;
using ZObj::CPtr;

namespace {

// Parameters of an older version: attributes, page, resolution(s), skew attribute word, skew, no files.
CBytes oldParams(int version, ZObj::uint32 skewAttributes, int mainNumerator, int valueCount)
{
	CBytes bytes;
	bytes.Small(version).Int(0x1).Int(40).Int(30).Int(300);
	if (version >= 1) {
		bytes.Int(150);
	}
	bytes.Int(static_cast<ZObj::int32>(skewAttributes)).Int(mainNumerator).Int(100).Int(valueCount);
	for (int i = 0; i < valueCount; i++) {
		bytes.Int(mainNumerator).Int(100);
	}
	bytes.Int(0);
	return bytes;
}

std::vector<ZObj::uint8> storeParams(CDocumentParams& params)
{
	return Store([&](ZObj::CArchive& archive) { params.Serialize(archive); });
}

} // namespace

TEST(DocumentParams, CurrentArchiveRoundTripsAndOldVersionsTakeDefaults)
{
	CPtr<CDocumentParams> params(new CDocumentParams());
	EXPECT_FALSE(params->AreValid());
	params->PageSize = ZObj::CSize(10, 20);
	params->Resolution = 300;
	params->SecondResolution = 0;
	params->AuxiliaryFiles.Set(L"key", L"key.aux");
	EXPECT_TRUE(params->AreValid());
	const std::vector<ZObj::uint8> bytes = storeParams(*params);
	CPtr<CDocumentParams> back(new CDocumentParams());
	Load(bytes, [&](ZObj::CArchive& archive) { back->Serialize(archive); });
	EXPECT_EQ(bytes, storeParams(*back));

	CPtr<CDocumentParams> old(new CDocumentParams());
	Load(oldParams(0, 0, 0, 0).Data, [&](ZObj::CArchive& archive) { old->Serialize(archive); });
	EXPECT_EQ(300, old->SecondResolution);
	EXPECT_TRUE(old->Producer.IsEmpty());
	EXPECT_EQ(-1, old->ModeValue);
	EXPECT_EQ(ZObj::CSize(40, 30), old->PageSize);
}

// Reaches the skew list itself, as a caller holding it would.
class CSkewAnglesWithList : public Image::CSkewAngles {
public:
	using Image::CSkewAngles::Angles;
};

TEST(DocumentParams, SkewAnglesHandOutACopyOfTheirList)
{
	using ZObj::rational;
	CPtr<CSkewAnglesWithList> skew(new CSkewAnglesWithList());
	ZObj::CArray<rational> found;
	found.Add(rational(1, 2));
	found.Add(rational(-3, 4));
	skew->SetAngles(found, rational(-1, 8));

	ZObj::CArray<rational> empty;
	ZObj::CArray<rational> filled;
	filled.Add(rational(7, 1));
	filled.Add(rational(8, 1));
	filled.Add(rational(9, 1));
	ZObj::CArray<rational>& own = const_cast<ZObj::CArray<rational>&>(skew->Angles());
	for (ZObj::CArray<rational>* destination : {&empty, &filled, &own}) {
		skew->GetAngles(*destination);
		EXPECT_TRUE(*destination == found);
	}
	// Setting the object's own list back keeps it.
	skew->SetAngles(skew->Angles(), rational(-1, 8));
	EXPECT_TRUE(skew->Angles() == found);
	EXPECT_EQ(rational(-1, 8), skew->GetMainAngle());
}

TEST(DocumentParams, OldSkewWithoutItsMethodAndUnsafeFileNamesAreRefused)
{
	CPtr<CDocumentParams> params(new CDocumentParams());
	// A skew value with no detection method bit cannot have been found.
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE",
					   Load(oldParams(1, 0, 5, 1).Data, [&](ZObj::CArchive& archive) { params->Serialize(archive); }));
	Load(oldParams(1, 0x10, 5, 1).Data, [&](ZObj::CArchive& archive) { params->Serialize(archive); });
	EXPECT_EQ(5, params->SkewAngles->GetMainAngle().Numerator());
	EXPECT_EQ(0x10u, params->SkewAngles->GetAllAttributes());

	for (const wchar_t* name : {L"../x.aux", L"/etc/passwd", L"C:x.aux", L""}) {
		CPtr<CDocumentParams> hostile(new CDocumentParams());
		hostile->PageSize = ZObj::CSize(1, 1);
		hostile->AuxiliaryFiles.Set(L"key", name);
		const std::vector<ZObj::uint8> bytes = storeParams(*hostile);
		CPtr<CDocumentParams> read(new CDocumentParams());
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", Load(bytes, [&](ZObj::CArchive& archive) { read->Serialize(archive); }));
	}
}

TEST(DocumentParams, ConvertersStoreThePreviewOnlyWhenPresent)
{
	CPtr<Image::CDocumentCoordinateConverters> converters(new Image::CDocumentCoordinateConverters());
	EXPECT_INTERNAL_ERROR(Store([&](ZObj::CArchive& archive) { converters->Serialize(archive); }));
	converters->First = new Image::CIdenticalCoordinatesConverter(ZObj::CSize(4, 4));
	converters->Second = new Image::CIdenticalCoordinatesConverter(ZObj::CSize(4, 4));
	const std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& archive) { converters->Serialize(archive); });
	EXPECT_EQ(0u, converters->GetAllAttributes());
	CPtr<Image::CDocumentCoordinateConverters> back(new Image::CDocumentCoordinateConverters());
	Load(bytes, [&](ZObj::CArchive& archive) { back->Serialize(archive); });
	EXPECT_TRUE(back->Preview.IsNull());
	EXPECT_EQ(ZObj::CSize(4, 4), back->Second->GetTargetSize());
	// A converter slot holding another kind of object is a damaged file.
	CPtr<Image::CSkewAngles> foreign(new Image::CSkewAngles());
	std::vector<ZObj::uint8> forged = Store([&](ZObj::CArchive& archive) {
		archive.SerializeVersion(0);
		archive << ZObj::uint32(0);
		archive.WriteObject(converters->First);
		archive.WriteObject(foreign);
	});
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", Load(forged, [&](ZObj::CArchive& archive) { back->Serialize(archive); }));
}
