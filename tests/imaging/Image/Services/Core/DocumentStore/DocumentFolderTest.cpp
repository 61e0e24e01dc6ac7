#include "DocumentStoreTestTools.h"

#include <Image/Services/Core/DocumentStore/DocumentFolder.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using DocumentStoreTest::CScratchFolder;
using DocumentStoreTest::FolderContents;
using DocumentStoreTest::WriteBytes;
using ZObj::CPtr;
using ZObj::CUnicodeString;
namespace FileSystem = ZObj::FileSystem;

TEST(DocumentFolder, MutexNameDependsOnTheCanonicalPathOnly)
{
	const CUnicodeString name = Image::MakeFolderLockName(L"/tmp/docs/a");
	ASSERT_EQ(47, name.Length());
	EXPECT_EQ(CUnicodeString(L"Global\\"), name.Left(7));
	for (int i = 7; i < name.Length(); i++) {
		EXPECT_TRUE((name[i] >= L'0' && name[i] <= L'9') || (name[i] >= L'A' && name[i] <= L'F'));
	}
	EXPECT_EQ(name, Image::MakeFolderLockName(L"/tmp/docs/./b/../a/"));
	EXPECT_NE(name, Image::MakeFolderLockName(L"/tmp/docs/b"));
	// SHA-1 of the path's characters as 32-bit little-endian units (Python's hashlib over UTF-32-LE).
	EXPECT_EQ(CUnicodeString(L"39BD340ACD4C4C12CF4284625E1B3B6EB46B3CDE"), Image::MakeFolderMutexName(L"/tmp/docs/a"));
	EXPECT_INTERNAL_ERROR(Image::MakeFolderMutexName(L""));
}

TEST(DocumentFolder, NamesFromOutsideMustStayInTheFolder)
{
	const struct {
		const wchar_t* name;
		bool safe;
	} cases[] = {{L"bwPage.zrdat", true}, {L"note.aux", true},	  {L"..", false},
				 {L".", false},			  {L"", false},			  {L"../escape.aux", false},
				 {L"/etc/passwd", false}, {L"C:evil", false},	  {L"sub\\x", false},
				 {L"a/b", false},		  {L"line\nbreak", false}};
	for (const auto& test : cases) {
		EXPECT_EQ(test.safe, Image::IsSafeDocumentFileName(test.name)) << CUnicodeString(test.name).ToUtf8().Ptr();
	}
}

TEST(DocumentFolder, ClearingRemovesDocumentFilesOnlyAndCreatesMissingFolders)
{
	CScratchFolder scratch;
	for (const wchar_t* name : {L"parameters.zrdat", L"key.aux", L"notes.txt"}) {
		WriteBytes(scratch.File(name), {1, 2});
	}
	Image::ClearFolder(scratch.Path());
	ASSERT_EQ(1u, FolderContents(scratch.Path()).size());
	EXPECT_EQ("notes.txt", FolderContents(scratch.Path())[0].first);

	const CUnicodeString nested = FileSystem::Merge(scratch.Path(), L"x/y");
	Image::ClearFolder(nested);
	EXPECT_TRUE(FileSystem::AccessDir(nested));
}

TEST(DocumentFolder, TemporaryFoldersAreUniqueAndGoWithTheirOwner)
{
	bool temporary = false;
	const CUnicodeString first = Image::ResolveFolder(L"", temporary);
	EXPECT_TRUE(temporary);
	const CUnicodeString second = Image::ResolveFolder(L"", temporary);
	EXPECT_NE(first, second);
	EXPECT_EQ(CUnicodeString(L"tmp"), FileSystem::GetExt(first));
	EXPECT_TRUE(FileSystem::IsVirtualObject(first));
	EXPECT_EQ(CUnicodeString(L"named"), Image::ResolveFolder(L"named", temporary));
	EXPECT_FALSE(temporary);

	FileSystem::CreateDir(FileSystem::Merge(first, L"sub"));
	WriteBytes(FileSystem::Merge(first, L"sub/file"), {1});
	{
		CPtr<Image::CImageDocumentFolder> owner(new Image::CImageDocumentFolder(first));
	}
	EXPECT_FALSE(FileSystem::AccessDir(first));
	// A folder already gone is no error.
	CPtr<Image::CImageDocumentFolder> gone(new Image::CImageDocumentFolder(first));
	gone = nullptr;
}

TEST(DocumentFolder, CopiesSkipPagesAndNeverFollowLinks)
{
	CScratchFolder source;
	CScratchFolder outside;
	CScratchFolder target;
	for (const wchar_t* name : {L"parameters.zrdat", L"grayComponent.zrdat", L"cbComponent.zrdat", L"bwPage.zrdat"}) {
		WriteBytes(source.File(name), {7});
	}
	WriteBytes(outside.File(L"secret"), {9, 9});
	ASSERT_EQ(0, symlink(outside.File(L"secret").ToUtf8().Ptr(), source.File(L"crComponent.zrdat").ToUtf8().Ptr()));
	Image::CopyFolderFiles(target.Path(), source.Path(), true, true, false);
	std::vector<std::string> names;
	for (const auto& file : FolderContents(target.Path())) {
		names.push_back(file.first);
	}
	EXPECT_EQ((std::vector<std::string>{"cbComponent.zrdat", "parameters.zrdat"}), names);
}

TEST(DocumentFolder, LockIsSharedAcrossProcessesAndReleasedWhenItsHolderDies)
{
	CScratchFolder folder;
	const CUnicodeString name = Image::MakeFolderLockName(folder.Path());
	int toParent[2];
	int toChild[2];
	ASSERT_EQ(0, pipe(toParent));
	ASSERT_EQ(0, pipe(toChild));
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// The holder: takes the folder lock, says so, and ends without releasing it.
		Morvane::CMutex mutex;
		mutex.Create(name, false, false);
		mutex.Lock(INFINITE);
		char byte = 1;
		(void)!write(toParent[1], &byte, 1);
		(void)!read(toChild[0], &byte, 1);
		_exit(0);
	}
	char byte = 0;
	ASSERT_EQ(1, read(toParent[0], &byte, 1));
	Morvane::CMutex mutex;
	mutex.Create(name, false, false);
	EXPECT_FALSE(mutex.Lock(0));
	// The same folder written another way names the same lock.
	Morvane::CMutex other;
	other.Create(Image::MakeFolderLockName(folder.Path() + L"/."), false, false);
	EXPECT_FALSE(other.Lock(0));
	ASSERT_EQ(1, write(toChild[1], &byte, 1));
	int status = 0;
	ASSERT_EQ(child, waitpid(child, &status, 0));
	EXPECT_TRUE(mutex.Lock(5000));
	// The holder may take it again on its own thread: document operations nest.
	{
		Image::CFolderLock nested(mutex);
	}
	mutex.Unlock();
	for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) {
		close(fd);
	}
}
