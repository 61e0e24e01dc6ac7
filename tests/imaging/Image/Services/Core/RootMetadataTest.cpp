#include "ImageModelTestTools.h"

#include <Image/Libraries/ImageIO/Metadata.h>
#include <Image/Services/Core/src/RootMetadata.h>

#include <string>
#include <typeinfo>

using namespace ImageModelTest;
using Image::CMetadataEntry;
using Image::IMetadata;
using Image::IMetadataEntry;
using ZObj::CPtr;
using ZObj::CUnicodeString;
using ZObj::rational;

namespace {

CPtr<IMetadata> newRoot()
{
	return ZObj::CreateObject<IMetadata>("Image.RootMetadata");
}

void setInteger(IMetadata* node, const CUnicodeString& path, ZObj::int64 value,
				Image::TMetadataEntryType type = Image::MET_Short)
{
	CPtr<IMetadataEntry> entry(new CMetadataEntry());
	entry->SetInteger(value, type);
	node->SetEntry(path, entry);
}

void setRational(IMetadata* node, const CUnicodeString& path, rational value,
				 Image::TMetadataEntryType type = Image::MET_Rational)
{
	CPtr<IMetadataEntry> entry(new CMetadataEntry());
	entry->SetRational(value, type);
	node->SetEntry(path, entry);
}

void setText(IMetadata* node, const CUnicodeString& path, const wchar_t* text)
{
	CPtr<IMetadataEntry> entry(new CMetadataEntry());
	entry->SetString(text, Image::MET_Ascii);
	node->SetEntry(path, entry);
}

void setDouble(IMetadata* node, const CUnicodeString& path, double value)
{
	CPtr<IMetadataEntry> entry(new CMetadataEntry());
	entry->SetDouble(value, Image::MET_Double);
	node->SetEntry(path, entry);
}

CUnicodeString exif(int tag)
{
	return CUnicodeString(L"/ifd/exif/") + Image::FormatMetadataTagId(tag);
}

ZObj::int64 integerOf(const CPtr<IMetadataEntry>& entry)
{
	ZObj::int64 value = -999;
	EXPECT_FALSE(entry.IsNull());
	if (!entry.IsNull()) {
		EXPECT_TRUE(entry->GetInteger(value));
	}
	return value;
}

rational rationalOf(const CPtr<IMetadataEntry>& entry)
{
	rational value(-999, 1);
	EXPECT_FALSE(entry.IsNull());
	if (!entry.IsNull()) {
		EXPECT_TRUE(entry->GetRational(value));
	}
	return value;
}

} // namespace

TEST(RootMetadata, RoundTripsThroughArchives)
{
	CPtr<IMetadata> root = newRoot();
	setInteger(root, L"/ifd/{id=274}", 3);
	setText(root, L"/ifd/{id=271}", L"Canon");
	setRational(root, exif(37386), rational(35, 1));
	setDouble(root, L"System.Photo.Brightness", -1.5);
	const std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& archive) { archive.WriteObject(root); });
	CPtr<IMetadata> back;
	Load(bytes, [&](ZObj::CArchive& archive) { archive.ReadObject(back); });
	ASSERT_FALSE(back.IsNull());
	EXPECT_NE(nullptr, dynamic_cast<Image::CRootMetadata*>(back.Ptr()));
	EXPECT_EQ(3, integerOf(back->GetEntry(L"orientation")));
	EXPECT_EQ(rational(-3, 2), rationalOf(back->GetEntry(L"exif.brightness")));

	// The object record is the class name and then the plain node record of the same content.
	CPtr<IMetadata> plain(new Image::CMetadata());
	plain->CopyFrom(back);
	const std::vector<ZObj::uint8> plainBytes = Store([&](ZObj::CArchive& archive) { plain->Serialize(archive); });
	const std::string className = "Image.RootMetadata";
	ASSERT_EQ(1 + className.size() + plainBytes.size(), bytes.size());
	EXPECT_EQ(className.size(), bytes[0]);
	EXPECT_EQ(className, std::string(bytes.begin() + 1, bytes.begin() + 1 + className.size()));
	CPtr<IMetadata> reread(new Image::CMetadata());
	Load(std::vector<ZObj::uint8>(bytes.begin() + 1 + className.size(), bytes.end()),
		 [&](ZObj::CArchive& archive) { reread->Serialize(archive); });
	EXPECT_EQ(3, integerOf(reread->GetEntry(L"ifd/{id=274}")));
	EXPECT_EQ(rational(35, 1), rationalOf(reread->GetEntry(L"ifd/exif/{id=37386}")));

	// Every truncation of the archive is refused as bad data.
	for (std::size_t size = 0; size < bytes.size(); size++) {
		std::vector<ZObj::uint8> part(bytes.begin(), bytes.begin() + size);
		CPtr<IMetadata> partial;
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", Load(part, [&](ZObj::CArchive& archive) { archive.ReadObject(partial); }))
			<< size;
	}
}

TEST(RootMetadata, DerivedValueChains)
{
	CPtr<IMetadata> root = newRoot();
	// Orientation: the tag qualifies as an integer, so an out-of-range value ends the chain.
	setInteger(root, L"/ifd/{id=274}", 9);
	setInteger(root, L"System.Photo.Orientation", 1);
	EXPECT_TRUE(root->GetEntry(L"orientation").IsNull());
	setText(root, L"/ifd/{id=274}", L"left");
	EXPECT_EQ(1, integerOf(root->GetEntry(L"orientation")));

	// Light source: EXIF 2.2 codes and 255 only.
	const struct {
		int Value;
		bool Answered;
	} lightSources[] = {{0, true}, {4, true}, {5, false}, {9, true}, {16, false}, {24, true}, {25, false}, {255, true}};
	for (const auto& row : lightSources) {
		setInteger(root, exif(37384), row.Value);
		EXPECT_EQ(row.Answered, !root->GetEntry(L"exif.lightSource").IsNull()) << row.Value;
	}

	// Floating property values become fresh rationals.
	setDouble(root, L"System.Photo.Brightness", -1.5);
	CPtr<IMetadataEntry> brightness = root->GetEntry(L"exif.brightness");
	EXPECT_EQ(Image::MET_SRational, brightness->GetType());
	EXPECT_EQ(rational(-3, 2), rationalOf(brightness));
	EXPECT_TRUE(root->GetEntry(L"System.Photo.Brightness")->GetType() == Image::MET_Double);
	setDouble(root, L"System.Photo.FocalLength", 3.14159265358979);
	const rational pi = rationalOf(root->GetEntry(L"exif.focalLength"));
	EXPECT_EQ(103993, pi.Numerator());
	EXPECT_EQ(33102, pi.Denominator());
	// A negative or huge value no unsigned rational can hold does not qualify.
	setDouble(root, L"System.Photo.SubjectDistance", -2.0);
	EXPECT_TRUE(root->GetEntry(L"exif.subjectDistance").IsNull());
	setDouble(root, L"System.Photo.SubjectDistance", 1e12);
	EXPECT_TRUE(root->GetEntry(L"exif.subjectDistance").IsNull());

	// Focal-plane resolutions per inch.
	setRational(root, exif(41486), rational(300, 1));
	rational x = rationalOf(root->GetEntry(L"exif.focalPlaneXResolution"));
	EXPECT_EQ(300, x.Numerator());
	EXPECT_EQ(1, x.Denominator());
	setInteger(root, exif(41488), 3);
	x = rationalOf(root->GetEntry(L"exif.focalPlaneXResolution"));
	EXPECT_EQ(76200, x.Numerator());
	EXPECT_EQ(100, x.Denominator());
	setInteger(root, exif(41488), 2);
	EXPECT_EQ(rational(300, 1), rationalOf(root->GetEntry(L"exif.focalPlaneXResolution")));

	// Flash: any integer value; maker and model as text.
	setInteger(root, L"/xmp/Flash/Fired", 7);
	EXPECT_EQ(7, integerOf(root->GetEntry(L"exif.flashPresence")));
	setText(root, L"/xmp/Make", L"Maker");
	CUnicodeString maker;
	EXPECT_TRUE(root->GetEntry(L"manufacturerInformation")->GetString(maker));
	EXPECT_TRUE(maker == L"Maker");
}

TEST(RootMetadata, PhotoDecision)
{
	struct CCase {
		const wchar_t* Maker;
		const wchar_t* Model;
		bool ExifNode;
		int ExifTag;
		int GpsTags;
		int SourceFormat;
		bool PhotoProperty;
		bool Photo;
	};
	const CCase cases[] = {
		{L"Canon", L"Canon EOS 5D", true, 0, 0, 0, false, true},
		{L"Canon", L"Canon EOS 5D", false, 0, 0, 0, false, false},
		{L"Canon", L"Canon EOS 5D", false, 0, 0, 14, true, true},
		{L"Canon", L"CanoScan LiDE 300", true, 33434, 0, 0, false, false},
		{L"HP", L"SCANJET 5590", true, 33434, 0, 0, false, true},
		{L"HP", L"Scanjet 5590", true, 33434, 0, 0, false, false},
		{L"NIKON CORPORATION", L"NIKON D750", true, 0, 0, 0, false, true},
		{L"", L"", true, 34869, 0, 0, false, true},
		{L"", L"", true, 0, 3, 0, false, false},
		{L"", L"", true, 0, 4, 0, false, true},
		{L"", L"", false, 0, 0, 13, true, false},
		{L"", L"", false, 0, 0, 0, false, false},
	};
	for (const CCase& row : cases) {
		CPtr<IMetadata> root = newRoot();
		if (row.Maker[0] != 0) {
			setText(root, L"/ifd/{id=271}", row.Maker);
			setText(root, L"/ifd/{id=272}", row.Model);
		}
		if (row.ExifNode) {
			root->SetEntry(L"/ifd/exif/placeholder", CPtr<IMetadataEntry>(new CMetadataEntry()));
		}
		if (row.ExifTag != 0) {
			setInteger(root, exif(row.ExifTag), 1);
		}
		// GPS tags 1, 2 and 4 (three) leave the position incomplete; all four complete it.
		const int gpsTags[] = {1, 2, 4, 3};
		for (int i = 0; i < row.GpsTags; i++) {
			setInteger(root, CUnicodeString(L"/ifd/gps/") + Image::FormatMetadataTagId(gpsTags[i]), 1);
		}
		if (row.SourceFormat != 0) {
			setInteger(root, L"img/sourceFileFormat", row.SourceFormat, Image::MET_SLong);
		}
		if (row.PhotoProperty) {
			setText(root, L"System.Photo.WhiteBalanceText", L"auto");
		}
		EXPECT_EQ(row.Photo ? 1 : 0, integerOf(root->GetEntry(L"isPhoto"))) << row.Maker << " " << row.Model;
	}

	// A stored answer wins over the tables.
	CPtr<IMetadata> root = newRoot();
	setText(root, L"/ifd/{id=271}", L"Apple");
	setText(root, L"/ifd/{id=272}", L"iPhone 7");
	setInteger(root, exif(33434), 1);
	EXPECT_EQ(1, integerOf(root->GetEntry(L"isPhoto")));
	setInteger(root, L"isPhoto", 0);
	EXPECT_EQ(0, integerOf(root->GetEntry(L"isPhoto")));
}

TEST(RootMetadata, PhotoPropertyKeysOfThePropertyStyleFormat)
{
	// Without EXIF or device evidence, source format 14 is a photo when any photo property key is present.
	struct CCase {
		const wchar_t* Key;
		bool Photo;
	};
	const CCase cases[] = {
		{L"System.Photo.Aperture", true},
		{L"System.Photo.FocalLengthInFilm", true},
		{L"System.Photo.WhiteBalanceText", true},
		{L"System.Photo.Unknown", false},
		{L"/ifd/xmp/Brightness", true},
		{L"/ifd/xmp/Fnumber", true},
		{L"/ifd/xmp/FNumber", false},
		{L"/ifd/xmp/WhiteBalance", true},
		{L"/xmp/ExposureBiasValue", true},
		{L"/xmp/Fnumber", true},
		{L"/xmp/ISOSpeedRatings", true},
		{L"/xmp/Make", false},
	};
	for (const CCase& row : cases) {
		CPtr<IMetadata> root = newRoot();
		setInteger(root, L"img/sourceFileFormat", 14, Image::MET_SLong);
		setInteger(root, row.Key, 1);
		EXPECT_EQ(row.Photo ? 1 : 0, integerOf(root->GetEntry(L"isPhoto"))) << "case " << (&row - cases);
	}
}

TEST(RootMetadata, TextLayerAndEmptyRoot)
{
	CPtr<IMetadata> root = newRoot();
	const wchar_t* derived[] = {L"orientation",
								L"exif.brightness",
								L"exif.subjectDistance",
								L"exif.lightSource",
								L"exif.flashPresence",
								L"exif.focalLength",
								L"exif.focalPlaneXResolution",
								L"exif.focalPlaneYResolution",
								L"manufacturerInformation",
								L"modelInformation"};
	for (const wchar_t* key : derived) {
		EXPECT_TRUE(root->GetEntry(key).IsNull()) << key;
	}
	EXPECT_EQ(0, integerOf(root->GetEntry(L"isPhoto")));
	EXPECT_EQ(0, integerOf(root->GetEntry(L"isPDFWithTextLayer")));
	EXPECT_EQ(Image::MET_Short, root->GetEntry(L"isPDFWithTextLayer")->GetType());

	setInteger(root, L"img/sourceFileFormat", 8, Image::MET_SLong);
	setInteger(root, L"img/hasTextLayer", 0);
	EXPECT_EQ(0, integerOf(root->GetEntry(L"isPDFWithTextLayer")));
	setInteger(root, L"img/hasTextLayer", 1);
	EXPECT_EQ(1, integerOf(root->GetEntry(L"isPDFWithTextLayer")));
	setInteger(root, L"img/sourceFileFormat", 9, Image::MET_SLong);
	EXPECT_EQ(0, integerOf(root->GetEntry(L"isPDFWithTextLayer")));
	// A stored entry named like a derived key is never returned by the root.
	setInteger(root, L"orientation", 3);
	EXPECT_TRUE(root->GetEntry(L"orientation").IsNull());
}

TEST(RootMetadata, CopiesReadEntriesThroughTheRoot)
{
	// A copy asks the root for each listed name, so a stored entry named like a derived key comes out as
	// the root answers it, and one the root cannot derive is left out.
	CPtr<IMetadata> root = newRoot();
	setInteger(root, L"/ifd/{id=274}", 6);
	setInteger(root, L"orientation", 3);
	setInteger(root, L"isPhoto", 0);
	setInteger(root, L"manufacturerInformation", 1);
	CPtr<IMetadata> copy(new Image::CMetadata());
	copy->CopyFrom(root);
	EXPECT_EQ(6, integerOf(copy->GetEntry(L"orientation")));
	EXPECT_EQ(0, integerOf(copy->GetEntry(L"isPhoto")));
	EXPECT_TRUE(copy->GetEntry(L"manufacturerInformation").IsNull());
	EXPECT_EQ(6, integerOf(copy->GetEntry(L"ifd/{id=274}")));
	EXPECT_NE(root->GetEntry(L"ifd/{id=274}").Ptr(), copy->GetEntry(L"ifd/{id=274}").Ptr());
	// Dereferenced outside typeid: Clang warns when its operand calls a function.
	const CPtr<IMetadata> child = copy->GetMetadata(L"ifd");
	const IMetadata& childNode = *child.Ptr();
	EXPECT_EQ(typeid(Image::CMetadata), typeid(childNode));

	// Children of a root are plain nodes, which answer no derived keys.
	setInteger(root, L"sub/ifd/{id=274}", 6);
	EXPECT_TRUE(root->GetMetadata(L"sub")->GetEntry(L"orientation").IsNull());
}
