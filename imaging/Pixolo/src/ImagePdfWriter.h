#pragma once
// The PDF writer behind "Pixolo.ImagePdfWriter" (see Pixolo/ImagePdfWriter.h for its contract).

#include <Pixolo/ImagePdfWriter.h>
#include <ZObj/Array.h>

#include <cstdint>
#include <vector>

namespace Pixolo {

// Colour space of an encoded image as its headers state it.
enum TPdfColorSpace {
	PCS_Gray,
	PCS_RGB,
	PCS_CMYK,
	// The headers could not be read: the image is declared as RGB.
	PCS_Unknown
};

struct CEncodedImageColor {
	TPdfColorSpace ColorSpace = PCS_Unknown;
	// A CMYK JPEG with the Adobe marker stores its inks inverted.
	bool InvertedInks = false;
};

// Reads the component count of a JPEG (SOF segment) or JPEG 2000 image (the JP2 header box or a bare
// codestream's SIZ segment); never reads outside the given bytes.
CEncodedImageColor FindEncodedImageColor(const unsigned char* data, int size, int format);

// The PDF date text "D:YYYYMMDDHHmmSS+HH'mm'" of a local clock reading and its offset from UTC in seconds.
struct CPdfClock {
	int Year, Month, Day, Hour, Minute, Second;
	int64_t OffsetSeconds;
};
std::vector<char> FormatPdfDate(const CPdfClock& clock);

class CImagePdfWriter : public IImagePdfWriter {
public:
	CImagePdfWriter() = default;
	CImagePdfWriter(const CImagePdfWriter&) = delete;
	CImagePdfWriter& operator=(const CImagePdfWriter&) = delete;

	void SetStream(ImagePdfWriter::IWriteStream* stream) override;
	void AddPage(int pageWidth, int pageHeight, int imageWidth, int imageHeight, const unsigned char* data,
				 int byteCount, int format) override;
	void SetInfo(const CPdfInfo& info) override;
	void Close() override;

	// SetInfo with a given clock (the tests' fixed date).
	void SetInfo(const CPdfInfo& info, const CPdfClock& clock);

private:
	// One PDF object: its number, text and the file offset it was written at.
	class CXObject : public ZObj::CFastObject {
	public:
		explicit CXObject(int number) : Number(number) {}
		const int Number;
		std::vector<char> Text;
		int64_t Offset = 0;
	};

	ImagePdfWriter::IWriteStream* stream = nullptr;
	int nextObjectNumber = 1;
	// The current file offset; 0 also means that no file has been started.
	int64_t bytesWritten = 0;
	bool failed = false;
	ZObj::CPtr<CXObject> infoObject;
	ZObj::CPtr<CXObject> catalogObject;
	ZObj::CPtr<CXObject> pagesObject;
	int pageCount = 0;
	ZObj::CArray<ZObj::CPtr<CXObject>> writtenObjects;

	ZObj::CPtr<CXObject> makeObject();
	void checkStream() const;
	void writeBytes(const void* data, int64_t size);
	void writeObject(CXObject* object);
};

} // namespace Pixolo
