#pragma once
// Message identifiers of the imaging library's input and output, and the check functions that raise them.
// Each identifier carries up to three parameter texts; the first is the name of the file, archive or stream
// chain concerned wherever there is one.

#include <ZObj/Exceptions.h>
#include <ZObj/Message.h>
#include <ZObj/UnicodeString.h>

namespace Image {

const ZObj::CMessage& MsgUnsupportedImageFileFormat(); // "ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT"
const ZObj::CMessage& MsgInvalidImageFile();		   // "ERR_IMAGE_INVALID_IMAGE_FILE"
const ZObj::CMessage& MsgBadParamCall();			   // "ERR_IMAGE_BAD_PARAM_CALL"
const ZObj::CMessage& MsgInvalidImageDocumentFile();   // "ERR_IMAGE_INVALID_IMAGE_DOCUMENT_FILE"
const ZObj::CMessage& MsgSizeOfImageTooBig();		   // "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG"
const ZObj::CMessage& MsgComponentNotAvailable();	   // "ERR_IMAGE_COMPONENT_NOT_AVAILABLE"
const ZObj::CMessage& MsgZipCodecError();			   // "ERR_IMAGE_ZIP_CODEC_ERROR"
const ZObj::CMessage& MsgCcittCodecError();			   // "ERR_IMAGE_CCITT_CODEC_ERROR"
const ZObj::CMessage& MsgJpegCodecError();			   // "ERR_IMAGE_JPEG_CODEC_ERROR"

// Largest width and height of an image, both included.
const int MaxImageSide = 32512;

// Raises a check error with up to three parameters. The foundation's check text takes two parameters, so
// the third is written into the text.
[[noreturn]] void RaiseImageCheck(const ZObj::CMessage& message, const ZObj::CUnicodeString& param1,
								  const ZObj::CUnicodeString& param2 = ZObj::CUnicodeString(),
								  const ZObj::CUnicodeString& param3 = ZObj::CUnicodeString());

// Each check raises only when its condition is false, and builds no text otherwise.
void CheckFileResult(bool condition, const ZObj::CUnicodeString& fileName);
void CheckFileFormatSupported(bool condition, const ZObj::CUnicodeString& fileName);
void CheckImageSizeLimit(bool condition);
void CheckImageSizeLimit(bool condition, const ZObj::CUnicodeString& fileName);
void CheckImageDataSizeLimit(bool condition, const ZObj::CUnicodeString& fileName);
void CheckResult(bool condition, const ZObj::CUnicodeString& fileName);
void CheckParam(bool condition, const ZObj::CUnicodeString& first, const ZObj::CUnicodeString& second, int value);

// "32512 x 32512".
ZObj::CUnicodeString ImageSizeLimitText();

} // namespace Image
