#include "../ImageIOMessages.h"

namespace Image {

namespace {

// Built at load in this order and kept for the library's lifetime.
struct CImageIOMessages {
	ZObj::CMessage UnsupportedImageFileFormat{"ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT"};
	ZObj::CMessage InvalidImageFile{"ERR_IMAGE_INVALID_IMAGE_FILE"};
	ZObj::CMessage BadParamCall{"ERR_IMAGE_BAD_PARAM_CALL"};
	ZObj::CMessage InvalidImageDocumentFile{"ERR_IMAGE_INVALID_IMAGE_DOCUMENT_FILE"};
	ZObj::CMessage SizeOfImageTooBig{"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG"};
	ZObj::CMessage ComponentNotAvailable{"ERR_IMAGE_COMPONENT_NOT_AVAILABLE"};
	ZObj::CMessage ZipCodecError{"ERR_IMAGE_ZIP_CODEC_ERROR"};
	ZObj::CMessage CcittCodecError{"ERR_IMAGE_CCITT_CODEC_ERROR"};
	ZObj::CMessage JpegCodecError{"ERR_IMAGE_JPEG_CODEC_ERROR"};
};

const CImageIOMessages& messages()
{
	static const CImageIOMessages instance;
	return instance;
}

const CImageIOMessages& builtAtLoad = messages();

} // namespace

const ZObj::CMessage& MsgUnsupportedImageFileFormat()
{
	return messages().UnsupportedImageFileFormat;
}
const ZObj::CMessage& MsgInvalidImageFile()
{
	return messages().InvalidImageFile;
}
const ZObj::CMessage& MsgBadParamCall()
{
	return messages().BadParamCall;
}
const ZObj::CMessage& MsgInvalidImageDocumentFile()
{
	return messages().InvalidImageDocumentFile;
}
const ZObj::CMessage& MsgSizeOfImageTooBig()
{
	return messages().SizeOfImageTooBig;
}
const ZObj::CMessage& MsgComponentNotAvailable()
{
	return messages().ComponentNotAvailable;
}
const ZObj::CMessage& MsgZipCodecError()
{
	return messages().ZipCodecError;
}
const ZObj::CMessage& MsgCcittCodecError()
{
	return messages().CcittCodecError;
}
const ZObj::CMessage& MsgJpegCodecError()
{
	return messages().JpegCodecError;
}

void RaiseImageCheck(const ZObj::CMessage& message, const ZObj::CUnicodeString& param1,
					 const ZObj::CUnicodeString& param2, const ZObj::CUnicodeString& param3)
{
	// The identifier's own text lives in the foundation's message tables; the exception text lists the
	// parameters so that the three stay readable wherever the message is shown.
	ZObj::CUnicodeString text(L"%1");
	text += L" | %2 | ";
	text += param3;
	(void)builtAtLoad;
	ZObj::GenerateCheck(message, text.Ptr(), param1.Ptr(), param2.Ptr());
}

ZObj::CUnicodeString ImageSizeLimitText()
{
	return ZObj::UnicodeStr(MaxImageSide) + L" x " + ZObj::UnicodeStr(MaxImageSide);
}

void CheckFileResult(bool condition, const ZObj::CUnicodeString& fileName)
{
	if (!condition) {
		RaiseImageCheck(MsgInvalidImageFile(), fileName);
	}
}

void CheckFileFormatSupported(bool condition, const ZObj::CUnicodeString& fileName)
{
	if (!condition) {
		RaiseImageCheck(MsgUnsupportedImageFileFormat(), fileName);
	}
}

void CheckImageSizeLimit(bool condition)
{
	if (!condition) {
		RaiseImageCheck(MsgSizeOfImageTooBig(), ImageSizeLimitText());
	}
}

void CheckImageSizeLimit(bool condition, const ZObj::CUnicodeString& fileName)
{
	if (!condition) {
		RaiseImageCheck(MsgSizeOfImageTooBig(), fileName, ImageSizeLimitText());
	}
}

void CheckImageDataSizeLimit(bool condition, const ZObj::CUnicodeString& fileName)
{
	if (!condition) {
		RaiseImageCheck(MsgSizeOfImageTooBig(), fileName, L"4 GB");
	}
}

void CheckResult(bool condition, const ZObj::CUnicodeString& fileName)
{
	if (!condition) {
		RaiseImageCheck(MsgInvalidImageDocumentFile(), fileName);
	}
}

void CheckParam(bool condition, const ZObj::CUnicodeString& first, const ZObj::CUnicodeString& second, int value)
{
	if (!condition) {
		RaiseImageCheck(MsgBadParamCall(), first, second, ZObj::UnicodeStr(value));
	}
}

} // namespace Image
