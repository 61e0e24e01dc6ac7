// lectra pdf -o OUT.pdf IMAGE...: one page per image through the imaging SDK's PDF writer. JPEG and JPEG 2000
// files go in unchanged; other image files are encoded to JPEG first ("Image.JpegServices"). A page has the
// image's size at its resolution, or fits an A4 sheet when the image has none.

#include "LectraTool.h"

#include <Image/ImageFileFormat.h>
#include <Image/Libraries/ImageFormats/JpegCodec.h>
#include <Kitora/KitoraApi.h>

#include <ZObj/Exceptions.h>
#include <ZObj/File.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace LectraTool {

namespace {

// A4 in points, the page of images without a resolution.
const double A4ShortSide = 595.0;
const double A4LongSide = 842.0;
const int JpegQuality = 90;

// The output file as the writer's sink.
class CFileSink : public Velmora::Pixolo::IWriteStream {
public:
	explicit CFileSink(std::FILE* file) : file(file) {}
	bool Write(const void* data, int size) override
	{
		return std::fwrite(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
	}

private:
	std::FILE* file;
};

// The parameters the JPEG encoder reads.
class CJpegSettings : public Image::IJpegParameters {
public:
	CJpegSettings(int width, int height, int components, int resolution)
		: width(width), height(height), components(components), resolution(resolution)
	{}
	int GetWidth() const override { return width; }
	int GetHeight() const override { return height; }
	int GetComponents() const override { return components; }
	int GetQuality() const override { return JpegQuality; }
	int GetResolution() const override { return resolution; }
	void SetImage(int newWidth, int newHeight, int newComponents, int newResolution) override
	{
		width = newWidth;
		height = newHeight;
		components = newComponents;
		resolution = newResolution;
	}

private:
	int width;
	int height;
	int components;
	int resolution;
};

// One page: the encoded bytes, their encoding and the sizes of image and page.
struct CPage {
	std::vector<unsigned char> Bytes;
	int Encoding = Velmora::Pixolo::PPE_Jpeg;
	bool Reencoded = false;
	int ImageWidth = 0;
	int ImageHeight = 0;
	int XResolution = 0;
	int YResolution = 0;
};

unsigned readBig(const unsigned char* at, int bytes)
{
	unsigned value = 0;
	for (int i = 0; i < bytes; i++) {
		value = (value << 8) | at[i];
	}
	return value;
}

// The size of a JPEG 2000 image from a bare codestream's SIZ segment or a JP2 file's image header box;
// false when the bytes are neither.
bool jpeg2000Size(const std::vector<unsigned char>& bytes, int& width, int& height)
{
	const size_t size = bytes.size();
	if (size >= 16 && readBig(bytes.data(), 2) == 0xFF4F && readBig(bytes.data() + 2, 2) == 0xFF51) {
		const unsigned xSize = readBig(bytes.data() + 8, 4);
		const unsigned ySize = readBig(bytes.data() + 12, 4);
		if (size < 24) {
			return false;
		}
		const unsigned xOrigin = readBig(bytes.data() + 16, 4);
		const unsigned yOrigin = readBig(bytes.data() + 20, 4);
		width = static_cast<int>(xSize - xOrigin);
		height = static_cast<int>(ySize - yOrigin);
		return width > 0 && height > 0;
	}
	static const unsigned char signature[] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
	if (size < sizeof(signature) || std::memcmp(bytes.data(), signature, sizeof(signature)) != 0) {
		return false;
	}
	// The image header box lies inside the header superbox; a plain search over the box headers finds it.
	for (size_t at = sizeof(signature); at + 16 <= size; at++) {
		if (std::memcmp(bytes.data() + at, "ihdr", 4) == 0) {
			height = static_cast<int>(readBig(bytes.data() + at + 4, 4));
			width = static_cast<int>(readBig(bytes.data() + at + 8, 4));
			return width > 0 && height > 0;
		}
	}
	return false;
}

// Encodes the first page of an image file to JPEG.
bool encodeToJpeg(const std::string& path, CPage& page, std::string& error)
{
	CLoadedImage image;
	if (!LoadImageFile(path, image, error)) {
		return false;
	}
	const CZeltImage& record = image.Record;
	const int width = record.ImageWidth;
	const int height = record.ImageHeight;
	const int components = record.BitsPerPixel == 24 ? 3 : 1;
	try {
		ZObj::CPtr<Image::IJpegServices> services = ZObj::CreateObject<Image::IJpegServices>("Image.JpegServices");
		const ZObj::CPtr<CJpegSettings> settings(
			new CJpegSettings(width, height, components, image.HorizontalResolution));
		ZObj::CPtr<Image::IJpegEncoder> encoder = services->CreateEncoder(settings.Ptr());
		ZObj::CMemoryFile file;
		encoder->Start(&file);
		std::vector<unsigned char> row(static_cast<size_t>(width) * static_cast<size_t>(components));
		for (int y = 0; y < height; y++) {
			const unsigned char* from = static_cast<const unsigned char*>(record.Image) +
										static_cast<size_t>(y) * static_cast<size_t>(record.ImageByteWidth);
			if (record.BitsPerPixel == 1) {
				// 1 white, 0 black.
				for (int x = 0; x < width; x++) {
					row[static_cast<size_t>(x)] = ((from[x / 8] >> (7 - x % 8)) & 1) != 0 ? 255 : 0;
				}
			} else {
				std::memcpy(row.data(), from, row.size());
			}
			encoder->Write(row.data(), static_cast<int>(row.size()));
		}
		encoder->Finish();
		page.Bytes.assign(file.GetData(), file.GetData() + file.GetSize());
	} catch (ZObj::CException* exception) {
		error = Utf8(exception->Text().Ptr());
		exception->Delete();
		return false;
	}
	page.Reencoded = true;
	page.ImageWidth = width;
	page.ImageHeight = height;
	page.XResolution = image.HorizontalResolution;
	page.YResolution = image.VerticalResolution;
	return true;
}

bool readPage(const std::string& path, CPage& page, std::string& error)
{
	std::ifstream input(path, std::ios::binary);
	if (!input) {
		error = "ERR_FILE: cannot open (" + path + ")";
		return false;
	}
	std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
	if (bytes.size() > 0x7FFFFFFF) {
		error = "file too large for a PDF page (" + path + ")";
		return false;
	}
	if (jpeg2000Size(bytes, page.ImageWidth, page.ImageHeight)) {
		page.Bytes.swap(bytes);
		page.Encoding = Velmora::Pixolo::PPE_Jpeg2000;
		return true;
	}
	if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
		// Size and resolution from the library's JPEG reader; the bytes go in unchanged.
		CLoadedImage image;
		if (!LoadImageFile(path, image, error)) {
			return false;
		}
		page.Bytes.swap(bytes);
		page.ImageWidth = image.Record.ImageWidth;
		page.ImageHeight = image.Record.ImageHeight;
		page.XResolution = image.HorizontalResolution;
		page.YResolution = image.VerticalResolution;
		return true;
	}
	return encodeToJpeg(path, page, error);
}

// The page in points: the image at its resolution, or fitted into an A4 sheet turned its way.
void pageSize(const CPage& page, int& width, int& height)
{
	if (page.XResolution > 0 && page.YResolution > 0) {
		width = std::max(1, static_cast<int>(std::lround(page.ImageWidth * 72.0 / page.XResolution)));
		height = std::max(1, static_cast<int>(std::lround(page.ImageHeight * 72.0 / page.YResolution)));
		return;
	}
	const bool landscape = page.ImageWidth > page.ImageHeight;
	const double sheetWidth = landscape ? A4LongSide : A4ShortSide;
	const double sheetHeight = landscape ? A4ShortSide : A4LongSide;
	const double scale = std::min(sheetWidth / page.ImageWidth, sheetHeight / page.ImageHeight);
	width = std::max(1, static_cast<int>(std::lround(page.ImageWidth * scale)));
	height = std::max(1, static_cast<int>(std::lround(page.ImageHeight * scale)));
}

std::string sdkError()
{
	const wchar_t* text = nullptr;
	GetLastErrorMessage(&text);
	return text != nullptr ? Utf8(text) : std::string("unknown error");
}

int runPdf(int argc, char** argv)
{
	const CArguments arguments(argc, argv, {"-o"}, {"--json"});
	if (!arguments.Has("-o") || arguments.Get("-o").empty()) {
		throw CUsageError{"no output file (-o OUT.pdf)"};
	}
	if (arguments.Inputs().empty()) {
		throw CUsageError{"no input image"};
	}
	const std::string output = arguments.Get("-o");
	std::FILE* file = std::fopen(output.c_str(), "wb");
	if (file == nullptr) {
		throw CUsageError{"cannot write " + output};
	}
	CFileSink sink(file);
	int status = ExitOk;
	{
		Velmora::Kitora::CPtr<Velmora::Pixolo::IImagePdfWriter> writer;
		if (CreateImagePdfWriter(&sink, writer) != Velmora::Kitora::RC_Ok) {
			std::fclose(file);
			throw CUsageError{"cannot create the PDF writer: " + sdkError()};
		}
		int pageNumber = 0;
		for (const std::string& path : arguments.Inputs()) {
			COutputLine line(path);
			CPage page;
			std::string error;
			if (!readPage(path, page, error)) {
				line.SetError(error);
				status = ExitUnreadable;
				line.Print(arguments.Json());
				continue;
			}
			int width = 0;
			int height = 0;
			pageSize(page, width, height);
			if (writer->AddPage(width, height, page.ImageWidth, page.ImageHeight, page.Bytes.data(),
								static_cast<int>(page.Bytes.size()), page.Encoding) != Velmora::Kitora::RC_Ok) {
				line.SetError(sdkError());
				status = ExitUnreadable;
			} else {
				line.Add("page", ++pageNumber);
				line.Add("encoding", page.Encoding == Velmora::Pixolo::PPE_Jpeg ? "jpeg" : "jpeg2000");
				line.AddJson("reencoded", page.Reencoded ? "true" : "false", page.Reencoded ? "yes" : "no");
				line.Add("imageWidth", page.ImageWidth);
				line.Add("imageHeight", page.ImageHeight);
				line.Add("pageWidth", width);
				line.Add("pageHeight", height);
			}
			line.Print(arguments.Json());
		}
		if (writer->Close() != Velmora::Kitora::RC_Ok) {
			std::fprintf(stderr, "lectra pdf: %s\n", sdkError().c_str());
			status = ExitUnreadable;
		}
	}
	if (std::fclose(file) != 0) {
		std::fprintf(stderr, "lectra pdf: cannot write %s\n", output.c_str());
		status = ExitUnreadable;
	}
	return status;
}

const CCommandRegistration registration("pdf", "pdf [--json] -o OUT.pdf IMAGE...", &runPdf);

} // namespace

} // namespace LectraTool
