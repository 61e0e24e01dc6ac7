#include <ZObj/FileSystem.h>
#include <ZObj/Memory.h>

#include "FileErrors.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ZObj {

namespace {

std::mutex& pathsLock()
{
	// Never destroyed: other libraries may look up files from their static destructors.
	static std::mutex* lock = new std::mutex;
	return *lock;
}

struct CSharedFilesGroup {
	CUnicodeString Group;
	std::vector<CUnicodeString> Folders;
};

struct CPathsState {
	CUnicodeString ResourcesDir; // set by code; empty when not set
	std::vector<CSharedFilesGroup> Groups;
};

CPathsState& pathsState()
{
	static CPathsState* state = new CPathsState;
	return *state;
}

CUnicodeString fromSystem(const char* path)
{
	return CUnicodeString(path, static_cast<int>(std::strlen(path)), CP_UTF8_);
}

// A deep copy in the default manager, for state that outlives the caller's memory manager.
CUnicodeString lasting(const CUnicodeString& text)
{
	CMemoryManagerSwitcher defaultManager(nullptr);
	return CUnicodeString(text.Ptr(), text.Length());
}

int lastSeparator(const CUnicodeString& path)
{
	for (int i = path.Length() - 1; i >= 0; i--) {
		if (FileSystem::IsSeparator(path[i])) {
			return i;
		}
	}
	return -1;
}

// The index of the extension's dot in the name part, or -1.
int extensionDot(const CUnicodeString& path)
{
	for (int i = path.Length() - 1; i >= 0; i--) {
		const wchar_t ch = path[i];
		if (ch == L'.') {
			return i;
		}
		if (FileSystem::IsSeparator(ch)) {
			break;
		}
	}
	return -1;
}

// Separators unified and final separators dropped, the root kept.
CUnicodeString comparableName(const CUnicodeString& path)
{
	CUnicodeString result = path;
	result.ReplaceAll(L"\\", L"/");
	int length = result.Length();
	while (length > 1 && result[length - 1] == L'/') {
		length--;
	}
	return result.Left(length);
}

CUnicodeString executableFolder()
{
	static CUnicodeString* folder = nullptr;
	static std::once_flag once;
	std::call_once(once, [] {
		CMemoryManagerSwitcher defaultManager(nullptr);
		char path[PATH_MAX + 1];
		const ssize_t length = ::readlink("/proc/self/exe", path, PATH_MAX);
		CUnicodeString result;
		if (length > 0) {
			path[length] = 0;
			result = FileSystem::GetPath(fromSystem(path));
		}
		folder = new CUnicodeString(result);
	});
	return *folder;
}

CUnicodeString withSubKey(const CUnicodeString& folder, const CUnicodeString& subKey)
{
	return subKey.IsEmpty() ? folder : FileSystem::Merge(folder, subKey);
}

void deleteTree(const CString& path)
{
	struct stat info;
	if (::lstat(path.Ptr(), &info) != 0) {
		if (errno == ENOENT) {
			return;
		}
		ThrowFileException(fileKindOfError(errno), fromSystem(path.Ptr()), errno);
	}
	if (S_ISDIR(info.st_mode)) {
		DIR* folder = ::opendir(path.Ptr());
		if (folder == nullptr) {
			ThrowFileException(fileKindOfError(errno), fromSystem(path.Ptr()), errno);
		}
		try {
			while (const dirent* entry = ::readdir(folder)) {
				if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
					continue;
				}
				CString child = path;
				child.Append('/');
				child.Append(CString(entry->d_name));
				deleteTree(child);
			}
		} catch (...) {
			::closedir(folder);
			throw;
		}
		::closedir(folder);
		if (::rmdir(path.Ptr()) != 0) {
			ThrowFileException(fileKindOfError(errno), fromSystem(path.Ptr()), errno);
		}
	} else if (::unlink(path.Ptr()) != 0 && errno != ENOENT) {
		ThrowFileException(fileKindOfError(errno), fromSystem(path.Ptr()), errno);
	}
}

} // namespace

namespace FileSystem {

CUnicodeString GetResourcesDir()
{
	{
		std::lock_guard<std::mutex> guard(pathsLock());
		if (!pathsState().ResourcesDir.IsEmpty()) {
			return pathsState().ResourcesDir;
		}
	}
	const char* variable = std::getenv(ResourcesDirVariable);
	if (variable != nullptr && *variable != 0) {
		return fromSystem(variable);
	}
	return executableFolder();
}

void SetResourcesDir(const CUnicodeString& folder)
{
	CUnicodeString copy = lasting(folder);
	std::lock_guard<std::mutex> guard(pathsLock());
	CMemoryManagerSwitcher defaultManager(nullptr);
	pathsState().ResourcesDir = copy;
}

CUnicodeString GetVirtualRootDir()
{
	const char* variable = std::getenv("TMPDIR");
	if (variable != nullptr && *variable != 0) {
		return fromSystem(variable);
	}
	return L"/tmp";
}

bool IsVirtualObject(const CUnicodeString& path)
{
	if (path.IsEmpty()) {
		return false;
	}
	const CUnicodeString root = GetFullPath(GetVirtualRootDir());
	const CUnicodeString full = GetFullPath(path);
	const int rootLength = root.Length();
	// The root "/" already ends with its separator.
	const int nameStart = rootLength == 1 ? 1 : rootLength + 1;
	return full.Length() > nameStart && (rootLength == 1 || full[rootLength] == L'/') &&
		   CmpNames(full.Left(rootLength), root) == 0;
}

bool IsSeparator(wchar_t ch)
{
	return ch == L'/' || ch == L'\\';
}

bool IsAbsolutePath(const CUnicodeString& path)
{
	return !path.IsEmpty() && IsSeparator(path[0]);
}

CUnicodeString GetDrivePath(const CUnicodeString& path)
{
	return path.Left(lastSeparator(path) + 1);
}

CUnicodeString GetPath(const CUnicodeString& path)
{
	const int separator = lastSeparator(path);
	if (separator < 0) {
		return CUnicodeString();
	}
	return path.Left(separator == 0 ? 1 : separator);
}

CUnicodeString GetName(const CUnicodeString& path)
{
	return path.Mid(lastSeparator(path) + 1);
}

CUnicodeString GetExt(const CUnicodeString& path)
{
	const int dot = extensionDot(path);
	return dot < 0 ? CUnicodeString() : path.Mid(dot + 1);
}

CUnicodeString ReplaceExt(const CUnicodeString& path, const CUnicodeString& extension)
{
	const int dot = extensionDot(path);
	CUnicodeString result = dot < 0 ? path : path.Left(dot);
	const CUnicodeString bare = !extension.IsEmpty() && extension[0] == L'.' ? extension.Mid(1) : extension;
	if (!bare.IsEmpty()) {
		result.Append(L'.');
		result.Append(bare);
	}
	return result;
}

CUnicodeString Merge(const CUnicodeString& folder, const CUnicodeString& name)
{
	if (folder.IsEmpty()) {
		return name;
	}
	int nameStart = 0;
	while (nameStart < name.Length() && IsSeparator(name[nameStart])) {
		nameStart++;
	}
	CUnicodeString result = folder;
	if (!IsSeparator(folder[folder.Length() - 1])) {
		result.Append(L'/');
	}
	result.Append(name.Ptr() + nameStart, name.Length() - nameStart);
	return result;
}

CUnicodeString MergePath(const CUnicodeString& base, const CUnicodeString& path)
{
	if (base.IsEmpty() || IsAbsolutePath(path)) {
		return path;
	}
	return Merge(base, path);
}

CUnicodeString CombinePath(const CUnicodeString& base, const CUnicodeString& path)
{
	return CanonicalizePath(MergePath(base, path));
}

CUnicodeString CanonicalizePath(const CUnicodeString& path)
{
	if (path.IsEmpty()) {
		return CUnicodeString();
	}
	const bool absolute = IsAbsolutePath(path);
	// Start and length of each kept part in the source path.
	std::vector<std::pair<int, int>> parts;
	const int length = path.Length();
	const wchar_t* chars = path.Ptr();
	int start = 0;
	while (start < length) {
		int stop = start;
		while (stop < length && !IsSeparator(chars[stop])) {
			stop++;
		}
		const int partLength = stop - start;
		if (partLength == 1 && chars[start] == L'.') {
			// "." names the folder itself
		} else if (partLength == 2 && chars[start] == L'.' && chars[start + 1] == L'.') {
			const bool lastIsName = !parts.empty() && !(parts.back().second == 2 && chars[parts.back().first] == L'.' &&
														chars[parts.back().first + 1] == L'.');
			if (lastIsName) {
				parts.pop_back();
			} else if (!absolute) {
				// Above the root there is nothing; above a relative start the ".." stays meaningful.
				parts.push_back(std::make_pair(start, partLength));
			}
		} else if (partLength > 0) {
			parts.push_back(std::make_pair(start, partLength));
		}
		start = stop + 1;
	}
	CUnicodeString result;
	if (absolute) {
		result.Append(L'/');
	}
	for (std::size_t i = 0; i < parts.size(); i++) {
		if (i > 0) {
			result.Append(L'/');
		}
		result.Append(chars + parts[i].first, parts[i].second);
	}
	if (result.IsEmpty()) {
		result = L".";
	}
	return result;
}

CUnicodeString GetFullPath(const CUnicodeString& path)
{
	if (IsAbsolutePath(path)) {
		return CanonicalizePath(path);
	}
	char folder[PATH_MAX + 1];
	if (::getcwd(folder, sizeof(folder)) == nullptr) {
		ThrowFileException(fileKindOfError(errno), path, errno);
	}
	return CanonicalizePath(Merge(fromSystem(folder), path));
}

int CmpNames(const CUnicodeString& first, const CUnicodeString& second)
{
	return comparableName(first).CmpNoCase(comparableName(second));
}

bool AccessFile(const CUnicodeString& path, int mode)
{
	const CString systemPath = path.ToUtf8();
	struct stat info;
	if (path.IsEmpty() || ::stat(systemPath.Ptr(), &info) != 0 || !S_ISREG(info.st_mode)) {
		return false;
	}
	int access = 0;
	if ((mode & AM_Write) != 0) {
		access |= W_OK;
	}
	if ((mode & AM_Read) != 0) {
		access |= R_OK;
	}
	return access == 0 || ::access(systemPath.Ptr(), access) == 0;
}

bool AccessDir(const CUnicodeString& path)
{
	struct stat info;
	return !path.IsEmpty() && ::stat(path.ToUtf8().Ptr(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Remove(const CUnicodeString& path)
{
	if (::remove(path.ToUtf8().Ptr()) != 0) {
		ThrowFileException(fileKindOfError(errno), path, errno);
	}
}

void DelTree(const CUnicodeString& path)
{
	ZOBJ_ASSERT(!path.IsEmpty());
	deleteTree(path.ToUtf8());
}

void CreateDir(const CUnicodeString& path)
{
	ZOBJ_ASSERT(!path.IsEmpty());
	const CString systemPath = path.ToUtf8();
	// Each folder on the way, from the top; the last step creates the folder itself.
	for (int i = 1; i <= systemPath.Length(); i++) {
		if (i < systemPath.Length() && systemPath[i] != '/') {
			continue;
		}
		const CString step = systemPath.Mid(0, i);
		if (::mkdir(step.Ptr(), 0777) != 0 && errno != EEXIST) {
			ThrowFileException(fileKindOfError(errno), path, errno);
		}
	}
	if (!AccessDir(path)) {
		ThrowFileException(FEK_AccessDenied, path, EEXIST);
	}
}

} // namespace FileSystem

// ---------------------------------------------------------------------------------------------------------
// Shared files

void SetSharedFilesPath(const CUnicodeString& group, const CUnicodeString& folder)
{
	ZOBJ_ASSERT(!folder.IsEmpty());
	const CUnicodeString groupCopy = lasting(group);
	const CUnicodeString folderCopy = lasting(folder);
	std::lock_guard<std::mutex> guard(pathsLock());
	CMemoryManagerSwitcher defaultManager(nullptr);
	std::vector<CSharedFilesGroup>& groups = pathsState().Groups;
	for (CSharedFilesGroup& entry : groups) {
		if (entry.Group.CmpNoCase(group) == 0) {
			for (const CUnicodeString& known : entry.Folders) {
				if (FileSystem::CmpNames(known, folder) == 0) {
					return;
				}
			}
			entry.Folders.push_back(folderCopy);
			return;
		}
	}
	groups.push_back(CSharedFilesGroup{groupCopy, std::vector<CUnicodeString>(1, folderCopy)});
}

void RemoveSharedFilesPaths(const CUnicodeString& group)
{
	std::lock_guard<std::mutex> guard(pathsLock());
	CMemoryManagerSwitcher defaultManager(nullptr);
	std::vector<CSharedFilesGroup>& groups = pathsState().Groups;
	if (group.IsEmpty()) {
		groups.clear();
		return;
	}
	for (std::size_t i = 0; i < groups.size(); i++) {
		if (groups[i].Group.CmpNoCase(group) == 0) {
			groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(i));
			return;
		}
	}
}

void GetSharedFilesFolders(const CUnicodeString& resourcesDir, CArray<CUnicodeString>& folders,
						   const CUnicodeString& group, const CUnicodeString& subKey)
{
	folders.DeleteAll();
	{
		std::lock_guard<std::mutex> guard(pathsLock());
		for (const CSharedFilesGroup& entry : pathsState().Groups) {
			if (entry.Group.CmpNoCase(group) == 0) {
				for (const CUnicodeString& folder : entry.Folders) {
					// A copy in the caller's manager: the array is the caller's.
					folders.Add(CUnicodeString(folder.Ptr(), folder.Length()));
				}
				break;
			}
		}
	}
	for (CUnicodeString& folder : folders) {
		folder = withSubKey(FileSystem::MergePath(resourcesDir, folder), subKey);
	}
	folders.Add(withSubKey(resourcesDir, subKey));
}

void GetSharedFilesFolders(CArray<CUnicodeString>& folders, const CUnicodeString& group, const CUnicodeString& subKey)
{
	GetSharedFilesFolders(FileSystem::GetResourcesDir(), folders, group, subKey);
}

CUnicodeString GetSharedFilesFolder(const CUnicodeString& resourcesDir, const CUnicodeString& group,
									const CUnicodeString& subKey)
{
	CArray<CUnicodeString> folders;
	GetSharedFilesFolders(resourcesDir, folders, group, subKey);
	return folders.First();
}

CUnicodeString GetSharedFilesFolder(const CUnicodeString& group, const CUnicodeString& subKey)
{
	return GetSharedFilesFolder(FileSystem::GetResourcesDir(), group, subKey);
}

CUnicodeString GetSharedFilePath(const CUnicodeString& resourcesDir, const CUnicodeString& fileName,
								 const CUnicodeString& group, const CUnicodeString& subKey)
{
	CArray<CUnicodeString> folders;
	GetSharedFilesFolders(resourcesDir, folders, group, subKey);
	for (const CUnicodeString& folder : folders) {
		const CUnicodeString path = FileSystem::MergePath(folder, fileName);
		if (FileSystem::AccessFile(path)) {
			return path;
		}
	}
	return CUnicodeString();
}

} // namespace ZObj
