// The packed document archive: a document's folder files carried byte for byte inside one archive.
//
// Version 1: a 32-bit count, then per file its bare name, its 64-bit size and its bytes. Names come from
// outside when an archive is unpacked: each must be a bare file name, used once (compared without case,
// as some file systems do), and its size must be in the archive, so that nothing is ever written outside
// the new folder nor allocated for bytes the archive does not hold.

#include "ImageDocumentImpl.h"

#include <ZObj/FileSystem.h>

#include <sys/stat.h>

using ZObj::CArchive;
using ZObj::CPtr;
using ZObj::CUnicodeString;
using ZObj::int64;
namespace FileSystem = ZObj::FileSystem;

namespace Image {

namespace {

const int PackedArchiveVersion = 1;
// Files move through one buffer of this size.
const int PackChunkBytes = 102400;
// The small value that marks the legacy inline form after a version word 0.
const int LegacyInlineMark = 1;

// True for a regular file; false for a missing path; a link or anything else is a damaged document.
bool isPackableFile(const CUnicodeString& path, const CUnicodeString& folder)
{
	struct stat status;
	if (lstat(path.ToUtf8().Ptr(), &status) != 0) {
		return false;
	}
	if (!S_ISREG(status.st_mode)) {
		ZObj::GenerateCheck(ZObj::CMessage("ERR_IMAGE_INVALID_IMAGE_DOCUMENT_FILE"), L"Invalid image document: %1",
							folder.Ptr());
	}
	return true;
}

} // namespace

void CImageDocumentImpl::PackFile(CArchive& archive, const CUnicodeString& name)
{
	const CUnicodeString file = path(name);
	ZOBJ_ASSERT(FileSystem::AccessFile(file));
	archive << name;
	ZObj::CFile input(file, ZObj::CFile::OpenForReading);
	int64 remaining = input.GetLength();
	archive << remaining;
	ZObj::CArray<ZObj::uint8> buffer;
	buffer.SetSize(PackChunkBytes);
	while (remaining > 0) {
		const int step = static_cast<int>(remaining < PackChunkBytes ? remaining : PackChunkBytes);
		const int read = input.Read(buffer.GetPtr(), step);
		ZOBJ_ASSERT(read >= 1);
		archive.Write(buffer.GetPtr(), read);
		remaining -= read;
	}
	input.Close();
}

void CImageDocumentImpl::PackToArchive(CArchive& archive)
{
	requireOpened();
	CFolderLock lock(folderLock);
	ZOBJ_ASSERT(archive.IsStoring());
	flushChanges();
	archive.SerializeVersion(PackedArchiveVersion);
	ZObj::CArray<CUnicodeString> names;
	for (const wchar_t* name : DocumentComponentFiles) {
		if (isPackableFile(path(name), folderPath)) {
			names.Add(name);
		}
	}
	for (const auto& entry : params->AuxiliaryFiles) {
		if (isPackableFile(path(entry.Value), folderPath)) {
			names.Add(entry.Value);
		}
	}
	archive << static_cast<ZObj::int32>(names.Size());
	for (const CUnicodeString& name : names) {
		PackFile(archive, name);
	}
}

void CImageDocumentImpl::UnpackFile(CArchive& archive, const CUnicodeString& folder,
									ZObj::CArray<CUnicodeString>& written)
{
	const CUnicodeString name = archive.ReadUnicodeString();
	int64 remaining = 0;
	archive >> remaining;
	if (!IsSafeDocumentFileName(name) || remaining < 0 || remaining > archive.GetBytesLeft()) {
		archive.ThrowBadArchive();
	}
	for (const CUnicodeString& previous : written) {
		if (previous.CmpNoCase(name) == 0) {
			archive.ThrowBadArchive();
		}
	}
	written.Add(name);
	ZObj::CFile output(FileSystem::Merge(folder, name), ZObj::CFile::CreateForWriting);
	ZObj::CArray<ZObj::uint8> buffer;
	buffer.SetSize(static_cast<int>(remaining < PackChunkBytes ? remaining : PackChunkBytes));
	while (remaining > 0) {
		const int step = static_cast<int>(remaining < PackChunkBytes ? remaining : PackChunkBytes);
		archive.Read(buffer.GetPtr(), step);
		output.Write(buffer.GetPtr(), step);
		remaining -= step;
	}
	output.Close();
}

void CImageDocumentImpl::UnpackFromArchive(CArchive& archive)
{
	ZOBJ_ASSERT(!opened && folderPath.IsEmpty());
	ZOBJ_ASSERT(archive.IsLoading());
	const int version = archive.SerializeVersion(PackedArchiveVersion);
	ZObj::int32 count = 0;
	if (version == 0) {
		// After version 0 a small value 1 (the single byte 1) marks the legacy inline form; any other first
		// byte starts the count.
		ZObj::uint8 bytes[4];
		archive.Read(bytes, 1);
		if (bytes[0] == LegacyInlineMark) {
			UnpackLegacyDocument(archive);
			return;
		}
		archive.Read(bytes + 1, 3);
		count = static_cast<ZObj::int32>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
										 (static_cast<ZObj::uint32>(bytes[3]) << 24));
	} else {
		archive >> count;
	}
	bool temporary = false;
	const CUnicodeString folder = ResolveFolder(CUnicodeString(), temporary);
	ZOBJ_ASSERT(temporary && FileSystem::IsVirtualObject(folder));
	try {
		ClearFolder(folder);
		if (count > 0) {
			// Every entry takes at least a name length and a size.
			archive.CheckCount(count, 9);
		}
		ZObj::CArray<CUnicodeString> written;
		for (int i = 0; i < count; i++) {
			UnpackFile(archive, folder, written);
		}
		if (!Open(folder, true)) {
			archive.ThrowBadArchive();
		}
	} catch (ZObj::CException*) {
		// A damaged archive leaves no folder behind.
		folderObject = nullptr;
		CPtr<CImageDocumentFolder> cleanup(new CImageDocumentFolder(folder));
		throw;
	}
}

} // namespace Image
