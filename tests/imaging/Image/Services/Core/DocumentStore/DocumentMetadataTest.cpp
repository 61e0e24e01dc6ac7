#include "DocumentStoreTestTools.h"

#include <Image/Services/Core/DocumentStore/DocumentMetadata.h>

using ZObj::CPtr;

namespace {
// The image file formats' number of PDF.
const int PdfFormat = 8;
} // namespace

TEST(DocumentMetadata, IntegerFlagsCountOnlyWhenTheyFit32Bits)
{
	auto entry = [](ZObj::int64 value) {
		CPtr<Image::IMetadataEntry> result = ZObj::CreateObject<Image::IMetadataEntry>("Image.MetadataEntry");
		result->SetInteger(value, Image::MET_SLong);
		return result;
	};
	const struct {
		ZObj::int64 value;
		bool set;
	} flags[] = {{1, true}, {0, false}, {ZObj::int64(1) << 32, false}, {-1, true}};
	for (const auto& test : flags) {
		EXPECT_EQ(test.set, Image::IsMetadataFlagSet(entry(test.value))) << test.value;
	}
	EXPECT_FALSE(Image::IsMetadataFlagSet(nullptr));

	// The root answers "isPDFWithTextLayer" from the source format and the text-layer entry.
	CPtr<Image::IMetadata> pdf = ZObj::CreateObject<Image::IMetadata>("Image.RootMetadata");
	pdf->SetEntry(L"img/sourceFileFormat", entry(PdfFormat));
	EXPECT_FALSE(Image::IsPdfWithTextLayer(pdf));
	pdf->SetEntry(L"img/hasTextLayer", entry(1));
	EXPECT_TRUE(Image::IsPdfWithTextLayer(pdf));
	EXPECT_TRUE(Image::IsTextLayerSource(pdf));

	CPtr<Image::IMetadata> xps = ZObj::CreateObject<Image::IMetadata>("Image.RootMetadata");
	xps->SetEntry(L"img/sourceFileFormat", entry(13));
	EXPECT_EQ(13, Image::GetSourceFileFormat(xps));
	EXPECT_TRUE(Image::IsTextLayerSource(xps));
	xps->SetEntry(L"img/sourceFileFormat", entry(ZObj::int64(13) + (ZObj::int64(1) << 32)));
	EXPECT_EQ(0, Image::GetSourceFileFormat(xps));
	EXPECT_FALSE(Image::IsTextLayerSource(nullptr));
	EXPECT_EQ(0, Image::GetSourceFileFormat(nullptr));
}
