// Binarization parameters: defaults, archive form and list copies.

#include "Image/Services/Core/Binarization/BinarizationParams.h"

#include "../ImageModelTestTools.h"

using namespace Image;

TEST(BinarizationParamsTest, DefaultsArchiveAndRects)
{
	ZObj::CPtr<IBinarizationParams> params = ZObj::CreateObject<IBinarizationParams>("Image.BinarizationParams");
	CBinarizationParams& own = dynamic_cast<CBinarizationParams&>(*params);
	const std::vector<ZObj::uint8> fresh =
		ImageModelTest::Store([&](ZObj::CArchive& archive) { own.Serialize(archive); });
	ImageModelTest::CBytes expected;
	expected.Small(0).Int(-1).Byte(1).Byte(0).Int(0).Int(0).Int(0).Int(0).Byte(0).Byte(0).Byte(0).Int(0);
	EXPECT_EQ(expected.Data, fresh);

	own.SetResolution(600);
	own.SetBrightnessAdjustmentMode(true);
	own.SetRect(ZObj::CRect(1, 2, 3, 4));
	ZObj::CArray<ZObj::CRect> rects;
	rects.Add(ZObj::CRect(5, 6, 7, 8));
	own.SetRects(rects);
	const std::vector<ZObj::uint8> stored =
		ImageModelTest::Store([&](ZObj::CArchive& archive) { own.Serialize(archive); });
	CBinarizationParams back;
	ImageModelTest::Load(stored, [&](ZObj::CArchive& archive) { back.Serialize(archive); });
	EXPECT_EQ(600, back.GetResolution());
	EXPECT_TRUE(back.IsBrightnessAdjustmentMode());
	EXPECT_EQ(ZObj::CRect(1, 2, 3, 4), back.GetRect());
	ZObj::CArray<ZObj::CRect> read;
	back.GetRects(read);
	ASSERT_EQ(1, read.Size());
	EXPECT_EQ(ZObj::CRect(5, 6, 7, 8), read[0]);

	std::vector<ZObj::uint8> badBool = stored;
	badBool[5] = 2;
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE",
					   ImageModelTest::Load(badBool, [&](ZObj::CArchive& archive) { back.Serialize(archive); }));
	std::vector<ZObj::uint8> negative = fresh;
	negative[negative.size() - 1] = 0x80;
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE",
					   ImageModelTest::Load(negative, [&](ZObj::CArchive& archive) { back.Serialize(archive); }));
}
