#pragma once
// The document folder: its file names, the folder owner that deletes a temporary folder with its document,
// the name of the folder's cross-process lock, and the folder-wide operations of clearing and copying.
//
// Every name that reaches the folder from outside (a packed archive, the auxiliary-file map of stored
// parameters) must be a bare file name: IsSafeDocumentFileName refuses anything that could leave the folder.

#include <Morvane/src/Mutex.h>

#include <ZObj/Array.h>
#include <ZObj/Object.h>
#include <ZObj/UnicodeString.h>

namespace Image {

// The component files, in the order in which they are cleared and packed.
const int DocumentComponentFileCount = 9;
extern const wchar_t* const DocumentComponentFiles[DocumentComponentFileCount];
extern const wchar_t ParametersFileName[];
extern const wchar_t ConvertersFileName[];
extern const wchar_t PropertiesFileName[];
extern const wchar_t MetadataFileName[];
extern const wchar_t BitonalPageFileName[];
extern const wchar_t GrayComponentFileName[];
extern const wchar_t CbComponentFileName[];
extern const wchar_t CrComponentFileName[];
extern const wchar_t PreviewFileName[];
// Extension of the files of auxiliary objects.
extern const wchar_t AuxiliaryFileExtension[];

// Owns a folder: the folder and everything in it are deleted when the last reference goes. Failures while
// deleting are traced and dropped.
class CImageDocumentFolder : public ZObj::IObject {
public:
	explicit CImageDocumentFolder(const ZObj::CUnicodeString& _path);
	~CImageDocumentFolder() override;
	const ZObj::CUnicodeString& Path() const { return path; }

private:
	ZObj::CUnicodeString path;
};

// The 40 upper-case hexadecimal digits of a 20-byte digest.
ZObj::CUnicodeString FormatDigestHex(const ZObj::uint8* digest);
// The SHA-1 digits of the canonical folder path, each character hashed as a 32-bit little-endian unit:
// every written form of one folder gives the same name. An empty path is an internal error.
ZObj::CUnicodeString MakeFolderMutexName(const ZObj::CUnicodeString& folder);
// "Global\" + MakeFolderMutexName: the name of the folder's named mutex.
ZObj::CUnicodeString MakeFolderLockName(const ZObj::CUnicodeString& folder);

// Holds a folder mutex for a scope, without time limit; the mutex is released on every way out.
class CFolderLock {
public:
	explicit CFolderLock(Morvane::CMutex& _mutex);
	~CFolderLock();
	CFolderLock(const CFolderLock&) = delete;
	CFolderLock& operator=(const CFolderLock&) = delete;

private:
	Morvane::CMutex& mutex;
};

// True for a name that stays inside the folder it is joined to: not empty, no separator ('/' or '\'), no
// drive or stream colon, not "." or "..", no control characters.
bool IsSafeDocumentFileName(const ZObj::CUnicodeString& name);

// The given folder, or for an empty one a new unique "*.tmp" name in the virtual root (temporary set).
ZObj::CUnicodeString ResolveFolder(const ZObj::CUnicodeString& folder, bool& temporary);
// Removes the component files and every "*.aux" file of an existing folder, or creates a missing one.
void ClearFolder(const ZObj::CUnicodeString& folder);
// Copies the regular files of the source folder into the target folder (created when missing), leaving
// out the page files that are skipped. Links are never followed or copied.
void CopyFolderFiles(const ZObj::CUnicodeString& target, const ZObj::CUnicodeString& source, bool skipBitonal,
					 bool skipGray, bool skipChroma);
// The names of the regular files of a folder (links and subfolders left out).
void ListFolderFiles(const ZObj::CUnicodeString& folder, ZObj::CArray<ZObj::CUnicodeString>& names);
// Copies one file's bytes; the target is replaced.
void CopyDocumentFile(const ZObj::CUnicodeString& source, const ZObj::CUnicodeString& target);

} // namespace Image
