#include <ZObj/File.h>
#include <ZObj/Memory.h>

#include "FileErrors.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZObj {

namespace {

// The largest single transfer handed to the operating system; Linux moves at most this much per call.
const int MaxSystemTransfer = 0x7ffff000;

void checkBuffer(const void* buffer, int count)
{
	ZOBJ_ASSERT(count >= 0);
	ZOBJ_ASSERT(buffer != nullptr || count == 0);
}

// One read or write of at most MaxSystemTransfer of the `remaining` bytes, repeated while a signal
// interrupts it; returns what the system call returns.
template <class Transfer, class Bytes> ssize_t transferStep(Transfer transfer, int handle, Bytes* bytes, int remaining)
{
	const int step = remaining < MaxSystemTransfer ? remaining : MaxSystemTransfer;
	ssize_t done;
	do {
		done = transfer(handle, bytes, static_cast<size_t>(step));
	} while (done < 0 && errno == EINTR);
	return done;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// CBaseFile

CBaseFile::~CBaseFile() {}

bool CBaseFile::IsEndOfFile() const
{
	return GetPosition() == GetLength();
}

void CBaseFile::ReadExactly(void* buffer, int count)
{
	checkBuffer(buffer, count);
	uint8* out = static_cast<uint8*>(buffer);
	while (count > 0) {
		const int delivered = Read(out, count);
		if (delivered <= 0) {
			ThrowFileException(FEK_EndOfFile, GetFileName());
		}
		out += delivered;
		count -= delivered;
	}
}

int64 CBaseFile::SeekTarget(int64 offset, TSeekPosition origin, int64 current) const
{
	int64 base = 0;
	switch (origin) {
	case SP_Begin:
		break;
	case SP_Current:
		base = current;
		break;
	case SP_End:
		base = GetLength();
		break;
	default:
		GenerateInternalError(0, L"unknown seek origin", GetFileName().Ptr(), __FILE__, __LINE__, origin);
	}
	// The base is never negative, so only a positive offset can overflow.
	if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset)) {
		ThrowFileException(FEK_BadSeek, GetFileName());
	}
	return base + offset;
}

// ---------------------------------------------------------------------------------------------------------
// CFile

CFile::CFile() : handle(-1) {}

CFile::CFile(const CUnicodeString& name, int openFlags) : handle(-1)
{
	Open(name, openFlags);
}

CFile::~CFile()
{
	Abort();
}

void CFile::Open(const CUnicodeString& name, int openFlags)
{
	ZOBJ_ASSERT(handle < 0);
	int flags = O_CLOEXEC;
	if ((openFlags & OF_Write) != 0) {
		flags |= (openFlags & OF_Read) != 0 ? O_RDWR : O_WRONLY;
	} else {
		flags |= O_RDONLY;
	}
	if ((openFlags & OF_Create) != 0) {
		flags |= O_CREAT | O_TRUNC;
		if ((openFlags & OF_Write) == 0) {
			flags = (flags & ~O_RDONLY) | O_RDWR;
		}
	} else if ((openFlags & OF_OpenAlways) != 0) {
		flags |= O_CREAT;
		if ((openFlags & OF_Write) == 0) {
			flags = (flags & ~O_RDONLY) | O_RDWR;
		}
	}
	fileName = name;
	const CString path = name.ToUtf8();
	int fd;
	do {
		fd = ::open(path.Ptr(), flags, 0666);
	} while (fd < 0 && errno == EINTR);
	if (fd < 0) {
		throwError(errno);
	}
	// A folder opens for reading on POSIX but is no file.
	struct stat info;
	if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
		::close(fd);
		throwError(EISDIR);
	}
	handle = fd;
}

CUnicodeString CFile::GetFileName() const
{
	return fileName;
}

void CFile::checkOpen() const
{
	if (handle < 0) {
		GenerateInternalError(0, L"the file is not open", fileName.Ptr(), __FILE__, __LINE__, 0);
	}
}

void CFile::throwError(int error) const
{
	ThrowFileException(fileKindOfError(error), fileName, error);
}

int CFile::Read(void* buffer, int count)
{
	checkBuffer(buffer, count);
	checkOpen();
	uint8* out = static_cast<uint8*>(buffer);
	int total = 0;
	while (total < count) {
		const ssize_t done = transferStep(::read, handle, out + total, count - total);
		if (done < 0) {
			throwError(errno);
		}
		if (done == 0) {
			break;
		}
		total += static_cast<int>(done);
	}
	return total;
}

void CFile::Write(const void* buffer, int count)
{
	checkBuffer(buffer, count);
	checkOpen();
	const uint8* in = static_cast<const uint8*>(buffer);
	int total = 0;
	while (total < count) {
		const ssize_t done = transferStep(::write, handle, in + total, count - total);
		if (done < 0) {
			throwError(errno);
		}
		if (done == 0) {
			throwError(ENOSPC);
		}
		total += static_cast<int>(done);
	}
}

int64 CFile::GetPosition() const
{
	checkOpen();
	const off_t position = ::lseek(handle, 0, SEEK_CUR);
	if (position < 0) {
		throwError(errno);
	}
	return position;
}

int64 CFile::Seek(int64 offset, TSeekPosition origin)
{
	checkOpen();
	const int64 target = SeekTarget(offset, origin, origin == SP_Current ? GetPosition() : 0);
	const off_t position = ::lseek(handle, target, SEEK_SET);
	if (position < 0) {
		throwError(errno);
	}
	return position;
}

void CFile::SetLength(int64 length)
{
	checkOpen();
	ZOBJ_ASSERT(length >= 0);
	int result;
	do {
		result = ::ftruncate(handle, length);
	} while (result != 0 && errno == EINTR);
	if (result != 0) {
		throwError(errno);
	}
}

int64 CFile::GetLength() const
{
	checkOpen();
	struct stat info;
	if (::fstat(handle, &info) != 0) {
		throwError(errno);
	}
	return info.st_size;
}

void CFile::Abort()
{
	if (handle >= 0) {
		::close(handle);
		handle = -1;
	}
}

void CFile::Flush()
{
	checkOpen();
	if (::fdatasync(handle) != 0 && errno != EINVAL && errno != EROFS) {
		// EINVAL/EROFS: special files that cannot be synchronised have nothing to write through.
		throwError(errno);
	}
}

void CFile::Close()
{
	if (handle < 0) {
		return;
	}
	const int fd = handle;
	handle = -1;
	// Linux releases the descriptor even when close reports an error, so it is never retried.
	if (::close(fd) != 0 && errno != EINTR) {
		throwError(errno);
	}
}

// ---------------------------------------------------------------------------------------------------------
// CMemoryFile

CMemoryFile::CMemoryFile(int grow)
	: data(nullptr), size(0), capacity(0), position(0), growBytes(grow > 0 ? grow : DefaultGrowBytes), readOnly(false)
{}

CMemoryFile::CMemoryFile(const void* block, int blockSize)
	: data(nullptr), size(0), capacity(0), position(0), growBytes(DefaultGrowBytes), readOnly(false)
{
	Attach(block, blockSize);
}

CMemoryFile::~CMemoryFile()
{
	release();
}

void CMemoryFile::release()
{
	if (!readOnly) {
		doFree(data);
	}
	data = nullptr;
	size = 0;
	capacity = 0;
	position = 0;
	readOnly = false;
}

void CMemoryFile::Attach(const void* block, int blockSize)
{
	checkBuffer(block, blockSize);
	release();
	// The block is only read: the const is restored by the readOnly flag, which refuses every write.
	data = static_cast<uint8*>(const_cast<void*>(block));
	size = blockSize;
	capacity = blockSize;
	readOnly = true;
}

void CMemoryFile::Reset()
{
	release();
}

void CMemoryFile::reserve(int64 needed)
{
	if (needed <= capacity) {
		return;
	}
	if (needed > INT_MAX) {
		ThrowMemoryException();
	}
	// Grow by half the current size at least, so that a long run of small writes stays linear.
	int64 newCapacity = capacity + capacity / 2;
	if (newCapacity < needed) {
		newCapacity = needed;
	}
	newCapacity = (newCapacity + growBytes - 1) / growBytes * growBytes;
	if (newCapacity > INT_MAX) {
		newCapacity = INT_MAX;
	}
	uint8* newData = static_cast<uint8*>(doAlloc(static_cast<std::size_t>(newCapacity)));
	if (size > 0) {
		std::memcpy(newData, data, static_cast<std::size_t>(size));
	}
	doFree(data);
	data = newData;
	capacity = static_cast<int>(newCapacity);
}

CUnicodeString CMemoryFile::GetFileName() const
{
	return fileName;
}

int CMemoryFile::Read(void* buffer, int count)
{
	checkBuffer(buffer, count);
	if (position >= size || count == 0) {
		return 0;
	}
	const int delivered = count < size - position ? count : size - position;
	std::memcpy(buffer, data + position, static_cast<std::size_t>(delivered));
	position += delivered;
	return delivered;
}

void CMemoryFile::Write(const void* buffer, int count)
{
	checkBuffer(buffer, count);
	if (readOnly) {
		ThrowFileException(FEK_AccessDenied, fileName);
	}
	if (count == 0) {
		return;
	}
	const int64 end = static_cast<int64>(position) + count;
	reserve(end);
	if (position > size) {
		std::memset(data + size, 0, static_cast<std::size_t>(position - size));
	}
	std::memcpy(data + position, buffer, static_cast<std::size_t>(count));
	position = static_cast<int>(end);
	if (position > size) {
		size = position;
	}
}

int64 CMemoryFile::GetPosition() const
{
	return position;
}

int64 CMemoryFile::Seek(int64 offset, TSeekPosition origin)
{
	const int64 target = SeekTarget(offset, origin, position);
	if (target > INT_MAX) {
		ThrowFileException(FEK_BadSeek, fileName);
	}
	position = static_cast<int>(target);
	return position;
}

void CMemoryFile::SetLength(int64 length)
{
	ZOBJ_ASSERT(length >= 0);
	if (readOnly) {
		ThrowFileException(FEK_AccessDenied, fileName);
	}
	reserve(length);
	if (length > size) {
		std::memset(data + size, 0, static_cast<std::size_t>(length - size));
	}
	size = static_cast<int>(length);
	if (position > size) {
		position = size;
	}
}

int64 CMemoryFile::GetLength() const
{
	return size;
}

void CMemoryFile::Abort() {}

void CMemoryFile::Flush() {}

// The contents stay after Close so that a memory file written through an archive can be read afterwards.
void CMemoryFile::Close() {}

// ---------------------------------------------------------------------------------------------------------
// Text files

CUnicodeString DecodeText(const void* bytes, int size)
{
	checkBuffer(bytes, size);
	const uint8* in = static_cast<const uint8*>(bytes);
	int codePage = CP_UTF8_;
	int start = 0;
	if (size >= 2 && in[0] == 0xFF && in[1] == 0xFE) {
		codePage = CP_UTF16LE;
		start = 2;
	} else if (size >= 2 && in[0] == 0xFE && in[1] == 0xFF) {
		codePage = CP_UTF16BE;
		start = 2;
	} else if (size >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) {
		start = 3;
	}
	int length = size - start;
	if (codePage != CP_UTF8_) {
		length &= ~1; // an odd last byte of UTF-16 text is no character
	}
	CUnicodeString text(reinterpret_cast<const char*>(in + start), length, codePage);
	// Zero characters would end the text for every caller that reads it as a C string.
	const int count = text.Length();
	const wchar_t* chars = text.Ptr();
	int firstZero = 0;
	while (firstZero < count && chars[firstZero] != L'\0') {
		firstZero++;
	}
	if (firstZero < count) {
		wchar_t* writable = text.GetBuffer(count);
		for (int i = firstZero; i < count; i++) {
			if (writable[i] == L'\0') {
				writable[i] = L' ';
			}
		}
		text.ReleaseBuffer(count);
	}
	return text;
}

CUnicodeString ReadText(CBaseFile& file)
{
	const int64 left = file.GetLength() - file.GetPosition();
	if (left <= 0) {
		return CUnicodeString();
	}
	if (left > INT_MAX) {
		ThrowMemoryException();
	}
	const int size = static_cast<int>(left);
	uint8* bytes = static_cast<uint8*>(doAlloc(static_cast<std::size_t>(size)));
	CUnicodeString text;
	try {
		const int delivered = file.Read(bytes, size);
		text = DecodeText(bytes, delivered);
	} catch (...) {
		doFree(bytes);
		throw;
	}
	doFree(bytes);
	return text;
}

CUnicodeString ReadText(const CUnicodeString& fileName)
{
	CFile file(fileName, CFile::OpenForReading);
	CUnicodeString text = ReadText(file);
	file.Close();
	return text;
}

} // namespace ZObj
