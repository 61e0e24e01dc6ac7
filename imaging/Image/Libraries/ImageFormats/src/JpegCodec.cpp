// "Image.JpegServices": JPEG encoders and decoders over libjpeg-turbo for the JPEG read and write streams.

#include "../JpegCodec.h"

#include "JpegSession.h"

#include <Image/Libraries/ImageIO/src/CodecInput.h>

namespace Image {

void CJpegParameters::SetImage(int _width, int _height, int _components, int _resolution)
{
	ZOBJ_ASSERT(_width >= 1 && _height >= 1 && (_components == 1 || _components == 3) && _resolution >= 0);
	width = _width;
	height = _height;
	components = _components;
	resolution = _resolution;
}

CJpegParameters::CJpegParameters(int _width, int _height, int _components, int _quality, int _resolution)
	: quality(_quality)
{
	ZOBJ_ASSERT(_quality >= 1 && _quality <= 100);
	SetImage(_width, _height, _components, _resolution);
}

namespace {

// Encodes rows given in any pieces; the encoded image goes to the file at Finish.
class CJpegEncoder : public IJpegEncoder {
public:
	explicit CJpegEncoder(IJpegParameters* _parameters) : parameters(_parameters), file(nullptr) {}

	void Start(void* output) override
	{
		ZOBJ_ASSERT(output != nullptr && file == nullptr);
		file = static_cast<ZObj::CBaseFile*>(output);
		rowBytes = static_cast<size_t>(parameters->GetWidth()) * static_cast<size_t>(parameters->GetComponents());
		if (!session.Start(parameters->GetWidth(), parameters->GetHeight(), parameters->GetComponents(),
						   parameters->GetQuality(), parameters->GetResolution())) {
			RaiseImageCheck(MsgJpegCodecError(), file->GetFileName());
		}
	}
	void Write(const void* buffer, int count) override
	{
		ZOBJ_ASSERT(file != nullptr && buffer != nullptr && count >= 0);
		const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
		while (count > 0) {
			const size_t take = std::min(rowBytes - row.size(), static_cast<size_t>(count));
			row.insert(row.end(), bytes, bytes + take);
			bytes += take;
			count -= static_cast<int>(take);
			if (row.size() == rowBytes) {
				// Rows past the image's height are a caller's error.
				ZOBJ_ASSERT(session.RowsWritten() < parameters->GetHeight());
				if (!session.WriteRows(row.data(), rowBytes, 1)) {
					RaiseImageCheck(MsgJpegCodecError(), file->GetFileName());
				}
				row.clear();
			}
		}
	}
	void Finish() override
	{
		ZOBJ_ASSERT(file != nullptr);
		// An image given fewer rows than its height is a caller's error.
		ZOBJ_ASSERT(row.empty() && session.RowsWritten() == parameters->GetHeight());
		CFileBytes encoded;
		if (!session.Finish(encoded)) {
			RaiseImageCheck(MsgJpegCodecError(), file->GetFileName());
		}
		size_t done = 0;
		while (done < encoded.size()) {
			const int count = static_cast<int>(std::min<size_t>(encoded.size() - done, 1u << 30));
			file->Write(encoded.data() + done, count);
			done += static_cast<size_t>(count);
		}
	}

private:
	ZObj::CPtr<IJpegParameters> parameters;
	ZObj::CBaseFile* file;
	CJpegWriteSession session;
	size_t rowBytes = 0;
	std::vector<unsigned char> row;
};

// Decodes the JPEG data from an offset to the end of a file, row by row into the caller's buffers.
class CJpegDecoder : public IJpegDecoder {
public:
	CJpegDecoder(ZObj::IObject* _callback, IJpegParameters* _parameters) : callback(_callback), parameters(_parameters)
	{}

	void Start(ZObj::CBaseFile* file, ZObj::int64 offset) override
	{
		ZOBJ_ASSERT(file != nullptr && offset >= 0);
		name = file->GetFileName();
		readFrom(*file, offset);
		if (!session.ReadHeader(bytes.data(), bytes.size())) {
			fail();
		}
		CImageFilePageInfo info;
		session.GetInfo(info);
		CheckPageSize(info.Width, info.Height, name);
		if (!session.Start()) {
			fail();
		}
		parameters->SetImage(info.Width, info.Height, info.BitsPerPixel / 8, info.HorizontalResolution);
		rowBytes = static_cast<size_t>(info.Width) * static_cast<size_t>(info.BitsPerPixel / 8);
		height = info.Height;
		started = true;
	}
	void Decode(ICodecBuffer* output) override
	{
		ZOBJ_ASSERT(started && output != nullptr);
		for (;;) {
			CopyPendingOutput(pending, position, output);
			if (output->GetDataLength() == output->GetCapacity() || session.RowsRead() == height) {
				return;
			}
			pending.resize(rowBytes);
			if (!session.ReadRows(pending.data(), rowBytes, 1)) {
				fail();
			}
		}
	}

private:
	ZObj::CPtr<ZObj::IObject> callback;
	ZObj::CPtr<IJpegParameters> parameters;
	ZObj::CUnicodeString name;
	CFileBytes bytes;
	CJpegReadSession session;
	std::vector<ZObj::uint8> pending;
	size_t position = 0;
	size_t rowBytes = 0;
	int height = 0;
	bool started = false;

	void readFrom(ZObj::CBaseFile& file, ZObj::int64 offset)
	{
		const ZObj::int64 length = file.GetLength();
		if (offset > length || length - offset > MaxImageFileBytes) {
			fail();
		}
		file.Seek(offset, ZObj::CBaseFile::SP_Begin);
		bytes.resize(static_cast<size_t>(length - offset));
		size_t done = 0;
		while (done < bytes.size()) {
			const int count =
				file.Read(bytes.data() + done, static_cast<int>(std::min<size_t>(bytes.size() - done, 1 << 20)));
			if (count == 0) {
				break;
			}
			done += static_cast<size_t>(count);
		}
		bytes.resize(done);
	}
	[[noreturn]] void fail()
	{
		ZObj::CUnicodeString text(session.ErrorText(), -1, ZObj::CP_UTF8_);
		if (text.IsEmpty()) {
			text = L"invalid JPEG data";
		}
		text += L" (";
		text += name;
		text += L")";
		ReportCodecError(callback.Ptr(), MsgJpegCodecError(), text.Ptr());
	}
};

class CJpegServices : public IJpegServices {
public:
	// The parameters are required: an encoder without them does not know the image.
	ZObj::CPtr<IJpegEncoder> CreateEncoder(ZObj::IObject* first) override
	{
		return new CJpegEncoder(ZObj::CheckedCast<IJpegParameters>(ZObj::CPtr<ZObj::IObject>(first)).Ptr());
	}
	ZObj::CPtr<IJpegDecoder> CreateDecoder(ZObj::IObject* first, ZObj::IObject* second) override
	{
		return new CJpegDecoder(first, ZObj::CheckedCast<IJpegParameters>(ZObj::CPtr<ZObj::IObject>(second)).Ptr());
	}
};

const ZObj::CClassRegistration<CJpegServices> jpegServicesRegistration("Image.JpegServices");

} // namespace

} // namespace Image
