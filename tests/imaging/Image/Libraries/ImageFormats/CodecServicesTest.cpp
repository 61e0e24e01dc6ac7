// The LZW, PackBits and JPEG codec services through the compressed-data streams, judged by libtiff's own
// coders (through tiffcp) and by djpeg.

#include "ImageFormatsTestTools.h"

#include "Image/Libraries/ImageFormats/JpegCodec.h"
#include "Image/Libraries/ImageFormats/LzwCodec.h"
#include "Image/Libraries/ImageIO/CodecStreams.h"

#include <tiffio.h>

#include <random>

using namespace ImageFormatsTest;
using ImageIOTest::CMemoryReadStream;
using ImageIOTest::CMemoryWriteStream;

namespace {

const int Width = 300;
const int Height = 200;

// Grey rows of runs, ramps and noise: long matches for LZW, runs and literals for PackBits, and enough
// codes that LZW restarts its table several times.
CBytes testRows(unsigned seed)
{
	std::mt19937 random(seed);
	CBytes rows(static_cast<size_t>(Width) * Height);
	for (int y = 0; y < Height; y++) {
		for (int x = 0; x < Width; x++) {
			unsigned char value = 0;
			switch ((y / 10) % 3) {
			case 0:
				value = static_cast<unsigned char>(x / 37 * 40);
				break;
			case 1:
				value = static_cast<unsigned char>(x + y);
				break;
			default:
				value = static_cast<unsigned char>(random());
			}
			rows[static_cast<size_t>(y) * Width + x] = value;
		}
	}
	return rows;
}

ZObj::CPtr<ZObj::IObject> callback()
{
	return new Image::CProcessingCallback(Image::MsgInvalidImageFile(), ZObj::CUnicodeString(L"codec"));
}

CBytes encode(Image::ISimpleCodecCreator* creator, const CBytes& data, int pieceSize)
{
	ZObj::CPtr<CMemoryWriteStream> target(new CMemoryWriteStream);
	ZObj::CPtr<Image::CWriteStreamWithSimpleCodec> stream(
		new Image::CWriteStreamWithSimpleCodec(target.Ptr(), creator));
	stream->Begin();
	for (size_t done = 0; done < data.size(); done += static_cast<size_t>(pieceSize)) {
		stream->Write(data.data() + done, static_cast<int>(std::min<size_t>(pieceSize, data.size() - done)));
	}
	stream->End();
	return target->Bytes;
}

CBytes decode(Image::ISimpleCodecCreator* creator, const CBytes& data, size_t expected)
{
	ZObj::CPtr<CMemoryReadStream> source(new CMemoryReadStream(data));
	ZObj::CPtr<Image::CReadStreamWithSimpleCodec> stream(new Image::CReadStreamWithSimpleCodec(source.Ptr(), creator));
	CBytes result(expected + 16);
	size_t done = 0;
	for (;;) {
		const int count =
			stream->Read(result.data() + done, static_cast<int>(std::min<size_t>(4099, result.size() - done)));
		if (count == 0 || done + count == result.size()) {
			done += static_cast<size_t>(count);
			break;
		}
		done += static_cast<size_t>(count);
	}
	result.resize(done);
	return result;
}

// PackBits with rows coded apart, straight through the service's encoder.
CBytes encodeRows(const CBytes& data, int rowBytes)
{
	ZObj::CPtr<Image::IPackbitsServices> services =
		Image::CreateCodecService<Image::IPackbitsServices>("Image.PackbitsServices");
	ZObj::CPtr<Image::IPackbitsEncoder> encoder = ZObj::CheckedCast<Image::IPackbitsEncoder>(services->CreateEncoder());
	encoder->SetRowBytes(rowBytes);
	ZObj::CPtr<Image::ICodecBuffer> input(new Image::CCodecBufferOnHeap(static_cast<int>(data.size())));
	std::copy(data.begin(), data.end(), input->GetBuffer());
	input->SetDataLength(static_cast<int>(data.size()));
	encoder->PutInput(input.Ptr());
	encoder->EndOfInput();
	CBytes result;
	for (;;) {
		ZObj::CPtr<Image::ICodecBuffer> output(new Image::CCodecBufferOnHeap(5000));
		const int status = encoder->Process(output.Ptr());
		result.insert(result.end(), output->GetBuffer(), output->GetBuffer() + output->GetDataLength());
		if (status == Image::ISimpleCodec::S_Done) {
			return result;
		}
	}
}

// A one-strip 8-bit grey TIFF whose strip holds the given compressed bytes.
void writeRawStripTiff(const std::string& path, int compression, const CBytes& strip)
{
	TIFF* tiff = TIFFOpen(path.c_str(), "w");
	ASSERT_TRUE(tiff != nullptr);
	TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, Width);
	TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, Height);
	TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
	TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
	TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
	TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
	TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, Height);
	TIFFWriteRawStrip(tiff, 0, const_cast<unsigned char*>(strip.data()), static_cast<tmsize_t>(strip.size()));
	TIFFClose(tiff);
}

// The strips of a TIFF file one after the other, as stored.
CBytes readRawStrip(const std::string& path)
{
	TIFF* tiff = TIFFOpen(path.c_str(), "r");
	if (tiff == nullptr) {
		return CBytes();
	}
	CBytes strips;
	for (tstrip_t strip = 0; strip < TIFFNumberOfStrips(tiff); strip++) {
		CBytes bytes(static_cast<size_t>(TIFFRawStripSize(tiff, strip)));
		TIFFReadRawStrip(tiff, strip, bytes.data(), static_cast<tmsize_t>(bytes.size()));
		strips.insert(strips.end(), bytes.begin(), bytes.end());
	}
	TIFFClose(tiff);
	return strips;
}

struct CSimpleCodecCase {
	const char* Name;
	int Compression;
	const char* TiffcpName;
	std::function<ZObj::CPtr<Image::ISimpleCodecCreator>()> Encoder;
	std::function<ZObj::CPtr<Image::ISimpleCodecCreator>()> Decoder;
};

std::vector<CSimpleCodecCase> simpleCodecCases()
{
	return {
		{"lzw", COMPRESSION_LZW, "lzw",
		 [] { return ZObj::CPtr<Image::ISimpleCodecCreator>(new Image::CLzwEncoderCreator(callback().Ptr())); },
		 [] {
			 return ZObj::CPtr<Image::ISimpleCodecCreator>(new Image::CLzwDecoderCreator(
				 callback().Ptr(), ZObj::CPtr<ZObj::IObject>(new Image::CLzwParameters).Ptr()));
		 }},
		{"packbits", COMPRESSION_PACKBITS, "packbits",
		 [] { return ZObj::CPtr<Image::ISimpleCodecCreator>(new Image::CPackbitsEncoderCreator); },
		 [] { return ZObj::CPtr<Image::ISimpleCodecCreator>(new Image::CPackbitsDecoderCreator); }},
	};
}

TEST(CodecServicesTest, SimpleCodecsInterchangeWithLibtiff)
{
	ASSERT_TRUE(HasTool("tiffcp"));
	CScratch scratch;
	const CBytes rows = testRows(7);
	for (const CSimpleCodecCase& test : simpleCodecCases()) {
		SCOPED_TRACE(test.Name);
		// Ours encodes, libtiff decodes; TIFF packs PackBits rows apart.
		const CBytes ours = test.Compression == COMPRESSION_PACKBITS ? encodeRows(rows, Width)
																	 : encode(test.Encoder().Ptr(), rows, 1000);
		writeRawStripTiff(scratch / "ours.tif", test.Compression, ours);
		ASSERT_TRUE(RunTool("tiffcp -c none " + (scratch / "ours.tif") + " " + (scratch / "plain.tif")));
		EXPECT_EQ(rows, readRawStrip(scratch / "plain.tif"));

		// libtiff encodes, ours decodes.
		writeRawStripTiff(scratch / "raw.tif", COMPRESSION_NONE, rows);
		ASSERT_TRUE(RunTool(std::string("tiffcp -s -r 1000 -c ") + test.TiffcpName + " " + (scratch / "raw.tif") + " " +
							(scratch / "theirs.tif")));
		const CBytes theirs = readRawStrip(scratch / "theirs.tif");
		ASSERT_FALSE(theirs.empty());
		EXPECT_EQ(rows, decode(test.Decoder().Ptr(), theirs, rows.size()));
	}
}

TEST(CodecServicesTest, SimpleCodecsRoundTripEdgeInputs)
{
	struct CInput {
		const char* Name;
		CBytes Data;
	};
	const std::vector<CInput> inputs = {
		{"empty", {}},
		{"one byte", {42}},
		{"two equal", {7, 7}},
		{"run of 129", CBytes(129, 3)},
		{"long run", CBytes(300000, 0)},
		{"noise", testRows(11)},
	};
	for (const CSimpleCodecCase& test : simpleCodecCases()) {
		for (const CInput& input : inputs) {
			SCOPED_TRACE(std::string(test.Name) + " " + input.Name);
			for (int pieceSize : {1, 777, 65536}) {
				if (pieceSize == 1 && input.Data.size() > 5000) {
					continue;
				}
				const CBytes encoded = encode(test.Encoder().Ptr(), input.Data, pieceSize);
				EXPECT_EQ(input.Data, decode(test.Decoder().Ptr(), encoded, input.Data.size()));
			}
		}
	}
}

TEST(CodecServicesTest, DamagedLzwAndPackbitsDataEndInCheckErrors)
{
	std::mt19937 random(99);
	const CBytes rows = testRows(5);
	for (const CSimpleCodecCase& test : simpleCodecCases()) {
		const CBytes valid = encode(test.Encoder().Ptr(), rows, 4096);
		for (int round = 0; round < 60; round++) {
			CBytes damaged = valid;
			for (int i = 0; i < 4; i++) {
				damaged[random() % damaged.size()] = static_cast<unsigned char>(random());
			}
			if (round % 3 == 0) {
				damaged.resize(random() % damaged.size());
			}
			const ImageIOTest::CCaught caught =
				ImageIOTest::Run([&] { decode(test.Decoder().Ptr(), damaged, rows.size()); });
			EXPECT_TRUE(caught.Outcome == ImageIOTest::O_None || caught.Message == "ERR_IMAGE_INVALID_IMAGE_FILE")
				<< test.Name << " round " << round << ": " << caught.Message;
		}
	}
}

TEST(CodecServicesTest, JpegStreamsEncodeForDjpegAndDecodeLikeIt)
{
	ASSERT_TRUE(HasTool("djpeg"));
	CScratch scratch;
	for (int components : {1, 3}) {
		SCOPED_TRACE(components);
		CBytes source(static_cast<size_t>(Width) * Height * components);
		for (size_t i = 0; i < source.size(); i++) {
			source[i] = static_cast<unsigned char>((i / components) % Width + (i / (Width * components)) * 2 +
												   (i % components) * 40);
		}
		const std::string path = scratch / "stream.jpg";
		{
			ZObj::CFile file(ZObj::CUnicodeString(path.c_str(), -1, ZObj::CP_UTF8_), ZObj::CFile::CreateForWriting);
			ZObj::CPtr<ZObj::IObject> parameters(new Image::CJpegParameters(Width, Height, components, 92, 150));
			ZObj::CPtr<Image::IJpegEncoderCreator> creator(new Image::CJpegEncoderCreator(parameters.Ptr()));
			ZObj::CPtr<Image::CWriteStreamWithJpegCodec> stream(
				new Image::CWriteStreamWithJpegCodec(&file, creator.Ptr()));
			stream->Begin();
			for (size_t done = 0; done < source.size(); done += 1001) {
				stream->Write(source.data() + done, static_cast<int>(std::min<size_t>(1001, source.size() - done)));
			}
			stream->End();
			file.Close();
		}
		ASSERT_TRUE(RunTool("djpeg -pnm -outfile " + (scratch / "judge.pnm") + " " + path));
		int width = 0;
		int height = 0;
		const CBytes judged = ReadPnmAsRgb(scratch / "judge.pnm", &width, &height);
		EXPECT_EQ(Width, width);
		EXPECT_EQ(Height, height);
		// Ours decodes through the read stream exactly as djpeg does.
		ZObj::CPtr<Image::CJpegParameters> found(new Image::CJpegParameters);
		ZObj::CPtr<Image::IJpegDecoderCreator> decoderCreator(
			new Image::CJpegDecoderCreator(callback().Ptr(), found.Ptr()));
		ZObj::CPtr<Image::IBaseFileOpener> opener(
			new Image::CBaseFileOpener(ZObj::CUnicodeString(path.c_str(), -1, ZObj::CP_UTF8_)));
		ZObj::CPtr<Image::CReadStreamWithJpegCodec> reader(
			new Image::CReadStreamWithJpegCodec(opener.Ptr(), 0, decoderCreator.Ptr()));
		const CBytes decoded = ImageIOTest::ReadAll(*reader, static_cast<int>(source.size()));
		EXPECT_EQ(components, found->GetComponents());
		EXPECT_EQ(150, found->GetResolution());
		ASSERT_EQ(source.size(), decoded.size());
		CBytes decodedRgb;
		long total = 0;
		for (size_t pixel = 0; pixel < decoded.size() / components; pixel++) {
			for (int c = 0; c < 3; c++) {
				// Ours gives blue, green, red; djpeg red, green, blue.
				decodedRgb.push_back(components == 1 ? decoded[pixel] : decoded[pixel * 3 + 2 - c]);
			}
			for (int c = 0; c < components; c++) {
				total += std::abs(decoded[pixel * components + c] - source[pixel * components + c]);
			}
		}
		EXPECT_EQ(0, MaxDifference(judged, decodedRgb));
		EXPECT_LT(total / static_cast<long>(source.size()), 4);
	}
}

TEST(CodecServicesTest, JpegDecoderRefusesDamagedData)
{
	CScratch scratch;
	const std::string path = scratch / "bad.jpg";
	WriteBytes(path, CBytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0});
	ZObj::CPtr<Image::CJpegParameters> found(new Image::CJpegParameters);
	ZObj::CPtr<Image::IJpegDecoderCreator> creator(new Image::CJpegDecoderCreator(callback().Ptr(), found.Ptr()));
	ZObj::CPtr<Image::IBaseFileOpener> opener(
		new Image::CBaseFileOpener(ZObj::CUnicodeString(path.c_str(), -1, ZObj::CP_UTF8_)));
	ZObj::CPtr<Image::CReadStreamWithJpegCodec> reader(
		new Image::CReadStreamWithJpegCodec(opener.Ptr(), 0, creator.Ptr()));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", ImageIOTest::ReadAll(*reader, 100));
	// An offset past the end of the file.
	ZObj::CPtr<Image::CReadStreamWithJpegCodec> late(
		new Image::CReadStreamWithJpegCodec(opener.Ptr(), 1000, creator.Ptr()));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", ImageIOTest::ReadAll(*late, 100));
}

} // namespace
