#pragma once
// Paths, folders and the lookup of shared data files.
//
// Paths are wide strings handed to the system as UTF-8. Both '/' and '\' separate path parts when a path is
// taken apart (descriptions written on other systems use '\'); paths built here use '/'. Errors of the
// system are CFileException objects carrying the path.

#include "Array.h"
#include "UnicodeString.h"

namespace ZObj {

namespace FileSystem {

// The variable that names the resources folder when code has not set one.
const char ResourcesDirVariable[] = "ZOBJ_RESOURCES_DIR";

// The folder of the main program's resources: the folder set by SetResourcesDir, else the environment
// variable ZOBJ_RESOURCES_DIR, else the folder of the running executable.
ZOBJ_API CUnicodeString GetResourcesDir();
// An empty folder returns to the environment and the executable's folder.
ZOBJ_API void SetResourcesDir(const CUnicodeString& folder);
// The folder for temporary files (the virtual file system): TMPDIR, else "/tmp".
ZOBJ_API CUnicodeString GetVirtualRootDir();
// True when the path lies inside the virtual root folder (the folder itself excluded).
ZOBJ_API bool IsVirtualObject(const CUnicodeString& path);

ZOBJ_API bool IsSeparator(wchar_t ch);
ZOBJ_API bool IsAbsolutePath(const CUnicodeString& path);
// The folder part with its final separator ("a/b/c.txt" -> "a/b/"); empty for a bare name.
ZOBJ_API CUnicodeString GetDrivePath(const CUnicodeString& path);
// The folder part without its final separator ("a/b/c.txt" -> "a/b", "/c" -> "/"); empty for a bare name.
ZOBJ_API CUnicodeString GetPath(const CUnicodeString& path);
// The name after the last separator ("a/b/c.txt" -> "c.txt").
ZOBJ_API CUnicodeString GetName(const CUnicodeString& path);
// The extension of the name without its dot ("a/b.c/d.txt" -> "txt"); empty when the name has none.
ZOBJ_API CUnicodeString GetExt(const CUnicodeString& path);
// The path with the name's extension replaced; the new extension may start with a dot, and an empty one
// removes the extension ("a/b.txt", "dat" -> "a/b.dat").
ZOBJ_API CUnicodeString ReplaceExt(const CUnicodeString& path, const CUnicodeString& extension);

// Joins a folder and a name with one separator between them; either part may be empty.
ZOBJ_API CUnicodeString Merge(const CUnicodeString& folder, const CUnicodeString& name);
// The path taken relative to the base folder: an absolute path stays as it is, a relative one is merged.
ZOBJ_API CUnicodeString MergePath(const CUnicodeString& base, const CUnicodeString& path);
// MergePath, then CanonicalizePath.
ZOBJ_API CUnicodeString CombinePath(const CUnicodeString& base, const CUnicodeString& path);
// The same path without "." parts, ".." parts that follow a name, repeated or trailing separators, and with
// '/' separators: "a/./b/../c" -> "a/c", "/../a" -> "/a", "../a" stays. A relative path that comes to
// nothing is ".".
ZOBJ_API CUnicodeString CanonicalizePath(const CUnicodeString& path);
// The canonical absolute path, relative paths taken from the working folder.
ZOBJ_API CUnicodeString GetFullPath(const CUnicodeString& path);
// Compares paths as file names: without regard to case, '/' equal to '\', final separators ignored.
// Negative, 0 or positive.
ZOBJ_API int CmpNames(const CUnicodeString& first, const CUnicodeString& second);

// Access modes of AccessFile; other bits are ignored, so 0xFF00FF00 asks for existence only.
const int AM_Exists = 0;
const int AM_Write = 2;
const int AM_Read = 4;
// True when the path is a file (not a folder) that allows the access asked for.
ZOBJ_API bool AccessFile(const CUnicodeString& path, int mode = AM_Exists);
// True when the path is a folder.
ZOBJ_API bool AccessDir(const CUnicodeString& path);
// Removes a file or an empty folder.
ZOBJ_API void Remove(const CUnicodeString& path);
// Removes a folder with everything in it, or a file; a missing path is no error. Symbolic links are removed,
// never followed.
ZOBJ_API void DelTree(const CUnicodeString& path);
// Creates a folder and the folders above it that are missing; an existing folder is no error.
ZOBJ_API void CreateDir(const CUnicodeString& path);

} // namespace FileSystem

// Shared files: data files found by group ("StandardPatterns", "Image.Patterns") in folders registered for
// the group, then in the resources folder. A relative registered folder lies under the resources folder.
// A non-empty sub-key is a sub-folder of every folder. All functions are thread-safe.

// Registers a folder for a group after those already registered; a folder already listed (by CmpNames) is
// not added twice.
ZOBJ_API void SetSharedFilesPath(const CUnicodeString& group, const CUnicodeString& folder);
// Forgets the folders of a group, or of every group when the group is empty.
ZOBJ_API void RemoveSharedFilesPaths(const CUnicodeString& group);
// The folders of a group in search order: the registered ones, then the resources folder.
ZOBJ_API void GetSharedFilesFolders(const CUnicodeString& resourcesDir, CArray<CUnicodeString>& folders,
									const CUnicodeString& group, const CUnicodeString& subKey);
ZOBJ_API void GetSharedFilesFolders(CArray<CUnicodeString>& folders, const CUnicodeString& group,
									const CUnicodeString& subKey);
// The first folder of GetSharedFilesFolders.
ZOBJ_API CUnicodeString GetSharedFilesFolder(const CUnicodeString& resourcesDir, const CUnicodeString& group,
											 const CUnicodeString& subKey);
ZOBJ_API CUnicodeString GetSharedFilesFolder(const CUnicodeString& group, const CUnicodeString& subKey);
// The path of the file in the first folder of the group that holds it; empty when none does.
ZOBJ_API CUnicodeString GetSharedFilePath(const CUnicodeString& resourcesDir, const CUnicodeString& fileName,
										  const CUnicodeString& group, const CUnicodeString& subKey);

} // namespace ZObj
