#include "../DocumentStore/DocumentStoreTestTools.h"

#include <Image/ImageServices.h>
#include <Image/Services/Core/DocumentStore/ImageDocumentImpl.h>
#include <Image/Services/Core/src/ImageModule.h>

namespace {

using ImageModelTest::Raised;
using ZObj::CPtr;

class ImageDocumentServicesTest : public ::testing::Test {
protected:
	void TearDown() override { Image::ReleaseModuleSingletons(); }
	CPtr<Image::IImageServices> services = ZObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
};

TEST_F(ImageDocumentServicesTest, DocumentsTravelThroughArchives)
{
	DocumentStoreTest::CScratchFolder folder;
	CPtr<Image::CImageDocumentImpl> made(new Image::CImageDocumentImpl());
	made->Create(folder.Path(), DocumentStoreTest::MakeGrayImage(9, 7, 200), nullptr,
				 Image::CImageDocumentImpl::CCreation());
	CPtr<Image::IImageDocument> document = made.Ptr();
	const std::vector<ZObj::uint8> bytes =
		ImageModelTest::Store([&](ZObj::CArchive& archive) { services->SerializeImageDocument(archive, document); });
	EXPECT_EQ(made.Ptr(), document.Ptr());

	CPtr<Image::IImageDocument> loaded;
	ImageModelTest::Load(bytes, [&](ZObj::CArchive& archive) { services->SerializeImageDocument(archive, loaded); });
	ASSERT_NE(nullptr, loaded.Ptr());
	EXPECT_EQ(DocumentStoreTest::Pixels(*made->GetGrayImage()), DocumentStoreTest::Pixels(*loaded->GetGrayImage()));

	// A damaged archive leaves the reference as it was.
	std::vector<ZObj::uint8> damaged(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
	CPtr<Image::IImageDocument> kept = loaded;
	EXPECT_NE("none", Raised([&] {
				  ImageModelTest::Load(
					  damaged, [&](ZObj::CArchive& archive) { services->SerializeImageDocument(archive, kept); });
			  }));
	EXPECT_EQ(loaded.Ptr(), kept.Ptr());
	// Storing nothing is an internal error.
	CPtr<Image::IImageDocument> none;
	EXPECT_EQ("internal", Raised([&] {
				  ImageModelTest::Store(
					  [&](ZObj::CArchive& archive) { services->SerializeImageDocument(archive, none); });
			  }));
}

TEST_F(ImageDocumentServicesTest, DocumentsAreMadeFromARegionWithDefaultOptions)
{
	DocumentStoreTest::CScratchFolder folder;
	CPtr<Image::CImageDocumentImpl> source(new Image::CImageDocumentImpl());
	source->Create(folder.Path(), DocumentStoreTest::MakeColorImage(20, 16, 200), nullptr,
				   Image::CImageDocumentImpl::CCreation());
	auto region = [](int left, int top, int right, int bottom) {
		CPtr<Image::IRegion> made = ZObj::CreateObject<Image::IRegion>("Image.Region");
		made->SetRect(ZObj::CRect(left, top, right, bottom));
		return made;
	};
	// The default options (bitonal page as a TIFF file) without skew finders.
	CPtr<Image::ICreateDocumentMode> options =
		ZObj::CreateObject<Image::ICreateDocumentMode>("Image.CreateDocumentMode");
	options->SetSkewDetectionMethods(0);
	CPtr<Image::IImageDocument> cut = services->CreateImageDocument(source, region(2, 3, 20, 16), options, 0, L"");
	EXPECT_EQ(ZObj::CSize(18, 13), cut->GetImageSize(2));
	EXPECT_EQ(Image::CT_BW, cut->GetBlackWhiteImage()->GetColorType());
	// One pixel beyond the page, before the left edge, a missing source or region.
	EXPECT_EQ("internal",
			  Raised([&] { services->CreateImageDocument(source, region(0, 0, 21, 16), nullptr, 0, L""); }));
	EXPECT_EQ("internal", Raised([&] { services->CreateImageDocument(source, region(-1, 0, 4, 4), nullptr, 0, L""); }));
	EXPECT_EQ("internal", Raised([&] { services->CreateImageDocument(nullptr, region(0, 0, 4, 4), nullptr, 0, L""); }));
	EXPECT_EQ("internal", Raised([&] { services->CreateImageDocument(source, nullptr, nullptr, 0, L""); }));
}

} // namespace
