// "Image.ZipServices": zlib streams (deflate with the zlib header and checksum), the form image archives
// and TIFF files use for zip compression.

#include "CodecInput.h"

#include <zlib.h>

namespace Image {

namespace {

class CZipCodec : public ISimpleCodec {
public:
	CZipCodec(bool encoder, ZObj::IObject* callback);
	~CZipCodec() override;

	void PutInput(ICodecBuffer* buffer) override { input.Append(buffer); }
	void EndOfInput() override { endOfInput = true; }
	int Process(ICodecBuffer* output) override;

private:
	bool encoder;
	ZObj::CPtr<ZObj::IObject> callback;
	z_stream stream;
	CCodecInputQueue input;
	bool endOfInput;
	bool finished;

	[[noreturn]] void fail(const wchar_t* text) { ReportCodecError(callback, MsgZipCodecError(), text); }
};

CZipCodec::CZipCodec(bool _encoder, ZObj::IObject* _callback)
	: encoder(_encoder), callback(_callback), endOfInput(false), finished(false)
{
	std::memset(&stream, 0, sizeof(stream));
	const int result = encoder ? deflateInit(&stream, Z_DEFAULT_COMPRESSION) : inflateInit(&stream);
	if (result == Z_MEM_ERROR) {
		ZObj::ThrowMemoryException();
	}
	ZOBJ_ASSERT(result == Z_OK);
}

CZipCodec::~CZipCodec()
{
	if (encoder) {
		deflateEnd(&stream);
	} else {
		inflateEnd(&stream);
	}
}

int CZipCodec::Process(ICodecBuffer* output)
{
	ZOBJ_ASSERT(output != nullptr);
	if (finished) {
		return S_Done;
	}
	if (!encoder && endOfInput && !input.AnyReceived()) {
		// Nothing was ever stored: an empty stream decodes to nothing.
		finished = true;
		return S_Done;
	}
	for (;;) {
		const int room = output->GetCapacity() - output->GetDataLength();
		if (room == 0) {
			return S_MoreOutput;
		}
		const size_t available = input.Size();
		const uInt inputBytes = available > 0x40000000u ? 0x40000000u : static_cast<uInt>(available);
		stream.next_in = const_cast<Bytef*>(input.Data());
		stream.avail_in = inputBytes;
		stream.next_out = output->GetBuffer() + output->GetDataLength();
		stream.avail_out = static_cast<uInt>(room);
		const int result =
			encoder ? deflate(&stream, endOfInput ? Z_FINISH : Z_NO_FLUSH) : inflate(&stream, Z_NO_FLUSH);
		input.Consume(inputBytes - stream.avail_in);
		output->SetDataLength(output->GetCapacity() - static_cast<int>(stream.avail_out));
		if (result == Z_STREAM_END) {
			finished = true;
			return S_Done;
		}
		if (result == Z_MEM_ERROR) {
			ZObj::ThrowMemoryException();
		}
		if (result != Z_OK && result != Z_BUF_ERROR) {
			fail(stream.msg != nullptr ? ZObj::CUnicodeString(stream.msg, -1, ZObj::CP_UTF8_).Ptr() : L"corrupt data");
		}
		if (stream.avail_out == 0) {
			return S_MoreOutput;
		}
		if (input.Size() == 0) {
			if (!endOfInput) {
				return S_NeedInput;
			}
			if (!encoder) {
				fail(L"compressed data ends early");
			}
		} else if (result == Z_BUF_ERROR) {
			fail(L"no progress");
		}
	}
}

class CZipServices : public IZipServices {
public:
	ZObj::CPtr<ISimpleCodec> CreateEncoder(ZObj::IObject* first) override { return new CZipCodec(true, first); }
	ZObj::CPtr<ISimpleCodec> CreateDecoder(ZObj::IObject* first) override { return new CZipCodec(false, first); }
};

const ZObj::CClassRegistration<CZipServices> zipServicesRegistration("Image.ZipServices");

} // namespace

} // namespace Image
