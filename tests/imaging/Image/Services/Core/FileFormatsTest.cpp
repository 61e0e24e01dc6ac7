// The file-format list, the extensions manager that fills it from the registered formats, and the
// open-file processor that picks a file's format, over scripted formats.

#include "Image/Libraries/ImageIO/ImageIOMessages.h"
#include "Image/Libraries/ImageIO/StorageStreams.h"
#include "Image/Libraries/ImageFormats/src/FormatCommon.h"
#include "Image/Services/Core/src/ExtensionsManager.h"
#include "Image/Services/Core/src/ImageModule.h"

#include "../../Libraries/ImageIO/ImageIOTestTools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ImageIOTest;

namespace {

// What the scripted formats were asked, in order.
std::vector<std::string>& calls()
{
	static std::vector<std::string> log;
	return log;
}

class CScriptedFile : public Image::IImageFile {
public:
	explicit CScriptedFile(std::string _origin) : origin(std::move(_origin)) {}
	void DecreaseResolution() override { calls().push_back(origin + ".decrease"); }
	int GetPageCount() const override { return 0; }
	Image::CImageFilePageInfo GetPageInfo(int) const override { return Image::CImageFilePageInfo(); }
	void LoadPage(int, unsigned char*, int) const override {}
	ZObj::CUnicodeString GetFileName() const override { return ZObj::CUnicodeString(); }
	std::string origin;
};

struct CScript {
	std::string Name;
	int Type;
	int Priority;
	std::vector<std::wstring> Extensions;
	bool Accepts; // content check answer
	bool Available = true;
	bool Readable = true;
};

template <class TInterface> class CScriptedFormat : public TInterface {
public:
	explicit CScriptedFormat(CScript _script) : script(std::move(_script)) {}
	int GetFormatType() const override { return script.Type; }
	ZObj::CUnicodeString GetFormatName() const override { return ZObj::CUnicodeString(L"scripted"); }
	void GetExtensions(ZObj::CArray<ZObj::CUnicodeString>& extensions) const override
	{
		for (const std::wstring& extension : script.Extensions) {
			extensions.Add(ZObj::CUnicodeString(extension.c_str()));
		}
	}
	bool IsAvailable() const override { return script.Available; }
	bool IsSupported(int capability) const override { return capability == 0 && script.Readable; }
	bool CheckFile(const ZObj::CUnicodeString&) const override
	{
		calls().push_back(script.Name + ".check");
		return script.Accepts;
	}
	bool CheckFile(Image::IBaseFileOpener*) const override
	{
		calls().push_back(script.Name + ".checkStream");
		return script.Accepts;
	}
	ZObj::CPtr<Image::IImageFile> OpenFile(const ZObj::CUnicodeString&) const override
	{
		return new CScriptedFile(script.Name);
	}
	ZObj::CPtr<Image::IImageFile> OpenFile(Image::IBaseFileOpener*) const override
	{
		return new CScriptedFile(script.Name + ".stream");
	}
	int GetPriority() const override { return script.Priority; }

protected:
	CScript script;
};

class CScriptedPdfFormat : public CScriptedFormat<Image::IPdfImageFileFormat> {
public:
	using CScriptedFormat<Image::IPdfImageFileFormat>::CScriptedFormat;
	ZObj::CPtr<Image::IImageFile> OpenPdfFile(const ZObj::CUnicodeString&, int argument) const override
	{
		return new CScriptedFile(script.Name + ".pdf" + std::to_string(argument));
	}
};

ZObj::CPtr<Image::IImageFileFormat> format(const CScript& script)
{
	return new CScriptedFormat<Image::IImageFileFormat>(script);
}

ZObj::CPtr<Image::CFileFormats> listOf(const std::vector<CScript>& scripts)
{
	ZObj::CPtr<Image::CFileFormats> list(new Image::CFileFormats);
	for (const CScript& script : scripts) {
		list->AddFormat(format(script).Ptr());
	}
	return list;
}

std::vector<std::string> order(const Image::IFileFormats& list)
{
	std::vector<std::string> names;
	for (int i = 0; i < list.GetCount(); i++) {
		names.push_back(std::to_string(list.GetFormat(i)->GetFormatType()));
	}
	return names;
}

TEST(FileFormatsTest, ListKeepsPriorityOrderAndAddingOrderWithinAPriority)
{
	struct CCase {
		std::vector<std::pair<int, int>> TypeAndPriority;
		std::vector<std::string> Expected;
	};
	const CCase cases[] = {
		{{}, {}},
		{{{1, 0}, {2, 0}, {3, 0}}, {"1", "2", "3"}},
		{{{1, 0}, {2, 5}, {3, 0}}, {"2", "1", "3"}},
		{{{1, -3}, {2, 0}, {3, 7}, {4, 0}}, {"3", "2", "4", "1"}},
	};
	for (const CCase& test : cases) {
		std::vector<CScript> scripts;
		for (const auto& entry : test.TypeAndPriority) {
			scripts.push_back({"f", entry.first, entry.second, {}, false});
		}
		EXPECT_EQ(test.Expected, order(*listOf(scripts)));
	}
}

TEST(FileFormatsTest, FindGetAndAddCheckTheirArguments)
{
	ZObj::CPtr<Image::CFileFormats> empty = listOf({});
	EXPECT_EQ(0, empty->GetCount());
	for (int type = 0; type <= 16; type++) {
		EXPECT_TRUE(empty->FindFormat(type) == nullptr);
	}
	ZObj::CPtr<Image::CFileFormats> list = listOf({{"a", 4, 0, {}, false}, {"b", 9, 1, {}, false}});
	EXPECT_EQ(4, list->FindFormat(4)->GetFormatType());
	EXPECT_TRUE(list->FindFormat(5) == nullptr);
	EXPECT_INTERNAL(list->GetFormat(2));
	EXPECT_INTERNAL(list->GetFormat(-1));
	EXPECT_INTERNAL(list->AddFormat(nullptr));
	EXPECT_INTERNAL(list->AddFormat(format({"c", 9, 3, {}, false}).Ptr()));
	EXPECT_EQ(2, list->GetCount());
}

// Scripted formats registered under test names, so the manager's build can be run over its own table.
CScript registeredScripts[4];

template <int Index> class CRegisteredFormat : public CScriptedFormat<Image::IImageFileFormat> {
public:
	CRegisteredFormat() : CScriptedFormat<Image::IImageFileFormat>(registeredScripts[Index]) {}
};

class CNotAFormat : public ZObj::IObject {};

const ZObj::CClassRegistration<CRegisteredFormat<0>> registration0("Test.Format.Zero");
const ZObj::CClassRegistration<CRegisteredFormat<1>> registration1("Test.Format.One");
const ZObj::CClassRegistration<CRegisteredFormat<2>> registration2("Test.Format.Two");
const ZObj::CClassRegistration<CRegisteredFormat<3>> registration3("Test.Format.Three");
const ZObj::CClassRegistration<CNotAFormat> notAFormat("Test.Format.NotAFormat");

// The tests build their own managers: any manager a started module made goes first, and the module starts
// again on the next request for the image services.
struct CManagerScope {
	CManagerScope() { Image::ReleaseModuleSingletons(); }
	~CManagerScope() { Image::ReleaseModuleSingletons(); }
};

TEST(FileFormatsTest, ManagerTakesRegisteredAvailableFormatsInPriorityThenTableOrder)
{
	const char* const names[] = {"Test.Format.Missing", "Test.Format.Zero", "Test.Format.One", "Test.Format.Two",
								 "Test.Format.Three"};
	registeredScripts[0] = {"zero", 1, 0, {}, false};
	registeredScripts[1] = {"one", 2, 0, {}, false, false}; // not available
	registeredScripts[2] = {"two", 3, 0, {}, false};
	registeredScripts[3] = {"three", 4, 2, {}, false}; // a later name of higher priority
	CManagerScope scope;
	Image::CExtensionsManager::Create(names, 5);
	EXPECT_EQ((std::vector<std::string>{"4", "1", "3"}), order(*Image::GetImageFileFormats()));
	// A second start while the manager exists.
	EXPECT_INTERNAL(Image::CExtensionsManager::Create(names, 5));
	Image::CExtensionsManager::Destroy();
	EXPECT_FALSE(Image::CExtensionsManager::Exists());
	EXPECT_INTERNAL(Image::CExtensionsManager::GetInstance());
	EXPECT_INTERNAL(Image::GetImageFileFormats());
	// Destroy without a manager does nothing.
	EXPECT_NO_ERROR(Image::CExtensionsManager::Destroy());
}

TEST(FileFormatsTest, ManagerBuildFailsOnDuplicateTypesAndForeignObjects)
{
	registeredScripts[0] = {"zero", 7, 0, {}, false};
	registeredScripts[1] = {"one", 7, 1, {}, false};
	CManagerScope scope;
	const char* const duplicates[] = {"Test.Format.Zero", "Test.Format.One"};
	EXPECT_INTERNAL(Image::CExtensionsManager::Create(duplicates, 2));
	EXPECT_FALSE(Image::CExtensionsManager::Exists());
	const char* const foreign[] = {"Test.Format.NotAFormat"};
	EXPECT_INTERNAL(Image::CExtensionsManager::Create(foreign, 1));
	EXPECT_FALSE(Image::CExtensionsManager::Exists());
}

TEST(FileFormatsTest, LibraryRegistersItsSixFormatsUnderTheTableNames)
{
	CManagerScope scope;
	Image::CExtensionsManager::Create();
	const Image::IFileFormats* list = Image::GetImageFileFormats();
	std::vector<int> types;
	for (int i = 0; i < list->GetCount(); i++) {
		types.push_back(list->GetFormat(i)->GetFormatType());
	}
	// Table order at equal priority; the raw frame dump last.
	EXPECT_EQ((std::vector<int>{Image::IFFT_Bmp, Image::IFFT_Gif, Image::IFFT_Jpeg, Image::IFFT_Png, Image::IFFT_Tiff,
								Image::IFFT_Nv21}),
			  types);
	EXPECT_TRUE(ZObj::CastTo<Image::ITiffImageFileFormat>(list->FindFormat(Image::IFFT_Tiff)) != nullptr);
	for (const char* name : {"Image.Format.DjVuImageFileFormat", "Image.Format.PdfImageFileFormat",
							 "Image.Format.XpsFileFormatClass", "Image.Format.WicImageFileFormat"}) {
		EXPECT_FALSE(ZObj::IsRegisteredClassName(name)) << name;
	}
	// The image services' open request over the manager's list.
	char folder[] = "/tmp/lectra-open-XXXXXX";
	ASSERT_TRUE(mkdtemp(folder) != nullptr);
	const std::string png = std::string(folder) + "/page.PNG";
	const std::string text = std::string(folder) + "/notes";
	{
		Image::CImageFilePage page;
		Image::AllocatePage(page, Image::CImageFilePageInfo{5, 3, 8, 0, 0});
		Image::CFileBytes bytes;
		Image::WritePngBytes(page, bytes);
		std::FILE* out = std::fopen(png.c_str(), "wb");
		std::fwrite(bytes.data(), 1, bytes.size(), out);
		std::fclose(out);
		out = std::fopen(text.c_str(), "wb");
		std::fputs("not an image", out);
		std::fclose(out);
	}
	ZObj::CPtr<Image::IImageFile> file = Image::OpenImageFile(ZObj::CUnicodeString(png.c_str(), -1, ZObj::CP_UTF8_), 0);
	EXPECT_EQ(5, file->GetPageInfo(0).Width);
	const CCaught caught =
		ImageIOTest::Run([&] { Image::OpenImageFile(ZObj::CUnicodeString(text.c_str(), -1, ZObj::CP_UTF8_), 0); });
	EXPECT_EQ("ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT", caught.Message);
	std::remove(png.c_str());
	std::remove(text.c_str());
	rmdir(folder);
}

struct CFindCase {
	const wchar_t* FileName;
	std::vector<CScript> Formats;
	std::string Expected; // chosen format's name, "" for none
	std::vector<std::string> Calls;
};

std::string chosenName(const ZObj::CPtr<Image::IImageFileFormat>& chosen)
{
	if (chosen == nullptr) {
		return "";
	}
	ZObj::CPtr<Image::IImageFile> file = chosen->OpenFile(ZObj::CUnicodeString(L"x"));
	return static_cast<CScriptedFile*>(file.Ptr())->origin;
}

TEST(FileFormatsTest, ProcessorChoosesByExtensionThenByContent)
{
	const CFindCase cases[] = {
		// Upper-case extension against lower-case lists, with or without the dot.
		{L"/d/PAGE.TIF",
		 {{"png", 9, 0, {L"png"}, true}, {"tiff", 10, 0, {L".tif", L"tiff"}, true}},
		 "tiff",
		 {"tiff.check"}},
		// No extension, or only dots: content alone.
		{L"/d/page",
		 {{"png", 9, 0, {L"png"}, false}, {"tiff", 10, 0, {L"tif"}, true}},
		 "tiff",
		 {"png.check", "tiff.check"}},
		{L"/d/page...", {{"png", 9, 0, {L"png"}, true}}, "png", {"png.check"}},
		// The extension's format refuses the contents; a later format recognises them.
		{L"/d/a.png",
		 {{"png", 9, 0, {L"png"}, false}, {"jpeg", 4, 0, {L"jpg"}, true}},
		 "jpeg",
		 {"png.check", "png.check", "jpeg.check"}},
		// Two formats claim the extension: the higher priority is asked first.
		{L"/d/a.img", {{"low", 1, 0, {L"img"}, true}, {"high", 2, 5, {L"img"}, true}}, "high", {"high.check"}},
		// Nothing recognises the file.
		{L"/d/a.png", {{"png", 9, 0, {L"png"}, false}}, "", {"png.check", "png.check"}},
		{L"/d/a.png", {}, "", {}},
	};
	for (const CFindCase& test : cases) {
		ZObj::CPtr<Image::CFileFormats> list = listOf(test.Formats);
		Image::COpenImageFileProcessor processor(list.Ptr());
		calls().clear();
		const std::string chosen = chosenName(processor.FindFormat(test.FileName));
		EXPECT_EQ(test.Expected, chosen) << std::wstring(test.FileName);
		EXPECT_EQ(test.Calls, calls()) << std::wstring(test.FileName);
	}
}

TEST(FileFormatsTest, ProcessorOpenFailsWithTheFileNameWhenNothingMatches)
{
	ZObj::CPtr<Image::CFileFormats> empty = listOf({});
	Image::COpenImageFileProcessor processor(empty.Ptr());
	const CCaught caught = ImageIOTest::Run([&] { processor.OpenFile(ZObj::CUnicodeString(L"/d/lost.png"), 0); });
	EXPECT_EQ("ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT", caught.Message);
	EXPECT_NE(std::wstring::npos, caught.Text.find(L"/d/lost.png"));
	EXPECT_INTERNAL(Image::COpenImageFileProcessor(nullptr));
}

TEST(FileFormatsTest, ProcessorOpensPdfFormatsWithTheCallersArgument)
{
	ZObj::CPtr<Image::CFileFormats> list(new Image::CFileFormats);
	list->AddFormat(ZObj::CPtr<Image::IImageFileFormat>(new CScriptedPdfFormat({"pdf", 8, 0, {L"pdf"}, true})).Ptr());
	list->AddFormat(format({"png", 9, 0, {L"png"}, true}).Ptr());
	Image::COpenImageFileProcessor processor(list.Ptr());
	calls().clear();
	ZObj::CPtr<Image::IImageFile> pdf = processor.OpenFile(ZObj::CUnicodeString(L"/d/a.pdf"), 77);
	EXPECT_EQ("pdf.pdf77", static_cast<CScriptedFile*>(pdf.Ptr())->origin);
	ZObj::CPtr<Image::IImageFile> png = processor.OpenFile(ZObj::CUnicodeString(L"/d/a.png"), 77);
	EXPECT_EQ("png", static_cast<CScriptedFile*>(png.Ptr())->origin);
	// The resolution switch is off by default: nothing asks the file to decrease.
	EXPECT_EQ((std::vector<std::string>{"pdf.check", "png.check"}), calls());
}

class CNamedOpener : public Image::IBaseFileOpener {
public:
	explicit CNamedOpener(const wchar_t* _name) : name(_name) {}
	ZObj::CBaseFile* OpenFile() override { return nullptr; }
	ZObj::CUnicodeString GetFileName() const override { return name; }

private:
	ZObj::CUnicodeString name;
};

TEST(FileFormatsTest, ProcessorOverOpenersRefusesExcludedTypesAndPdf)
{
	ZObj::CPtr<Image::CFileFormats> list(new Image::CFileFormats);
	list->AddFormat(ZObj::CPtr<Image::IImageFileFormat>(new CScriptedPdfFormat({"pdf", 8, 0, {L"pdf"}, true})).Ptr());
	list->AddFormat(format({"nv21", 14, 0, {L"nv21"}, true}).Ptr());
	list->AddFormat(format({"png", 9, 0, {L"png"}, true}).Ptr());
	list->AddFormat(format({"other", 16, 0, {L"oth"}, true}).Ptr());
	Image::COpenImageFileProcessor processor(list.Ptr());
	ZObj::CPtr<Image::IBaseFileOpener> opener(new CNamedOpener(L"/d/a.pdf"));
	for (int type : {3, 8, 12, 13, 14, 99}) {
		const CCaught caught = ImageIOTest::Run([&] { processor.OpenFile(opener.Ptr(), type); });
		EXPECT_EQ("ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT", caught.Message) << type;
		EXPECT_NE(std::wstring::npos, caught.Text.find(L"/d/a.pdf")) << type;
	}
	// Detection passes over the PDF and the raw frames; the first other format that accepts is taken.
	calls().clear();
	ZObj::CPtr<Image::IImageFile> file = processor.OpenFile(opener.Ptr(), 0);
	EXPECT_EQ("png.stream", static_cast<CScriptedFile*>(file.Ptr())->origin);
	EXPECT_EQ((std::vector<std::string>{"png.checkStream"}), calls());
	ZObj::CPtr<Image::IImageFile> byType = processor.OpenFile(opener.Ptr(), 16);
	EXPECT_EQ("other.stream", static_cast<CScriptedFile*>(byType.Ptr())->origin);
}

} // namespace
