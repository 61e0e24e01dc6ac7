#include "ImageModelTestTools.h"

#include <Image/ColorMap.h>
#include <Image/RLEImageDataBlock.h>

using namespace ImageModelTest;
using namespace Image;
using ZObj::CPtr;

namespace {

const CRGBColor White = {255, 255, 255};
const CRGBColor Black = {0, 0, 0};

CPtr<IRGBColorMap> newMap()
{
	return ZObj::CreateObject<IRGBColorMap>("Image.RgbColorMap");
}

CPtr<IRGBColorMap> loadMap(const std::vector<ZObj::uint8>& bytes)
{
	CPtr<IRGBColorMap> map = newMap();
	Load(bytes, [&](ZObj::CArchive& archive) { map->Serialize(archive); });
	return map;
}

} // namespace

TEST(ColorMap, CountSizeAndTests)
{
	CPtr<IRGBColorMap> map = newMap();
	EXPECT_EQ(0, map->GetColorCount());
	EXPECT_EQ(0, map->GetSize());
	EXPECT_TRUE(map->IsGray());
	EXPECT_TRUE(map->IsBlackAndWhite());
	map->SetColorCount(4);
	EXPECT_EQ(4, map->GetSize());
	map->SetColor(3, CRGBColor{1, 2, 3});
	map->SetColorCount(2);
	EXPECT_EQ(4, map->GetSize());
	EXPECT_EQ(White, map->GetColor(2));
	EXPECT_EQ(White, map->GetColor(3));
	map->SetMaxIndex(7);
	EXPECT_EQ(8, map->GetSize());
	EXPECT_EQ(White, map->GetColor(7));
	EXPECT_INTERNAL_ERROR(map->SetMaxIndex(1));
	EXPECT_INTERNAL_ERROR(map->SetColor(2, Black));
	EXPECT_INTERNAL_ERROR(map->GetColor(8));
	EXPECT_INTERNAL_ERROR(map->GetColor(-1));

	map->SetColor(0, Black);
	map->SetColor(1, White);
	EXPECT_TRUE(map->IsGray());
	EXPECT_TRUE(map->IsBlackAndWhite());
	map->SetColorCount(3);
	map->SetColor(2, CRGBColor{128, 128, 128});
	EXPECT_TRUE(map->IsGray());
	EXPECT_FALSE(map->IsBlackAndWhite());
	map->SetColor(2, CRGBColor{1, 2, 3});
	EXPECT_FALSE(map->IsGray());
	EXPECT_FALSE(map->IsBlackAndWhite());
}

TEST(ColorMap, ArchiveForm)
{
	CPtr<IRGBColorMap> map = newMap();
	map->SetColorCount(3);
	map->SetColor(0, CRGBColor{1, 2, 3});
	map->SetColor(1, CRGBColor{4, 5, 6});
	map->SetColorCount(2);
	const std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& archive) { map->Serialize(archive); });
	const std::vector<ZObj::uint8> expected = CBytes()
												  .Small(1)
												  .Int(3)
												  .Byte(1)
												  .Byte(2)
												  .Byte(3)
												  .Byte(4)
												  .Byte(5)
												  .Byte(6)
												  .Byte(255)
												  .Byte(255)
												  .Byte(255)
												  .Int(2)
												  .Data;
	EXPECT_EQ(expected, bytes);
	CPtr<IRGBColorMap> back = loadMap(bytes);
	EXPECT_EQ(3, back->GetSize());
	EXPECT_EQ(2, back->GetColorCount());
	EXPECT_EQ(6, back->GetColor(1).Red);

	CBytes v0;
	v0.Small(0).Int(5);
	for (int i = 0; i < 15; i++) {
		v0.Byte(i);
	}
	CPtr<IRGBColorMap> old = loadMap(v0.Data);
	EXPECT_EQ(5, old->GetSize());
	EXPECT_EQ(5, old->GetColorCount());

	// Forged counts: negative, beyond the data, or more colours in use than entries stored.
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", loadMap(CBytes().Small(1).Int(-1).Data));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", loadMap(CBytes().Small(1).Int(1000000).Byte(0).Data));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", loadMap(CBytes().Small(1).Int(1).Byte(0).Byte(0).Byte(0).Int(2).Data));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", loadMap(CBytes().Small(1).Int(1).Byte(0).Byte(0).Byte(0).Int(-1).Data));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION", loadMap(CBytes().Small(2).Int(0).Int(0).Data));
}

TEST(RLEImageDataBlock, LinesAndOffsets)
{
	CPtr<IRLEImageData> block = ZObj::CreateObject<IRLEImageData>("Image.RLEImageData");
	ZObj::uint8* first = block->AddLine(3, 4);
	EXPECT_EQ(first, block->GetLine(0));
	ZObj::uint8* second = block->AddLine(3, 4);
	EXPECT_EQ(12, block->GetLine(1) - block->GetLine(0));
	(void)second;
	block->SetEnd(block->GetLine(1) + 8);
	block->AddLine(1, 4);
	EXPECT_EQ(20, block->GetLine(2) - block->GetLine(0));
	EXPECT_INTERNAL_ERROR(block->GetLine(3));
	EXPECT_INTERNAL_ERROR(block->GetLine(-1));
	EXPECT_INTERNAL_ERROR(block->Reserve(0, 4));
	EXPECT_INTERNAL_ERROR(block->Reserve(4, 0));

	CPtr<IRLEImageData> reserved = ZObj::CreateObject<IRLEImageData>("Image.RLEImageData");
	reserved->Reserve(10, 8);
	EXPECT_INTERNAL_ERROR(reserved->GetLine(0));
	ZObj::uint8* line = reserved->AddLine(10, 8);
	line[79] = 1;
	EXPECT_EQ(line, reserved->GetLine(0));
	// Sizes that leave 32 bits are refused before anything grows.
	EXPECT_EQ("memory", Raised([&] { reserved->AddLine(65536, 65536); }));
}
