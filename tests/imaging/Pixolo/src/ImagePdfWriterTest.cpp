#include <Pixolo/src/ImagePdfWriter.h>

#include "../../Image/Services/Core/ImageModelTestTools.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Pixolo::CImagePdfWriter;
using Pixolo::CPdfInfo;

// Collects the bytes; refuses them once `failAfter` bytes were stored.
class CSink : public Pixolo::ImagePdfWriter::IWriteStream {
public:
	std::string Bytes;
	size_t FailAfter = std::string::npos;
	int Calls = 0;
	bool Write(const void* data, int size) override
	{
		Calls++;
		if (Bytes.size() + static_cast<size_t>(size) > FailAfter) {
			return false;
		}
		Bytes.append(static_cast<const char*>(data), static_cast<size_t>(size));
		return true;
	}
};

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
	char buffer[512];
	va_list args;
	va_start(args, pattern);
	std::vsnprintf(buffer, sizeof(buffer), pattern, args);
	va_end(args);
	return buffer;
}

const CPdfInfo NoInfo = {};
const Pixolo::CPdfClock FixedClock = {2026, 3, 4, 5, 6, 7, 3600};

// The expected file of one page, built piece by piece from the file layout the writer promises.
std::string expectedOnePage(const std::string& image, const char* colorSpace)
{
	const std::string header("%PDF-1.5\r%\x82\x82\r\n", 14);
	const std::string page =
		"3 0 obj<</Type /Page/Parent 2 0 R/Rotate 0/MediaBox [0 0 612 792]/CropBox [0 0 612 792]"
		"\r\n/Resources<</ProcSet[/PDF/Text]\r\n\r\n/XObject <</5 5 0 R>>>>/Contents 4 0 R>>\rendobj\r";
	const std::string drawing = "q\r\n612 0 0 792 0 0 cm\r\n1 0 0 1 0 0 cm\r\n/5 Do\r\nQ\r\n";
	const std::string content = format("4 0 obj<</Length %d\r\n>>stream\r\n", static_cast<int>(drawing.size())) +
								drawing + "\r\n\nendstream\rendobj\r";
	const std::string imageObject =
		format("5 0 obj<</Name /5\r\n /Type /XObject\r\n /Subtype /Image\r\n /Width 1000\r\n"
			   " /Height 1294\r\n /Length %d\r\n /Filter /DCTDecode\r\n /ColorSpace /%s\r\n"
			   " /BitsPerComponent 8\r\n>>\r\nstream\r\n",
			   static_cast<int>(image.size()), colorSpace) +
		image + "\r\nendstream\r\nendobj\r\n";
	const std::string catalog = "1 0 obj<</Type /Catalog/Lang(EN-US)/Pages 2 0 R>>\rendobj\r";
	const std::string pages = "2 0 obj<</Count 1/Kids [3 0 R ]/Type/Pages>>\rendobj\r";
	std::string file = header;
	const size_t pageAt = file.size();
	file += page;
	const size_t contentAt = file.size();
	file += content;
	const size_t imageAt = file.size();
	file += imageObject;
	const size_t catalogAt = file.size();
	file += catalog;
	const size_t pagesAt = file.size();
	file += pages;
	const size_t tableAt = file.size();
	file += "xref\r\n0 6\r\n0000000000 65535 f\r\n";
	for (size_t offset : {catalogAt, pagesAt, pageAt, contentAt, imageAt}) {
		file += format("%010d 00000 n\r\n", static_cast<int>(offset));
	}
	file += format("trailer\n<</Size 6/Root 1 0 R >>\r\nstartxref\r\n%d\r\n%%%%EOF\r\n", static_cast<int>(tableAt));
	return file;
}

// The smallest JPEG header the writer reads: SOI, an optional APP14 "Adobe" segment, SOF0 with the
// component count.
std::string jpegHeader(int components, bool adobe)
{
	std::string bytes("\xFF\xD8", 2);
	if (adobe) {
		bytes += std::string("\xFF\xEE\x00\x0E"
							 "Adobe\x00\x64\x00\x00\x00\x00\x00",
							 16);
	}
	bytes += std::string("\xFF\xC0\x00\x08\x08\x00\x10\x00\x10", 9);
	bytes += static_cast<char>(components);
	bytes += std::string("\xFF\xD9", 2);
	return bytes;
}

std::string writeOnePage(const std::string& image, int format = 0)
{
	CSink sink;
	ZObj::CPtr<CImagePdfWriter> writer(new CImagePdfWriter());
	writer->SetStream(&sink);
	writer->AddPage(612, 792, 1000, 1294, reinterpret_cast<const unsigned char*>(image.data()),
					static_cast<int>(image.size()), format);
	writer->Close();
	return sink.Bytes;
}

TEST(ImagePdfWriterTest, OnePageFileIsExactlyTheDocumentedLayout)
{
	const std::string image(5000, '\x5A');
	EXPECT_EQ(expectedOnePage(image, "DeviceRGB"), writeOnePage(image));
}

TEST(ImagePdfWriterTest, ColourSpaceFollowsTheImageHeaders)
{
	const struct {
		std::string Image;
		const char* Expected;
	} cases[] = {
		{jpegHeader(1, false), "/ColorSpace /DeviceGray\r\n /BitsPerComponent"},
		{jpegHeader(3, false), "/ColorSpace /DeviceRGB\r\n /BitsPerComponent"},
		{jpegHeader(4, false), "/ColorSpace /DeviceCMYK\r\n /BitsPerComponent"},
		{jpegHeader(4, true), "/ColorSpace /DeviceCMYK\r\n /Decode [1 0 1 0 1 0 1 0]\r\n /BitsPerComponent"},
		// Headers cut short or damaged leave the documented RGB.
		{jpegHeader(1, false).substr(0, 9), "/ColorSpace /DeviceRGB\r\n"},
		{std::string("\xFF\xD8\xFF\xC0\xFF\xFF", 6), "/ColorSpace /DeviceRGB\r\n"},
	};
	for (const auto& entry : cases) {
		EXPECT_NE(std::string::npos, writeOnePage(entry.Image).find(entry.Expected)) << entry.Expected;
	}
	// JPEG 2000: a JP2 file's image header box and a bare codestream's SIZ segment.
	std::string jp2("\x00\x00\x00\x0CjP  \x0D\x0A\x87\x0A\x00\x00\x00\x1Djp2h\x00\x00\x00\x15ihdr"
					"\x00\x00\x00\x10\x00\x00\x00\x10\x00\x01\x07\x07\x00\x00",
					41);
	std::string pdf = writeOnePage(jp2, 1);
	EXPECT_NE(std::string::npos, pdf.find("/Filter /JPXDecode\r\n /ColorSpace /DeviceGray"));
	std::string codestream("\xFF\x4F\xFF\x51\x00\x29\x00\x00", 8);
	codestream += std::string(32, '\0') + std::string("\x00\x04", 2);
	EXPECT_NE(std::string::npos, writeOnePage(codestream, 1).find("/ColorSpace /DeviceCMYK"));
}

TEST(ImagePdfWriterTest, InformationObjectTakesTheNextNumberAndIsWrittenAfterThePages)
{
	CSink sink;
	ZObj::CPtr<CImagePdfWriter> writer(new CImagePdfWriter());
	writer->SetStream(&sink);
	CPdfInfo info = NoInfo;
	info.Title = L"\x20AC";
	info.Producer = L"\x1F600";
	writer->SetInfo(info, FixedClock);
	const std::string image = jpegHeader(3, false);
	for (int i = 0; i < 2; i++) {
		writer->AddPage(100, 200, 16, 16, reinterpret_cast<const unsigned char*>(image.data()),
						static_cast<int>(image.size()), 0);
	}
	writer->Close();
	const std::string& pdf = sink.Bytes;
	EXPECT_NE(std::string::npos, pdf.find("4 0 obj<</Type /Page/Parent 2 0 R"));
	EXPECT_NE(std::string::npos,
			  pdf.find("2 0 obj<</Count 2/Kids [4 0 R 7 0 R ]/Type/Pages>>\rendobj\r"
					   "3 0 obj<</ModDate(D:20260304050607+01'00')/CreationDate(D:20260304050607+01'00')"
					   "/Title<FEFF20AC>/Producer<FEFFD83DDE00>>>\rendobj\rxref\r\n0 10\r\n"));
	EXPECT_NE(std::string::npos, pdf.find("trailer\n<</Size 10/Root 1 0 R /Info 3 0 R>>\r\n"));
}

TEST(ImagePdfWriterTest, DateZone)
{
	const struct {
		int64_t Offset;
		const char* Zone;
	} cases[] = {{3600, "+01'00'"}, {0, "-00'00'"}, {-5 * 3600 - 30 * 60, "-05'30'"}, {20700, "+05'45'"}};
	for (const auto& entry : cases) {
		Pixolo::CPdfClock clock = FixedClock;
		clock.OffsetSeconds = entry.Offset;
		const std::vector<char> date = Pixolo::FormatPdfDate(clock);
		EXPECT_EQ(std::string("D:20260304050607") + entry.Zone, std::string(date.begin(), date.end()));
	}
}

TEST(ImagePdfWriterTest, RefusedCallsWriteNothing)
{
	CSink sink;
	ZObj::CPtr<CImagePdfWriter> writer(new CImagePdfWriter());
	const unsigned char byte = 0;
	EXPECT_INTERNAL_ERROR(writer->AddPage(1, 1, 1, 1, &byte, 1, 0));
	EXPECT_INTERNAL_ERROR(writer->SetInfo(NoInfo));
	EXPECT_INTERNAL_ERROR(writer->SetStream(nullptr));
	writer->SetStream(&sink);
	EXPECT_INTERNAL_ERROR(writer->AddPage(1, 1, 1, 1, &byte, 1, 2));
	EXPECT_INTERNAL_ERROR(writer->AddPage(1, 1, 1, 1, nullptr, 1, 0));
	EXPECT_INTERNAL_ERROR(writer->AddPage(1, 1, 1, 1, &byte, -1, 0));
	writer->SetInfo(NoInfo);
	writer->Close();
	EXPECT_EQ("", sink.Bytes);
}

TEST(ImagePdfWriterTest, SinkWriteErrorIsReportedAndStopsTheFile)
{
	const std::string image(100, '\x11');
	for (size_t failAfter : {size_t(0), size_t(20), size_t(400)}) {
		CSink sink;
		sink.FailAfter = failAfter;
		ZObj::CPtr<CImagePdfWriter> writer(new CImagePdfWriter());
		writer->SetStream(&sink);
		std::string raised = ImageModelTest::Raised([&] {
			writer->AddPage(1, 1, 1, 1, reinterpret_cast<const unsigned char*>(image.data()), 100, 0);
			writer->Close();
		});
		EXPECT_EQ("file", raised) << failAfter;
		const int calls = sink.Calls;
		EXPECT_EQ("file", ImageModelTest::Raised([&] { writer->Close(); }));
		EXPECT_EQ(calls, sink.Calls);
	}
}

TEST(ImagePdfWriterTest, CreatedByName)
{
	ZObj::CPtr<Pixolo::IImagePdfWriter> writer =
		ZObj::CreateObject<Pixolo::IImagePdfWriter>(Pixolo::ImagePdfWriterName);
	EXPECT_NE(nullptr, writer.Ptr());
}

} // namespace
