#pragma once
// Files: the abstract file every reader and writer of the system works on, the operating-system file and
// the in-memory file.
//
// Errors of the operating system are CFileException objects (ThrowFileException) carrying the file name:
// FEK_FileNotFound (2) for a missing file, FEK_AccessDenied (5), FEK_BadSeek (9) for a position before
// the start, FEK_EndOfFile (14) where a file must deliver bytes it does not have. Misuse (a null buffer,
// a negative count, an operation on a closed file) is an internal error.

#include "Exceptions.h"

namespace ZObj {

// The abstract file. The order of the virtual operations is part of the contract: other libraries derive
// their own files from it.
class ZOBJ_API CBaseFile {
public:
	enum TSeekPosition { SP_Begin = 0, SP_Current = 1, SP_End = 2 };

	CBaseFile() = default;
	CBaseFile(const CBaseFile&) = delete;
	CBaseFile& operator=(const CBaseFile&) = delete;
	virtual ~CBaseFile();

	virtual CUnicodeString GetFileName() const = 0;
	// Reads up to `count` bytes; returns the number delivered, 0 at the end of the file.
	virtual int Read(void* buffer, int count) = 0;
	// Writes all `count` bytes or raises.
	virtual void Write(const void* buffer, int count) = 0;
	virtual int64 GetPosition() const = 0;
	// Moves the position; returns the new position. A target before the start is FEK_BadSeek.
	virtual int64 Seek(int64 offset, TSeekPosition origin) = 0;
	virtual void SetLength(int64 length) = 0;
	virtual int64 GetLength() const = 0;
	// Closes without reporting errors (used while unwinding).
	virtual void Abort() = 0;
	virtual void Flush() = 0;
	virtual void Close() = 0;
	// True when the position equals the length.
	virtual bool IsEndOfFile() const;

	int64 SeekToBegin() { return Seek(0, SP_Begin); }
	int64 SeekToEnd() { return Seek(0, SP_End); }
	// Reads exactly `count` bytes; fewer available is FEK_EndOfFile.
	void ReadExactly(void* buffer, int count);

protected:
	// The position a Seek aims at: `offset` from the start, from `current` or from GetLength() (asked only
	// for SP_End). A target before the start, or beyond the 64-bit range, is FEK_BadSeek.
	int64 SeekTarget(int64 offset, TSeekPosition origin, int64 current) const;
};

// A file of the operating system.
class ZOBJ_API CFile : public CBaseFile {
public:
	// Open flags. The sharing bits are accepted for callers written against sharing-aware systems and have
	// no effect here: POSIX files are not locked against other openers.
	enum TOpenFlags {
		OF_Read = 0x0001,
		OF_Write = 0x0002,
		OF_ReadWrite = OF_Read | OF_Write,
		OF_ShareExclusive = 0x0010,
		OF_ShareDenyWrite = 0x0020,
		// Creates the file, replacing the contents of an existing one.
		OF_Create = 0x1000,
		// Creates the file when it is missing and keeps the contents of an existing one.
		OF_OpenAlways = 0x2000
	};
	// The flag sets callers pass most: read an existing file (0x21), create for writing (0x1032), create
	// for reading and writing (0x1023).
	static const int OpenForReading = OF_Read | OF_ShareDenyWrite;
	static const int CreateForWriting = OF_Create | OF_ShareDenyWrite | OF_ShareExclusive | OF_Write;
	static const int CreateForReadWrite = OF_Create | OF_ShareDenyWrite | OF_ReadWrite;

	CFile();
	CFile(const CUnicodeString& fileName, int openFlags);
	~CFile() override;

	// Opens a file; the object must be closed. Without OF_Write the file is opened for reading.
	void Open(const CUnicodeString& fileName, int openFlags);
	bool IsOpen() const { return handle >= 0; }
	const CUnicodeString& UnicodeName() const { return fileName; }
	// The descriptor of the operating system, -1 when closed.
	int Handle() const { return handle; }

	CUnicodeString GetFileName() const override;
	int Read(void* buffer, int count) override;
	void Write(const void* buffer, int count) override;
	int64 GetPosition() const override;
	int64 Seek(int64 offset, TSeekPosition origin) override;
	void SetLength(int64 length) override;
	int64 GetLength() const override;
	void Abort() override;
	// Writes the file's data through to the storage device.
	void Flush() override;
	void Close() override;

private:
	int handle;
	CUnicodeString fileName;

	void checkOpen() const;
	[[noreturn]] void throwError(int error) const;
};

// A file in memory. It either owns a growable block (grown in steps of at least `growBytes`) or reads a
// caller's block in place without copying it, never writing into it and never freeing it. Sizes are
// limited to 2^31 - 1 bytes. Seeking past the end is allowed; a write there fills the gap with zeros.
class ZOBJ_API CMemoryFile : public CBaseFile {
public:
	static const int DefaultGrowBytes = 1024;

	explicit CMemoryFile(int growBytes = DefaultGrowBytes);
	// Reads the caller's block in place; writes are refused with FEK_AccessDenied.
	CMemoryFile(const void* data, int size);
	~CMemoryFile() override;

	// Drops the current contents and reads the caller's block in place from position 0.
	void Attach(const void* data, int size);
	// Drops the contents and returns to an empty, owned, growable file.
	void Reset();
	void SetFileName(const CUnicodeString& name) { fileName = name; }

	// The bytes of the file (GetLength() of them); valid until the next write or reset.
	const uint8* GetData() const { return data; }
	int GetSize() const { return size; }
	bool IsReadOnly() const { return readOnly; }

	CUnicodeString GetFileName() const override;
	int Read(void* buffer, int count) override;
	void Write(const void* buffer, int count) override;
	int64 GetPosition() const override;
	int64 Seek(int64 offset, TSeekPosition origin) override;
	void SetLength(int64 length) override;
	int64 GetLength() const override;
	void Abort() override;
	void Flush() override;
	void Close() override;

private:
	uint8* data;
	int size;
	int capacity;
	int position;
	int growBytes;
	bool readOnly;
	CUnicodeString fileName;

	void release();
	void reserve(int64 needed);
};

// The whole text of a file: UTF-8 with or without a byte-order mark, or UTF-16 in either byte order with
// its byte-order mark. Zero characters become spaces. The file version reads from the current position.
ZOBJ_API CUnicodeString ReadText(CBaseFile& file);
ZOBJ_API CUnicodeString ReadText(const CUnicodeString& fileName);
// Decodes the bytes of a text file by the rules of ReadText.
ZOBJ_API CUnicodeString DecodeText(const void* bytes, int size);

} // namespace ZObj
