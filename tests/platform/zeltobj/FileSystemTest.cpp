#include "FilesTestSupport.h"

#include <ZObj/FileSystem.h>

#include <cstdlib>
#include <thread>

using namespace ZObj;
using namespace ZObjTest;

TEST(FileSystemTest, PathsAreTakenApartAndJoined)
{
	const struct {
		const char* path;
		const char* drivePath;
		const char* folder;
		const char* name;
		const char* extension;
	} parts[] = {
		{"a/b/c.txt", "a/b/", "a/b", "c.txt", "txt"},
		{"/c.tar.gz", "/", "/", "c.tar.gz", "gz"},
		{"c", "", "", "c", ""},
		{"a.d/c", "a.d/", "a.d", "c", ""},
		{"dir\\sub\\file.Bin", "dir\\sub\\", "dir\\sub", "file.Bin", "Bin"},
		{"folder/", "folder/", "folder", "", ""},
		{"", "", "", "", ""},
	};
	for (const auto& p : parts) {
		EXPECT_EQ(Utf8(FileSystem::GetDrivePath(Wide(p.path))), p.drivePath) << p.path;
		EXPECT_EQ(Utf8(FileSystem::GetPath(Wide(p.path))), p.folder) << p.path;
		EXPECT_EQ(Utf8(FileSystem::GetName(Wide(p.path))), p.name) << p.path;
		EXPECT_EQ(Utf8(FileSystem::GetExt(Wide(p.path))), p.extension) << p.path;
	}

	const struct {
		const char* path;
		const char* extension;
		const char* expected;
	} replacements[] = {
		{"a/b.txt", "dat", "a/b.dat"}, {"a/b.txt", ".dat", "a/b.dat"}, {"a/b", "tmp", "a/b.tmp"},
		{"a.d/b", "tmp", "a.d/b.tmp"}, {"a/b.txt", "", "a/b"},
	};
	for (const auto& r : replacements) {
		EXPECT_EQ(Utf8(FileSystem::ReplaceExt(Wide(r.path), Wide(r.extension))), r.expected) << r.path;
	}

	const struct {
		const char* base;
		const char* path;
		const char* merged;
		const char* mergedPath;
		const char* combined;
	} joins[] = {
		{"a", "b", "a/b", "a/b", "a/b"}, {"a/", "b", "a/b", "a/b", "a/b"},
		{"a", "/b", "a/b", "/b", "/b"},	 {"", "b", "b", "b", "b"},
		{"a", "", "a/", "a/", "a"},		 {"/x/y", "../z/./w", "/x/y/../z/./w", "/x/y/../z/./w", "/x/z/w"},
	};
	for (const auto& j : joins) {
		EXPECT_EQ(Utf8(FileSystem::Merge(Wide(j.base), Wide(j.path))), j.merged) << j.base << " + " << j.path;
		EXPECT_EQ(Utf8(FileSystem::MergePath(Wide(j.base), Wide(j.path))), j.mergedPath) << j.base << " + " << j.path;
		EXPECT_EQ(Utf8(FileSystem::CombinePath(Wide(j.base), Wide(j.path))), j.combined) << j.base << " + " << j.path;
	}
}

TEST(FileSystemTest, CanonicalPaths)
{
	const struct {
		const char* path;
		const char* expected;
	} cases[] = {
		{"a/./b/../c", "a/c"},
		{"/a//b///c/", "/a/b/c"},
		{"/../a", "/a"},
		{"../a/../../b", "../../b"},
		{"a/..", "."},
		{"./", "."},
		{"/", "/"},
		{"/..", "/"},
		{"a\\b\\..\\c", "a/c"},
		{"..a/b..", "..a/b.."},
		{"", ""},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(Utf8(FileSystem::CanonicalizePath(Wide(c.path))), c.expected) << c.path;
	}
	EXPECT_EQ(Utf8(FileSystem::GetFullPath(L"x/../y")), std::filesystem::current_path().string() + "/y");
}

TEST(FileSystemTest, NamesCompareAsFileNames)
{
	const struct {
		const char* first;
		const char* second;
		bool equal;
	} cases[] = {
		{"Folder/File.TXT", "folder\\file.txt", true},
		{"a/b/", "a/b", true},
		{"a/b\\\\", "A/B", true},
		{"/", "/", true},
		{"a/b", "a/c", false},
		{"a/b", "a/bc", false},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(FileSystem::CmpNames(Wide(c.first), Wide(c.second)) == 0, c.equal) << c.first << " / " << c.second;
	}
	EXPECT_LT(FileSystem::CmpNames(L"a/b", L"a/c"), 0);
	EXPECT_GT(FileSystem::CmpNames(L"a/c", L"a/b"), 0);
}

TEST(FileSystemTest, FilesAndFoldersAreMadeTestedAndRemoved)
{
	CTempFolder folder;
	folder.WriteFile("file.txt", "x");
	const CUnicodeString file = folder.WideChild("file.txt");
	EXPECT_TRUE(FileSystem::AccessFile(file));
	EXPECT_TRUE(FileSystem::AccessFile(file, 0xFF00FF00));
	EXPECT_TRUE(FileSystem::AccessFile(file, FileSystem::AM_Read | FileSystem::AM_Write));
	EXPECT_FALSE(FileSystem::AccessDir(file));
	EXPECT_FALSE(FileSystem::AccessFile(Wide(folder.Path())));
	EXPECT_TRUE(FileSystem::AccessDir(Wide(folder.Path())));
	EXPECT_FALSE(FileSystem::AccessFile(folder.WideChild("none")));
	EXPECT_FALSE(FileSystem::AccessFile(L""));

	const CUnicodeString deep = folder.WideChild("one/two/three");
	FileSystem::CreateDir(deep);
	FileSystem::CreateDir(deep);
	EXPECT_TRUE(FileSystem::AccessDir(deep));
	EXPECT_TRUE(RaisesFileError([&] { FileSystem::CreateDir(FileSystem::Merge(file, L"sub")); }, FEK_BadPath));

	FileSystem::Remove(file);
	EXPECT_FALSE(FileSystem::AccessFile(file));
	EXPECT_TRUE(RaisesFileError([&] { FileSystem::Remove(file); }, FEK_FileNotFound));

	// DelTree removes a whole tree, links without following them, and accepts a missing path.
	folder.WriteFile("one/a.bin", "a");
	folder.WriteFile("one/two/b.bin", "b");
	folder.WriteFile("outside/keep.bin", "k");
	std::filesystem::create_directory_symlink(folder.Child("outside"), folder.Child("one/two/link"));
	FileSystem::DelTree(folder.WideChild("one"));
	EXPECT_FALSE(std::filesystem::exists(folder.Child("one")));
	EXPECT_TRUE(std::filesystem::exists(folder.Child("outside/keep.bin")));
	FileSystem::DelTree(folder.WideChild("one"));
}

TEST(FileSystemTest, ResourcesFolderComesFromCodeEnvironmentOrExecutable)
{
	const std::string executableFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
	::unsetenv(FileSystem::ResourcesDirVariable);
	FileSystem::SetResourcesDir(L"");
	EXPECT_EQ(Utf8(FileSystem::GetResourcesDir()), executableFolder);

	::setenv(FileSystem::ResourcesDirVariable, "/from/environment", 1);
	EXPECT_EQ(Utf8(FileSystem::GetResourcesDir()), "/from/environment");

	FileSystem::SetResourcesDir(L"/set/by/code");
	EXPECT_EQ(Utf8(FileSystem::GetResourcesDir()), "/set/by/code");

	FileSystem::SetResourcesDir(L"");
	::unsetenv(FileSystem::ResourcesDirVariable);
	EXPECT_EQ(Utf8(FileSystem::GetResourcesDir()), executableFolder);
}

TEST(FileSystemTest, VirtualObjectsLieUnderTheVirtualRoot)
{
	const std::string root = Utf8(FileSystem::GetVirtualRootDir());
	ASSERT_FALSE(root.empty());
	const struct {
		std::string path;
		bool inside;
	} cases[] = {
		{root + "/doc.tmp", true},	 {root + "/a/../doc.tmp/page", true}, {root, false}, {root + "/", false},
		{root + "x/doc.tmp", false}, {root + "/../doc.tmp", false},		  {"", false},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(FileSystem::IsVirtualObject(Wide(c.path)), c.inside) << c.path;
	}
}

TEST(FileSystemTest, SharedFilesAreFoundInTheGroupsFoldersThenTheResources)
{
	CTempFolder root;
	const CUnicodeString resources = root.WideChild("resources");
	root.WriteFile("first/both.dat", "1");
	root.WriteFile("second/both.dat", "2");
	root.WriteFile("second/only-second.dat", "2");
	root.WriteFile("resources/only-resources.dat", "r");
	root.WriteFile("resources/relative/only-relative.dat", "r");
	root.WriteFile("first/Sub/in-sub.dat", "s");
	std::filesystem::create_directory(root.Child("first/folder.dat"));

	RemoveSharedFilesPaths(L"");
	SetSharedFilesPath(L"Group", root.WideChild("first"));
	SetSharedFilesPath(L"Group", root.WideChild("second"));
	SetSharedFilesPath(L"GROUP", root.WideChild("First/")); // the same folder once more
	SetSharedFilesPath(L"Group", L"relative");
	SetSharedFilesPath(L"Other", root.WideChild("second"));

	CArray<CUnicodeString> folders;
	GetSharedFilesFolders(resources, folders, L"group", L"");
	ASSERT_EQ(folders.Size(), 4);
	EXPECT_EQ(Utf8(folders[0]), root.Child("first"));
	EXPECT_EQ(Utf8(folders[1]), root.Child("second"));
	EXPECT_EQ(Utf8(folders[2]), root.Child("resources/relative"));
	EXPECT_EQ(Utf8(folders[3]), root.Child("resources"));
	EXPECT_EQ(Utf8(GetSharedFilesFolder(resources, L"Group", L"Sub")), root.Child("first/Sub"));
	EXPECT_EQ(Utf8(GetSharedFilesFolder(resources, L"Unknown", L"")), root.Child("resources"));

	const struct {
		const char* file;
		const wchar_t* group;
		const wchar_t* subKey;
		std::string expected;
	} cases[] = {
		{"both.dat", L"Group", L"", root.Child("first/both.dat")},
		{"only-second.dat", L"Group", L"", root.Child("second/only-second.dat")},
		{"only-relative.dat", L"Group", L"", root.Child("resources/relative/only-relative.dat")},
		{"only-resources.dat", L"Group", L"", root.Child("resources/only-resources.dat")},
		{"only-resources.dat", L"Unknown", L"", root.Child("resources/only-resources.dat")},
		{"both.dat", L"Other", L"", root.Child("second/both.dat")},
		{"in-sub.dat", L"Group", L"Sub", root.Child("first/Sub/in-sub.dat")},
		{"in-sub.dat", L"Group", L"", ""},
		{"folder.dat", L"Group", L"", ""},
		{"missing.dat", L"Group", L"", ""},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(Utf8(GetSharedFilePath(resources, Wide(c.file), c.group, c.subKey)), c.expected) << c.file;
	}

	FileSystem::SetResourcesDir(resources);
	GetSharedFilesFolders(folders, L"Other", L"");
	ASSERT_EQ(folders.Size(), 2);
	EXPECT_EQ(Utf8(folders[1]), root.Child("resources"));
	FileSystem::SetResourcesDir(L"");
	RemoveSharedFilesPaths(L"Group");
	EXPECT_EQ(Utf8(GetSharedFilePath(resources, L"both.dat", L"Group", L"")), "");
	RemoveSharedFilesPaths(L"");
}

TEST(FileSystemTest, SharedFoldersMayChangeWhileOthersLookUp)
{
	CTempFolder root;
	root.WriteFile("found.dat", "x");
	RemoveSharedFilesPaths(L"");
	std::atomic<int> misses{0};
	std::thread writer([&] {
		for (int i = 0; i < 100; i++) {
			SetSharedFilesPath(L"Busy", Wide(root.Child("folder" + std::to_string(i))));
		}
	});
	std::vector<std::thread> readers;
	for (int t = 0; t < 4; t++) {
		readers.emplace_back([&] {
			for (int i = 0; i < 50; i++) {
				if (Utf8(GetSharedFilePath(Wide(root.Path()), L"found.dat", L"Busy", L"")) != root.Child("found.dat")) {
					misses++;
				}
			}
		});
	}
	writer.join();
	for (std::thread& reader : readers) {
		reader.join();
	}
	EXPECT_EQ(misses, 0);
	CArray<CUnicodeString> folders;
	GetSharedFilesFolders(Wide(root.Path()), folders, L"Busy", L"");
	EXPECT_EQ(folders.Size(), 101);
	RemoveSharedFilesPaths(L"");
}
