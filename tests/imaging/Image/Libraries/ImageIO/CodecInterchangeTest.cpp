// The CCITT Group 4 and zip coders against an independent encoder and decoder: tiffcp compresses a TIFF we
// write, we decode its strips; we compress strips, tiffcp decodes them.

#include "ImageIOTestTools.h"

#include "Image/Libraries/ImageIO/CodecStreams.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace ImageIOTest;

namespace {

const int TagWidth = 256;
const int TagHeight = 257;
const int TagBitsPerSample = 258;
const int TagCompression = 259;
const int TagPhotometric = 262;
const int TagStripOffsets = 273;
const int TagSamplesPerPixel = 277;
const int TagRowsPerStrip = 278;
const int TagStripByteCounts = 279;
const int CompressionNone = 1;
const int CompressionGroup4 = 4;
const int CompressionDeflate = 8;

struct CTiff {
	int Width = 0;
	int Height = 0;
	int Bits = 1;
	int Compression = CompressionNone;
	int RowsPerStrip = 0;
	std::vector<CBytes> Strips;
	std::vector<long> Offsets;
	std::vector<long> Counts;
};

void put16(CBytes& out, int value)
{
	out.push_back(value & 0xFF);
	out.push_back((value >> 8) & 0xFF);
}

void put32(CBytes& out, long value)
{
	for (int i = 0; i < 4; i++) {
		out.push_back((value >> (8 * i)) & 0xFF);
	}
}

// A little-endian TIFF with one IFD; strips follow the header, the IFD comes last. Photometric 0 (bit 1
// black) for bilevel data, 1 (0 black) for grey.
void writeTiff(const std::string& path, const CTiff& tiff)
{
	CBytes out = {'I', 'I', 42, 0, 0, 0, 0, 0};
	std::vector<long> offsets;
	for (const CBytes& strip : tiff.Strips) {
		offsets.push_back(static_cast<long>(out.size()));
		out.insert(out.end(), strip.begin(), strip.end());
		if (out.size() % 2 != 0) {
			out.push_back(0);
		}
	}
	long offsetsArray = 0;
	long countsArray = 0;
	const int strips = static_cast<int>(tiff.Strips.size());
	if (strips > 1) {
		offsetsArray = static_cast<long>(out.size());
		for (long offset : offsets) {
			put32(out, offset);
		}
		countsArray = static_cast<long>(out.size());
		for (const CBytes& strip : tiff.Strips) {
			put32(out, static_cast<long>(strip.size()));
		}
	}
	const long ifd = static_cast<long>(out.size());
	out[4] = ifd & 0xFF;
	out[5] = (ifd >> 8) & 0xFF;
	out[6] = (ifd >> 16) & 0xFF;
	out[7] = (ifd >> 24) & 0xFF;
	struct CEntry {
		int Tag, Type;
		long Count, Value;
	};
	const std::vector<CEntry> entries = {
		{TagWidth, 4, 1, tiff.Width},
		{TagHeight, 4, 1, tiff.Height},
		{TagBitsPerSample, 3, 1, tiff.Bits},
		{TagCompression, 3, 1, tiff.Compression},
		{TagPhotometric, 3, 1, tiff.Bits == 1 ? 0 : 1},
		{TagStripOffsets, 4, strips, strips > 1 ? offsetsArray : offsets[0]},
		{TagSamplesPerPixel, 3, 1, 1},
		{TagRowsPerStrip, 4, 1, tiff.RowsPerStrip},
		{TagStripByteCounts, 4, strips, strips > 1 ? countsArray : static_cast<long>(tiff.Strips[0].size())}};
	put16(out, static_cast<int>(entries.size()));
	for (const CEntry& entry : entries) {
		put16(out, entry.Tag);
		put16(out, entry.Type);
		put32(out, entry.Count);
		if (entry.Type == 3 && entry.Count == 1) {
			put16(out, static_cast<int>(entry.Value));
			put16(out, 0);
		} else {
			put32(out, entry.Value);
		}
	}
	put32(out, 0);
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

CBytes readFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return CBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fields of the first IFD that the tests need (little-endian files only, as tiffcp writes them here).
CTiff parseTiff(const CBytes& file)
{
	auto u16 = [&](size_t at) { return file.at(at) | (file.at(at + 1) << 8); };
	auto u32 = [&](size_t at) { return static_cast<long>(u16(at) | (static_cast<long>(u16(at + 2)) << 16)); };
	EXPECT_EQ('I', file.at(0));
	CTiff tiff;
	const size_t ifd = u32(4);
	const int count = u16(ifd);
	for (int i = 0; i < count; i++) {
		const size_t entry = ifd + 2 + 12 * i;
		const int tag = u16(entry);
		const int type = u16(entry + 2);
		const long values = u32(entry + 4);
		auto value = [&](long index) -> long {
			const int size = type == 3 ? 2 : 4;
			const size_t at = values * size <= 4 ? entry + 8 + index * size : u32(entry + 8) + index * size;
			return type == 3 ? u16(at) : u32(at);
		};
		switch (tag) {
		case TagWidth:
			tiff.Width = value(0);
			break;
		case TagHeight:
			tiff.Height = value(0);
			break;
		case TagBitsPerSample:
			tiff.Bits = value(0);
			break;
		case TagCompression:
			tiff.Compression = value(0);
			break;
		case TagRowsPerStrip:
			tiff.RowsPerStrip = value(0);
			break;
		case TagStripOffsets:
			for (long k = 0; k < values; k++) {
				tiff.Offsets.push_back(value(k));
			}
			break;
		case TagStripByteCounts:
			for (long k = 0; k < values; k++) {
				tiff.Counts.push_back(value(k));
			}
			break;
		}
	}
	if (tiff.RowsPerStrip == 0) {
		tiff.RowsPerStrip = tiff.Height;
	}
	for (size_t k = 0; k < tiff.Offsets.size(); k++) {
		tiff.Strips.emplace_back(file.begin() + tiff.Offsets[k], file.begin() + tiff.Offsets[k] + tiff.Counts[k]);
	}
	return tiff;
}

bool haveTiffcp()
{
	return std::system("command -v tiffcp >/dev/null 2>&1") == 0;
}

class CodecInterchange : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!haveTiffcp()) {
			GTEST_SKIP() << "tiffcp (libtiff-tools) is not installed; scripts/install-deps.sh installs it";
		}
		char pattern[] = "/tmp/imageio-tiff-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		folder = pattern;
	}
	void TearDown() override
	{
		if (!folder.empty()) {
			std::system(("rm -rf '" + folder + "'").c_str());
		}
	}
	std::string path(const char* name) const { return folder + "/" + name; }
	void tiffcp(const std::string& options, const std::string& from, const std::string& to)
	{
		const std::string command = "tiffcp " + options + " '" + from + "' '" + to + "' 2>&1";
		ASSERT_EQ(0, std::system(command.c_str())) << command;
	}

	std::string folder;
};

// Bilevel rows with runs from 1 pixel to beyond 2560, rows repeated, shifted by a few pixels (vertical
// codes), all white and all black. Bit 1 is black.
CBytes makeBilevelImage(int width, int height, unsigned seed)
{
	const int rowBytes = (width + 7) / 8;
	CBytes image(static_cast<size_t>(rowBytes) * height, 0);
	std::mt19937 random(seed);
	std::vector<int> previous(width, 0);
	for (int y = 0; y < height; y++) {
		std::vector<int> row(width, 0);
		const int kind = y < 4 ? y : static_cast<int>(random() % 6);
		if (kind == 1) {
			std::fill(row.begin(), row.end(), 1);
		} else if (kind == 2 || kind == 0) {
			// all white, or the runs below
			if (kind == 2) {
				row.assign(width, 0);
			}
		}
		if (kind == 3 || kind == 4) {
			int x = 0;
			int color = static_cast<int>(random() % 2);
			while (x < width) {
				const int scale = static_cast<int>(random() % 10);
				const int run = scale < 5	? 1 + static_cast<int>(random() % 8)
								: scale < 8 ? 8 + static_cast<int>(random() % 200)
											: 500 + static_cast<int>(random() % 2700);
				for (int i = x; i < std::min(width, x + run); i++) {
					row[i] = color;
				}
				x += run;
				color = 1 - color;
			}
		} else if (kind == 5) {
			const int shift = static_cast<int>(random() % 7) - 3;
			for (int x = 0; x < width; x++) {
				const int from = x - shift;
				row[x] = from >= 0 && from < width ? previous[from] : 0;
			}
		}
		for (int x = 0; x < width; x++) {
			if (row[x] != 0) {
				image[static_cast<size_t>(y) * rowBytes + x / 8] |= 0x80 >> (x % 8);
			}
		}
		previous = row;
	}
	return image;
}

CBytes makeGrayImage(int width, int height)
{
	CBytes image(static_cast<size_t>(width) * height);
	std::mt19937 random(7);
	for (size_t i = 0; i < image.size(); i++) {
		image[i] = static_cast<unsigned char>((i % width) / 3 + (random() % 4 == 0 ? random() % 256 : 0));
	}
	return image;
}

ZObj::CPtr<Image::ISimpleCodecCreator> g4Decoder(int width)
{
	ZObj::CPtr<Image::CCcittParameters> parameters(new Image::CCcittParameters());
	parameters->SetWidth(width);
	parameters->SetBlackOne(true);
	return new Image::CCcittDecoderCreator(new Image::CProcessingCallback(Image::MsgCcittCodecError(), L"strip"),
										   parameters);
}

ZObj::CPtr<Image::ISimpleCodecCreator> g4Encoder(int width)
{
	ZObj::CPtr<Image::CCcittParameters> parameters(new Image::CCcittParameters());
	parameters->SetWidth(width);
	parameters->SetBlackOne(true);
	return new Image::CCcittEncoderCreator(new Image::CProcessingCallback(Image::MsgCcittCodecError(), L"strip"),
										   parameters);
}

// Decodes every strip of a compressed file through the strip reader and a codec read stream.
CBytes decodeStrips(const std::string& file, const CTiff& tiff, int rowBytes,
					const std::function<ZObj::CPtr<Image::ISimpleCodecCreator>()>& creator)
{
	CBytes image;
	ZObj::CPtr<Image::IBaseFileOpener> opener(
		new Image::CBaseFileOpener(ZObj::CUnicodeString(file.c_str(), -1, ZObj::CP_UTF8_)));
	for (size_t k = 0; k < tiff.Offsets.size(); k++) {
		const int rows = std::min(tiff.RowsPerStrip, tiff.Height - static_cast<int>(k) * tiff.RowsPerStrip);
		ZObj::CPtr<Image::CReadImageStream> strip(
			new Image::CStripReader(opener, tiff.Offsets[k], static_cast<int>(tiff.Counts[k])));
		ZObj::CPtr<Image::CReadImageStream> decoded(new Image::CReadStreamWithSimpleCodec(strip, creator()));
		CBytes rowsRead = ReadAll(*decoded, rows * rowBytes);
		EXPECT_EQ(static_cast<size_t>(rows * rowBytes), rowsRead.size()) << "strip " << k;
		image.insert(image.end(), rowsRead.begin(), rowsRead.end());
	}
	return image;
}

// Encodes the rows as strips of `rowsPerStrip` rows, each through its own codec write stream.
std::vector<CBytes> encodeStrips(const CBytes& image, int rowBytes, int height, int rowsPerStrip,
								 const std::function<ZObj::CPtr<Image::ISimpleCodecCreator>()>& creator)
{
	std::vector<CBytes> strips;
	for (int first = 0; first < height; first += rowsPerStrip) {
		ZObj::CPtr<CMemoryWriteStream> sink(new CMemoryWriteStream());
		ZObj::CPtr<Image::CWriteImageStream> encoder(new Image::CWriteStreamWithSimpleCodec(sink, creator()));
		encoder->Begin();
		for (int y = first; y < std::min(height, first + rowsPerStrip); y++) {
			encoder->Write(image.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
		}
		encoder->End();
		strips.push_back(sink->Bytes);
	}
	return strips;
}

} // namespace

TEST_F(CodecInterchange, Group4StripsFromTiffcpDecode)
{
	for (const int width : {1, 7, 64, 1237, 3001}) {
		const int height = 45;
		const int rowBytes = (width + 7) / 8;
		const CBytes image = makeBilevelImage(width, height, static_cast<unsigned>(width));
		CTiff plain;
		plain.Width = width;
		plain.Height = height;
		plain.RowsPerStrip = height;
		plain.Strips = {image};
		writeTiff(path("plain.tif"), plain);
		tiffcp("-c g4 -r 16", path("plain.tif"), path("g4.tif"));
		const CTiff compressed = parseTiff(readFile(path("g4.tif")));
		ASSERT_EQ(CompressionGroup4, compressed.Compression);
		ASSERT_EQ(3u, compressed.Offsets.size());
		EXPECT_EQ(image, decodeStrips(path("g4.tif"), compressed, rowBytes, [&] { return g4Decoder(width); }))
			<< "width " << width;
	}
}

TEST_F(CodecInterchange, Group4StripsWeWriteDecodeInTiffcp)
{
	for (const int width : {1, 9, 800, 3001}) {
		const int height = 40;
		const int rowBytes = (width + 7) / 8;
		const CBytes image = makeBilevelImage(width, height, 100u + width);
		CTiff g4;
		g4.Width = width;
		g4.Height = height;
		g4.Compression = CompressionGroup4;
		g4.RowsPerStrip = 15;
		g4.Strips = encodeStrips(image, rowBytes, height, 15, [&] { return g4Encoder(width); });
		writeTiff(path("ours.tif"), g4);
		tiffcp("-c none -r 40", path("ours.tif"), path("plain.tif"));
		const CTiff plain = parseTiff(readFile(path("plain.tif")));
		ASSERT_EQ(CompressionNone, plain.Compression);
		ASSERT_EQ(1u, plain.Strips.size());
		EXPECT_EQ(image, plain.Strips[0]) << "width " << width;
	}
}

TEST_F(CodecInterchange, ZipStripsBothWays)
{
	const int width = 700;
	const int height = 300;
	const CBytes image = makeGrayImage(width, height);
	CTiff plain;
	plain.Width = width;
	plain.Height = height;
	plain.Bits = 8;
	plain.RowsPerStrip = height;
	plain.Strips = {image};
	writeTiff(path("plain.tif"), plain);
	tiffcp("-c zip -r 128", path("plain.tif"), path("zip.tif"));
	const CTiff zipped = parseTiff(readFile(path("zip.tif")));
	ASSERT_TRUE(zipped.Compression == CompressionDeflate || zipped.Compression == 32946);
	auto zipDecoder = [] {
		return ZObj::CPtr<Image::ISimpleCodecCreator>(
			new Image::CZipDecoderCreator(new Image::CProcessingCallback(Image::MsgZipCodecError(), L"strip")));
	};
	EXPECT_EQ(image, decodeStrips(path("zip.tif"), zipped, width, zipDecoder));

	CTiff ours = plain;
	ours.Compression = CompressionDeflate;
	ours.RowsPerStrip = 100;
	ours.Strips = encodeStrips(image, width, height, 100, [] {
		return ZObj::CPtr<Image::ISimpleCodecCreator>(new Image::CZipEncoderCreator(nullptr));
	});
	writeTiff(path("ours.tif"), ours);
	tiffcp("-c none -r 300", path("ours.tif"), path("back.tif"));
	const CTiff back = parseTiff(readFile(path("back.tif")));
	ASSERT_EQ(1u, back.Strips.size());
	EXPECT_EQ(image, back.Strips[0]);
}
