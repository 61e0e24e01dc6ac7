#include "ImageModelTestTools.h"
#include "TestPropertySet.h"

#include <Image/ImageFiles.h>
#include <Image/ImageInfoEditor.h>
#include <Image/Libraries/ImageIO/Metadata.h>
#include <Image/Services/Core/src/ImageWrappers.h>
#include <Image/Services/Core/src/MemoryImage.h>

#include <cstdint>

using namespace ImageModelTest;
using namespace Image;
using ZObj::CPtr;

TEST(MemoryImage, StridesAndAlignment)
{
	const struct {
		bool Color;
		int Width;
		int Alignment;
		int Stride;
	} cases[] = {{false, 5, 4, 8}, {true, 5, 4, 16},   {false, 5, 1, 5},
				 {true, 5, 1, 15}, {false, 3, 16, 16}, {true, 17, 16, 64}};
	for (const auto& row : cases) {
		CPtr<IImage> image;
		int stride = 0;
		if (row.Color) {
			CPtr<CMemoryRGBImage> rgb(new CMemoryRGBImage(row.Width, 3, 300, row.Alignment));
			stride = rgb->GetStride();
			image = rgb.Ptr();
		} else {
			CPtr<CMemoryGrayImage> gray(new CMemoryGrayImage(row.Width, 3, 300, row.Alignment));
			stride = gray->GetStride();
			image = gray.Ptr();
		}
		EXPECT_EQ(row.Stride, stride);
		CPtr<IImageReader> reader = image->GetReader();
		const unsigned char* line0 = nullptr;
		const unsigned char* line1 = nullptr;
		if (row.Color) {
			line0 = reinterpret_cast<const unsigned char*>(dynamic_cast<IRGBImageReader*>(reader.Ptr())->GetLine(0));
			line1 = reinterpret_cast<const unsigned char*>(dynamic_cast<IRGBImageReader*>(reader.Ptr())->GetLine(1));
		} else {
			line0 = dynamic_cast<IGrayImageReader*>(reader.Ptr())->GetLine(0);
			line1 = dynamic_cast<IGrayImageReader*>(reader.Ptr())->GetLine(1);
		}
		EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(line0) % row.Alignment);
		EXPECT_EQ(row.Stride, line1 - line0);
	}
	EXPECT_INTERNAL_ERROR(CMemoryGrayImage(0, 1, 0, 1));
	EXPECT_INTERNAL_ERROR(CMemoryGrayImage(1, 1, 0, 0));
	CPtr<CImageInfo> open(new CImageInfo(-1, 5, 0, 0));
	EXPECT_INTERNAL_ERROR(CMemoryGrayImage(open, 4));
	// A block whose size does not fit 32 bits is a memory failure, not a wrapped size.
	EXPECT_EQ("memory", Raised([] { CMemoryRGBImage(30000, 30000, 0, 4); }));
}

TEST(MemoryImage, OverTheCallersBlock)
{
	std::vector<CRGBColor> block(6);
	CPtr<CMemoryRGBImage> image(new CMemoryRGBImage(3, 2, 0, block.data()));
	EXPECT_EQ(9, image->GetStride());
	image->GetImageWriter<IRGBImageWriter>()->GetLine(1)[2] = CRGBColor{7, 8, 9};
	EXPECT_EQ(9, block[5].Red);
	EXPECT_INTERNAL_ERROR(CMemoryGrayImage(3, 2, 0, static_cast<void*>(nullptr)));
}

TEST(ImageFiles, SeeksAndTemporaryNames)
{
	const std::vector<ZObj::uint8> bytes(10, 0);
	ZObj::CMemoryFile file(bytes.data(), 10);
	file.SetFileName(L"ten.bin");
	EXPECT_TRUE(IsSeekTargetInside(file, 9, 0));
	EXPECT_FALSE(IsSeekTargetInside(file, 10, 0));
	EXPECT_FALSE(IsSeekTargetInside(file, 0, 2));
	EXPECT_TRUE(IsSeekTargetInside(file, -1, 2));
	EXPECT_INTERNAL_ERROR(IsSeekTargetInside(file, 0, 3));
	CheckedSeek(file, 4, 0);
	CheckedSeek(file, 2, 1);
	EXPECT_EQ(6, file.GetPosition());
	EXPECT_CHECK_ERROR("ERR_IMAGE_INVALID_IMAGE_FILE", CheckedSeek(file, -7, 1));
	EXPECT_EQ(6, file.GetPosition());

	ZObj::CUnicodeString first;
	ZObj::CUnicodeString second;
	MakeTempFileName(first, L"/some/folder", L"tmp");
	MakeTempFileName(second, L"", L"");
	EXPECT_EQ(0, first.Find(L"/some/folder/"));
	EXPECT_EQ(first.Length() - 4, first.Find(L".tmp"));
	EXPECT_EQ(-1, second.Find(L'/'));
	EXPECT_EQ(-1, second.Find(L'.'));
	EXPECT_FALSE(first == second);
}

TEST(MemoryImage, ReadersOrOneWriter)
{
	CPtr<IImage> image(new CMemoryGrayImage(4, 3, 0, 4));
	{
		CPtr<IGrayImageWriter> writer = image->GetImageWriter<IGrayImageWriter>();
		for (int y = 0; y < 3; y++) {
			CGrayColor* line = writer->GetLine(y);
			for (int x = 0; x < 4; x++) {
				line[x] = static_cast<CGrayColor>(10 * y + x);
			}
			writer->ReleaseLine(y);
		}
		EXPECT_INTERNAL_ERROR(image->GetWriter());
		EXPECT_INTERNAL_ERROR(image->GetReader());
		EXPECT_INTERNAL_ERROR(writer->SetTruncated(0));
		EXPECT_INTERNAL_ERROR(writer->GetLine(3));
	}
	CPtr<IGrayImageReader> first = image->GetImageReader<IGrayImageReader>();
	CPtr<IGrayImageReader> second = image->GetImageReader<IGrayImageReader>();
	EXPECT_EQ(21, first->GetLine(2)[1]);
	EXPECT_INTERNAL_ERROR(first->GetLine(-1));
	EXPECT_INTERNAL_ERROR(first->GetLine(3));
	second->ReleaseLine(0);
	EXPECT_INTERNAL_ERROR(image->GetWriter());
	first.Release();
	EXPECT_INTERNAL_ERROR(image->GetWriter());
	second.Release();
	EXPECT_NE(nullptr, image->GetWriter().Ptr());
	EXPECT_FALSE(image->IsTruncated());

	// The reader keeps its image alive.
	CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	image.Release();
	EXPECT_EQ(3, reader->GetLine(0)[3]);
}

TEST(MemoryImage, CopiesThePropertiesOfTheCallersInformation)
{
	CPtr<CImageInfo> info(new CImageInfo(2, 2, 200, 100));
	CPtr<ImageModelTest::CTestPropertySet> set(new ImageModelTest::CTestPropertySet());
	ImageModelTest::SetValues(set, {4});
	info->SetProperties(set);
	CPtr<IImage> image(new CMemoryRGBImage(info, 1));
	EXPECT_NE(set.Ptr(), image->GetImageInfo()->GetProperties().Ptr());
	EXPECT_EQ(100, image->GetImageInfo()->GetVerticalResolution());
}

TEST(GrayBufferedImage, ReadsTheCallersBuffer)
{
	std::vector<CGrayColor> buffer(80);
	for (std::size_t i = 0; i < buffer.size(); i++) {
		buffer[i] = static_cast<CGrayColor>(i);
	}
	CPtr<IImage> image(new CGrayBufferedImage(buffer.data(), 7, 10, 8, 300));
	CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	EXPECT_EQ(buffer.data() + 24, reader->GetLine(3));
	EXPECT_EQ(image->GetReader().Ptr(), image->GetReader().Ptr());
	EXPECT_INTERNAL_ERROR(reader->GetLine(-1));
	EXPECT_INTERNAL_ERROR(reader->GetLine(10));
	EXPECT_INTERNAL_ERROR(image->GetWriter());
	reader->ReleaseLine(5);
	EXPECT_EQ(7, image->GetImageInfo()->GetWidth());
	EXPECT_EQ(10, image->GetImageInfo()->GetHeight());
	EXPECT_EQ(300, image->GetImageInfo()->GetHorizontalResolution());
	EXPECT_EQ(300, image->GetImageInfo()->GetVerticalResolution());

	EXPECT_NE(nullptr, CPtr<IImage>(new CGrayBufferedImage(buffer.data(), 8, 10, 8, 1)).Ptr());
	EXPECT_INTERNAL_ERROR(CGrayBufferedImage(buffer.data(), 8, 10, 7, 300));
	EXPECT_INTERNAL_ERROR(CGrayBufferedImage(buffer.data(), 7, 10, 8, 0));
	EXPECT_INTERNAL_ERROR(CGrayBufferedImage(nullptr, 7, 10, 8, 300));
	EXPECT_INTERNAL_ERROR(CGrayBufferedImage(buffer.data(), 0, 10, 8, 300));
}

TEST(ImageWithModifiedInfo, SharesPixelsNotInformation)
{
	CPtr<CImageInfo> info(new CImageInfo(3, 2, 200, 200));
	CPtr<ImageModelTest::CTestPropertySet> set(new ImageModelTest::CTestPropertySet());
	info->SetProperties(set);
	info->SetMetadata(ZObj::CreateObject<IMetadata>("Image.RootMetadata"));
	CPtr<CMemoryGrayImage> source(new CMemoryGrayImage(info, 1));
	{
		CPtr<IGrayImageWriter> writer = source->GetImageWriter<IGrayImageWriter>();
		writer->GetLine(1)[2] = 77;
	}
	CPtr<CImageWithModifiedInfo> wrapper(new CImageWithModifiedInfo(source));
	EXPECT_EQ(CT_Gray, wrapper->GetColorType());
	EXPECT_EQ(source->GetImageInfo()->GetMetadata().Ptr(), wrapper->GetImageInfo()->GetMetadata().Ptr());
	EXPECT_EQ(source->GetImageInfo()->GetProperties().Ptr(), wrapper->GetImageInfo()->GetProperties().Ptr());
	EXPECT_EQ(77, wrapper->GetImageReader<IGrayImageReader>()->GetLine(1)[2]);

	wrapper->SetResolution(300);
	EXPECT_EQ(300, wrapper->GetImageInfo()->GetHorizontalResolution());
	EXPECT_EQ(200, source->GetImageInfo()->GetHorizontalResolution());

	CPtr<CImageInfo> wider(new CImageInfo(4, 2, 0, 0));
	EXPECT_INTERNAL_ERROR(wrapper->SetImageInfo(wider));
	EXPECT_EQ(300, wrapper->GetImageInfo()->GetVerticalResolution());
	EXPECT_INTERNAL_ERROR(wrapper->SetImageInfo(nullptr));
	CPtr<CImageInfo> same(new CImageInfo(3, 2, 1, 1));
	wrapper->SetImageInfo(same);
	EXPECT_EQ(same.Ptr(), wrapper->GetImageInfo().Ptr());

	// Writing through the wrapper follows the source's rules.
	CPtr<IImageReader> reader = source->GetReader();
	EXPECT_INTERNAL_ERROR(wrapper->GetWriter());
	reader.Release();

	// An attached object lives as long as the wrapper.
	CPtr<CImageInfo> attached(new CImageInfo());
	wrapper->AttachObject(attached);
	EXPECT_EQ(2, attached->RefCount());
	wrapper.Release();
	EXPECT_EQ(1, attached->RefCount());
	EXPECT_INTERNAL_ERROR(CImageWithModifiedInfo(nullptr));
}

TEST(ImageInfoEditor, DerivedImagesAndInPlaceChanges)
{
	CPtr<IImageInfoEditor> editor = ZObj::CreateObject<IImageInfoEditor>("Image.ImageInfoEditor");
	CPtr<IImage> image(new CMemoryGrayImage(200, 100, 0, 1));
	editor->SetResolution(CPtr<IImageInfo>(image->GetImageInfo()), 200);

	CPtr<IImage> derived = editor->SetImageHorizontalResolution(image, 300);
	EXPECT_EQ(300, derived->GetImageInfo()->GetHorizontalResolution());
	EXPECT_EQ(200, derived->GetImageInfo()->GetVerticalResolution());
	EXPECT_EQ(200, image->GetImageInfo()->GetHorizontalResolution());
	derived = editor->SetImageVerticalResolution(image, 150);
	EXPECT_EQ(200, derived->GetImageInfo()->GetHorizontalResolution());
	EXPECT_EQ(150, derived->GetImageInfo()->GetVerticalResolution());

	// One entry set on an image without metadata.
	CPtr<IMetadataEntry> entry(new CMetadataEntry());
	entry->SetInteger(6, MET_Short);
	derived = editor->SetImageMetadataEntry(image, L"/ifd/{id=274}", entry);
	ASSERT_FALSE(derived->GetImageInfo()->GetMetadata().IsNull());
	EXPECT_EQ(entry.Ptr(), derived->GetImageInfo()->GetMetadata()->GetEntry(L"ifd/{id=274}").Ptr());
	EXPECT_TRUE(image->GetImageInfo()->GetMetadata().IsNull());
	EXPECT_INTERNAL_ERROR(editor->SetImageMetadataEntry(image, L"a", nullptr));
	EXPECT_INTERNAL_ERROR(editor->RemoveImageMetadataEntry(image, L"a"));

	// Removing a key that is not there gives the same image back.
	EXPECT_EQ(derived.Ptr(), editor->RemoveImageMetadataEntry(derived, L"nothing").Ptr());
	CPtr<IImage> without = editor->RemoveImageMetadataEntry(derived, L"ifd/{id=274}");
	EXPECT_NE(derived.Ptr(), without.Ptr());
	EXPECT_TRUE(without->GetImageInfo()->GetMetadata()->GetEntry(L"ifd/{id=274}").IsNull());
	EXPECT_FALSE(derived->GetImageInfo()->GetMetadata()->GetEntry(L"ifd/{id=274}").IsNull());

	// In place: always a new root, even for a missing key.
	CPtr<IImageInfo> info = editor->CreateImageInfo(10, 20, 300);
	CPtr<IMetadata> before = info->GetMetadata();
	editor->RemoveMetadataEntry(info, L"missing");
	EXPECT_FALSE(info->GetMetadata().IsNull());
	EXPECT_NE(before.Ptr(), info->GetMetadata().Ptr());
	// A null entry is refused before the info's metadata is replaced.
	before = info->GetMetadata();
	EXPECT_INTERNAL_ERROR(editor->SetMetadataEntry(info, L"a", nullptr));
	EXPECT_EQ(before.Ptr(), info->GetMetadata().Ptr());

	// Copies.
	CPtr<IImageInfo> empty = editor->CopyImageInfo(nullptr, true, true);
	EXPECT_EQ(0, empty->GetWidth());
	EXPECT_TRUE(empty->GetMetadata().IsNull());
	CPtr<IImageInfo> zeroWide = editor->CreateImageInfo(0, 5, 1, 2);
	EXPECT_INTERNAL_ERROR(editor->CopyImageInfo(zeroWide, false, false));
	CPtr<IImageInfo> copy = editor->CopyImageInfo(info, false, true);
	EXPECT_NE(info->GetMetadata().Ptr(), copy->GetMetadata().Ptr());
	EXPECT_EQ(20, copy->GetHeight());

	// Replacement must keep the size.
	EXPECT_INTERNAL_ERROR(editor->ReplaceImageInfo(image, editor->CreateImageInfo(201, 100, 1), false));
	CPtr<IImage> replaced = editor->ReplaceImageInfo(image, editor->CreateImageInfo(200, 100, 72), false);
	EXPECT_EQ(72, replaced->GetImageInfo()->GetHorizontalResolution());

	// In-place operations take only the library's own information.
	class CForeignInfo : public IImageInfo {
	public:
		int GetWidth() const override { return 1; }
		int GetHeight() const override { return 1; }
		int GetHorizontalResolution() const override { return 0; }
		int GetVerticalResolution() const override { return 0; }
		CPtr<IMetadata> GetMetadata() const override { return CPtr<IMetadata>(); }
		CPtr<IPropertySet> GetProperties() const override { return CPtr<IPropertySet>(); }
	};
	CPtr<IImageInfo> foreign(new CForeignInfo());
	EXPECT_INTERNAL_ERROR(editor->SetWidth(foreign, 3));
	EXPECT_INTERNAL_ERROR(editor->SetWidth(nullptr, 3));
	// A second setter failing keeps the first value.
	EXPECT_INTERNAL_ERROR(editor->SetSize(info, 40, 0));
	EXPECT_EQ(40, info->GetWidth());
	EXPECT_EQ(20, info->GetHeight());
	class CUnregisteredNode : public CMetadata {};
	CPtr<IMetadata> unregistered(new CUnregisteredNode());
	EXPECT_INTERNAL_ERROR(editor->SetMetadata(info, unregistered, false));
	editor->SetMetadata(info, unregistered, true);
	EXPECT_NE(nullptr, dynamic_cast<CMetadata*>(info->GetMetadata().Ptr()));
}
