#include "DocumentFolder.h"

#include <Image/ImageFiles.h>
#include <Morvane/src/Sha1HashAlgorithm.h>

#include <ZObj/File.h>
#include <ZObj/FileSystem.h>
#include <ZObj/Trace.h>

#include <dirent.h>
#include <sys/stat.h>

using ZObj::CUnicodeString;
namespace FileSystem = ZObj::FileSystem;

namespace Image {

const wchar_t ParametersFileName[] = L"parameters.zrdat";
const wchar_t ConvertersFileName[] = L"converters.zrdat";
const wchar_t PropertiesFileName[] = L"properties.zrdat";
const wchar_t MetadataFileName[] = L"metadata.zrdat";
const wchar_t BitonalPageFileName[] = L"bwPage.zrdat";
const wchar_t GrayComponentFileName[] = L"grayComponent.zrdat";
const wchar_t CbComponentFileName[] = L"cbComponent.zrdat";
const wchar_t CrComponentFileName[] = L"crComponent.zrdat";
const wchar_t PreviewFileName[] = L"preview.zrdat";
const wchar_t AuxiliaryFileExtension[] = L"aux";

const wchar_t* const DocumentComponentFiles[DocumentComponentFileCount] = {
	ParametersFileName,	   ConvertersFileName,	PropertiesFileName,	 MetadataFileName, BitonalPageFileName,
	GrayComponentFileName, CbComponentFileName, CrComponentFileName, PreviewFileName};

namespace {

// Prefix of named mutexes that every process of the machine shares.
const wchar_t GlobalMutexPrefix[] = L"Global\\";
// Bytes moved per step when a file is copied.
const int CopyChunkBytes = 102400;

bool hasAuxiliaryExtension(const CUnicodeString& name)
{
	return FileSystem::GetExt(name).CmpNoCase(AuxiliaryFileExtension) == 0;
}

} // namespace

CImageDocumentFolder::CImageDocumentFolder(const CUnicodeString& _path) : path(_path)
{
	ZOBJ_ASSERT(!path.IsEmpty());
}

CImageDocumentFolder::~CImageDocumentFolder()
{
	try {
		if (FileSystem::AccessDir(path)) {
			FileSystem::DelTree(path);
		}
	} catch (ZObj::CException* exception) {
		ZObj::Trace(L"WARNING: exception in ~CImageDocumentFolder: %ls\n", path.Ptr());
		exception->Delete();
	}
}

CUnicodeString FormatDigestHex(const ZObj::uint8* digest)
{
	CUnicodeString result;
	for (int i = 0; i < Morvane::CSha1HashAlgorithm::HashSize; i++) {
		result += CUnicodeString::Format(L"%02X", digest[i]);
	}
	return result;
}

CUnicodeString MakeFolderMutexName(const CUnicodeString& folder)
{
	ZOBJ_ASSERT(!folder.IsEmpty());
	const CUnicodeString canonical = FileSystem::CanonicalizePath(folder);
	Morvane::CSha1HashAlgorithm sha1;
	for (int i = 0; i < canonical.Length(); i++) {
		const ZObj::uint32 unit = static_cast<ZObj::uint32>(canonical[i]);
		const ZObj::uint8 bytes[4] = {static_cast<ZObj::uint8>(unit), static_cast<ZObj::uint8>(unit >> 8),
									  static_cast<ZObj::uint8>(unit >> 16), static_cast<ZObj::uint8>(unit >> 24)};
		sha1.AddData(bytes, 4);
	}
	const Morvane::TSha1Hash digest = sha1.GetHashValue();
	return FormatDigestHex(digest.Bytes);
}

CUnicodeString MakeFolderLockName(const CUnicodeString& folder)
{
	return CUnicodeString(GlobalMutexPrefix) + MakeFolderMutexName(folder);
}

CFolderLock::CFolderLock(Morvane::CMutex& _mutex) : mutex(_mutex)
{
	mutex.Lock(INFINITE);
}

CFolderLock::~CFolderLock()
{
	try {
		mutex.Unlock();
	} catch (ZObj::CException* exception) {
		ZObj::Warning(exception);
		exception->Delete();
	}
}

bool IsSafeDocumentFileName(const CUnicodeString& name)
{
	if (name.IsEmpty() || name == L"." || name == L"..") {
		return false;
	}
	for (int i = 0; i < name.Length(); i++) {
		const wchar_t ch = name[i];
		if (ch == L'/' || ch == L'\\' || ch == L':' || ch < 0x20 || ch == 0x7F) {
			return false;
		}
	}
	return true;
}

CUnicodeString ResolveFolder(const CUnicodeString& folder, bool& temporary)
{
	temporary = false;
	if (!folder.IsEmpty()) {
		return folder;
	}
	temporary = true;
	CUnicodeString result;
	MakeTempFileName(result, FileSystem::GetVirtualRootDir(), L"tmp");
	return result;
}

void ListFolderFiles(const CUnicodeString& folder, ZObj::CArray<CUnicodeString>& names)
{
	names.DeleteAll();
	const ZObj::CString path = folder.ToUtf8();
	DIR* directory = opendir(path.Ptr());
	if (directory == nullptr) {
		ZObj::ThrowFileException(ZObj::FEK_BadPath, folder, errno);
	}
	while (const dirent* entry = readdir(directory)) {
		const ZObj::CString full =
			FileSystem::Merge(folder, CUnicodeString(entry->d_name, -1, ZObj::CP_UTF8_)).ToUtf8();
		struct stat status;
		// lstat: a link is reported as a link, never as what it points to.
		if (lstat(full.Ptr(), &status) == 0 && S_ISREG(status.st_mode)) {
			names.Add(CUnicodeString(entry->d_name, -1, ZObj::CP_UTF8_));
		}
	}
	closedir(directory);
}

void ClearFolder(const CUnicodeString& folder)
{
	if (!FileSystem::AccessDir(folder)) {
		FileSystem::CreateDir(folder);
		return;
	}
	for (const wchar_t* name : DocumentComponentFiles) {
		const CUnicodeString path = FileSystem::Merge(folder, name);
		if (FileSystem::AccessFile(path)) {
			FileSystem::Remove(path);
		}
	}
	ZObj::CArray<CUnicodeString> names;
	ListFolderFiles(folder, names);
	for (const CUnicodeString& name : names) {
		if (hasAuxiliaryExtension(name)) {
			FileSystem::Remove(FileSystem::Merge(folder, name));
		}
	}
}

void CopyDocumentFile(const CUnicodeString& source, const CUnicodeString& target)
{
	ZObj::CFile input(source, ZObj::CFile::OpenForReading);
	ZObj::CFile output(target, ZObj::CFile::CreateForWriting);
	ZObj::CArray<ZObj::uint8> buffer;
	buffer.SetSize(CopyChunkBytes);
	for (;;) {
		const int read = input.Read(buffer.GetPtr(), CopyChunkBytes);
		if (read <= 0) {
			break;
		}
		output.Write(buffer.GetPtr(), read);
	}
	output.Close();
	input.Close();
}

void CopyFolderFiles(const CUnicodeString& target, const CUnicodeString& source, bool skipBitonal, bool skipGray,
					 bool skipChroma)
{
	if (!FileSystem::AccessDir(target)) {
		FileSystem::CreateDir(target);
	}
	ZObj::CArray<CUnicodeString> names;
	ListFolderFiles(source, names);
	for (const CUnicodeString& name : names) {
		if ((skipChroma && (name.CmpNoCase(CbComponentFileName) == 0 || name.CmpNoCase(CrComponentFileName) == 0)) ||
			(skipGray && name.CmpNoCase(GrayComponentFileName) == 0) ||
			(skipBitonal && name.CmpNoCase(BitonalPageFileName) == 0)) {
			continue;
		}
		const CUnicodeString targetPath = FileSystem::Merge(target, name);
		CopyDocumentFile(FileSystem::Merge(source, name), targetPath);
		// No copied file stays read-only.
		chmod(targetPath.ToUtf8().Ptr(), 0644);
	}
}

} // namespace Image
