#include "ImageModelTestTools.h"

#include <Image/Services/Core/src/MemoryRLEImage.h>

#include <cstring>

using namespace ImageModelTest;
using namespace Image;
using ZObj::CPtr;

namespace {

// Writes the line through the writer, asking for exactly the room it needs (or the full capacity).
void writeLine(IRLEImageWriter* writer, int y, const std::vector<CRleStroke>& line, bool fullCapacity = false)
{
	CRleStroke* buffer =
		fullCapacity ? writer->GetLineBuffer(y) : writer->GetLineBuffer(y, static_cast<int>(line.size()));
	std::memcpy(buffer, line.data(), line.size() * sizeof(CRleStroke));
	writer->CommitLine(y, buffer + line.size());
	writer->ReleaseLine(y);
}

std::vector<ZObj::uint8> rowStream(const std::vector<std::vector<CRleStroke>>& rows)
{
	std::vector<ZObj::uint8> bytes;
	for (const auto& row : rows) {
		for (const CRleStroke& stroke : row) {
			const ZObj::uint8* raw = reinterpret_cast<const ZObj::uint8*>(&stroke);
			bytes.insert(bytes.end(), raw, raw + 4);
		}
	}
	return bytes;
}

} // namespace

TEST(MemoryRLEImage, StripsOfStrokes)
{
	EXPECT_EQ(-1, GetRleLineLength(Line({{1, 2}}).data(), 1));
	EXPECT_EQ(1, GetRleLineLength(Line({}).data(), 1));

	// 1 x 1: capacity 2, one strip of 2 that a full row fills; a rewrite opens a second strip.
	CPtr<CMemoryRLEImage> tiny(new CMemoryRLEImage(1, 1, 0));
	EXPECT_EQ(2, tiny->GetLineCapacity());
	EXPECT_EQ(2, tiny->GetAllocator().GetStripSize());
	{
		CPtr<IRLEImageWriter> writer = tiny->GetImageWriter<IRLEImageWriter>();
		writeLine(writer, 0, Line({{0, 1}}));
		EXPECT_EQ(1, tiny->GetAllocator().GetStripCount());
		writeLine(writer, 0, Line({}));
		EXPECT_EQ(2, tiny->GetAllocator().GetStripCount());
	}

	// 1000 x 10: capacity 501, ten full rows in one strip of 5010.
	CPtr<CMemoryRLEImage> wide(new CMemoryRLEImage(1000, 10, 0));
	EXPECT_EQ(501, wide->GetLineCapacity());
	EXPECT_EQ(5010, wide->GetAllocator().GetStripSize());
	{
		CPtr<IRLEImageWriter> writer = wide->GetImageWriter<IRLEImageWriter>();
		for (int y = 0; y < 10; y++) {
			std::vector<CRleStroke> full(501);
			for (int i = 0; i < 500; i++) {
				full[i] = MakeRleStroke(2 * i, 2 * i + 1);
			}
			full[500] = RleTerminator();
			writeLine(writer, y, full, true);
		}
	}
	EXPECT_EQ(1, wide->GetAllocator().GetStripCount());

	// 20000 x 100: capacity 10001, strips of 65536; six full rows per strip.
	CPtr<CMemoryRLEImage> large(new CMemoryRLEImage(20000, 100, 0));
	EXPECT_EQ(10001, large->GetLineCapacity());
	EXPECT_EQ(65536, large->GetAllocator().GetStripSize());
	{
		CPtr<IRLEImageWriter> writer = large->GetImageWriter<IRLEImageWriter>();
		for (int y = 0; y < 7; y++) {
			CRleStroke* buffer = writer->GetLineBuffer(y);
			buffer[10000] = RleTerminator();
			writer->CommitLine(y, buffer + 10001);
			writer->ReleaseLine(y);
		}
	}
	EXPECT_EQ(2, large->GetAllocator().GetStripCount());
	EXPECT_EQ(60006, large->GetAllocator().GetUsedCount(0));
	EXPECT_EQ(65536 - 60006, 5530);

	// Strokes are 16-bit: a width beyond their range is refused.
	EXPECT_INTERNAL_ERROR(CMemoryRLEImage(32767, 1, 0));
}

TEST(MemoryRLEImage, WriterAndReaderRules)
{
	CPtr<CMemoryRLEImage> image(new CMemoryRLEImage(20, 3, 0));
	{
		CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
		EXPECT_INTERNAL_ERROR(writer->GetLine(0));
		CRleStroke* buffer = writer->GetLineBuffer(0);
		EXPECT_INTERNAL_ERROR(writer->GetLineBuffer(1));
		EXPECT_INTERNAL_ERROR(writer->ReleaseLine(1));
		// A refused commit closes the line: the row is released and asked for again.
		EXPECT_INTERNAL_ERROR(writer->CommitLine(0, buffer));
		writer->ReleaseLine(0);
		buffer = writer->GetLineBuffer(0);
		buffer[0] = MakeRleStroke(1, 3);
		EXPECT_INTERNAL_ERROR(writer->CommitLine(0, buffer + 1));
		writer->ReleaseLine(0);
		buffer = writer->GetLineBuffer(0);
		buffer[0] = MakeRleStroke(1, 3);
		buffer[1] = RleTerminator();
		buffer[image->GetLineCapacity()] = RleTerminator();
		EXPECT_INTERNAL_ERROR(writer->CommitLine(0, buffer + image->GetLineCapacity() + 1));
		writer->ReleaseLine(0);
		buffer = writer->GetLineBuffer(0);
		buffer[0] = MakeRleStroke(1, 3);
		buffer[1] = RleTerminator();
		writer->CommitLine(0, buffer + 2);
		writer->ReleaseLine(0);
		EXPECT_INTERNAL_ERROR(writer->GetLineBuffer(1, image->GetLineCapacity() + 1));
		CRleStroke* minimal = writer->GetLineBuffer(1, 1);
		minimal[0] = RleTerminator();
		writer->CommitLine(1, minimal + 1);
		writer->ReleaseLine(1);
		writeLine(writer, 2, Line({{0, 5}, {7, 20}}));
		EXPECT_INTERNAL_ERROR(writer->GetLineBuffer(3));
		EXPECT_INTERNAL_ERROR(writer->SetTruncated(0));
		EXPECT_INTERNAL_ERROR(image->GetWriter());
		EXPECT_INTERNAL_ERROR(image->GetReader());
		// Change in place, released without a commit.
		CRleStroke* stored = writer->GetLine(2);
		stored[0].End = 4;
		writer->ReleaseLine(2);
	}
	CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 3}}), Runs(reader->GetLine(0)));
	EXPECT_TRUE(Runs(reader->GetLine(1)).empty());
	EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 4}, {7, 20}}), Runs(reader->GetLine(2)));
	reader->GetLine(2);
	reader->ReleaseLine(2);
	EXPECT_INTERNAL_ERROR(reader->ReleaseLine(2));
	EXPECT_INTERNAL_ERROR(image->GetWriter());
	reader.Release();
	EXPECT_NE(nullptr, image->GetWriter().Ptr());

	CPtr<CMemoryRLEImage> fresh(new CMemoryRLEImage(5, 2, 0));
	EXPECT_INTERNAL_ERROR(fresh->GetImageReader<IRLEImageReader>()->GetLine(0));
}

TEST(CompactableMemoryRLEImage, FreesStripsNoRowUses)
{
	CPtr<CCompactableMemoryRLEImage> image(new CCompactableMemoryRLEImage(1000, 200, 0));
	image->FreeUnusedMemory();
	EXPECT_EQ(0, image->GetAllocator().GetStripCount());
	std::vector<CRleStroke> full(501);
	for (int i = 0; i < 500; i++) {
		full[i] = MakeRleStroke(2 * i, 2 * i + 1);
	}
	full[500] = RleTerminator();
	{
		CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
		for (int pass = 0; pass < 2; pass++) {
			for (int y = 0; y < 200; y++) {
				writeLine(writer, y, full);
			}
		}
	}
	// 130 rows of 501 strokes fill a strip of 65536: the first pass takes strips 1 and 2, the second
	// the rest of strip 2 and strips 3 and 4. Only strip 1 holds no current row; strip 2 stays whole.
	EXPECT_EQ(4, image->GetAllocator().GetStripCount());
	image->FreeUnusedMemory();
	EXPECT_EQ(3, image->GetAllocator().GetStripCount());
	image->FreeUnusedMemory();
	EXPECT_EQ(3, image->GetAllocator().GetStripCount());
	CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	for (int y = 0; y < 200; y += 37) {
		EXPECT_EQ(500u, Runs(reader->GetLine(y)).size());
		reader->ReleaseLine(y);
	}
}

TEST(CompactableMemoryRLEImage, RowStreams)
{
	const std::vector<std::vector<CRleStroke>> rows = {Line({{0, 2}, {4, 9}}), Line({}), Line({{9, 10}})};
	std::vector<ZObj::uint8> header = {'H', 'D', 'R'};
	std::vector<ZObj::uint8> bytes = header;
	const std::vector<ZObj::uint8> stream = rowStream(rows);
	bytes.insert(bytes.end(), stream.begin(), stream.end());
	auto read = [&](const std::vector<ZObj::uint8>& data, ZObj::int64 start) {
		CPtr<CCompactableMemoryRLEImage> image(new CCompactableMemoryRLEImage(10, 3, 0));
		ZObj::CMemoryFile file(data.data(), static_cast<int>(data.size()));
		const bool complete = image->ReadLinesFromFile(file, start);
		return std::make_pair(complete, image);
	};
	auto result = read(bytes, 3);
	ASSERT_TRUE(result.first);
	result.second->FreeUnusedMemory();
	EXPECT_EQ(1, result.second->GetAllocator().GetStripCount());
	CPtr<IRLEImageReader> reader = result.second->GetImageReader<IRLEImageReader>();
	for (int y = 0; y < 3; y++) {
		EXPECT_EQ(Runs(rows[y].data()), Runs(reader->GetLine(y)));
	}
	reader.Release();

	// Written back, the stream is the same bytes; writing may append at the end of a file.
	ZObj::CMemoryFile out;
	out.Write(header.data(), 3);
	result.second->WriteLinesToFile(out, 3);
	EXPECT_EQ(bytes, std::vector<ZObj::uint8>(out.GetData(), out.GetData() + out.GetSize()));

	// More data than needed is fine; less is not.
	std::vector<ZObj::uint8> longer = bytes;
	longer.insert(longer.end(), stream.begin(), stream.end());
	EXPECT_TRUE(read(longer, 3).first);
	EXPECT_FALSE(read(std::vector<ZObj::uint8>(bytes.begin(), bytes.end() - 4), 3).first);
	EXPECT_FALSE(read(std::vector<ZObj::uint8>(bytes.begin(), bytes.end() - 2), 3).first);
	EXPECT_FALSE(read(std::vector<ZObj::uint8>(bytes.begin(), bytes.end() - 8), 3).first);
	// Touching strokes are an invalid row.
	EXPECT_FALSE(read(rowStream({Line({{0, 2}, {2, 4}}), Line({}), Line({})}), 0).first);
	EXPECT_FALSE(read(rowStream({Line({{0, 11}}), Line({}), Line({})}), 0).first);
	EXPECT_CHECK_ERROR("ERR_IMAGE_INVALID_IMAGE_FILE", read(bytes, static_cast<ZObj::int64>(bytes.size())));
}

TEST(CompactableMemoryRLEImage, RowSequencesInArchives)
{
	CPtr<CCompactableMemoryRLEImage> image(new CCompactableMemoryRLEImage(10, 2, 0));
	{
		CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
		writeLine(writer, 0, Line({{1, 4}}));
		writeLine(writer, 1, Line({}));
	}
	const std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& archive) { image->StoreLinesToArchive(archive); });
	const std::vector<ZObj::uint8> expected =
		CBytes().Int(2).Byte(1).Byte(0).Byte(4).Byte(0).Int(-32769).Int(1).Int(-32769).Data;
	EXPECT_EQ(expected, bytes);
	CPtr<CCompactableMemoryRLEImage> back(new CCompactableMemoryRLEImage(10, 2, 0));
	Load(bytes, [&](ZObj::CArchive& archive) { back->LoadLinesFromArchive(archive); });
	EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 4}}), Runs(back->GetStoredRow(0)));

	auto load = [](const std::vector<ZObj::uint8>& data) {
		CPtr<CCompactableMemoryRLEImage> target(new CCompactableMemoryRLEImage(10, 2, 0));
		Load(data, [&](ZObj::CArchive& archive) { target->LoadLinesFromArchive(archive); });
	};
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", load(CBytes().Int(0).Data));
	// A stored row longer than a row of the width can be (6 strokes for 10 pixels) is forged.
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", load(CBytes().Int(7).Data));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", load(CBytes().Int(0x7FFFFFFF).Data));
	// A row whose end marker comes before its last stored stroke.
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", load(CBytes()
												   .Int(3)
												   .Byte(1)
												   .Byte(0)
												   .Byte(4)
												   .Byte(0)
												   .Int(-32769)
												   .Byte(6)
												   .Byte(0)
												   .Byte(7)
												   .Byte(0)
												   .Int(1)
												   .Int(-32769)
												   .Data));
	EXPECT_CHECK_ERROR(
		"ERR_BAD_ARCHIVE",
		load(CBytes().Int(3).Byte(0).Byte(0).Byte(2).Byte(0).Byte(2).Byte(0).Byte(4).Byte(0).Int(-32769).Data));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", load(CBytes().Int(1).Data));
	EXPECT_INTERNAL_ERROR(Store([&](ZObj::CArchive& archive) { back->LoadLinesFromArchive(archive); }));
	CPtr<CCompactableMemoryRLEImage> unwritten(new CCompactableMemoryRLEImage(10, 2, 0));
	EXPECT_INTERNAL_ERROR(Store([&](ZObj::CArchive& archive) { unwritten->StoreLinesToArchive(archive); }));
}
