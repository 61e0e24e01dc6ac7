#pragma once
// Memory mapping of a file. Views are windows of the mapped length at any byte offset (the page
// alignment is handled inside); a view outside the mapped length is refused before anything is mapped.

#include "File.h"

#include <mutex>
#include <vector>

namespace ZObj {

class ZOBJ_API CFileMapping {
public:
	enum TMappingMode { MM_ReadOnly = 0, MM_ReadWrite = 1 };

	// Read-only: opens an existing file; `length` -1 maps the whole file, another length must not exceed the
	// file (FEK_EndOfFile otherwise). Read-write: opens or creates the file and grows it to `length` when
	// it is shorter; -1 keeps its length. Errors of the file are its CFileException objects.
	CFileMapping(const CUnicodeString& fileName, TMappingMode mode, int64 length = -1);
	// Unmaps every view still open and closes the file.
	~CFileMapping();
	CFileMapping(const CFileMapping&) = delete;
	CFileMapping& operator=(const CFileMapping&) = delete;

	TMappingMode Mode() const { return mode; }
	int64 GetLength() const { return length; }
	const CFile& GetFile() const { return file; }

	// A view of `size` bytes at `offset`. A range outside 0..GetLength() is FEK_EndOfFile; a size below 1
	// is an internal error. GetWriteView needs the read-write mode.
	const uint8* GetReadView(int64 offset, int64 size);
	uint8* GetWriteView(int64 offset, int64 size);
	// Unmaps a view returned by GetReadView or GetWriteView; any other pointer is an internal error.
	void CloseView(const void* view);
	// Writes the changes of every open view through to the file.
	void Flush();

private:
	struct CView {
		void* base;		   // page-aligned start of the system mapping
		std::size_t bytes; // length of the system mapping
		const uint8* view; // the pointer handed out
	};

	CFile file;
	TMappingMode mode;
	int64 length;
	std::mutex lock;
	std::vector<CView> views;

	uint8* mapView(int64 offset, int64 size, bool writable);
};

// The name callers of mappings use for the class.
typedef CFileMapping CMapping;

} // namespace ZObj
