#include "DocumentStoreTestTools.h"
#include "../TestPropertySet.h"

#include <Image/Services/Core/DocumentStore/ImageDocumentImpl.h>
#include <Image/Services/Core/DocumentStore/DocumentFolder.h>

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
	CPtr<Image::IImage> image = page.kind == 0 ? DocumentStoreTest::MakeBitonalImage(width, height, 200)
		: page.kind == 1                       ? DocumentStoreTest::MakeGrayImage(width, height, 200)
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

const CPageCase PageCases[] = {{"bitonal", 0, 0}, {"gray", 1, 0}, {"colour", 2, 0},
	{"colour subsampled", 2, Image::DA_ChromaSubsampled | Image::DA_ChromaPhaseX},
	{"colour with companion", 3, Image::DA_ChromaSubsampled | Image::DA_ChromaPhaseY}};

} // namespace

TEST(ImageDocument, DocumentsReopenAndSaveWithEveryFileByteForByte)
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

TEST(ImageDocument, PackedDocumentsUnpackIntoTemporaryFoldersByteForByte)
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

TEST(ImageDocument, HostileArchivesAreRefusedAndWriteNothingOutsideTheirFolder)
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

TEST(ImageDocument, LinksPlantedInTheFolderAreNeitherFollowedNorWrittenThrough)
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

TEST(ImageDocument, FoldersWithoutADocumentDoNotOpen)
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

TEST(ImageDocument, ConvertersMustAgreeWithTheParameters)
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

TEST(ImageDocument, AuxiliaryDataIsStoredPerKeyAndRemovedWithItsFile)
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

TEST(ImageDocument, CopiesCarryTheDocumentIntoAnotherFolder)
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
