// Fuzz target of the PDF writer's reading of encoded page images: the JPEG and JPEG 2000 headers that name
// the colour space. Any bytes give a page; the file stays well-formed around them.

#include "FuzzSupport.h"

#include <Pixolo/src/ImagePdfWriter.h>

#include <string>

namespace {

using LectraFuzz::Require;

class CSink : public Pixolo::ImagePdfWriter::IWriteStream {
public:
	std::string Bytes;
	bool Write(const void* data, int size) override
	{
		Bytes.append(static_cast<const char*>(data), static_cast<std::size_t>(size));
		return true;
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	if (size < 1 || size > (1 << 20)) {
		return 0;
	}
	const int format = data[0] & 1;
	const std::uint8_t* image = data + 1;
	const int imageSize = static_cast<int>(size - 1);
	Pixolo::FindEncodedImageColor(image, imageSize, format);
	CSink sink;
	ZObj::CPtr<Pixolo::CImagePdfWriter> writer(new Pixolo::CImagePdfWriter());
	writer->SetStream(&sink);
	writer->AddPage(612, 792, 10, 10, imageSize > 0 ? image : data, imageSize, format);
	writer->Close();
	Require(sink.Bytes.compare(sink.Bytes.size() - 7, 7, "%%EOF\r\n") == 0, "the file ends with its trailer");
	Require(sink.Bytes.find(std::string(reinterpret_cast<const char*>(image), static_cast<std::size_t>(imageSize))) !=
				std::string::npos,
			"the page bytes are in the file unchanged");
	return 0;
}
