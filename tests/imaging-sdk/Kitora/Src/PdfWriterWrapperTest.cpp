#include "KitoraTestTools.h"

#include <Pixolo/ImagePdfWriter.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Velmora::Kitora;
using Velmora::Pixolo::IImagePdfWriter;

class CSink : public Velmora::Pixolo::IWriteStream, public Pixolo::ImagePdfWriter::IWriteStream {
public:
	std::string Bytes;
	bool Refuse = false;
	bool Write(const void* data, int size) override
	{
		if (Refuse) {
			return false;
		}
		Bytes.append(static_cast<const char*>(data), static_cast<size_t>(size));
		return true;
	}
};

const std::string Jpeg("\xFF\xD8\xFF\xC0\x00\x08\x08\x00\x10\x00\x10\x01\xFF\xD9", 14);

const unsigned char* bytes(const std::string& text)
{
	return reinterpret_cast<const unsigned char*>(text.data());
}

TEST(PdfWriterWrapperTest, EveryByteOfTheImagingWriterReachesTheSink)
{
	CSink sink;
	CPtr<IImagePdfWriter> writer;
	ASSERT_EQ(RC_Ok, CreateImagePdfWriter(&sink, writer));
	// A wrong encoding passes nothing on.
	EXPECT_EQ(RC_InternalFailure, writer->AddPage(612, 792, 16, 16, bytes(Jpeg), 14, 2));
	EXPECT_EQ(RC_InvalidArgument, writer->AddPage(612, 792, 16, 16, bytes(Jpeg), 0, 0));
	EXPECT_EQ(RC_InvalidArgument, writer->AddPage(0, 792, 16, 16, bytes(Jpeg), 14, 0));
	EXPECT_EQ(RC_InvalidPointer, writer->SetInfo(nullptr));
	EXPECT_EQ("", sink.Bytes);
	ASSERT_EQ(RC_Ok, writer->AddPage(612, 792, 16, 16, bytes(Jpeg), 14, 0));
	ASSERT_EQ(RC_Ok, writer->AddPage(100, 200, 16, 16, bytes(Jpeg), 14, 1));
	ASSERT_EQ(RC_Ok, writer->Close());

	// The same calls on the imaging library's writer give the same bytes.
	CSink direct;
	ZObj::CPtr<Pixolo::IImagePdfWriter> reference =
		ZObj::CreateObject<Pixolo::IImagePdfWriter>(Pixolo::ImagePdfWriterName);
	reference->SetStream(&direct);
	reference->AddPage(612, 792, 16, 16, bytes(Jpeg), 14, 0);
	reference->AddPage(100, 200, 16, 16, bytes(Jpeg), 14, 1);
	reference->Close();
	EXPECT_EQ(direct.Bytes, sink.Bytes);
	EXPECT_NE(std::string::npos, sink.Bytes.find("/ColorSpace /DeviceGray"));
}

TEST(PdfWriterWrapperTest, InfoCarriesOnlyTheGivenEntries)
{
	CSink sink;
	CPtr<IImagePdfWriter> writer;
	ASSERT_EQ(RC_Ok, CreateImagePdfWriter(&sink, writer));
	Velmora::Pixolo::CPdfInfo info = {};
	info.Title = L"T";
	ASSERT_EQ(RC_Ok, writer->SetInfo(&info));
	ASSERT_EQ(RC_Ok, writer->AddPage(10, 10, 16, 16, bytes(Jpeg), 14, 0));
	ASSERT_EQ(RC_Ok, writer->Close());
	EXPECT_NE(std::string::npos, sink.Bytes.find("/Title<FEFF0054>>>"));
	for (const char* absent : {"/Subject", "/Keywords", "/Author", "/Company", "/Creator", "/Producer"}) {
		EXPECT_EQ(std::string::npos, sink.Bytes.find(absent)) << absent;
	}
}

TEST(PdfWriterWrapperTest, RefusingSinkFailsTheCall)
{
	CSink sink;
	sink.Refuse = true;
	CPtr<IImagePdfWriter> writer;
	EXPECT_EQ(RC_InvalidPointer, CreateImagePdfWriter(nullptr, writer));
	ASSERT_EQ(RC_Ok, CreateImagePdfWriter(&sink, writer));
	EXPECT_EQ(RC_Failed, writer->AddPage(10, 10, 16, 16, bytes(Jpeg), 14, 0));
	EXPECT_NE(L"<none>", KitoraTest::LastError());
	EXPECT_EQ(RC_Failed, writer->Close());
}

} // namespace
