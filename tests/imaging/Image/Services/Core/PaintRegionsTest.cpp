#include "ImageModelTestTools.h"

#include <Image/ImageModification.h>

using namespace ImageModelTest;
using namespace Image;
using ZObj::CPtr;
using ZObj::CRect;

namespace {

CPtr<IRegion> rectRegion(const CRect& rect)
{
	CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
	region->SetRect(rect);
	return region;
}

// An empty region's archive form: the rectangle count 0.
CBytes& emptyRegion(CBytes& bytes)
{
	return bytes.Int(0);
}

} // namespace

TEST(Color, RecordsFromPackedValues)
{
	const struct {
		ZObj::uint32 Packed;
		int Blue;
		int Green;
		int Red;
		int Gray;
		int BW;
	} cases[] = {{0x00FFFFFF, 255, 255, 255, 0, 1},	  {0, 0, 0, 0, 255, 0},
				 {0x00808080, 128, 128, 128, 127, 0}, {0x00818181, 129, 129, 129, 126, 1},
				 {0x000000FF, 0, 0, 255, 179, 0},	  {0xFF00FF00, 0, 255, 0, 105, 1}};
	for (const auto& row : cases) {
		const CColor color = CColor::FromPacked(row.Packed);
		EXPECT_EQ(row.Blue, color.Blue);
		EXPECT_EQ(row.Green, color.Green);
		EXPECT_EQ(row.Red, color.Red);
		// The published BT.601 weights.
		const double luminance = 0.299 * row.Red + 0.587 * row.Green + 0.114 * row.Blue;
		EXPECT_NEAR(255 - luminance, color.Gray, 1.0);
		EXPECT_EQ(row.Gray, color.Gray);
		EXPECT_EQ(row.BW, color.BW);
		EXPECT_EQ(row.Packed, color.Packed);
	}
	const CColor black;
	EXPECT_EQ(255, black.Gray);
	EXPECT_EQ(0u, black.Packed);
}

TEST(PaintRegions, ListsCopyWhatTheyAreGiven)
{
	CPtr<IPaintRegions> list = ZObj::CreateObject<IPaintRegions>("Image.PaintRegions");
	CPtr<IPaintRegion> entry = ZObj::CreateObject<IPaintRegion>("Image.PaintRegion");
	EXPECT_TRUE(entry->GetRegion()->IsEmpty());
	EXPECT_EQ(0u, entry->GetColor().Packed);
	entry->GetRegion()->SetRect(CRect(0, 0, 2, 2));
	entry->SetColor(CColor::White());
	list->Add(entry);
	list->Add(entry);
	entry->GetRegion()->SetRect(CRect(0, 0, 9, 9));
	ASSERT_EQ(2, list->GetCount());
	EXPECT_NE(list->GetPaintRegion(0), list->GetPaintRegion(1));
	EXPECT_EQ(4, list->GetPaintRegion(0)->GetRegion()->GetArea());
	EXPECT_NE(list->GetPaintRegion(0)->GetRegion(), list->GetPaintRegion(1)->GetRegion());
	EXPECT_INTERNAL_ERROR(list->Add(nullptr));
	EXPECT_INTERNAL_ERROR(list->AddRegion(nullptr, CColor()));

	CPtr<IRegion> third = rectRegion(CRect(5, 5, 6, 6));
	list->AddRegion(third, CColor::FromPacked(0x0000FF));
	EXPECT_NE(third.Ptr(), list->GetPaintRegion(2)->GetRegion());
	list->DeleteAt(0);
	ASSERT_EQ(2, list->GetCount());
	EXPECT_EQ(4, list->GetPaintRegion(0)->GetRegion()->GetArea());
	EXPECT_EQ(1, list->GetPaintRegion(1)->GetRegion()->GetArea());
	// Indexes are checked.
	EXPECT_INTERNAL_ERROR(list->GetPaintRegion(2));
	EXPECT_INTERNAL_ERROR(list->GetPaintRegion(-1));
	EXPECT_INTERNAL_ERROR(list->DeleteAt(5));
	list->DeleteAll();
	EXPECT_EQ(0, list->GetCount());
}

TEST(PaintRegions, GarbageEntriesMerge)
{
	CPtr<IRegionsWithGarbage> list = ZObj::CreateObject<IRegionsWithGarbage>("Image.RegionsWithGarbage");
	list->AddRegion(rectRegion(CRect(0, 0, 2, 2)), 5, 0);
	list->AddRegion(rectRegion(CRect(4, 0, 6, 2)), 5, GF_WholeImage);
	ASSERT_EQ(1, list->GetCount());
	EXPECT_EQ(GF_WholeImage, list->GetRegionWithGarbage(0)->GetFlags());
	EXPECT_EQ(8, list->GetRegionWithGarbage(0)->GetRegion()->GetArea());
	list->AddRegion(rectRegion(CRect(0, 0, 1, 1)), 5, GF_LightOnDark);
	list->AddRegion(rectRegion(CRect(0, 0, 1, 1)), 6, 0);
	EXPECT_EQ(3, list->GetCount());
	EXPECT_INTERNAL_ERROR(list->AddRegion(rectRegion(CRect(0, 0, 1, 1)), 0, 0));
	EXPECT_INTERNAL_ERROR(list->AddRegion(rectRegion(CRect(0, 0, 1, 1)), -2, 0));
	EXPECT_EQ(3, list->GetCount());
	list->AddRegion(rectRegion(CRect(0, 0, 1, 1)), -1, 0);
	EXPECT_EQ(4, list->GetCount());

	CPtr<IRegionWithGarbage> entry = ZObj::CreateObject<IRegionWithGarbage>("Image.RegionWithGarbage");
	EXPECT_EQ(-1, entry->GetRemovalParameter());
	entry->SetRemovalParameter(0);
	EXPECT_EQ(0, entry->GetRemovalParameter());

	// Stored entries that would merge stay apart when loaded.
	CBytes bytes;
	bytes.Small(0).Int(2);
	for (int i = 0; i < 2; i++) {
		bytes.Small(0).Int(1).Int(i).Int(0).Int(i + 1).Int(1).Int(5).Int(0);
	}
	CPtr<IRegionsWithGarbage> loaded = ZObj::CreateObject<IRegionsWithGarbage>("Image.RegionsWithGarbage");
	loaded->AddRegion(rectRegion(CRect(0, 0, 1, 1)), 9, 0);
	Load(bytes.Data, [&](ZObj::CArchive& archive) { loaded->Serialize(archive); });
	EXPECT_EQ(2, loaded->GetCount());
	EXPECT_EQ(5, loaded->GetRegionWithGarbage(1)->GetRemovalParameter());
}

TEST(PaintRegions, ReplaceListsRoundTrip)
{
	CPtr<IReplacePaintRegions> list = ZObj::CreateObject<IReplacePaintRegions>("Image.ReplacePaintRegions");
	list->AddRegion(rectRegion(CRect(0, 0, 3, 1)), CColor::FromPacked(0x102030), 4);
	CColor odd = CColor::White();
	odd.Gray = 77;
	odd.BW = 0;
	list->AddRegion(rectRegion(CRect(1, 1, 2, 5)), odd, -3);
	const std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& archive) { list->Serialize(archive); });
	// List version 0, count 2, then entry 0: version 0, one rectangle, colour, parameter.
	const std::vector<ZObj::uint8> head =
		CBytes().Small(0).Int(2).Small(0).Int(1).Int(0).Int(0).Int(3).Int(1).Int(0x102030).Int(4).Data;
	EXPECT_EQ(head, std::vector<ZObj::uint8>(bytes.begin(), bytes.begin() + head.size()));
	CPtr<IReplacePaintRegions> back = ZObj::CreateObject<IReplacePaintRegions>("Image.ReplacePaintRegions");
	Load(bytes, [&](ZObj::CArchive& archive) { back->Serialize(archive); });
	ASSERT_EQ(2, back->GetCount());
	EXPECT_EQ(-3, back->GetReplacePaintRegion(1)->GetParameter());
	EXPECT_TRUE(back->GetReplacePaintRegion(1)->GetRegion()->IsEqual(list->GetReplacePaintRegion(1)->GetRegion()));
	// Channels, gray and bitonal value are rebuilt from the packed colour.
	EXPECT_EQ(0, back->GetReplacePaintRegion(1)->GetColor().Gray);
	EXPECT_EQ(1, back->GetReplacePaintRegion(1)->GetColor().BW);
	EXPECT_EQ(0x20, back->GetReplacePaintRegion(0)->GetColor().Green);

	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION",
					   Load(CBytes().Small(1).Int(0).Data, [&](ZObj::CArchive& archive) { back->Serialize(archive); }));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", Load(CBytes().Small(0).Int(1000000).Data,
											   [&](ZObj::CArchive& archive) { back->Serialize(archive); }));
}

TEST(ImageModification, DefaultsAndArchiveForm)
{
	CPtr<IImageModification> modification = ZObj::CreateObject<IImageModification>("Image.ImageModification");
	const std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& archive) { modification->Serialize(archive); });
	CBytes expected;
	expected.Small(2);
	emptyRegion(expected).Int(0x00FFFFFF);
	emptyRegion(expected);
	for (int list = 0; list < 4; list++) {
		expected.Small(0).Int(0);
	}
	expected.Int(1).Int(1).Small(0);
	EXPECT_EQ(expected.Data, bytes);

	EXPECT_INTERNAL_ERROR(modification->SetStretchRatio(ZObj::rational(0, 5)));
	EXPECT_INTERNAL_ERROR(modification->SetStretchRatio(ZObj::rational(-2, 3)));
	modification->SetStretchRatio(ZObj::rational(3, 2));
	modification->SetStretchOption(7);
	CColor inconsistent = CColor::FromPacked(0x000000FF);
	inconsistent.Gray = 1;
	modification->SetBackgroundColor(inconsistent);
	modification->GetCropRegion()->SetRect(CRect(1, 2, 30, 40));
	modification->GetRegionsWithGarbage()->AddRegion(rectRegion(CRect(0, 0, 4, 4)), 3, GF_LightOnDark);
	CPtr<IImageModification> back = ZObj::CreateObject<IImageModification>("Image.ImageModification");
	Load(Store([&](ZObj::CArchive& archive) { modification->Serialize(archive); }),
		 [&](ZObj::CArchive& archive) { back->Serialize(archive); });
	EXPECT_EQ(3, back->GetStretchRatio().Numerator());
	EXPECT_EQ(2, back->GetStretchRatio().Denominator());
	EXPECT_EQ(7, back->GetStretchOption());
	EXPECT_EQ(179, back->GetBackgroundColor().Gray);
	EXPECT_EQ(CRect(1, 2, 30, 40), back->GetCropRegion()->GetBoundingRect());
	ASSERT_EQ(1, back->GetRegionsWithGarbage()->GetCount());
	EXPECT_EQ(GF_LightOnDark, back->GetRegionsWithGarbage()->GetRegionWithGarbage(0)->GetFlags());

	// Version 1 has no stretch option: the value stays.
	std::vector<ZObj::uint8> v1 = expected.Data;
	v1[0] = 1;
	v1.pop_back();
	Load(v1, [&](ZObj::CArchive& archive) { back->Serialize(archive); });
	EXPECT_EQ(7, back->GetStretchOption());
	EXPECT_EQ(1, back->GetStretchRatio().Numerator());
	std::vector<ZObj::uint8> v3 = expected.Data;
	v3[0] = 3;
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION", Load(v3, [&](ZObj::CArchive& archive) { back->Serialize(archive); }));
}
