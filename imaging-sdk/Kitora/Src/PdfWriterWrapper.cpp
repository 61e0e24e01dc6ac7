// The SDK's PDF writer: the imaging library's writer over the caller's sink.

#include "SdkCall.h"

#include <Pixolo/ImagePdfWriter.h>

namespace Kitora {

namespace {

class CImagePdfWriterImpl : public Velmora::Pixolo::IImagePdfWriter, public ::Pixolo::ImagePdfWriter::IWriteStream {
public:
	explicit CImagePdfWriterImpl(Velmora::Pixolo::IWriteStream* stream_) : stream(stream_)
	{
		writer = ZObj::CreateObject<::Pixolo::IImagePdfWriter>(::Pixolo::ImagePdfWriterName);
		writer->SetStream(this);
	}

	Velmora::Kitora::TResultCode AddPage(int pageWidth, int pageHeight, int imageWidth, int imageHeight,
										 const unsigned char* data, int byteCount, int encoding) override
	{
		return RunSdkCall("AddPage", [&] {
			if (encoding != Velmora::Pixolo::PPE_Jpeg && encoding != Velmora::Pixolo::PPE_Jpeg2000) {
				ZOBJ_INTERNAL_ERROR_TEXT(L"Unknown page encoding.", 0);
			}
			CheckArgument(pageWidth >= 1 && pageHeight >= 1, L"page size");
			CheckArgument(imageWidth >= 1 && imageHeight >= 1, L"image size");
			CheckArgument(data != nullptr && byteCount >= 1, L"page bytes");
			writer->AddPage(pageWidth, pageHeight, imageWidth, imageHeight, data, byteCount, encoding);
		});
	}

	Velmora::Kitora::TResultCode SetInfo(const Velmora::Pixolo::CPdfInfo* info) override
	{
		return RunSdkCall("SetInfo", [&] {
			if (info == nullptr) {
				ZObj::GenerateCheck(MsgBadPointer(), L"Invalid pointer: %1.", L"info");
			}
			const ::Pixolo::CPdfInfo copy = {info->Title,	info->Subject, info->Keywords, info->Author,
											 info->Company, info->Creator, info->Producer};
			writer->SetInfo(copy);
		});
	}

	Velmora::Kitora::TResultCode Close() override
	{
		return RunSdkCall("Close", [&] { writer->Close(); });
	}

	// Every byte of the imaging writer goes straight to the caller's sink.
	bool Write(const void* data, int size) override { return stream->Write(data, size); }

private:
	Velmora::Pixolo::IWriteStream* const stream;
	ZObj::CPtr<::Pixolo::IImagePdfWriter> writer;
};

} // namespace

} // namespace Kitora

extern "C" Velmora::Kitora::TResultCode
CreateImagePdfWriter(Velmora::Pixolo::IWriteStream* stream,
					 Velmora::Kitora::CPtr<Velmora::Pixolo::IImagePdfWriter>& writer)
{
	return Kitora::RunSdkCall("CreateImagePdfWriter", [&] {
		if (stream == nullptr) {
			ZObj::GenerateCheck(Kitora::MsgBadPointer(), L"Invalid pointer: %1.", L"stream");
		}
		Velmora::Kitora::CPtr<Velmora::Pixolo::IImagePdfWriter> made(new Kitora::CImagePdfWriterImpl(stream));
		writer = made;
	});
}
