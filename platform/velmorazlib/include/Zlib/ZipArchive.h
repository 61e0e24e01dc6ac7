#pragma once
// Reading of zip archives as written by ordinary zip tools: stored and deflated members, names in UTF-8
// or in the classic code page 437.
//
// Everything read from the archive is checked against the archive's own size before it is used: the
// central directory, each member's local header and data must lie inside the file, counts must fit the
// bytes that hold them, and a member delivers exactly its recorded size with a matching CRC-32. A damaged
// archive raises the foundation's check error "ERR_BAD_ARCHIVE"; nothing is read outside the file and no
// allocation is sized by an unchecked number. Members whose names would point outside the archive's own
// tree (absolute paths, drive letters, ".." steps) are left out of the archive's contents, so a name
// listed by an archive can never lead a caller out of the package when it is joined to a folder.

#include "Zlib/ZlibApi.h"

#include <ZObj/Array.h>
#include <ZObj/File.h>
#include <ZObj/UnicodeString.h>

namespace Zlib {

class VELMORAZLIB_API CZipArchive {
public:
	CZipArchive();
	// Opens at once; see Open.
	CZipArchive(const ZObj::CUnicodeString& path, int openFlags);
	~CZipArchive();
	CZipArchive(const CZipArchive&) = delete;
	CZipArchive& operator=(const CZipArchive&) = delete;

	// Opens an archive for reading (the open flags of ZObj::CFile; writing flags are refused) and reads
	// its directory. The object must be closed.
	void Open(const ZObj::CUnicodeString& path, int openFlags);
	// Files opened from the archive must be deleted before it is closed.
	void Close();
	bool IsOpen() const { return file.IsOpen(); }

	// True when the path names a readable file that holds a zip directory.
	static bool IsArchive(const ZObj::CUnicodeString& path);

	// The member names in directory order (folder entries end in "/").
	void GetContents(ZObj::CArray<ZObj::CUnicodeString>& names) const;
	int GetMembersCount() const { return members.Size(); }
	const ZObj::CUnicodeString& GetMemberName(int index) const;

	// A new read-only file over the member's uncompressed bytes, or null when no member has that name.
	// Names match exactly first, then as file names (ZObj::FileSystem::CmpNames). The caller deletes the
	// file before the archive is closed.
	ZObj::CBaseFile* OpenFile(const ZObj::CUnicodeString& name);

	// One member as the directory records it.
	struct CMember {
		ZObj::CUnicodeString Name;
		int Flags;
		int Method;
		ZObj::uint32 Crc;
		ZObj::int64 CompressedSize;
		ZObj::int64 UncompressedSize;
		ZObj::int64 LocalHeaderOffset;
	};

private:
	ZObj::CFile file;
	ZObj::int64 fileSize;
	// Where the central directory begins: every member's data lies before it.
	ZObj::int64 directoryOffset;
	ZObj::CArray<CMember> members;
	// Indexes of the members in name order, for exact lookups.
	ZObj::CArray<int> sortedByName;

	void readDirectory();
	int findMember(const ZObj::CUnicodeString& name) const;
	ZObj::int64 dataOffset(const CMember& member);
};

} // namespace Zlib
