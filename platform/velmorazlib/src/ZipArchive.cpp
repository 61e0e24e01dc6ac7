#include "Zlib/ZipArchive.h"

#include <ZObj/FileSystem.h>
#include <ZObj/Message.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace Zlib {

namespace {

// Record signatures and fixed sizes of the zip format.
const ZObj::uint32 EndOfDirectorySignature = 0x06054b50;
const ZObj::uint32 DirectoryEntrySignature = 0x02014b50;
const ZObj::uint32 LocalHeaderSignature = 0x04034b50;
const ZObj::uint32 Zip64EndLocatorSignature = 0x07064b50;
const int EndOfDirectorySize = 22;
const int DirectoryEntrySize = 46;
const int LocalHeaderSize = 30;
const int Zip64EndLocatorSize = 20;
// The end record may be followed by a comment of up to 65535 bytes.
const int MaxCommentLength = 65535;
// General-purpose flag bits: encrypted member, names in UTF-8.
const int FlagEncrypted = 0x0001;
const int FlagUtf8Names = 0x0800;
// Compression methods read here.
const int MethodStored = 0;
const int MethodDeflated = 8;
// Raw deflate data (no zlib header) inside zip members.
const int RawDeflateWindowBits = -15;
// Bytes moved from the archive at a time while a member is read.
const int MemberBufferSize = 16384;

// Code page 437, the classic zip name encoding, for the bytes 0x80..0xFF.
const wchar_t Cp437High[128] = {
	0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
	0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
	0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
	0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
	0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
	0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
	0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
	0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
	0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
	0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

inline ZObj::uint32 get16(const ZObj::uint8* p)
{
	return ZObj::uint32(p[0]) | (ZObj::uint32(p[1]) << 8);
}

inline ZObj::uint32 get32(const ZObj::uint8* p)
{
	return get16(p) | (get16(p + 2) << 16);
}

[[noreturn]] void raiseDamaged(const ZObj::CUnicodeString& fileName, const wchar_t* reason)
{
	ZObj::GenerateCheck(ZObj::MsgBadArchive(), L"Damaged zip archive %1: %2", fileName.Ptr(), reason);
}

// Reads exactly `count` bytes at an offset that the caller has checked against the archive's size.
void readAt(ZObj::CBaseFile& file, ZObj::int64 offset, void* buffer, int count)
{
	file.Seek(offset, ZObj::CBaseFile::SP_Begin);
	int done = 0;
	while (done < count) {
		const int read = file.Read(static_cast<char*>(buffer) + done, count - done);
		if (read <= 0) {
			raiseDamaged(file.GetFileName(), L"the file ends early");
		}
		done += read;
	}
}

ZObj::CUnicodeString decodeName(const ZObj::uint8* bytes, int length, bool utf8)
{
	if (utf8) {
		return ZObj::CUnicodeString(reinterpret_cast<const char*>(bytes), length, ZObj::CP_UTF8_);
	}
	ZObj::CUnicodeString name;
	wchar_t* out = name.GetBuffer(length);
	for (int i = 0; i < length; i++) {
		out[i] = bytes[i] < 0x80 ? static_cast<wchar_t>(bytes[i]) : Cp437High[bytes[i] - 0x80];
	}
	name.ReleaseBuffer(length);
	return name;
}

// A name stays inside the archive's own tree: not absolute, no drive, no ".." step, no zero character.
bool isContainedName(const ZObj::CUnicodeString& name)
{
	const int length = name.Length();
	if (length == 0 || name[0] == L'/' || name[0] == L'\\' || (length >= 2 && name[1] == L':')) {
		return false;
	}
	int stepStart = 0;
	for (int i = 0; i <= length; i++) {
		if (i == length || name[i] == L'/' || name[i] == L'\\') {
			if (i - stepStart == 2 && name[stepStart] == L'.' && name[stepStart + 1] == L'.') {
				return false;
			}
			stepStart = i + 1;
		} else if (name[i] == 0) {
			return false;
		}
	}
	return true;
}

// The uncompressed bytes of one member. Several member files of one archive may be open at once: each
// seeks the shared archive file before it reads.
class CZipMemberFile : public ZObj::CBaseFile {
public:
	CZipMemberFile(ZObj::CBaseFile& archive, const CZipArchive::CMember& member, ZObj::int64 dataOffset)
		: archive(archive), member(member), dataOffset(dataOffset), inputBuffer(nullptr), position(0),
		  compressedRead(0), crc(0), inflating(false), ended(false)
	{
		std::memset(&stream, 0, sizeof(stream));
		inputBuffer = static_cast<unsigned char*>(ZObj::doAlloc(MemberBufferSize));
		start();
	}
	~CZipMemberFile() override
	{
		stop();
		ZObj::doFree(inputBuffer);
	}

	ZObj::CUnicodeString GetFileName() const override { return member.Name; }

	int Read(void* buffer, int count) override
	{
		ZOBJ_ASSERT(count >= 0 && (buffer != nullptr || count == 0));
		const ZObj::int64 left = member.UncompressedSize - position;
		if (count == 0 || left == 0) {
			return 0;
		}
		const int wanted = left < count ? static_cast<int>(left) : count;
		const int read = member.Method == MethodStored ? readStored(buffer, wanted) : readDeflated(buffer, wanted);
		crc = crc32(crc, static_cast<const Bytef*>(buffer), static_cast<uInt>(read));
		position += read;
		if (position == member.UncompressedSize) {
			checkEnd();
		}
		return read;
	}

	void Write(const void*, int) override { ZOBJ_INTERNAL_ERROR_TEXT(L"an archive member is read-only", 0); }
	ZObj::int64 GetPosition() const override { return position; }

	ZObj::int64 Seek(ZObj::int64 offset, TSeekPosition origin) override
	{
		const ZObj::int64 target = SeekTarget(offset, origin, position);
		if (target > member.UncompressedSize) {
			ZObj::ThrowFileException(ZObj::FEK_BadSeek, member.Name);
		}
		if (target < position) {
			start();
		}
		unsigned char skip[4096];
		while (position < target) {
			const ZObj::int64 left = target - position;
			Read(skip, left < static_cast<ZObj::int64>(sizeof(skip)) ? static_cast<int>(left) : sizeof(skip));
		}
		return position;
	}

	void SetLength(ZObj::int64) override { ZOBJ_INTERNAL_ERROR_TEXT(L"an archive member is read-only", 0); }
	ZObj::int64 GetLength() const override { return member.UncompressedSize; }
	void Abort() override {}
	void Flush() override {}
	void Close() override {}

private:
	ZObj::CBaseFile& archive;
	CZipArchive::CMember member;
	ZObj::int64 dataOffset;
	unsigned char* inputBuffer;
	z_stream stream;
	ZObj::int64 position;
	ZObj::int64 compressedRead;
	ZObj::uint32 crc;
	bool inflating;
	bool ended;

	void start()
	{
		stop();
		position = 0;
		compressedRead = 0;
		crc = crc32(0, nullptr, 0);
		ended = false;
		if (member.Method == MethodDeflated) {
			std::memset(&stream, 0, sizeof(stream));
			if (inflateInit2(&stream, RawDeflateWindowBits) != Z_OK) {
				ZObj::ThrowMemoryException();
			}
			inflating = true;
		}
	}

	void stop()
	{
		if (inflating) {
			inflateEnd(&stream);
			inflating = false;
		}
	}

	int readStored(void* buffer, int count)
	{
		readAt(archive, dataOffset + position, buffer, count);
		return count;
	}

	// Hands the next block of the member's compressed data, at most the buffer's size, to the inflater.
	void refillInput()
	{
		const ZObj::int64 left = member.CompressedSize - compressedRead;
		const int chunk = left < MemberBufferSize ? static_cast<int>(left) : MemberBufferSize;
		readAt(archive, dataOffset + compressedRead, inputBuffer, chunk);
		compressedRead += chunk;
		stream.next_in = inputBuffer;
		stream.avail_in = static_cast<uInt>(chunk);
	}

	int readDeflated(void* buffer, int count)
	{
		stream.next_out = static_cast<unsigned char*>(buffer);
		stream.avail_out = static_cast<uInt>(count);
		while (stream.avail_out > 0) {
			if (ended) {
				raiseDamaged(member.Name, L"the member is shorter than its recorded size");
			}
			if (stream.avail_in == 0) {
				if (compressedRead == member.CompressedSize) {
					raiseDamaged(member.Name, L"the compressed data ends early");
				}
				refillInput();
			}
			const int result = inflate(&stream, Z_NO_FLUSH);
			if (result == Z_STREAM_END) {
				ended = true;
			} else if (result == Z_MEM_ERROR) {
				ZObj::ThrowMemoryException();
			} else if (result != Z_OK && result != Z_BUF_ERROR) {
				raiseDamaged(member.Name, L"bad compressed data");
			}
		}
		return count;
	}

	// At the recorded size the data must end there and match the recorded CRC-32.
	void checkEnd()
	{
		if (member.Method == MethodDeflated && !ended) {
			unsigned char extra = 0;
			stream.next_out = &extra;
			stream.avail_out = 1;
			for (;;) {
				if (stream.avail_in == 0 && compressedRead < member.CompressedSize) {
					refillInput();
				}
				const int result = inflate(&stream, Z_NO_FLUSH);
				if (stream.avail_out == 0) {
					raiseDamaged(member.Name, L"the member is longer than its recorded size");
				}
				if (result == Z_STREAM_END) {
					ended = true;
					break;
				}
				if ((result != Z_OK && result != Z_BUF_ERROR) ||
					(stream.avail_in == 0 && compressedRead == member.CompressedSize)) {
					raiseDamaged(member.Name, L"bad compressed data");
				}
			}
		}
		if (crc != member.Crc) {
			raiseDamaged(member.Name, L"CRC-32 mismatch");
		}
	}
};

} // namespace

CZipArchive::CZipArchive() : fileSize(0), directoryOffset(0) {}

CZipArchive::CZipArchive(const ZObj::CUnicodeString& path, int openFlags) : fileSize(0), directoryOffset(0)
{
	Open(path, openFlags);
}

CZipArchive::~CZipArchive()
{
	Close();
}

void CZipArchive::Open(const ZObj::CUnicodeString& path, int openFlags)
{
	ZOBJ_ASSERT(!file.IsOpen());
	ZOBJ_ASSERT((openFlags & ZObj::CFile::OF_Write) == 0 && (openFlags & ZObj::CFile::OF_Create) == 0);
	file.Open(path, openFlags);
	try {
		fileSize = file.GetLength();
		readDirectory();
	} catch (ZObj::CException*) {
		Close();
		throw;
	}
}

void CZipArchive::Close()
{
	members.DeleteAll();
	sortedByName.DeleteAll();
	if (file.IsOpen()) {
		file.Abort();
	}
	fileSize = 0;
	directoryOffset = 0;
}

bool CZipArchive::IsArchive(const ZObj::CUnicodeString& path)
{
	if (!ZObj::FileSystem::AccessFile(path, ZObj::FileSystem::AM_Exists)) {
		return false;
	}
	try {
		CZipArchive archive(path, ZObj::CFile::OpenForReading);
		return true;
	} catch (ZObj::CException* exception) {
		exception->Delete();
		return false;
	}
}

void CZipArchive::readDirectory()
{
	const ZObj::CUnicodeString& name = file.GetFileName();
	// 1. Find the end record: the last signature from which the record and its comment reach the end of
	// the file exactly (some tools pad, so a record that falls short of the end is accepted as well).
	if (fileSize < EndOfDirectorySize) {
		raiseDamaged(name, L"no zip directory");
	}
	const ZObj::int64 tailSize =
		fileSize < EndOfDirectorySize + MaxCommentLength ? fileSize : EndOfDirectorySize + MaxCommentLength;
	ZObj::CArray<ZObj::uint8> tail;
	tail.SetSize(static_cast<int>(tailSize));
	readAt(file, fileSize - tailSize, tail.GetPtr(), static_cast<int>(tailSize));
	int endRecord = -1;
	for (int i = static_cast<int>(tailSize) - EndOfDirectorySize; i >= 0; i--) {
		if (get32(&tail[i]) == EndOfDirectorySignature &&
			i + EndOfDirectorySize + static_cast<int>(get16(&tail[i + 20])) <= tailSize) {
			endRecord = i;
			break;
		}
	}
	if (endRecord < 0) {
		raiseDamaged(name, L"no zip directory");
	}
	const ZObj::uint8* end = &tail[endRecord];
	const ZObj::int64 endOffset = fileSize - tailSize + endRecord;
	const ZObj::uint32 diskNumber = get16(end + 4);
	const ZObj::uint32 directoryDisk = get16(end + 6);
	const ZObj::uint32 entriesOnDisk = get16(end + 8);
	const ZObj::uint32 entries = get16(end + 10);
	const ZObj::int64 directorySize = get32(end + 12);
	directoryOffset = get32(end + 16);

	// 2. Only single-part archives without ZIP64 records are read.
	if (endOffset >= Zip64EndLocatorSize) {
		ZObj::uint8 locator[4];
		readAt(file, endOffset - Zip64EndLocatorSize, locator, 4);
		if (get32(locator) == Zip64EndLocatorSignature) {
			raiseDamaged(name, L"ZIP64 archives are not supported");
		}
	}
	if (diskNumber != 0 || directoryDisk != 0 || entriesOnDisk != entries) {
		raiseDamaged(name, L"multi-part archives are not supported");
	}
	// 3. The directory lies before the end record and holds at least the fixed part of every entry.
	if (directoryOffset + directorySize > endOffset ||
		static_cast<ZObj::int64>(entries) * DirectoryEntrySize > directorySize) {
		raiseDamaged(name, L"the directory does not fit the archive");
	}
	ZObj::CArray<ZObj::uint8> directory;
	directory.SetSize(static_cast<int>(directorySize));
	if (directorySize > 0) {
		readAt(file, directoryOffset, directory.GetPtr(), static_cast<int>(directorySize));
	}

	// 4. Each entry: fixed part, name, extra field and comment inside the directory; data before it.
	members.SetBufferSize(static_cast<int>(entries));
	ZObj::int64 at = 0;
	for (ZObj::uint32 index = 0; index < entries; index++) {
		if (at + DirectoryEntrySize > directorySize) {
			raiseDamaged(name, L"the directory does not fit the archive");
		}
		const ZObj::uint8* entry = directory.GetPtr() + at;
		if (get32(entry) != DirectoryEntrySignature) {
			raiseDamaged(name, L"bad directory entry");
		}
		const int nameLength = static_cast<int>(get16(entry + 28));
		const int extraLength = static_cast<int>(get16(entry + 30));
		const int commentLength = static_cast<int>(get16(entry + 32));
		const ZObj::int64 entrySize = DirectoryEntrySize + nameLength + extraLength + commentLength;
		if (at + entrySize > directorySize) {
			raiseDamaged(name, L"the directory does not fit the archive");
		}
		CMember member;
		member.Flags = static_cast<int>(get16(entry + 8));
		member.Method = static_cast<int>(get16(entry + 10));
		member.Crc = get32(entry + 16);
		member.CompressedSize = get32(entry + 20);
		member.UncompressedSize = get32(entry + 24);
		member.LocalHeaderOffset = get32(entry + 42);
		if (member.CompressedSize == 0xFFFFFFFF || member.UncompressedSize == 0xFFFFFFFF ||
			member.LocalHeaderOffset == 0xFFFFFFFF) {
			raiseDamaged(name, L"ZIP64 archives are not supported");
		}
		if (member.LocalHeaderOffset + LocalHeaderSize + member.CompressedSize > directoryOffset) {
			raiseDamaged(name, L"member data lies outside the archive");
		}
		member.Name = decodeName(entry + DirectoryEntrySize, nameLength, (member.Flags & FlagUtf8Names) != 0);
		at += entrySize;

		if (isContainedName(member.Name)) {
			members.Add(member);
		}
	}

	// 5. A later entry of a name replaces an earlier one, as with zip tools that append: sort by name
	// (stable, so directory order stays within a name) and keep the last of each run.
	const int count = members.Size();
	ZObj::CArray<int> order;
	order.SetSize(count);
	for (int i = 0; i < count; i++) {
		order[i] = i;
	}
	std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return members[a].Name < members[b].Name; });
	ZObj::CArray<char> keep;
	keep.SetSize(count);
	for (int i = 0; i < count; i++) {
		keep[i] = 1;
	}
	for (int i = 0; i + 1 < count; i++) {
		if (members[order[i]].Name == members[order[i + 1]].Name) {
			keep[order[i]] = 0;
		}
	}
	int kept = 0;
	for (int i = 0; i < count; i++) {
		if (keep[i] != 0) {
			if (kept != i) {
				members[kept] = members[i];
			}
			kept++;
		}
	}
	members.SetSize(kept);
	sortedByName.SetSize(kept);
	for (int i = 0; i < kept; i++) {
		sortedByName[i] = i;
	}
	std::sort(sortedByName.begin(), sortedByName.end(),
			  [this](int a, int b) { return members[a].Name < members[b].Name; });
}

void CZipArchive::GetContents(ZObj::CArray<ZObj::CUnicodeString>& names) const
{
	names.DeleteAll();
	names.SetBufferSize(members.Size());
	for (const CMember& member : members) {
		names.Add(member.Name);
	}
}

const ZObj::CUnicodeString& CZipArchive::GetMemberName(int index) const
{
	ZOBJ_ASSERT(index >= 0 && index < GetMembersCount());
	return members[index].Name;
}

int CZipArchive::findMember(const ZObj::CUnicodeString& name) const
{
	const auto found =
		std::lower_bound(sortedByName.begin(), sortedByName.end(), name,
						 [this](int index, const ZObj::CUnicodeString& key) { return members[index].Name < key; });
	if (found != sortedByName.end() && members[*found].Name == name) {
		return *found;
	}
	for (int i = 0; i < members.Size(); i++) {
		if (ZObj::FileSystem::CmpNames(members[i].Name, name) == 0) {
			return i;
		}
	}
	return -1;
}

ZObj::int64 CZipArchive::dataOffset(const CMember& member)
{
	ZObj::uint8 header[LocalHeaderSize];
	readAt(file, member.LocalHeaderOffset, header, LocalHeaderSize);
	if (get32(header) != LocalHeaderSignature) {
		raiseDamaged(file.GetFileName(), L"bad local header");
	}
	const ZObj::int64 offset = member.LocalHeaderOffset + LocalHeaderSize + get16(header + 26) + get16(header + 28);
	if (offset + member.CompressedSize > directoryOffset) {
		raiseDamaged(file.GetFileName(), L"member data lies outside the archive");
	}
	return offset;
}

ZObj::CBaseFile* CZipArchive::OpenFile(const ZObj::CUnicodeString& name)
{
	ZOBJ_ASSERT(file.IsOpen());
	const int index = findMember(name);
	if (index < 0) {
		return nullptr;
	}
	const CMember& member = members[index];
	if ((member.Flags & FlagEncrypted) != 0) {
		raiseDamaged(file.GetFileName(), L"encrypted members are not supported");
	}
	if (member.Method != MethodStored && member.Method != MethodDeflated) {
		raiseDamaged(file.GetFileName(), L"unsupported compression method");
	}
	if (member.Method == MethodStored && member.CompressedSize != member.UncompressedSize) {
		raiseDamaged(file.GetFileName(), L"stored member with two sizes");
	}
	return new CZipMemberFile(file, member, dataOffset(member));
}

} // namespace Zlib
