#include "ImageModelTestTools.h"

#include <Image/Services/Core/src/MappedRasterImage.h>

#include <ZObj/FileSystem.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace ImageModelTest;
using namespace Image;
using ZObj::CPtr;
using ZObj::CUnicodeString;

namespace {

std::string tempPath(const char* name)
{
	return std::string("/tmp/imgmodel-") + std::to_string(getpid()) + "-" + name;
}

std::vector<unsigned char> readAll(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A BMP written with struct packing (bottom-up rows padded to 4 bytes), then read back by a separate
// decoder that goes by the file's own headers and writes top-down raw rows (RGB or gray through the
// palette): the mapped image must see the decoder's pixels.
bool writeBmpAndDecode(const std::string& bmp, const std::string& raw, int width, int height, bool gray)
{
	const std::string writer = tempPath("write.py");
	std::ofstream(writer) << "import struct, random, sys\n"
							 "w, h, gray, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3] == '1', sys.argv[4]\n"
							 "random.seed(7)\n"
							 "bpp = 8 if gray else 24\n"
							 "stride = (w * bpp // 8 + 3) // 4 * 4\n"
							 "palette = b''.join(bytes((i, i, i, 0)) for i in range(256)) if gray else b''\n"
							 "offset = 14 + 40 + len(palette)\n"
							 "rows = b''\n"
							 "for y in range(h):\n"
							 "    row = bytes(random.randrange(256) for _ in range(w * bpp // 8))\n"
							 "    rows += row + bytes(stride - len(row))\n"
							 "head = struct.pack('<2sIHHI', b'BM', offset + len(rows), 0, 0, offset)\n"
							 "info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bpp, 0, len(rows), 2835, 2835,\n"
							 "    256 if gray else 0, 0)\n"
							 "open(path, 'wb').write(head + info + palette + rows)\n";
	const std::string reader = tempPath("read.py");
	std::ofstream(reader) << "import struct, sys\n"
							 "data = open(sys.argv[1], 'rb').read()\n"
							 "offset = struct.unpack_from('<I', data, 10)[0]\n"
							 "size, w, h, planes, bpp = struct.unpack_from('<IiiHH', data, 14)\n"
							 "stride = (w * bpp // 8 + 3) // 4 * 4\n"
							 "out = bytearray()\n"
							 "for y in range(abs(h)):\n"
							 "    row = data[offset + (abs(h) - 1 - y) * stride:][:stride] if h > 0 else "
							 "data[offset + y * stride:][:stride]\n"
							 "    for x in range(w):\n"
							 "        if bpp == 8:\n"
							 "            b, g, r, _ = struct.unpack_from('<4B', data, 14 + size + 4 * row[x])\n"
							 "            out.append(r)\n"
							 "        else:\n"
							 "            b, g, r = row[3 * x:3 * x + 3]\n"
							 "            out += bytes((r, g, b))\n"
							 "open(sys.argv[2], 'wb').write(out)\n";
	const std::string command = "/usr/bin/python3 " + writer + " " + std::to_string(width) + " " +
								std::to_string(height) + " " + (gray ? "1" : "0") + " " + bmp +
								" && /usr/bin/python3 " + reader + " " + bmp + " " + raw;
	const bool ok = std::system(command.c_str()) == 0;
	std::remove(writer.c_str());
	std::remove(reader.c_str());
	return ok;
}

} // namespace

TEST(MappedRasterImage, ReadsABitmapAsAnIndependentDecoderDoes)
{
	for (bool gray : {false, true}) {
		const int width = gray ? 9 : 10;
		const int height = 7;
		const std::string bmp = tempPath(gray ? "g.bmp" : "c.bmp");
		const std::string raw = tempPath("pixels.raw");
		ASSERT_TRUE(writeBmpAndDecode(bmp, raw, width, height, gray));
		const std::vector<unsigned char> pixels = readAll(raw);
		const int channels = gray ? 1 : 3;
		ASSERT_EQ(static_cast<std::size_t>(width * height * channels), pixels.size());
		const int header = gray ? 1078 : 54;
		const CUnicodeString name(bmp.c_str(), static_cast<int>(bmp.size()), 65001);
		if (gray) {
			CPtr<IImage> image(new CMappedGrayImage(name, header, ZObj::CMapping::MM_ReadOnly, width, height, 0, 4));
			EXPECT_EQ(12, dynamic_cast<CMappedGrayImage*>(image.Ptr())->GetLineSize());
			CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
			for (int y = 0; y < height; y++) {
				const CGrayColor* line = reader->GetLine(y);
				for (int x = 0; x < width; x++) {
					// Bitmaps store the bottom row first.
					EXPECT_EQ(pixels[(height - 1 - y) * width + x], line[x]) << x << "," << y;
				}
				reader->ReleaseLine(y);
			}
			EXPECT_INTERNAL_ERROR(image->GetWriter());
		} else {
			CPtr<IImage> image(new CMappedRGBImage(name, header, ZObj::CMapping::MM_ReadOnly, width, height, 0, 4));
			CPtr<IRGBImageReader> reader = image->GetImageReader<IRGBImageReader>();
			for (int y = 0; y < height; y++) {
				const CRGBColor* line = reader->GetLine(y);
				for (int x = 0; x < width; x++) {
					const unsigned char* rgb = &pixels[((height - 1 - y) * width + x) * 3];
					EXPECT_EQ(rgb[0], line[x].Red);
					EXPECT_EQ(rgb[1], line[x].Green);
					EXPECT_EQ(rgb[2], line[x].Blue);
				}
			}
		}
		std::remove(bmp.c_str());
		std::remove(raw.c_str());
	}
}

TEST(MappedRasterImage, LinesBandsAndMemory)
{
	const struct {
		bool Color;
		int Width;
		int Alignment;
		int LineSize;
		int LinesPerView;
	} cases[] = {
		{false, 10, 4, 12, 87381}, {true, 10, 4, 32, 32768}, {false, 1, 1, 1, 1048576}, {false, 32512, 4, 32512, 32}};
	for (const auto& row : cases) {
		CPtr<CMappedRasterImageBase> image;
		if (row.Color) {
			image = new CMappedRGBImage(L"", 0, ZObj::CMapping::MM_ReadWrite, row.Width, 2, 0, row.Alignment);
		} else {
			image = new CMappedGrayImage(L"", 0, ZObj::CMapping::MM_ReadWrite, row.Width, 2, 0, row.Alignment);
		}
		EXPECT_EQ(row.LineSize, image->GetLineSize());
		EXPECT_EQ(row.LinesPerView, image->GetLinesPerView());
	}

	// Line size 12, 100000 lines: two bands, the second from line 87381 on, 1048572 bytes after the header.
	CPtr<CMappedGrayImage> tall(new CMappedGrayImage(L"", 16, ZObj::CMapping::MM_ReadWrite, 10, 100000, 0, 4));
	EXPECT_EQ(2, tall->GetBandCount());
	{
		CPtr<IGrayImageWriter> writer = tall->GetImageWriter<IGrayImageWriter>();
		writer->GetLine(87381)[0] = 0x5A;
		writer->ReleaseLine(87381);
		EXPECT_FALSE(tall->IsBandMapped(0));
		EXPECT_TRUE(tall->IsBandMapped(1));
	}
	tall->FreeUnusedMemory();
	{
		ZObj::CFile file(tall->GetFileName(), ZObj::CFile::OpenForReading);
		file.Seek(16 + 1048572, ZObj::CBaseFile::SP_Begin);
		unsigned char byte = 0;
		ASSERT_EQ(1, file.Read(&byte, 1));
		EXPECT_EQ(0x5A, byte);
	}
	tall.Release();

	// Three bands: a held line keeps its band; the others are closed and map again on use.
	CPtr<CMappedGrayImage> image(new CMappedGrayImage(L"", 100, ZObj::CMapping::MM_ReadWrite, 524288, 6, 0, 4));
	EXPECT_EQ(2, image->GetLinesPerView());
	EXPECT_EQ(3, image->GetBandCount());
	const CUnicodeString fileName = image->GetFileName();
	EXPECT_TRUE(ZObj::FileSystem::GetExt(fileName) == L"tmp" || ZObj::FileSystem::GetExt(fileName) == L".tmp");
	EXPECT_TRUE(ZObj::FileSystem::AccessFile(fileName));
	{
		CPtr<IGrayImageWriter> writer = image->GetImageWriter<IGrayImageWriter>();
		CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
		for (int y = 0; y < 6; y++) {
			writer->GetLine(y)[7] = static_cast<CGrayColor>(y + 1);
			writer->ReleaseLine(y);
		}
		EXPECT_EQ(4, reader->GetLine(3)[7]);
		reader->ReleaseLine(3);
		reader->GetLine(1);
		image->FreeUnusedMemory();
		EXPECT_TRUE(image->IsBandMapped(0));
		EXPECT_FALSE(image->IsBandMapped(1));
		EXPECT_FALSE(image->IsBandMapped(2));
		EXPECT_EQ(5, reader->GetLine(4)[7]);
		EXPECT_TRUE(image->IsBandMapped(2));
		EXPECT_INTERNAL_ERROR(reader->ReleaseLine(0));
		EXPECT_INTERNAL_ERROR(reader->GetLine(6));
		EXPECT_INTERNAL_ERROR(writer->SetTruncated(0));
	}
	image->FreeUnusedMemory();
	for (int band = 0; band < 3; band++) {
		EXPECT_FALSE(image->IsBandMapped(band));
	}
	image.Release();
	EXPECT_FALSE(ZObj::FileSystem::AccessFile(fileName));

	EXPECT_INTERNAL_ERROR(CMappedGrayImage(L"", -1, ZObj::CMapping::MM_ReadWrite, 4, 4, 0, 4));
	EXPECT_INTERNAL_ERROR(CMappedGrayImage(L"", 0, ZObj::CMapping::MM_ReadWrite, 4, 4, 0, 0));
	EXPECT_INTERNAL_ERROR(CMappedGrayImage(L"", 0, ZObj::CMapping::MM_ReadWrite, 0, 4, 0, 4));
}

TEST(MappedRasterImage, NamedFilesKeepWhatWritersWrote)
{
	const std::string path = tempPath("named.raw");
	const CUnicodeString name(path.c_str(), static_cast<int>(path.size()), 65001);
	{
		CPtr<IImage> image(new CMappedGrayImage(name, 1078, ZObj::CMapping::MM_ReadWrite, 9, 3, 0, 4));
		CPtr<IGrayImageWriter> writer = image->GetImageWriter<IGrayImageWriter>();
		for (int y = 0; y < 3; y++) {
			writer->GetLine(y)[0] = static_cast<CGrayColor>(0xA0 + y);
		}
	}
	const std::vector<unsigned char> bytes = readAll(path);
	ASSERT_EQ(static_cast<std::size_t>(1078 + 12 * 3), bytes.size());
	for (int y = 0; y < 3; y++) {
		EXPECT_EQ(0xA0 + y, bytes[1078 + 12 * y]);
	}
	// A read-only image over a file shorter than its lines fails in construction.
	EXPECT_NE("none", Raised([&] { CMappedGrayImage(name, 1078, ZObj::CMapping::MM_ReadOnly, 9, 4, 0, 4); }));
	std::remove(path.c_str());
}
