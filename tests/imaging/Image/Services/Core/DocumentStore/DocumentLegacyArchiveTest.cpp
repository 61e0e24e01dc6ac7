#include "DocumentStoreTestTools.h"

#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Image/PropertySet.h>
#include <Image/Services/Core/DocumentStore/ImageDocumentImpl.h>
#include <Image/Services/Core/src/ImageInfoImpl.h>
#include <Image/Services/Core/src/ImageModule.h>
#include <Image/Services/Core/src/LegacyInfo.h>

#include <cstring>

using DocumentStoreTest::Pixels;
using Image::CImageDocumentImpl;
using ZObj::CPtr;
using ZObj::CSize;

namespace {

// An archive of the old inline form, built by hand: version 0, the property set, the bitonal rows, then the
// raw colour and preview rows the attributes announce.
struct CInlineArchive {
	ZObj::uint32 Attributes = 0;
	CSize Page = CSize(12, 7);
	int Resolution = 200;
	CSize Preview = CSize(6, 4);
	bool WithColorInfo = true;
	bool WithPreviewInfo = true;
	int ColorVerticalResolution = 200;
	ZObj::int32 ForcedCount = -5;
	CSize ForcedDeskewTarget = CSize(-1, -1);
	ZObj::rational Rotation;
	CPtr<Image::IImage> Bitonal = DocumentStoreTest::MakeBitonalImage(12, 7, 200);
	CPtr<Image::IImage> Color = DocumentStoreTest::MakeColorImage(12, 7, 200);
	CPtr<Image::IImage> Gray = DocumentStoreTest::MakeGrayImage(6, 4, 50);

	std::vector<ZObj::uint8> Bytes() const
	{
		return ImageModelTest::Store([&](ZObj::CArchive& archive) {
			archive.SerializeVersion(0);
			CPtr<IPropertySet> properties = ZObj::CreateObject<IPropertySet>("Properties.StandalonePropertySet");
			CPtr<ImageLegacy::CDocumentParams> old(new ImageLegacy::CDocumentParams());
			old->ChangeAttributes(0, Attributes);
			for (CSize& size : old->Sizes) {
				size = Page;
			}
			if (Rotation.Numerator() != 0) {
				old->Sizes[0] = CSize(Page.cy, Page.cx);
				old->Sizes[3] = CSize(Page.cy, Page.cx);
				old->Ratio1 = Rotation;
			}
			if (ForcedDeskewTarget.cx >= 0) {
				old->Sizes[7] = ForcedDeskewTarget;
			}
			properties->SetProperty(L"DocumentParams", old);
			properties->SetProperty(L"RleImageInfo", CPtr<Image::CImageInfo>(new Image::CImageInfo(
														 Page.cx, Page.cy, Resolution, Resolution)));
			if ((Attributes & 0x1) != 0 && WithColorInfo) {
				properties->SetProperty(L"ColorImageInfo", CPtr<Image::CImageInfo>(new Image::CImageInfo(
															   Page.cx, Page.cy, Resolution, ColorVerticalResolution)));
			}
			if ((Attributes & 0x2) != 0 && WithPreviewInfo) {
				// Preview resolutions may differ.
				properties->SetProperty(L"PreviewImageInfo",
										CPtr<Image::CImageInfo>(new Image::CImageInfo(Preview.cx, Preview.cy, 50, 60)));
			}
			CPtr<Image::IRegion> kept = ZObj::CreateObject<Image::IRegion>("Image.Region");
			kept->SetRect(ZObj::CRect(1, 2, 3, 4));
			properties->SetProperty(L"kept", kept);
			properties->Serialize(archive);
			CPtr<Image::IRLEImageReader> rows = Bitonal->GetImageReader<Image::IRLEImageReader>();
			for (int y = 0; y < Page.cy; y++) {
				const Image::CRleStroke* line = rows->GetLine(y);
				int count = 1;
				while (!Image::IsRleTerminator(line[count - 1])) {
					count++;
				}
				archive << (ForcedCount != -5 && y == 2 ? ForcedCount : count);
				archive.Write(line, count * 4);
				rows->ReleaseLine(y);
			}
			if ((Attributes & 0x1) != 0) {
				writeRaw(archive,
						 (Attributes & 0x8) != 0 ? *Color : *DocumentStoreTest::MakeGrayImage(Page.cx, Page.cy, 200));
			}
			if ((Attributes & 0x2) != 0) {
				writeRaw(archive, *Gray);
			}
		});
	}

	static void writeRaw(ZObj::CArchive& archive, const Image::IImage& image)
	{
		CPtr<Image::IImageInfo> info = image.GetImageInfo();
		const bool color = image.GetColorType() == Image::CT_RGB;
		for (int y = 0; y < info->GetHeight(); y++) {
			if (color) {
				CPtr<Image::IRGBImageReader> reader = image.GetImageReader<Image::IRGBImageReader>();
				archive.Write(reader->GetLine(y), info->GetWidth() * 3);
				reader->ReleaseLine(y);
			} else {
				CPtr<Image::IGrayImageReader> reader = image.GetImageReader<Image::IGrayImageReader>();
				archive.Write(reader->GetLine(y), info->GetWidth());
				reader->ReleaseLine(y);
			}
		}
	}
};

CPtr<CImageDocumentImpl> unpack(const std::vector<ZObj::uint8>& bytes)
{
	CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
	ImageModelTest::Load(bytes, [&](ZObj::CArchive& archive) { document->UnpackFromArchive(archive); });
	return document;
}

// Raw rows are read through the image services, which start the library: it is stopped after each test.
class LegacyInlineArchive : public ::testing::Test {
protected:
	void TearDown() override { Image::ReleaseModuleSingletons(); }
};

} // namespace

TEST_F(LegacyInlineArchive, RestoresPagesPropertiesAndConverters)
{
	struct CCase {
		const char* Name;
		ZObj::uint32 Attributes;
		Image::TColorType Type;
	};
	const CCase cases[] = {{"bitonal only", 0, Image::CT_BW},
						   {"colour rows", 0x1 | 0x8 | 0x100, Image::CT_RGB},
						   {"grey rows", 0x1, Image::CT_Gray},
						   {"grey preview", 0x2, Image::CT_BW}};
	for (const CCase& test : cases) {
		SCOPED_TRACE(test.Name);
		CInlineArchive legacy;
		legacy.Attributes = test.Attributes;
		CPtr<CImageDocumentImpl> document = unpack(legacy.Bytes());
		ASSERT_TRUE(document->IsOpened());
		EXPECT_EQ(test.Type, document->GetImageColorType());
		EXPECT_EQ(Pixels(*legacy.Bitonal), Pixels(*document->GetBlackWhiteImage()));
		if ((test.Attributes & 0x8) != 0) {
			// Colour is kept as luminance and chroma: within rounding of the source.
			const std::vector<int> source = Pixels(*legacy.Color);
			const std::vector<int> restored = Pixels(*document->GetImage());
			ASSERT_EQ(source.size(), restored.size());
			for (size_t i = 0; i < source.size(); i++) {
				EXPECT_NEAR(source[i], restored[i], 3) << i;
			}
		}
		EXPECT_EQ((test.Attributes & 0x100) != 0, document->IsPhoto());
		EXPECT_EQ(200, document->GetResolution());
		// The four entries of the form are gone; the others stay.
		EXPECT_TRUE(document->GetProperty(L"DocumentParams").IsNull());
		EXPECT_TRUE(document->GetProperty(L"RleImageInfo").IsNull());
		EXPECT_FALSE(document->GetProperty(L"kept").IsNull());
		EXPECT_TRUE(document->Params().HasAttribute(Image::DA_ComponentsAsTiff));
		if ((test.Attributes & 0x2) != 0) {
			ASSERT_FALSE(document->GetPreviewImage().IsNull());
			EXPECT_EQ(Pixels(*legacy.Gray), Pixels(*document->GetPreviewImage()));
			EXPECT_EQ(CSize(6, 4), document->GetImageSize(3));
		}
		// Packed again, it is today's form.
		const std::vector<ZObj::uint8> packed =
			ImageModelTest::Store([&](ZObj::CArchive& archive) { document->PackToArchive(archive); });
		EXPECT_EQ(Pixels(*document->GetBlackWhiteImage()), Pixels(*unpack(packed)->GetBlackWhiteImage()));
	}
	// An old quarter turn becomes the converter from the source image to the page.
	CInlineArchive turned;
	turned.Rotation = ZObj::rational(90, 1);
	CPtr<CImageDocumentImpl> document = unpack(turned.Bytes());
	EXPECT_EQ(CSize(7, 12), document->GetImageSize(0));
	EXPECT_EQ(CSize(12, 7), document->GetImageSize(2));
}

TEST_F(LegacyInlineArchive, FuzzSeedOfTheFormRestores)
{
	// The seed is written by tests/fuzz/make_seeds.py from its own description of the form.
	const std::string path = std::string(LECTRA_TEST_DATA_DIR) + "/../fuzz/corpus/docarchive/legacy-inline";
	const std::vector<ZObj::uint8> bytes =
		DocumentStoreTest::ReadBytes(ZObj::CUnicodeString(path.c_str(), -1, ZObj::CP_UTF8_));
	ASSERT_FALSE(bytes.empty()) << path;
	CPtr<CImageDocumentImpl> document = unpack(bytes);
	EXPECT_EQ(CSize(8, 4), document->GetImageSize(2));
	EXPECT_EQ(Image::CT_BW, document->GetImageColorType());
}

TEST_F(LegacyInlineArchive, DamagedFormsAreRefused)
{
	std::vector<std::pair<const char*, CInlineArchive>> cases;
	CInlineArchive noColorInfo;
	noColorInfo.Attributes = 0x1;
	noColorInfo.WithColorInfo = false;
	cases.push_back({"colour announced without its info", noColorInfo});
	CInlineArchive unequal;
	unequal.Attributes = 0x1;
	unequal.ColorVerticalResolution = 300;
	cases.push_back({"colour resolutions differ", unequal});
	CInlineArchive noPreview;
	noPreview.Attributes = 0x2;
	noPreview.WithPreviewInfo = false;
	cases.push_back({"preview announced without its info", noPreview});
	for (ZObj::int32 count : {0, -1, 1000000}) {
		CInlineArchive badCount;
		badCount.ForcedCount = count;
		cases.push_back({"row count", badCount});
	}
	CInlineArchive otherPage;
	otherPage.ForcedDeskewTarget = CSize(13, 7);
	cases.push_back({"page size other than the bitonal rows", otherPage});
	CInlineArchive oddTurn;
	oddTurn.Rotation = ZObj::rational(180, 1);
	cases.push_back({"half turn between transposed sizes", oddTurn});
	for (const auto& entry : cases) {
		SCOPED_TRACE(entry.first);
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", unpack(entry.second.Bytes()));
	}
	// Cut anywhere in the rows: an error, never a read past the bytes.
	CInlineArchive colour;
	colour.Attributes = 0x1 | 0x8 | 0x2;
	const std::vector<ZObj::uint8> whole = colour.Bytes();
	for (size_t cut = whole.size() - 1; cut > whole.size() - 400; cut -= 37) {
		const std::vector<ZObj::uint8> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
		EXPECT_NE("none", ImageModelTest::Raised([&] { unpack(part); })) << cut;
	}
}
