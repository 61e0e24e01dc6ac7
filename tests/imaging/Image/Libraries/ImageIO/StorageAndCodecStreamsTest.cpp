// Messages, exact file access, storage streams, codec buffers, creators and codec streams (with scripted
// codecs), and the CCITT coder fed in pieces of every size.

#include "ImageIOTestTools.h"

#include "Image/Libraries/ImageFormats/ImageFormats.h"
#include "Image/Libraries/ImageFormats/JpegCodec.h"
#include "Image/Libraries/ImageIO/CodecStreams.h"
#include "Image/Libraries/ImageIO/FileAccess.h"

#include <ZObj/Archive.h>

#include <random>

using namespace ImageIOTest;
using ZObj::CPtr;

namespace {

CBytes sequence(int count)
{
	CBytes bytes(count);
	for (int i = 0; i < count; i++) {
		bytes[i] = static_cast<unsigned char>(i);
	}
	return bytes;
}

ZObj::CMemoryFile* memoryFile(const CBytes& bytes)
{
	ZObj::CMemoryFile* file = new ZObj::CMemoryFile();
	if (!bytes.empty()) {
		file->Write(bytes.data(), static_cast<int>(bytes.size()));
	}
	file->Seek(0, ZObj::CBaseFile::SP_Begin);
	file->SetFileName(L"data.bin");
	return file;
}

// Opens in-memory copies of fixed bytes.
class CMemoryOpener : public Image::IBaseFileOpener {
public:
	explicit CMemoryOpener(const CBytes& _bytes) : bytes(_bytes) {}
	ZObj::CBaseFile* OpenFile() override { return memoryFile(bytes); }
	ZObj::CUnicodeString GetFileName() const override { return L"data.bin"; }
	CBytes bytes;
};

} // namespace

TEST(ImageIOMessages, ChecksAndTheirParameters)
{
	EXPECT_NO_ERROR(Image::CheckImageSizeLimit(32512 < 32513 && 32512 < 32513));
	const CCaught tooBig = ImageIOTest::Run([] { Image::CheckImageSizeLimit(false); });
	EXPECT_EQ("ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", tooBig.Message);
	EXPECT_NE(std::wstring::npos, tooBig.Text.find(L"32512 x 32512"));
	const CCaught param = ImageIOTest::Run([] { Image::CheckParam(false, L"first", L"second", 4096); });
	EXPECT_EQ("ERR_IMAGE_BAD_PARAM_CALL", param.Message);
	EXPECT_NE(std::wstring::npos, param.Text.find(L"4096"));
	EXPECT_NO_ERROR(Image::CheckParam(true, L"", L"", 1));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", Image::CheckFileResult(false, L"a.tif"));
	EXPECT_CHECK("ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT", Image::CheckFileFormatSupported(false, L"a.tif"));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_DOCUMENT_FILE", Image::CheckResult(false, L"a.doc"));
	EXPECT_CHECK("ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", Image::CheckImageDataSizeLimit(false, L"a.tif"));
}

TEST(FileAccess, SeeksSkipsAndIntegers)
{
	std::unique_ptr<ZObj::CMemoryFile> file(memoryFile(sequence(100)));
	EXPECT_NO_ERROR(Image::CheckedSeek(*file, 99, 0));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", Image::CheckedSeek(*file, 100, 0));
	EXPECT_NO_ERROR(Image::CheckedSeek(*file, -1, 2));
	EXPECT_EQ(99, file->GetPosition());
	EXPECT_INTERNAL(Image::IsSeekPositionValid(*file, 0, 3));
	file->Seek(0, ZObj::CBaseFile::SP_Begin);
	EXPECT_TRUE(Image::TrySkip(*file, 50));
	EXPECT_FALSE(Image::TrySkip(*file, 50));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", Image::TrySkip(*file, -1));

	std::unique_ptr<ZObj::CMemoryFile> ints(memoryFile({1, 2, 3, 4, 5, 6, 7, 8}));
	EXPECT_EQ(0x04030201, Image::ReadInt32(*ints, false));
	ints->Seek(0, ZObj::CBaseFile::SP_Begin);
	EXPECT_EQ(0x01020304, Image::ReadInt32(*ints, true));
	ints->Seek(0, ZObj::CBaseFile::SP_Begin);
	EXPECT_EQ(0x0102030405060708LL, Image::ReadInt64(*ints, true));
	ints->Seek(5, ZObj::CBaseFile::SP_Begin);
	ZObj::int32 kept = 77;
	EXPECT_FALSE(Image::TryReadInt32(*ints, false, kept));
	EXPECT_EQ(77, kept);
	ints->Seek(5, ZObj::CBaseFile::SP_Begin);
	const CCaught shortRead = ImageIOTest::Run([&] { Image::ReadInt32(*ints, false); });
	EXPECT_EQ("ERR_IMAGE_INVALID_IMAGE_FILE", shortRead.Message);
	EXPECT_NE(std::wstring::npos, shortRead.Text.find(L"data.bin"));

	ZObj::CMemoryFile out;
	Image::WriteUInt16(out, true, 0x1234);
	Image::WriteInt32(out, false, -2);
	Image::WriteInt8(out, 5);
	const CBytes written(out.GetData(), out.GetData() + out.GetSize());
	EXPECT_EQ(CBytes({0x12, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 5}), written);
}

namespace {

// A file that silently keeps only the first byte of every write.
class CShortWriteFile : public ZObj::CMemoryFile {
public:
	void Write(const void* buffer, int count) override { ZObj::CMemoryFile::Write(buffer, count > 0 ? 1 : 0); }
};

} // namespace

TEST(FileAccess, ShortWritesAreFileErrors)
{
	CShortWriteFile file;
	file.SetFileName(L"short.bin");
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", Image::WriteInt32(file, false, 7));
	EXPECT_NO_ERROR(Image::WriteUInt8(file, 7));
}

TEST(FileAccess, SignaturesAndTemporaryNames)
{
	std::unique_ptr<ZObj::CMemoryFile> file(memoryFile(sequence(10)));
	const CBytes expected = sequence(20);
	EXPECT_TRUE(Image::FileStartsWith(*file, expected.data(), 0));
	EXPECT_TRUE(Image::FileStartsWith(*file, expected.data(), 10));
	EXPECT_FALSE(Image::FileStartsWith(*file, expected.data(), 20));
	EXPECT_INTERNAL(Image::FileStartsWith(*file, expected.data(), -1));

	const ZObj::CUnicodeString first = Image::MakeTempFileName(L"", L"tmp");
	const ZObj::CUnicodeString second = Image::MakeTempFileName(L"", L"tmp");
	EXPECT_NE(first, second);
	EXPECT_EQ(first.Length() - 4, first.Find(L".tmp"));
	EXPECT_EQ(-1, first.Find(L'/'));
	EXPECT_EQ(0, Image::MakeTempFileName(L"/tmp", L"tmp").Find(L"/tmp/"));
}

TEST(FileAccess, ColorMaps)
{
	CPtr<Image::IRGBColorMap> map = ZObj::CreateObject<Image::IRGBColorMap>("Image.RgbColorMap");
	std::unique_ptr<ZObj::CMemoryFile> file(memoryFile({10, 20, 30, 40, 50, 60}));
	Image::ReadColorMap(*file, 2, *map);
	EXPECT_EQ(2, map->GetColorCount());
	EXPECT_EQ(Image::CRGBColor({30, 20, 10}), map->GetColor(0));
	EXPECT_EQ(Image::CRGBColor({60, 50, 40}), map->GetColor(1));
	file->Seek(0, ZObj::CBaseFile::SP_Begin);
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", Image::ReadColorMap(*file, 3, *map));
	EXPECT_EQ(3, map->GetColorCount());
}

TEST(StorageStreams, FileRanges)
{
	CPtr<CMemoryOpener> opener(new CMemoryOpener(sequence(12)));
	CPtr<Image::CFileReadStream> range(new Image::CFileReadStream(opener, 5, 10));
	EXPECT_EQ(7, range->GetLength());
	EXPECT_EQ(7u, ReadAll(*range, 100).size());
	EXPECT_EQ(0u, ReadAll(*range, 100).size());
	range->Reset();
	EXPECT_EQ(3, range->Skip(3));
	EXPECT_EQ(CBytes({8, 9}), ReadAll(*range, 2));
	EXPECT_EQ(2, range->Skip(100));
	EXPECT_EQ(0, range->Skip(1));
	EXPECT_CHECK("ERR_IMAGE_INVALID_IMAGE_FILE", Image::CFileReadStream(opener, 12, 1));
	EXPECT_INTERNAL(Image::CFileReadStream(opener, -1, 1));

	// A range above the chunk size comes in one read.
	CBytes large(600000);
	for (size_t i = 0; i < large.size(); i++) {
		large[i] = static_cast<unsigned char>(i * 7);
	}
	CPtr<CMemoryOpener> largeOpener(new CMemoryOpener(large));
	CPtr<Image::CFileReadStream> big(new Image::CFileReadStream(largeOpener, 0, 1 << 30));
	EXPECT_EQ(large, ReadAll(*big, 700000));
}

TEST(StorageStreams, ArchiveRanges)
{
	ZObj::CMemoryFile file;
	{
		ZObj::CArchive store(&file, ZObj::CArchive::D_Store);
		CPtr<Image::CWriteImageStream> writer(new Image::CArchiveWriteStream(store));
		const CBytes bytes = sequence(10);
		writer->Write(bytes.data(), 10);
		store.Close();
	}
	file.Seek(0, ZObj::CBaseFile::SP_Begin);
	ZObj::CArchive load(&file, ZObj::CArchive::D_Load);
	CPtr<Image::CReadImageStream> reader(new Image::CArchiveReadStream(load, 4));
	EXPECT_EQ(CBytes({0, 1, 2, 3}), ReadAll(*reader, 10));
	EXPECT_EQ(4, load.GetPosition());
	EXPECT_INTERNAL(reader->Reset());
	EXPECT_INTERNAL(Image::CArchiveReadStream(load, 0));
}

TEST(StorageStreams, GuillotineRecords)
{
	CPtr<Image::CReadImageStream> cut(new Image::CGuillotineStream(new CMemoryReadStream(sequence(30)), 2, 4, 4));
	EXPECT_EQ(CBytes({2, 3, 4, 5}), ReadAll(*cut, 4));
	EXPECT_EQ(CBytes({12, 13, 14, 15, 22, 23, 24, 25}), ReadAll(*cut, 8));
	EXPECT_EQ(0u, ReadAll(*cut, 4).size());
	EXPECT_INTERNAL(ReadAll(*cut, 3));

	CPtr<Image::CReadImageStream> partial(new Image::CGuillotineStream(new CMemoryReadStream(sequence(25)), 2, 4, 4));
	EXPECT_EQ(8u, ReadAll(*partial, 12).size());
	EXPECT_EQ(0u, ReadAll(*partial, 4).size());
	CPtr<Image::CReadImageStream> skipping(new Image::CGuillotineStream(new CMemoryReadStream(sequence(25)), 2, 4, 4));
	EXPECT_EQ(12, skipping->Skip(12));

	CPtr<Image::CReadImageStream> skipRead(new Image::CGuillotineStream(new CMemoryReadStream(sequence(30)), 2, 4, 4));
	EXPECT_EQ(4, skipRead->Skip(4));
	EXPECT_EQ(CBytes({12, 13, 14, 15}), ReadAll(*skipRead, 4));
	EXPECT_INTERNAL(Image::CGuillotineStream(new CMemoryReadStream({}), 0, 0, 0));
}

TEST(CodecBuffers, LengthsAndCapacities)
{
	unsigned char memory[4] = {1, 2, 3, 4};
	CPtr<Image::ICodecBuffer> lent(new Image::CCodecBufferInMemory(memory, 4));
	EXPECT_NO_ERROR(lent->SetDataLength(0));
	EXPECT_NO_ERROR(lent->SetDataLength(4));
	EXPECT_INTERNAL(lent->SetDataLength(5));
	EXPECT_INTERNAL(lent->SetDataLength(-1));
	EXPECT_EQ(4, lent->GetDataLength());
	EXPECT_EQ(memory, lent->GetBuffer());
	EXPECT_INTERNAL(Image::CCodecBufferInMemory(memory, 0));
	EXPECT_INTERNAL(Image::CCodecBufferInMemory(nullptr, 4));
	EXPECT_INTERNAL(Image::CCodecBufferOnHeap(0));
	CPtr<Image::ICodecBuffer> copy(new Image::CCodecBufferOnHeap(memory, 3));
	EXPECT_EQ(3, copy->GetCapacity());
	EXPECT_EQ(0, copy->GetDataLength());
	EXPECT_EQ(CBytes({1, 2, 3}), CBytes(copy->GetBuffer(), copy->GetBuffer() + 3));
	EXPECT_INTERNAL(Image::CCodecBufferOnHeap(nullptr, 3));
}

TEST(CodecCreators, MissingServicesAndArguments)
{
	CPtr<ZObj::IObject> argument(new Image::CCcittParameters());
	// The lossless codec has no public definition and stays unregistered.
	std::vector<CPtr<Image::ISimpleCodecCreator>> missing = {
		new Image::CVelmoraLosslessDecoderCreator(argument, argument),
		new Image::CVelmoraLosslessEncoderCreator(argument)};
	for (auto& creator : missing) {
		EXPECT_CHECK("ERR_IMAGE_COMPONENT_NOT_AVAILABLE", creator->Create());
	}
	// The JPEG service needs its own parameter object.
	CPtr<Image::IJpegDecoderCreator> jpegDecoder(new Image::CJpegDecoderCreator(argument, argument));
	EXPECT_INTERNAL(jpegDecoder->Create());
	CPtr<Image::IJpegEncoderCreator> jpegEncoder(new Image::CJpegEncoderCreator(argument));
	EXPECT_INTERNAL(jpegEncoder->Create());
	for (CPtr<Image::ISimpleCodecCreator> registered :
		 {CPtr<Image::ISimpleCodecCreator>(new Image::CLzwDecoderCreator(argument, argument)),
		  CPtr<Image::ISimpleCodecCreator>(new Image::CLzwEncoderCreator(argument)),
		  CPtr<Image::ISimpleCodecCreator>(new Image::CPackbitsDecoderCreator()),
		  CPtr<Image::ISimpleCodecCreator>(new Image::CPackbitsEncoderCreator())}) {
		EXPECT_NE(registered->Create().Ptr(), nullptr);
	}
	EXPECT_INTERNAL(Image::CLzwDecoderCreator(argument, nullptr));
	EXPECT_INTERNAL(Image::CCcittEncoderCreator(nullptr, argument));
	EXPECT_INTERNAL(Image::CZipDecoderCreator(nullptr));

	// The registered services make a new codec each time.
	CPtr<Image::ISimpleCodecCreator> zip(new Image::CZipEncoderCreator(nullptr));
	CPtr<Image::ISimpleCodec> first = zip->Create();
	CPtr<Image::ISimpleCodec> second = zip->Create();
	EXPECT_NE(first.Ptr(), second.Ptr());
	// A stream over a missing codec is built, and fails when it first needs the codec.
	CPtr<Image::CReadImageStream> stream(new Image::CReadStreamWithSimpleCodec(new CMemoryReadStream({1}), missing[0]));
	EXPECT_CHECK("ERR_IMAGE_COMPONENT_NOT_AVAILABLE", ReadAll(*stream, 4));
	CPtr<Image::CWriteImageStream> writer(new Image::CWriteStreamWithSimpleCodec(new CMemoryWriteStream(), missing[1]));
	EXPECT_CHECK("ERR_IMAGE_COMPONENT_NOT_AVAILABLE", writer->Begin());
}

TEST(ProcessingCallback, RaisesItsMessage)
{
	CPtr<Image::IProcessingCallback> callback(new Image::CProcessingCallback(Image::MsgZipCodecError(), L"page.arc"));
	const CCaught caught = ImageIOTest::Run([&] { callback->ReportError(L""); });
	EXPECT_EQ("ERR_IMAGE_ZIP_CODEC_ERROR", caught.Message);
	EXPECT_NE(std::wstring::npos, caught.Text.find(L"page.arc"));
	EXPECT_NO_ERROR(callback->Notify(1, 2));
}

namespace {

// A decoder that writes `perProcess` bytes per call with status 0 until `total`, then 2; and an encoder
// that fills the buffer before each status 0. Both count their calls.
class CScriptedCodec : public Image::ISimpleCodec {
public:
	CScriptedCodec(int _total, int _perProcess) : total(_total), perProcess(_perProcess) {}
	void PutInput(Image::ICodecBuffer* buffer) override
	{
		Inputs++;
		InputBytes += buffer->GetDataLength();
	}
	void EndOfInput() override { EndCalls++; }
	int Process(Image::ICodecBuffer* output) override
	{
		Processes++;
		const int room = output->GetCapacity() - output->GetDataLength();
		const int step = std::min({room, total - produced, perProcess});
		std::memset(output->GetBuffer() + output->GetDataLength(), 'x', step);
		output->SetDataLength(output->GetDataLength() + step);
		produced += step;
		return produced == total ? S_Done : S_MoreOutput;
	}
	int total;
	int perProcess;
	int produced = 0;
	int Inputs = 0;
	int InputBytes = 0;
	int EndCalls = 0;
	int Processes = 0;
};

class CScriptedCreator : public Image::ISimpleCodecCreator {
public:
	CScriptedCreator(int _total, int _perProcess) : total(_total), perProcess(_perProcess) {}
	CPtr<Image::ISimpleCodec> Create() override
	{
		Last = new CScriptedCodec(total, perProcess);
		return Last.Ptr();
	}
	int total;
	int perProcess;
	CPtr<CScriptedCodec> Last;
};

} // namespace

TEST(CodecStreams, ReadLoopsAndWriteFlushes)
{
	CPtr<CScriptedCreator> decoder(new CScriptedCreator(5000, 300));
	CPtr<CMemoryReadStream> compressed(new CMemoryReadStream(CBytes(10, 1)));
	CPtr<Image::CReadImageStream> reader(new Image::CReadStreamWithSimpleCodec(compressed, decoder));
	EXPECT_EQ(1000u, ReadAll(*reader, 1000).size());
	EXPECT_EQ(1, decoder->Last->Inputs);
	EXPECT_EQ(1, compressed->Reads);
	EXPECT_INTERNAL(ReadAll(*reader, 0));
	EXPECT_INTERNAL(reader->Skip(0));

	CPtr<CScriptedCreator> empty(new CScriptedCreator(0, 1));
	CPtr<Image::CReadImageStream> emptyReader(new Image::CReadStreamWithSimpleCodec(new CMemoryReadStream({}), empty));
	EXPECT_EQ(0u, ReadAll(*emptyReader, 10).size());
	EXPECT_EQ(1, empty->Last->EndCalls);
	EXPECT_EQ(0, empty->Last->Inputs);

	CPtr<CScriptedCreator> encoder(new CScriptedCreator(250000, 1 << 30));
	CPtr<CMemoryWriteStream> target(new CMemoryWriteStream());
	CPtr<Image::CWriteImageStream> writer(new Image::CWriteStreamWithSimpleCodec(target, encoder));
	const unsigned char byte = 0;
	EXPECT_INTERNAL(writer->Write(&byte, 1));
	writer->Begin();
	EXPECT_INTERNAL(writer->Begin());
	writer->Write(&byte, 1);
	EXPECT_EQ(std::vector<int>({102400, 102400, 45200}), target->WriteSizes);
	writer->End();
	EXPECT_EQ(1, target->Ends);
}

TEST(CodecStreams, StripReader)
{
	CPtr<CMemoryOpener> opener(new CMemoryOpener(sequence(30)));
	CPtr<Image::CReadImageStream> strip(new Image::CStripReader(opener, 5, 10));
	EXPECT_EQ(10u, ReadAll(*strip, 100).size());
	EXPECT_EQ(0u, ReadAll(*strip, 100).size());
	strip->Reset();
	EXPECT_EQ(CBytes({5, 6, 7}), ReadAll(*strip, 3));
	EXPECT_EQ(0, strip->Read(std::vector<unsigned char>(1).data(), 0));
	CPtr<Image::CReadImageStream> tail(new Image::CStripReader(opener, 25, 10));
	EXPECT_EQ(5u, ReadAll(*tail, 100).size());
	EXPECT_INTERNAL(Image::CStripReader(opener, 0, 0));
}

namespace {

CBytes codecRoundTrip(const CBytes& input, CPtr<Image::ISimpleCodec> encoder, CPtr<Image::ISimpleCodec> decoder,
					  std::mt19937& random)
{
	// Input in pieces of random size, output into buffers of random size.
	CBytes compressed;
	auto drain = [&](Image::ISimpleCodec& codec, CBytes& out, bool finishing) {
		for (;;) {
			const int capacity = 1 + static_cast<int>(random() % 37);
			CPtr<Image::ICodecBuffer> buffer(new Image::CCodecBufferOnHeap(capacity));
			const int status = codec.Process(buffer);
			out.insert(out.end(), buffer->GetBuffer(), buffer->GetBuffer() + buffer->GetDataLength());
			if (status == Image::ISimpleCodec::S_Done || (status == Image::ISimpleCodec::S_NeedInput && !finishing)) {
				return;
			}
			EXPECT_NE(Image::ISimpleCodec::S_NeedInput, status);
		}
	};
	for (size_t at = 0; at < input.size();) {
		const size_t step = std::min(input.size() - at, static_cast<size_t>(1 + random() % 23));
		CPtr<Image::ICodecBuffer> piece(new Image::CCodecBufferOnHeap(input.data() + at, static_cast<int>(step)));
		piece->SetDataLength(static_cast<int>(step));
		encoder->PutInput(piece);
		drain(*encoder, compressed, false);
		at += step;
	}
	encoder->EndOfInput();
	drain(*encoder, compressed, true);
	CBytes output;
	for (size_t at = 0; at < compressed.size();) {
		const size_t step = std::min(compressed.size() - at, static_cast<size_t>(1 + random() % 5));
		CPtr<Image::ICodecBuffer> piece(new Image::CCodecBufferOnHeap(compressed.data() + at, static_cast<int>(step)));
		piece->SetDataLength(static_cast<int>(step));
		decoder->PutInput(piece);
		drain(*decoder, output, false);
		at += step;
	}
	decoder->EndOfInput();
	drain(*decoder, output, true);
	return output;
}

} // namespace

TEST(CodecServices, CcittAndZipInPiecesOfAnySize)
{
	std::mt19937 random(17);
	for (const int width : {1, 8, 13, 200}) {
		const int rowBytes = (width + 7) / 8;
		CBytes image(static_cast<size_t>(rowBytes) * 30);
		for (size_t i = 0; i < image.size(); i++) {
			image[i] = static_cast<unsigned char>(random() % 4 == 0 ? random() : (i / rowBytes % 3 == 0 ? 0xFF : 0xF0));
		}
		// Bits past the width are white (1 with black 0) in what the decoder gives back.
		if (width % 8 != 0) {
			for (size_t row = 0; row < 30; row++) {
				image[row * rowBytes + rowBytes - 1] |= static_cast<unsigned char>(0xFF >> (width % 8));
			}
		}
		CPtr<Image::CCcittParameters> parameters(new Image::CCcittParameters());
		parameters->SetWidth(width);
		CPtr<Image::ICcittServices> ccitt = Image::CreateCodecService<Image::ICcittServices>("Image.CcittServices");
		EXPECT_EQ(image, codecRoundTrip(image, ccitt->CreateEncoder(nullptr, parameters),
										ccitt->CreateDecoder(nullptr, parameters), random))
			<< width;
	}
	CBytes text(5000);
	for (size_t i = 0; i < text.size(); i++) {
		text[i] = static_cast<unsigned char>("pixel streams "[i % 14]);
	}
	CPtr<Image::IZipServices> zip = Image::CreateCodecService<Image::IZipServices>("Image.ZipServices");
	EXPECT_EQ(text, codecRoundTrip(text, zip->CreateEncoder(nullptr), zip->CreateDecoder(nullptr), random));
}

TEST(CodecServices, BadDataIsTheCodecsError)
{
	CPtr<Image::CCcittParameters> parameters(new Image::CCcittParameters());
	parameters->SetWidth(16);
	CPtr<Image::ISimpleCodecCreator> ccitt(new Image::CCcittDecoderCreator(
		new Image::CProcessingCallback(Image::MsgCcittCodecError(), L"page.arc"), parameters));
	// Six zeros then a one: an uncompressed-mode extension; then a mode that runs past the row.
	for (const CBytes& bad : {CBytes({0x02, 0x00}), CBytes({0x20, 0x00, 0x00, 0x00})}) {
		CPtr<Image::CReadImageStream> stream(new Image::CReadStreamWithSimpleCodec(new CMemoryReadStream(bad), ccitt));
		EXPECT_CHECK("ERR_IMAGE_CCITT_CODEC_ERROR", ReadAll(*stream, 100));
	}
	CPtr<Image::ISimpleCodecCreator> zip(
		new Image::CZipDecoderCreator(new Image::CProcessingCallback(Image::MsgZipCodecError(), L"page.arc")));
	CPtr<Image::CReadImageStream> garbage(
		new Image::CReadStreamWithSimpleCodec(new CMemoryReadStream({1, 2, 3, 4, 5}), zip));
	EXPECT_CHECK("ERR_IMAGE_ZIP_CODEC_ERROR", ReadAll(*garbage, 100));
	CPtr<Image::CReadImageStream> nothing(new Image::CReadStreamWithSimpleCodec(new CMemoryReadStream({}), zip));
	EXPECT_EQ(0u, ReadAll(*nothing, 100).size());
}

TEST(CodecStreams, JpegStreamsThroughTheService)
{
	// A 4 x 5 grey JPEG behind 15 other bytes; the library's service decodes it from the offset.
	Image::CImageFilePage page;
	page.Width = 4;
	page.Height = 5;
	page.BitsPerPixel = 8;
	page.Stride = 4;
	page.Pixels.assign(20, 200);
	Image::CFileBytes jpeg;
	Image::WriteJpegBytes(page, 90, jpeg);
	CBytes file = sequence(15);
	file.insert(file.end(), jpeg.begin(), jpeg.end());
	CPtr<CMemoryOpener> opener(new CMemoryOpener(file));
	CPtr<Image::CJpegParameters> found(new Image::CJpegParameters());
	CPtr<ZObj::IObject> callback(new Image::CProcessingCallback(Image::MsgJpegCodecError(), L"data.bin"));
	CPtr<Image::CReadImageStream> reader(
		new Image::CReadStreamWithJpegCodec(opener, 15, new Image::CJpegDecoderCreator(callback, found)));
	const CBytes whole = ReadAll(*reader, 20);
	ASSERT_EQ(20u, whole.size());
	EXPECT_EQ(4, found->GetWidth());
	reader->Reset();
	EXPECT_EQ(CBytes(whole.begin(), whole.begin() + 3), ReadAll(*reader, 3));
	EXPECT_EQ(1, reader->Skip(1));
	EXPECT_EQ(CBytes(whole.begin() + 4, whole.end()), ReadAll(*reader, 100));
	EXPECT_EQ(L"data.bin", std::wstring(reader->GetFileName().Ptr()));
	EXPECT_INTERNAL(ReadAll(*reader, 0));

	ZObj::CMemoryFile output;
	CPtr<ZObj::IObject> parameters(new Image::CJpegParameters(4, 5, 1, 90, 0));
	CPtr<Image::CWriteImageStream> writer(
		new Image::CWriteStreamWithJpegCodec(&output, new Image::CJpegEncoderCreator(parameters)));
	EXPECT_INTERNAL(writer->Write(whole.data(), 2));
	writer->Begin();
	writer->Write(whole.data(), 2);
	writer->Write(whole.data() + 2, 18);
	writer->End();
	EXPECT_EQ(CBytes({0xFF, 0xD8}), CBytes(output.GetData(), output.GetData() + 2));
	EXPECT_INTERNAL(writer->Begin());
	EXPECT_INTERNAL(Image::CReadStreamWithJpegCodec(opener, -1, new Image::CJpegDecoderCreator(callback, found)));
}

TEST(CodecServices, CcittDecoderOnDamagedData)
{
	// Valid data cut at every length, and random bytes: every outcome is rows or the codec's error, never a
	// read outside the data or a hang.
	const int width = 37;
	const int rowBytes = (width + 7) / 8;
	std::mt19937 random(23);
	CBytes image(static_cast<size_t>(rowBytes) * 12);
	for (auto& b : image) {
		b = static_cast<unsigned char>(random() % 3 == 0 ? random() : 0xFF);
	}
	// The bits past the width come back white.
	for (size_t row = 0; row < 12; row++) {
		image[row * rowBytes + rowBytes - 1] |= static_cast<unsigned char>(0xFF >> (width % 8));
	}
	CPtr<Image::CCcittParameters> parameters(new Image::CCcittParameters());
	parameters->SetWidth(width);
	CPtr<CMemoryWriteStream> sink(new CMemoryWriteStream());
	CPtr<Image::ISimpleCodecCreator> encoder(
		new Image::CCcittEncoderCreator(new Image::CCcittParameters(), parameters));
	{
		CPtr<Image::CWriteImageStream> writer(new Image::CWriteStreamWithSimpleCodec(sink, encoder));
		writer->Begin();
		writer->Write(image.data(), static_cast<int>(image.size()));
		writer->End();
	}
	const CBytes coded = sink->Bytes;
	CPtr<Image::ISimpleCodecCreator> decoder(new Image::CCcittDecoderCreator(
		new Image::CProcessingCallback(Image::MsgCcittCodecError(), L"cut"), parameters));
	auto decode = [&](const CBytes& data) {
		CPtr<Image::CReadImageStream> stream(
			new Image::CReadStreamWithSimpleCodec(new CMemoryReadStream(data), decoder));
		const CCaught caught = ImageIOTest::Run([&] { ReadAll(*stream, 1 << 16); });
		EXPECT_TRUE(caught.Outcome == O_None || caught.Message == "ERR_IMAGE_CCITT_CODEC_ERROR");
	};
	for (size_t length = 0; length <= coded.size(); length++) {
		decode(CBytes(coded.begin(), coded.begin() + length));
	}
	for (int i = 0; i < 300; i++) {
		CBytes noise(1 + random() % 64);
		for (auto& b : noise) {
			b = static_cast<unsigned char>(random());
		}
		decode(noise);
	}
	CPtr<Image::CReadImageStream> whole(new Image::CReadStreamWithSimpleCodec(new CMemoryReadStream(coded), decoder));
	EXPECT_EQ(image, ReadAll(*whole, 1 << 16));
}
