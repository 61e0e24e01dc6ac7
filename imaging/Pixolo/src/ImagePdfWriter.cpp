#include "ImagePdfWriter.h"

#include <ZObj/Time.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Pixolo {

namespace {

const unsigned char FileHeader[] = {'%', 'P', 'D', 'F', '-', '1', '.', '5', 0x0D, '%', 0x82, 0x82, 0x0D, 0x0A};
const char ImageTrailer[] = "\r\nendstream\r\nendobj\r\n";
// The cross-reference table gives offsets in ten digits.
const int64_t LargestFileOffset = 9999999999LL;

// Appends printf-formatted text.
__attribute__((format(printf, 2, 3))) void appendFormat(std::vector<char>& text, const char* format, ...)
{
	va_list args;
	va_start(args, format);
	va_list copy;
	va_copy(copy, args);
	const int length = std::vsnprintf(nullptr, 0, format, copy);
	va_end(copy);
	ZOBJ_ASSERT(length >= 0);
	const size_t start = text.size();
	text.resize(start + static_cast<size_t>(length) + 1);
	std::vsnprintf(text.data() + start, static_cast<size_t>(length) + 1, format, args);
	va_end(args);
	text.pop_back();
}

void appendText(std::vector<char>& text, const std::vector<char>& more)
{
	text.insert(text.end(), more.begin(), more.end());
}

// "<FEFF" and the UTF-16 code units of the text in upper-case hexadecimal, then ">". Characters beyond
// the basic plane become surrogate pairs, so the string stays valid UTF-16BE.
void appendHexText(std::vector<char>& text, const wchar_t* value)
{
	appendFormat(text, "<FEFF");
	for (const wchar_t* at = value; *at != 0; at++) {
		const uint32_t code = static_cast<uint32_t>(*at);
		if (code >= 0x10000 && code <= 0x10FFFF) {
			appendFormat(text, "%04X%04X", 0xD800 + ((code - 0x10000) >> 10), 0xDC00 + ((code - 0x10000) & 0x3FF));
		} else {
			appendFormat(text, "%04X", code & 0xFFFF);
		}
	}
	appendFormat(text, ">");
}

int readWord(const unsigned char* at)
{
	return (at[0] << 8) | at[1];
}

uint32_t readLong(const unsigned char* at)
{
	return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
		   (static_cast<uint32_t>(at[2]) << 8) | at[3];
}

TPdfColorSpace colorSpaceOfComponents(int components)
{
	switch (components) {
	case 1:
		return PCS_Gray;
	case 3:
		return PCS_RGB;
	case 4:
		return PCS_CMYK;
	default:
		return PCS_Unknown;
	}
}

bool isStartOfFrame(int marker)
{
	// SOF0-SOF15 except DHT (C4), JPG (C8) and DAC (CC).
	return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

CEncodedImageColor findJpegColor(const unsigned char* data, int size)
{
	CEncodedImageColor result;
	if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
		return result;
	}
	bool adobe = false;
	int at = 2;
	while (at + 4 <= size) {
		if (data[at] != 0xFF) {
			return result;
		}
		const int marker = data[at + 1];
		if (marker == 0xFF) {
			// Fill byte before a marker.
			at++;
			continue;
		}
		if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
			at += 2;
			continue;
		}
		const int length = readWord(data + at + 2);
		if (length < 2 || at + 2 + length > size) {
			return result;
		}
		const unsigned char* segment = data + at + 4;
		const int segmentSize = length - 2;
		if (marker == 0xEE && segmentSize >= 5 && std::memcmp(segment, "Adobe", 5) == 0) {
			adobe = true;
		} else if (isStartOfFrame(marker)) {
			// Precision, height, width, component count.
			if (segmentSize < 6) {
				return result;
			}
			result.ColorSpace = colorSpaceOfComponents(segment[5]);
			result.InvertedInks = result.ColorSpace == PCS_CMYK && adobe;
			return result;
		} else if (marker == 0xDA || marker == 0xD9) {
			return result;
		}
		at += 2 + length;
	}
	return result;
}

// The component count of the SIZ segment of a codestream starting at `data`.
CEncodedImageColor findCodestreamColor(const unsigned char* data, int size)
{
	CEncodedImageColor result;
	// SOC, then SIZ: marker, length, capabilities, 8 sizes of 4 bytes, component count.
	const int componentsAt = 2 + 2 + 2 + 2 + 32;
	if (size >= componentsAt + 2 && readWord(data) == 0xFF4F && readWord(data + 2) == 0xFF51) {
		result.ColorSpace = colorSpaceOfComponents(readWord(data + componentsAt));
	}
	return result;
}

// Walks the boxes of a JP2 file (or of a superbox's contents) for the image header box.
CEncodedImageColor findJp2Color(const unsigned char* data, int64_t size, int depth)
{
	CEncodedImageColor result;
	int64_t at = 0;
	while (at + 8 <= size) {
		int64_t boxSize = readLong(data + at);
		const uint32_t type = readLong(data + at + 4);
		int64_t headerSize = 8;
		if (boxSize == 1) {
			if (at + 16 > size) {
				return result;
			}
			boxSize = (static_cast<int64_t>(readLong(data + at + 8)) << 32) | readLong(data + at + 12);
			headerSize = 16;
		} else if (boxSize == 0) {
			boxSize = size - at;
		}
		if (boxSize < headerSize || boxSize > size - at) {
			return result;
		}
		const unsigned char* contents = data + at + headerSize;
		const int64_t contentsSize = boxSize - headerSize;
		if (type == 0x6A703268 && depth == 0) { // "jp2h"
			return findJp2Color(contents, contentsSize, depth + 1);
		}
		if (type == 0x69686472 && contentsSize >= 10) { // "ihdr": height, width, component count
			result.ColorSpace = colorSpaceOfComponents(readWord(contents + 8));
			return result;
		}
		at += boxSize;
	}
	return result;
}

} // namespace

CEncodedImageColor FindEncodedImageColor(const unsigned char* data, int size, int format)
{
	if (data == nullptr || size <= 0) {
		return CEncodedImageColor();
	}
	if (format == PIF_Jpeg) {
		return findJpegColor(data, size);
	}
	if (size >= 2 && readWord(data) == 0xFF4F) {
		return findCodestreamColor(data, size);
	}
	return findJp2Color(data, size, 0);
}

std::vector<char> FormatPdfDate(const CPdfClock& clock)
{
	const int64_t offsetMinutes = (clock.OffsetSeconds < 0 ? -clock.OffsetSeconds : clock.OffsetSeconds) / 60;
	// UTC itself carries the minus sign, as the zone part of earlier files did.
	const char sign = clock.OffsetSeconds >= 1 ? '+' : '-';
	std::vector<char> text;
	appendFormat(text, "D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", clock.Year, clock.Month, clock.Day, clock.Hour,
				 clock.Minute, clock.Second, sign, static_cast<int>(offsetMinutes / 60 % 100),
				 static_cast<int>(offsetMinutes % 60));
	return text;
}

void CImagePdfWriter::SetStream(ImagePdfWriter::IWriteStream* newStream)
{
	if (newStream == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"The PDF writer has no stream.", 0);
	}
	stream = newStream;
	catalogObject = makeObject();
	pagesObject = makeObject();
}

void CImagePdfWriter::AddPage(int pageWidth, int pageHeight, int imageWidth, int imageHeight, const unsigned char* data,
							  int byteCount, int format)
{
	checkStream();
	if (data == nullptr || byteCount < 0 || (format != PIF_Jpeg && format != PIF_Jpeg2000)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"The page image is missing or of an unknown format.", 0);
	}
	// Page object and its reference in the page tree.
	ZObj::CPtr<CXObject> page = makeObject();
	appendFormat(page->Text,
				 "%d 0 obj<</Type /Page/Parent %d 0 R/Rotate 0/MediaBox [0 0 %d %d]/CropBox [0 0 %d %d]\r\n"
				 "/Resources<</ProcSet[/PDF/Text]\r\n",
				 page->Number, pagesObject->Number, pageWidth, pageHeight, pageWidth, pageHeight);
	appendFormat(pagesObject->Text, "%d 0 R ", page->Number);

	// Content and image objects, the image's header naming the filter and the colour space it holds.
	ZObj::CPtr<CXObject> content = makeObject();
	const char* filter = format == PIF_Jpeg ? "DCTDecode" : "JPXDecode";
	const CEncodedImageColor color = FindEncodedImageColor(data, byteCount, format);
	const char* colorSpace = color.ColorSpace == PCS_Gray	? "DeviceGray"
							 : color.ColorSpace == PCS_CMYK ? "DeviceCMYK"
															: "DeviceRGB";
	ZObj::CPtr<CXObject> image = makeObject();
	appendFormat(image->Text,
				 "%d 0 obj<</Name /%d\r\n /Type /XObject\r\n /Subtype /Image\r\n /Width %d\r\n /Height %d\r\n"
				 " /Length %d\r\n /Filter /%s\r\n /ColorSpace /%s\r\n",
				 image->Number, image->Number, imageWidth, imageHeight, byteCount, filter, colorSpace);
	if (color.InvertedInks) {
		appendFormat(image->Text, " /Decode [1 0 1 0 1 0 1 0]\r\n");
	}
	appendFormat(image->Text, " /BitsPerComponent 8\r\n>>\r\nstream\r\n");

	appendFormat(page->Text, "\r\n/XObject <</%d %d 0 R>>", image->Number, image->Number);
	appendFormat(page->Text, ">>/Contents %d 0 R>>\rendobj\r", content->Number);
	std::vector<char> drawing;
	appendFormat(drawing, "q\r\n%d 0 0 %d %d %d cm\r\n1 0 0 1 0 0 cm\r\n/%d Do\r\nQ\r\n", pageWidth, pageHeight, 0, 0,
				 image->Number);
	appendFormat(content->Text, "%d 0 obj<</Length %d\r\n>>stream\r\n", content->Number,
				 static_cast<int>(drawing.size()));
	appendText(content->Text, drawing);
	appendFormat(content->Text, "\r\n\nendstream\rendobj\r");

	if (bytesWritten == 0) {
		writeBytes(FileHeader, sizeof(FileHeader));
	}
	writeObject(page);
	writeObject(content);
	writeObject(image);
	writeBytes(data, byteCount);
	writeBytes(ImageTrailer, sizeof(ImageTrailer) - 1);
	pageCount++;
}

void CImagePdfWriter::SetInfo(const CPdfInfo& info)
{
	const time_t now = std::time(nullptr);
	tm local;
	ZOBJ_ASSERT(localtime_r(&now, &local) != nullptr);
	const CPdfClock clock = {local.tm_year + 1900,
							 local.tm_mon + 1,
							 local.tm_mday,
							 local.tm_hour,
							 local.tm_min,
							 local.tm_sec,
							 static_cast<int64_t>(timegm(&local) - now)};
	SetInfo(info, clock);
}

void CImagePdfWriter::SetInfo(const CPdfInfo& info, const CPdfClock& clock)
{
	checkStream();
	infoObject = makeObject();
	const std::vector<char> date = FormatPdfDate(clock);
	appendFormat(infoObject->Text, "%d 0 obj<</ModDate(%.*s)/CreationDate(%.*s)", infoObject->Number,
				 static_cast<int>(date.size()), date.data(), static_cast<int>(date.size()), date.data());
	const struct {
		const char* Key;
		const wchar_t* Value;
	} entries[] = {{"/Title", info.Title},		{"/Subject", info.Subject}, {"/Keywords", info.Keywords},
				   {"/Author", info.Author},	{"/Company", info.Company}, {"/Creator", info.Creator},
				   {"/Producer", info.Producer}};
	for (const auto& entry : entries) {
		if (entry.Value != nullptr) {
			appendFormat(infoObject->Text, "%s", entry.Key);
			appendHexText(infoObject->Text, entry.Value);
		}
	}
	appendFormat(infoObject->Text, ">>\rendobj\r");
}

void CImagePdfWriter::Close()
{
	if (failed) {
		ZObj::ThrowFileException(ZObj::FEK_HardIO, L"PDF output");
	}
	if (bytesWritten == 0) {
		return;
	}
	checkStream();
	// Catalog, page tree and information.
	std::vector<char> kids;
	kids.swap(pagesObject->Text);
	appendFormat(catalogObject->Text, "%d 0 obj<</Type /Catalog/Lang(EN-US)/Pages %d 0 R>>\rendobj\r",
				 catalogObject->Number, pagesObject->Number);
	writeObject(catalogObject);
	appendFormat(pagesObject->Text, "%d 0 obj<</Count %d/Kids [%.*s]/Type/Pages>>\rendobj\r", pagesObject->Number,
				 pageCount, static_cast<int>(kids.size()), kids.data());
	writeObject(pagesObject);
	if (infoObject != nullptr) {
		writeObject(infoObject);
	}

	// Cross-reference table: the marker object 0 holds the table's offset and sorts first.
	ZObj::CPtr<CXObject> marker(new CXObject(0));
	marker->Offset = bytesWritten;
	writtenObjects.Add(marker);
	std::sort(writtenObjects.begin(), writtenObjects.end(),
			  [](const ZObj::CPtr<CXObject>& a, const ZObj::CPtr<CXObject>& b) { return a->Number < b->Number; });
	const int entryCount = writtenObjects.Size();
	std::vector<char> table;
	appendFormat(table, "xref\r\n%d %d\r\n0000000000 65535 f\r\n", 0, entryCount);
	for (int i = 1; i < entryCount; i++) {
		appendFormat(table, "%010lld 00000 n\r\n", static_cast<long long>(writtenObjects[i]->Offset));
	}

	// Trailer.
	std::vector<char> infoEntry;
	if (infoObject != nullptr) {
		appendFormat(infoEntry, "/Info %d 0 R", infoObject->Number);
	}
	appendFormat(table, "trailer\n<</Size %d/Root %d 0 R %.*s>>\r\nstartxref\r\n%lld\r\n%%%%EOF\r\n", entryCount,
				 catalogObject->Number, static_cast<int>(infoEntry.size()), infoEntry.data(),
				 static_cast<long long>(marker->Offset));
	writeBytes(table.data(), static_cast<int64_t>(table.size()));
	bytesWritten = 0;
	nextObjectNumber = 1;
}

ZObj::CPtr<CImagePdfWriter::CXObject> CImagePdfWriter::makeObject()
{
	return ZObj::CPtr<CXObject>(new CXObject(nextObjectNumber++));
}

void CImagePdfWriter::checkStream() const
{
	if (stream == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"The PDF writer has no stream.", 0);
	}
	if (failed) {
		ZObj::ThrowFileException(ZObj::FEK_HardIO, L"PDF output");
	}
}

void CImagePdfWriter::writeBytes(const void* data, int64_t size)
{
	checkStream();
	const unsigned char* at = static_cast<const unsigned char*>(data);
	while (size > 0) {
		const int chunk = static_cast<int>(std::min<int64_t>(size, 1 << 30));
		if (bytesWritten + chunk > LargestFileOffset) {
			failed = true;
			ZOBJ_INTERNAL_ERROR_TEXT(L"The PDF file grows beyond the offsets its table can hold.", 0);
		}
		if (!stream->Write(at, chunk)) {
			failed = true;
			ZObj::ThrowFileException(ZObj::FEK_HardIO, L"PDF output");
		}
		bytesWritten += chunk;
		at += chunk;
		size -= chunk;
	}
}

void CImagePdfWriter::writeObject(CXObject* object)
{
	object->Offset = bytesWritten;
	writeBytes(object->Text.data(), static_cast<int64_t>(object->Text.size()));
	writtenObjects.Add(ZObj::CPtr<CXObject>(object));
}

namespace {

const ZObj::CClassRegistration<CImagePdfWriter> registration(ImagePdfWriterName);

} // namespace

} // namespace Pixolo
