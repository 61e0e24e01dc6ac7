#include "DocumentStoreTestTools.h"
#include "../TestPropertySet.h"

#include <Image/Services/Core/DocumentStore/ImageDocumentImpl.h>
#include <Image/Services/Core/DocumentStore/CreateDocumentMode.h>
#include <Image/Services/Core/DocumentStore/DocumentFolder.h>
#include <Image/Services/Core/Converters/CoordinatesConverters.h>
#include <Image/Services/Core/Converters/RotateCoordinatesConverter.h>

#include <Image/Algorithm.h>
#include <Image/Services/Core/src/ImageModule.h>
#include <Image/Services/Core/src/ImageWrappers.h>
#include <Image/Services/Core/src/MemoryImage.h>
#include <Image/TransformParams.h>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

using DocumentStoreTest::CNote;
using DocumentStoreTest::CScratchFolder;
using DocumentStoreTest::FolderContents;
using DocumentStoreTest::Pixels;
using DocumentStoreTest::ReadBytes;
using DocumentStoreTest::WriteBytes;
using Image::CImageDocumentImpl;
using ZObj::CPtr;
using ZObj::CUnicodeString;
namespace FileSystem = ZObj::FileSystem;

namespace {

struct CPageCase {
	const char* name;
	int kind; // 0 bitonal, 1 gray, 2 colour, 3 colour with a bitonal companion
	ZObj::uint32 attributes;
};

CPtr<CImageDocumentImpl> create(const CUnicodeString& folder, const CPageCase& page, int width = 9, int height = 7)
{
	CPtr<Image::IImage> image = page.kind == 0	 ? DocumentStoreTest::MakeBitonalImage(width, height, 200)
								: page.kind == 1 ? DocumentStoreTest::MakeGrayImage(width, height, 200)
												 : DocumentStoreTest::MakeColorImage(width, height, 200);
	CPtr<Image::IImage> companion = page.kind == 3 ? DocumentStoreTest::MakeBitonalImage(width, height, 200) : nullptr;
	CImageDocumentImpl::CCreation creation;
	creation.Attributes = page.attributes;
	CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
	document->Create(folder, image, companion, creation);
	return document;
}

CPtr<CImageDocumentImpl> open(const CUnicodeString& folder)
{
	CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
	EXPECT_TRUE(document->Open(folder, false));
	return document;
}

std::vector<ZObj::uint8> pack(CImageDocumentImpl& document)
{
	return ImageModelTest::Store([&](ZObj::CArchive& archive) { document.PackToArchive(archive); });
}

CPtr<CImageDocumentImpl> unpack(const std::vector<ZObj::uint8>& bytes)
{
	CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
	ImageModelTest::Load(bytes, [&](ZObj::CArchive& archive) { document->UnpackFromArchive(archive); });
	return document;
}

// A packed archive built by hand: version 1, then (name, bytes) entries.
struct CForgedArchive {
	std::vector<std::pair<std::string, std::vector<ZObj::uint8>>> entries;
	ZObj::int64 forcedSize = -2;
	int forcedCount = -1;
	std::vector<ZObj::uint8> Bytes() const
	{
		return ImageModelTest::Store([&](ZObj::CArchive& archive) {
			archive.SerializeVersion(1);
			archive << static_cast<ZObj::int32>(forcedCount >= 0 ? forcedCount : static_cast<int>(entries.size()));
			for (const auto& entry : entries) {
				archive << CUnicodeString(entry.first.c_str(), -1, ZObj::CP_UTF8_);
				archive << (forcedSize != -2 ? forcedSize : static_cast<ZObj::int64>(entry.second.size()));
				archive.Write(entry.second.data(), static_cast<int>(entry.second.size()));
			}
		});
	}
};

const CPageCase PageCases[] = {{"bitonal", 0, 0},
							   {"gray", 1, 0},
							   {"colour", 2, 0},
							   {"colour subsampled", 2, Image::DA_ChromaSubsampled | Image::DA_ChromaPhaseX},
							   {"colour with companion", 3, Image::DA_ChromaSubsampled | Image::DA_ChromaPhaseY},
							   {"bitonal as TIFF", 0, Image::DA_BitonalPageAsTiff},
							   {"gray as TIFF", 1, Image::DA_ComponentsAsTiff | Image::DA_BitonalPageAsTiff},
							   {"colour as TIFF", 2, Image::DA_ComponentsAsTiff | Image::DA_ChromaSubsampled}};

} // namespace

// Creation from options asks the image services, which start the library: it is stopped after each test.
class ImageDocument : public ::testing::Test {
protected:
	void TearDown() override { Image::ReleaseModuleSingletons(); }
};

TEST_F(ImageDocument, DocumentsReopenAndSaveWithEveryFileByteForByte)
{
	for (const CPageCase& page : PageCases) {
		SCOPED_TRACE(page.name);
		CScratchFolder folder;
		std::vector<int> created;
		{
			CPtr<CImageDocumentImpl> document = create(folder.Path(), page);
			created = Pixels(*document->GetImage());
			CPtr<CNote> note(new CNote());
			note->Value = 50;
			document->SetAuxiliaryData(L"note", note);
			ImageModelTest::SetValues(document, {3, 4});
		}
		const auto files = FolderContents(folder.Path());
		{
			CPtr<CImageDocumentImpl> document = open(folder.Path());
			EXPECT_EQ(created, Pixels(*document->GetImage()));
			EXPECT_EQ((std::vector<int>{3, 4}), ImageModelTest::Values(document));
			CPtr<CNote> note(dynamic_cast<CNote*>(document->GetAuxiliaryData(L"note").Ptr()));
			ASSERT_FALSE(note.IsNull());
			EXPECT_EQ(50, note->Value);
			EXPECT_EQ(ZObj::CSize(9, 7), document->GetImageSize(2));
			EXPECT_EQ(page.kind == 0 ? Image::CT_BW : (page.kind == 1 ? Image::CT_Gray : Image::CT_RGB),
					  document->GetImageColorType());
			document->Save();
		}
		const auto after = FolderContents(folder.Path());
		if (page.kind == 1 || page.kind == 2) {
			// The first bitonal page is made from the gray image and stored; nothing else changes.
			auto withoutPage = after;
			withoutPage.erase(std::remove_if(withoutPage.begin(), withoutPage.end(),
											 [](const auto& file) { return file.first == "bwPage.zrdat"; }),
							  withoutPage.end());
			EXPECT_EQ(files, withoutPage);
			EXPECT_EQ(files.size() + 1, after.size());
		} else {
			EXPECT_EQ(files, after);
		}
	}
}

TEST_F(ImageDocument, PackedDocumentsUnpackIntoTemporaryFoldersByteForByte)
{
	for (const CPageCase& page : PageCases) {
		SCOPED_TRACE(page.name);
		CScratchFolder folder;
		CPtr<CImageDocumentImpl> document = create(folder.Path(), page);
		CPtr<CNote> note(new CNote());
		note->Value = 10;
		document->SetAuxiliaryData(L"note", note);
		const std::vector<ZObj::uint8> bytes = pack(*document);
		CPtr<CImageDocumentImpl> restored = unpack(bytes);
		const CUnicodeString restoredFolder = restored->GetFolder();
		EXPECT_TRUE(FileSystem::IsVirtualObject(restoredFolder));
		EXPECT_EQ(FolderContents(folder.Path()), FolderContents(restoredFolder));
		EXPECT_EQ(Pixels(*document->GetImage()), Pixels(*restored->GetImage()));
		EXPECT_EQ(bytes, pack(*restored));
		restored = nullptr;
		EXPECT_FALSE(FileSystem::AccessDir(restoredFolder));
	}
}

TEST_F(ImageDocument, HostileArchivesAreRefusedAndWriteNothingOutsideTheirFolder)
{
	CScratchFolder folder;
	CPtr<CImageDocumentImpl> document = create(folder.Path(), PageCases[1]);
	CForgedArchive good;
	for (const auto& file : FolderContents(folder.Path())) {
		good.entries.push_back(file);
	}
	const std::string escape = "lectra-docstore-escape.aux";
	const CUnicodeString escapePath = FileSystem::Merge(FileSystem::GetVirtualRootDir(), L"lectra-docstore-escape.aux");
	struct CHostile {
		const char* why;
		CForgedArchive archive;
	};
	std::vector<CHostile> cases;
	for (const std::string& name : {"../" + escape, "/tmp/" + escape, std::string("C:") + escape, std::string(".."),
									std::string(""), "sub/" + escape}) {
		CHostile hostile{"unsafe name", good};
		hostile.archive.entries.push_back({name, {1, 2, 3}});
		cases.push_back(hostile);
	}
	CHostile duplicate{"duplicate", good};
	duplicate.archive.entries.push_back({"PARAMETERS.zrdat", {1}});
	cases.push_back(duplicate);
	CHostile negative{"negative size", good};
	negative.archive.forcedSize = -1;
	cases.push_back(negative);
	CHostile huge{"size past the archive", good};
	huge.archive.forcedSize = ZObj::int64(1) << 40;
	cases.push_back(huge);
	CHostile count{"count past the archive", good};
	count.archive.forcedCount = 0x7FFFFFFF;
	cases.push_back(count);
	CHostile empty{"no document", CForgedArchive()};
	cases.push_back(empty);
	for (const CHostile& hostile : cases) {
		SCOPED_TRACE(hostile.why);
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", unpack(hostile.archive.Bytes()));
		EXPECT_FALSE(FileSystem::AccessFile(escapePath));
	}
	EXPECT_FALSE(FileSystem::AccessFile(L"/tmp/lectra-docstore-escape.aux"));
	// The good archive itself unpacks.
	EXPECT_TRUE(unpack(good.Bytes())->IsOpened());
}

TEST_F(ImageDocument, LinksPlantedInTheFolderAreNeitherFollowedNorWrittenThrough)
{
	CScratchFolder folder;
	CScratchFolder outside;
	const CUnicodeString target = outside.File(L"victim");
	WriteBytes(target, {42});
	{
		CPtr<CImageDocumentImpl> document = create(folder.Path(), PageCases[1]);
	}
	ASSERT_FALSE(FileSystem::AccessFile(folder.File(L"bwPage.zrdat")));
	FileSystem::Remove(folder.File(L"properties.zrdat"));
	for (const wchar_t* name : {L"properties.zrdat", L"bwPage.zrdat"}) {
		ASSERT_EQ(0, symlink(target.ToUtf8().Ptr(), folder.File(name).ToUtf8().Ptr()));
	}
	CPtr<CImageDocumentImpl> document = open(folder.Path());
	EXPECT_CHECK_ERROR("ERR_IMAGE_INVALID_IMAGE_DOCUMENT_FILE", pack(*document));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", document->GetProperty(L"x"));
	FileSystem::Remove(folder.File(L"properties.zrdat"));
	// The page is made from the gray image and written in place of the link.
	CPtr<Image::IImage> page = document->GetBlackWhiteImage();
	EXPECT_EQ(Image::CT_BW, page->GetColorType());
	EXPECT_EQ(std::vector<ZObj::uint8>{42}, ReadBytes(target));
	struct stat status;
	ASSERT_EQ(0, lstat(folder.File(L"bwPage.zrdat").ToUtf8().Ptr(), &status));
	EXPECT_TRUE(S_ISREG(status.st_mode));
}

TEST_F(ImageDocument, TiffComponentsAreFilesOfTiffTools)
{
	ASSERT_EQ(0, std::system("command -v tiffinfo >/dev/null")) << "libtiff-tools is missing";
	CScratchFolder folder;
	{
		CPtr<CImageDocumentImpl> document = create(folder.Path(), PageCases[6], 40, 30);
		document->GetBlackWhiteImage();
		document->Save();
	}
	// The bitonal page is Group 4 coded, the gray component LZW coded, both at the document's resolution.
	for (const char* file : {"bwPage.zrdat", "grayComponent.zrdat"}) {
		const std::string command = "tiffinfo '" +
									std::string(folder.File(CUnicodeString(file, -1, ZObj::CP_UTF8_)).ToUtf8().Ptr()) +
									"' 2>&1 | grep -q 'Resolution: 200, 200 pixels/inch'";
		EXPECT_EQ(0, std::system(command.c_str())) << file;
	}
	const std::string g4 =
		"tiffinfo '" + std::string(folder.File(L"bwPage.zrdat").ToUtf8().Ptr()) + "' 2>&1 | grep -q 'CCITT Group 4'";
	EXPECT_EQ(0, std::system(g4.c_str()));
}

TEST_F(ImageDocument, FoldersWithoutADocumentDoNotOpen)
{
	CScratchFolder folder;
	CPtr<CImageDocumentImpl> empty(new CImageDocumentImpl());
	EXPECT_FALSE(empty->Open(folder.Path(), false));
	{
		CPtr<CImageDocumentImpl> document = create(folder.Path(), PageCases[1]);
	}
	// A gray page opens without its bitonal page; without the gray component too, nothing is left.
	FileSystem::Remove(folder.File(L"grayComponent.zrdat"));
	CPtr<CImageDocumentImpl> noPage(new CImageDocumentImpl());
	EXPECT_FALSE(noPage->Open(folder.Path(), false));
	// A document is bound once.
	CScratchFolder second;
	CPtr<CImageDocumentImpl> bound = create(second.Path(), PageCases[0]);
	EXPECT_INTERNAL_ERROR(bound->Open(second.Path(), false));
}

TEST_F(ImageDocument, ConvertersMustAgreeWithTheParameters)
{
	CScratchFolder folder;
	CScratchFolder other;
	{
		CPtr<CImageDocumentImpl> document = create(folder.Path(), PageCases[0]);
		CPtr<CImageDocumentImpl> wider = create(other.Path(), PageCases[0], 10, 7);
		CPtr<Image::ICoordinatesConverter> identity = document->GetCoordinatesConverter(2, 2);
		EXPECT_EQ(ZObj::CSize(9, 7), identity->GetTargetSize());
		EXPECT_EQ(ZObj::CSize(9, 7), document->GetCoordinatesConverter(0, 2)->GetSourceSize());
		EXPECT_INTERNAL_ERROR(document->GetCoordinatesConverter(0, 3));
		EXPECT_INTERNAL_ERROR(document->GetCoordinatesConverter(0, 4));
	}
	WriteBytes(folder.File(L"converters.zrdat"), ReadBytes(other.File(L"converters.zrdat")));
	CPtr<CImageDocumentImpl> document = open(folder.Path());
	EXPECT_CHECK_ERROR("ERR_IMAGE_INVALID_IMAGE_DOCUMENT_FILE", document->GetCoordinatesConverter(0, 2));
}

TEST_F(ImageDocument, AuxiliaryDataIsStoredPerKeyAndRemovedWithItsFile)
{
	CScratchFolder folder;
	CPtr<CImageDocumentImpl> document = create(folder.Path(), PageCases[1]);
	EXPECT_TRUE(document->GetAuxiliaryData(L"never").IsNull());
	for (const wchar_t* key : {L"Key", L"KEY", L"../up"}) {
		CPtr<CNote> note(new CNote());
		note->Value = 100;
		document->SetAuxiliaryData(key, note);
	}
	ZObj::CArray<CUnicodeString> keys;
	document->GetAuxiliaryDataKeys(keys);
	EXPECT_EQ(3, keys.Size());
	// "Key.aux" is taken; the second key and the unsafe one get generated names inside the folder.
	EXPECT_EQ(CUnicodeString(L"Key.aux"), document->Params().AuxiliaryFiles.Get(L"Key"));
	for (const auto& entry : document->Params().AuxiliaryFiles) {
		EXPECT_TRUE(Image::IsSafeDocumentFileName(entry.Value));
		EXPECT_TRUE(FileSystem::AccessFile(folder.File(entry.Value)));
	}
	const CUnicodeString removed = folder.File(document->Params().AuxiliaryFiles.Get(L"KEY"));
	document->SetAuxiliaryData(L"KEY", nullptr);
	EXPECT_FALSE(FileSystem::AccessFile(removed));
	document->GetAuxiliaryDataKeys(keys);
	EXPECT_EQ(2, keys.Size());
	CPtr<CNote> tooSmall(new CNote());
	tooSmall->Value = 3;
	EXPECT_INTERNAL_ERROR(document->SetAuxiliaryData(L"small", tooSmall));
}

TEST_F(ImageDocument, CopiesCarryTheDocumentIntoAnotherFolder)
{
	CScratchFolder folder;
	CPtr<CImageDocumentImpl> document = create(folder.Path(), PageCases[2]);
	CPtr<Image::IImageDocument> gray = document->CreateCopy(L"", 1);
	EXPECT_EQ(Image::CT_Gray, gray->GetImageColorType());
	EXPECT_EQ(Pixels(*document->GetGrayImage()), Pixels(*gray->GetImage()));
	CPtr<Image::IImageDocument> bitonal = document->CreateCopy(L"", 2);
	EXPECT_EQ(Image::CT_BW, bitonal->GetImageColorType());
	const CUnicodeString copyFolder = bitonal->GetFolder();
	EXPECT_FALSE(FileSystem::AccessFile(FileSystem::Merge(copyFolder, L"grayComponent.zrdat")));
	bitonal = nullptr;
	EXPECT_FALSE(FileSystem::AccessDir(copyFolder));
	EXPECT_INTERNAL_ERROR(document->CreateCopy(folder.Path(), 0));

	CPtr<Image::IImage> replacement = DocumentStoreTest::MakeGrayImage(9, 7, 200);
	CPtr<Image::IImageDocument> replaced = document->CreateCopyWithImages(L"", replacement, nullptr);
	EXPECT_EQ(Pixels(*replacement), Pixels(*replaced->GetImage()));
}

TEST_F(ImageDocument, CreationOptionsChooseThePageAndTheDocumentBits)
{
	// Default options (bitonal page as TIFF) with some bits changed.
	auto options = [](ZObj::uint32 set, ZObj::uint32 clear) {
		CPtr<Image::CCreateDocumentMode> mode(new Image::CCreateDocumentMode());
		mode->ChangeAttributes(clear, set);
		mode->SetSkewDetectionMethods(0);
		return mode;
	};
	struct CCase {
		const char* name;
		ZObj::uint32 set;
		Image::TColorType stored;
		bool gray;
		bool chroma;
		bool photo;
	};
	const CCase cases[] = {{"defaults", 0, Image::CT_RGB, true, true, false},
						   {"bitonal only", 1u << 16, Image::CT_BW, false, false, false},
						   {"gray page", 1u << 15, Image::CT_Gray, true, false, false},
						   {"photo", 1u << 24, Image::CT_RGB, true, true, true}};
	for (const CCase& test : cases) {
		SCOPED_TRACE(test.name);
		CScratchFolder folder;
		CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
		document->Create(folder.Path(), DocumentStoreTest::MakeColorImage(8, 6, 150), nullptr, options(test.set, 0),
						 nullptr, false, true, false);
		EXPECT_EQ(test.stored, document->GetImageColorType());
		EXPECT_EQ(test.gray, FileSystem::AccessFile(folder.File(L"grayComponent.zrdat")));
		EXPECT_EQ(test.chroma, FileSystem::AccessFile(folder.File(L"cbComponent.zrdat")));
		EXPECT_EQ(test.photo, document->IsPhoto());
		// Options bit 26 asks for half-size chroma whatever the page becomes.
		EXPECT_TRUE(document->Params().HasAttribute(Image::DA_ChromaSubsampled));
		EXPECT_TRUE(document->Params().HasAttribute(Image::DA_ChromaPhaseX));
		EXPECT_TRUE(document->Params().HasAttribute(Image::DA_BitonalPageAsTiff));
		// The bitonal page, made and stored as TIFF, reads back from the reopened folder.
		const std::vector<int> page = Pixels(*document->GetBlackWhiteImage());
		document->Save();
		document = nullptr;
		CPtr<CImageDocumentImpl> reopened = open(folder.Path());
		EXPECT_EQ(page, Pixels(*reopened->GetBlackWhiteImage()));
	}
	for (ZObj::uint32 refused : {(1u << 10) | (1u << 11)}) {
		CScratchFolder folder;
		CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
		EXPECT_INTERNAL_ERROR(document->Create(folder.Path(), DocumentStoreTest::MakeGrayImage(4, 4, 100), nullptr,
											   options(refused, 0), nullptr, false, false, false));
	}
}

TEST_F(ImageDocument, PagesAreStoredInTheColourTypeTheirContentNeeds)
{
	CPtr<Image::CCreateDocumentMode> options(new Image::CCreateDocumentMode());
	options->SetSkewDetectionMethods(0);
	// A colour page of gray pixels only: stored as a gray component, no chroma.
	CPtr<Image::CMemoryRGBImage> grayish(new Image::CMemoryRGBImage(9, 7, 200, 4));
	// A gray page of black and white only: stored as the bitonal page alone; its companion is dropped.
	CPtr<Image::CMemoryGrayImage> blackWhite(new Image::CMemoryGrayImage(9, 7, 200, 4));
	CPtr<Image::IRGBImageWriter> colourWriter = grayish->GetImageWriter<Image::IRGBImageWriter>();
	CPtr<Image::IGrayImageWriter> grayWriter = blackWhite->GetImageWriter<Image::IGrayImageWriter>();
	std::vector<int> expectedGray{9, 7, Image::CT_Gray};
	std::vector<int> expectedRuns{9, 7, Image::CT_BW};
	for (int y = 0; y < 7; y++) {
		Image::CRGBColor* colourRow = colourWriter->GetLine(y);
		Image::CGrayColor* grayRow = grayWriter->GetLine(y);
		for (int x = 0; x < 9; x++) {
			const unsigned char level = static_cast<unsigned char>(x * 25 + y * 3);
			colourRow[x] = Image::CRGBColor{level, level, level};
			expectedGray.push_back(255 - level);
			grayRow[x] = x >= y ? 255 : 0;
		}
		colourWriter->ReleaseLine(y);
		grayWriter->ReleaseLine(y);
		expectedRuns.insert(expectedRuns.end(), {y, 9, -1});
	}
	colourWriter = nullptr;
	grayWriter = nullptr;
	// The page's own properties still reach the document.
	CPtr<Image::CImageWithModifiedInfo> page(new Image::CImageWithModifiedInfo(grayish));
	CPtr<ImageModelTest::CTestPropertySet> own(new ImageModelTest::CTestPropertySet());
	ImageModelTest::SetValues(own, {7, 9});
	page->CopyProperties(own);
	{
		CScratchFolder folder;
		CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
		document->Create(folder.Path(), page, nullptr, options, nullptr, false, false, false);
		EXPECT_EQ(Image::CT_Gray, document->GetImageColorType());
		EXPECT_TRUE(FileSystem::AccessFile(folder.File(L"grayComponent.zrdat")));
		EXPECT_FALSE(FileSystem::AccessFile(folder.File(L"cbComponent.zrdat")));
		EXPECT_EQ(expectedGray, Pixels(*document->GetImage()));
		EXPECT_EQ((std::vector<int>{7, 9}), ImageModelTest::Values(document->GetProperties()));
	}
	{
		CScratchFolder folder;
		CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
		document->Create(folder.Path(), blackWhite, DocumentStoreTest::MakeBitonalImage(9, 7, 200), options, nullptr,
						 false, false, false);
		EXPECT_EQ(Image::CT_BW, document->GetImageColorType());
		EXPECT_FALSE(FileSystem::AccessFile(folder.File(L"grayComponent.zrdat")));
		EXPECT_EQ(expectedRuns, Pixels(*document->GetBlackWhiteImage()));
	}
}

TEST_F(ImageDocument, LowMemoryFlushKeepsEveryFile)
{
	const ZObj::uint64 MiB = 1 << 20;
	const struct {
		ZObj::uint64 Available;
		ZObj::uint64 Total;
		bool Low;
	} cases[] = {
		// 64 MiB is the floor below which memory is low whatever the total.
		{63 * MiB, 256 * MiB, true},
		{64 * MiB, 256 * MiB, false},
		// Above 512 MiB of total memory an eighth of it is the threshold.
		{1023 * MiB, 8192 * MiB, true},
		{1024 * MiB, 8192 * MiB, false},
		{0, 0, true},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.Low, Image::IsMemoryLow(c.Available, c.Total)) << c.Available << " of " << c.Total;
	}
	// Creation asked to flush on low memory writes the same files, whichever way the machine answers; a
	// status source that reports low memory makes it take the flushing path here.
	static std::atomic<int> lowMemoryAnswers{0};
	const Image::MemoryStatusSource lowMemory = [](ZObj::uint64& available, ZObj::uint64& total) {
		lowMemoryAnswers++;
		available = 1 * MiB;
		total = 1024 * MiB;
	};
	const struct {
		bool FlushOnLowMemory;
		bool ForceLowMemory;
	} creations[] = {{false, false}, {true, false}, {true, true}, {false, true}};
	std::vector<std::pair<std::string, std::vector<ZObj::uint8>>> first;
	for (const auto& creation : creations) {
		CPtr<Image::CCreateDocumentMode> options(new Image::CCreateDocumentMode());
		options->SetSkewDetectionMethods(0);
		options->ChangeAttributes(1u << 21, creation.FlushOnLowMemory ? 1u << 21 : 0);
		lowMemoryAnswers = 0;
		const Image::MemoryStatusSource previous =
			Image::SetMemoryStatusSource(creation.ForceLowMemory ? lowMemory : nullptr);
		CScratchFolder folder;
		CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
		document->Create(folder.Path(), DocumentStoreTest::MakeColorImage(12, 10, 200), nullptr, options, nullptr,
						 false, false, false);
		Image::SetMemoryStatusSource(previous);
		// The memory status is asked for only when the options ask to flush on low memory.
		EXPECT_EQ(creation.FlushOnLowMemory && creation.ForceLowMemory ? 1 : 0, lowMemoryAnswers.load());
		document = nullptr;
		const auto contents = FolderContents(folder.Path());
		if (first.empty()) {
			first = contents;
			EXPECT_FALSE(first.empty());
		} else {
			EXPECT_EQ(first, contents) << creation.FlushOnLowMemory << creation.ForceLowMemory;
		}
	}
}

TEST_F(ImageDocument, PreviewsAreMadeStoredAndRemadeForCopies)
{
	CScratchFolder folder;
	CPtr<Image::CCreateDocumentMode> options(new Image::CCreateDocumentMode());
	options->ChangeAttributes(0, 1u << 18);
	options->SetPreviewSize(ZObj::CSize(10, 8));
	options->SetSkewDetectionMethods(0);
	CPtr<Image::IImage> page = DocumentStoreTest::MakeColorImage(40, 32, 200);
	std::vector<int> preview;
	{
		CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
		document->Create(folder.Path(), page, nullptr, options, nullptr, false, false, false);
		ASSERT_FALSE(document->GetPreviewImage().IsNull());
		EXPECT_EQ(Image::CT_RGB, document->GetPreviewImage()->GetColorType());
		EXPECT_EQ(ZObj::CSize(10, 8), document->GetImageSize(3));
		ZObj::CPoint corner(39, 31);
		document->GetCoordinatesConverter(2, 3)->MapPointForward(corner, true);
		EXPECT_EQ(ZObj::CPoint(9, 7), corner);
		preview = Pixels(*document->GetPreviewImage());
	}
	CPtr<CImageDocumentImpl> reopened = open(folder.Path());
	EXPECT_EQ(preview, Pixels(*reopened->GetPreviewImage()));
	// A copy without the colour images previews the bitonal page in gray.
	CPtr<Image::IImageDocument> bitonal = reopened->CreateCopy(L"", 0x2);
	ASSERT_FALSE(bitonal->GetPreviewImage().IsNull());
	EXPECT_EQ(Image::CT_Gray, bitonal->GetPreviewImage()->GetColorType());
	EXPECT_EQ(ZObj::CSize(10, 8), bitonal->GetImageSize(3));
	// A copy with new images previews them.
	CPtr<Image::IImage> gray = DocumentStoreTest::MakeGrayImage(40, 32, 200);
	CPtr<Image::IImageDocument> replaced = reopened->CreateCopyWithImages(L"", gray, nullptr);
	EXPECT_EQ(Image::CT_Gray, replaced->GetPreviewImage()->GetColorType());
}

TEST_F(ImageDocument, ModificationTurnsMirrorsInvertsAndKeepsTheChain)
{
	auto grayAt = [](const Image::IImage& image, int x, int y) {
		CPtr<Image::IGrayImageReader> reader = image.GetImageReader<Image::IGrayImageReader>();
		const int value = reader->GetLine(y)[x];
		reader->ReleaseLine(y);
		return value;
	};
	CPtr<Image::IImage> page = DocumentStoreTest::MakeGrayImage(12, 7, 200);
	CScratchFolder folder;
	CPtr<Image::CCreateDocumentMode> options(new Image::CCreateDocumentMode());
	options->SetSkewDetectionMethods(0);
	options->SetRotation(ZObj::rational(90, 1));
	// Mirror left to right, invert; the fill is the options' colour (the page's background needs the services'
	// colour finder).
	options->ChangeAttributes(1u << 11, (1u << 9) | (1u << 8));
	CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
	document->Create(folder.Path(), page, nullptr, options, nullptr, false, false, false);
	EXPECT_EQ(ZObj::CSize(7, 12), document->GetImageSize(2));
	EXPECT_EQ(ZObj::CSize(12, 7), document->GetImageSize(1));
	// A quarter turn clockwise takes (x, y) to (6 - y, x); the mirror then to (y, x).
	struct CCase {
		int X;
		int Y;
	};
	CPtr<Image::ICoordinatesConverter> converter = document->GetCoordinatesConverter(1, 2);
	for (const CCase& point : {CCase{0, 0}, CCase{11, 0}, CCase{3, 6}}) {
		ZObj::CPoint mapped(point.X, point.Y);
		converter->MapPointForward(mapped, false);
		EXPECT_EQ(ZObj::CPoint(point.Y, point.X), mapped);
		EXPECT_EQ(255 - grayAt(*page, point.X, point.Y), grayAt(*document->GetGrayImage(), point.Y, point.X));
	}

	// Preset skew angles are stored as they are and nothing is deskewed; with skew finders chosen as well they
	// are refused.
	CPtr<Image::CSkewAngles> preset(new Image::CSkewAngles());
	ZObj::CArray<ZObj::rational> values;
	values.Add(ZObj::rational(1, 50));
	preset->SetAngles(values, ZObj::rational(1, 50));
	CPtr<Image::CCreateDocumentMode> skewed(new Image::CCreateDocumentMode());
	skewed->SetSkewAngles(preset);
	CScratchFolder second;
	CPtr<CImageDocumentImpl> refused(new CImageDocumentImpl());
	skewed->SetSkewDetectionMethods(48);
	EXPECT_INTERNAL_ERROR(refused->Create(second.Path(), page, nullptr, skewed, nullptr, false, false, false));
	skewed->SetSkewDetectionMethods(0);
	CPtr<CImageDocumentImpl> kept(new CImageDocumentImpl());
	kept->Create(second.Path(), page, nullptr, skewed, nullptr, false, false, false);
	EXPECT_EQ(ZObj::rational(1, 50), kept->GetSkewAngles()->GetMainAngle());
	EXPECT_EQ(ZObj::CSize(12, 7), kept->GetImageSize(2));
}

TEST_F(ImageDocument, GarbageRegionsAreCleanedOnTheBitonalPage)
{
	// A region cleared whole (parameter -1), given in the coordinates of the page handed in: the page is
	// turned a quarter first, so only the region's image in the final page is cleared.
	CPtr<Image::CCreateDocumentMode> options(new Image::CCreateDocumentMode());
	options->SetSkewDetectionMethods(0);
	options->SetRotation(ZObj::rational(90, 1));
	options->ChangeAttributes(1u << 11, 0);
	CPtr<Image::IRegion> left = ZObj::CreateObject<Image::IRegion>("Image.Region");
	left->SetRect(ZObj::CRect(0, 0, 6, 7));
	options->GetGarbageRegions()->AddRegion(left, -1, 0);
	CScratchFolder folder;
	CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
	document->Create(folder.Path(), DocumentStoreTest::MakeBitonalImage(12, 7, 200), nullptr, options, nullptr, false,
					 false, false);
	CPtr<Image::IImage> page = document->GetBlackWhiteImage();
	ASSERT_EQ(ZObj::CSize(7, 12), document->GetImageSize(2));
	CPtr<Image::IRLEImageReader> reader = page->GetImageReader<Image::IRLEImageReader>();
	bool topClear = true;
	bool bottomInked = false;
	for (int y = 0; y < 12; y++) {
		const bool empty = ImageModelTest::Runs(reader->GetLine(y)).empty();
		reader->ReleaseLine(y);
		topClear = topClear && (y >= 6 || empty);
		bottomInked = bottomInked || (y >= 6 && !empty);
	}
	EXPECT_TRUE(topClear);
	EXPECT_TRUE(bottomInked);
}

TEST_F(ImageDocument, ChromaPhaseFollowsTheSecondConverter)
{
	const ZObj::uint32 x = Image::DA_ChromaPhaseX;
	const ZObj::uint32 y = Image::DA_ChromaPhaseY;
	CPtr<Image::ICoordinatesConverter> halfTurn(
		new Image::CRotateCoordinatesConverter(ZObj::CSize(5, 3), ZObj::CSize(5, 3), 180, 1));
	CPtr<Image::ICoordinatesConverter> stretch(
		new Image::CStretchCoordinatesConverter(ZObj::CSize(5, 3), ZObj::CSize(10, 6)));
	struct CCase {
		const Image::ICoordinatesConverter* Second;
		bool PhaseX;
		bool PhaseY;
		ZObj::uint32 Expected;
	};
	// A half turn of a 5 x 3 page moves the origin cell to (3, 1): odd corners swap the phases.
	const CCase cases[] = {{nullptr, false, false, 0},		{nullptr, true, true, x | y}, {nullptr, true, false, x},
						   {halfTurn, false, false, x | y}, {halfTurn, true, true, 0},	  {stretch, true, true, 0}};
	for (const CCase& test : cases) {
		EXPECT_EQ(test.Expected, Image::ChromaPhaseBits(test.Second, test.PhaseX, test.PhaseY)) << &test - cases;
	}
}

TEST_F(ImageDocument, OptionsAlgorithmPreprocessesThePageFirst)
{
	CPtr<Image::IImage> page = DocumentStoreTest::MakeGrayImage(12, 7, 200);
	CPtr<Image::IMirrorParams> mirror = ZObj::CreateObject<Image::IMirrorParams>("Image.MirrorParams");
	mirror->SetMirrorType(Image::MT_Horizontal);
	CPtr<Image::CCreateDocumentMode> options(new Image::CCreateDocumentMode());
	options->SetSkewDetectionMethods(0);
	options->SetAlgorithm(Image::CreateAlgorithm(L"Image.MirrorTransformer", mirror));
	options->ChangeAttributes(0, 1u << 15);
	CScratchFolder folder;
	CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
	document->Create(folder.Path(), page, nullptr, options, nullptr, false, false, false);
	EXPECT_TRUE(document->IsPreprocessed());
	const std::vector<int> mirrored = Pixels(*Image::MirrorImage(page, Image::MT_Horizontal, nullptr));
	EXPECT_EQ(mirrored, Pixels(*document->GetGrayImage()));
	ZObj::CPoint corner(0, 0);
	document->GetCoordinatesConverter(0, 2)->MapPointForward(corner, false);
	EXPECT_EQ(ZObj::CPoint(11, 0), corner);
}

TEST_F(ImageDocument, DocumentsAreCreatedFromARegionOfAnotherDocument)
{
	CScratchFolder folder;
	CPtr<CImageDocumentImpl> source = create(folder.Path(), PageCases[1], 20, 16);
	CPtr<Image::CCreateDocumentMode> options(new Image::CCreateDocumentMode());
	options->ChangeAttributes(1u << 29, 0);
	options->SetSkewDetectionMethods(0);
	auto rect = [](int left, int top, int right, int bottom) {
		CPtr<Image::IRegion> region = ZObj::CreateObject<Image::IRegion>("Image.Region");
		region->SetRect(ZObj::CRect(left, top, right, bottom));
		return region;
	};
	CPtr<Image::IImageDocument> cut = source->CreateDocumentFromRegion(rect(4, 3, 12, 11), options, 0, L"");
	EXPECT_EQ(ZObj::CSize(8, 8), cut->GetImageSize(2));
	EXPECT_EQ(ZObj::CSize(20, 16), cut->GetImageSize(0));
	// The cut page holds the source's pixels of the region.
	const std::vector<int> whole = Pixels(*source->GetGrayImage());
	const std::vector<int> part = Pixels(*cut->GetGrayImage());
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++) {
			EXPECT_EQ(whole[3 + (y + 3) * 20 + x + 4], part[3 + y * 8 + x]);
		}
	}
	ZObj::CPoint corner(0, 0);
	cut->GetCoordinatesConverter(2, 0)->MapPointForward(corner, false);
	EXPECT_EQ(ZObj::CPoint(4, 3), corner);
	// The whole page is a region too; one pixel beyond it, an empty region or the own folder are refused.
	EXPECT_EQ(ZObj::CSize(20, 16),
			  source->CreateDocumentFromRegion(rect(0, 0, 20, 16), options, 0, L"")->GetImageSize(2));
	EXPECT_INTERNAL_ERROR(source->CreateDocumentFromRegion(rect(0, 0, 21, 16), options, 0, L""));
	EXPECT_INTERNAL_ERROR(source->CreateDocumentFromRegion(rect(0, 0, 0, 0), options, 0, L""));
	EXPECT_INTERNAL_ERROR(source->CreateDocumentFromRegion(rect(0, 0, 4, 4), options, 0, folder.Path()));
}

TEST_F(ImageDocument, MetadataFilesThatAreMissingOrHoldOtherObjects)
{
	CScratchFolder folder;
	{
		CPtr<CImageDocumentImpl> document = create(folder.Path(), PageCases[0]);
	}
	// A missing file gives a fresh root with the document tag, and the file is not written back.
	FileSystem::Remove(folder.File(L"metadata.zrdat"));
	{
		CPtr<CImageDocumentImpl> document = open(folder.Path());
		CPtr<Image::IMetadata> metadata = document->GetImage()->GetImageInfo()->GetMetadata();
		ASSERT_FALSE(metadata.IsNull());
		EXPECT_FALSE(metadata->GetEntry(L"doc/documentTag").IsNull());
	}
	EXPECT_FALSE(FileSystem::AccessFile(folder.File(L"metadata.zrdat")));
	// A stored object of another kind is a damaged file.
	CPtr<Image::IRegion> region = ZObj::CreateObject<Image::IRegion>("Image.Region");
	WriteBytes(folder.File(L"metadata.zrdat"), ImageModelTest::Store([&](ZObj::CArchive& archive) {
				   archive.SerializeVersion(0);
				   archive << ZObj::int32(1);
				   archive.WriteObject(region);
			   }));
	CPtr<CImageDocumentImpl> document = open(folder.Path());
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", document->GetImage());
}
