#pragma once
// Errors are thrown as pointers to CException objects: `throw CException*`. The catcher tests the kind,
// reads the text and releases the object exactly once with Delete(). Exception objects (and their texts)
// live on the process heap, never on the thread's current memory manager, so they survive the unwinding
// of a call whose manager goes away.

#include "Message.h"
#include "UnicodeString.h"

namespace ZObj {

enum TExceptionKind {
	EK_Memory,	 // out of memory
	EK_User,	 // the caller asked to stop
	EK_Internal, // a broken invariant inside the code
	EK_Check,	 // bad input detected at a boundary; carries a message identifier
	EK_File,	 // file errors; carries a CFileException kind
	EK_LastError // a system call failed; carries the system code
};

class ZOBJ_API CException {
public:
	virtual ~CException();
	TExceptionKind Kind() const { return kind; }
	const CUnicodeString& Text() const { return text; }
	// Releases the object; call once per caught exception.
	void Delete();
	// Makes Delete a no-op: for the preallocated exception the foundation raises when even a new exception
	// object cannot be allocated.
	void MarkShared() { shared = true; }

	// Objects are created on the process heap whatever manager is current.
	static void* operator new(std::size_t size);
	static void operator delete(void* block);

protected:
	CException(TExceptionKind kind, const CUnicodeString& text);

private:
	TExceptionKind kind;
	bool shared;
	CUnicodeString text;
};

class ZOBJ_API CMemoryException : public CException {
public:
	CMemoryException();
};

class ZOBJ_API CUserException : public CException {
public:
	CUserException();
};

class ZOBJ_API CInternalError : public CException {
public:
	CInternalError(int type, const CUnicodeString& text, const char* sourceFile, int line, int code);
	int Type() const { return type; }
	const char* SourceFile() const { return sourceFile; }
	int Line() const { return line; }
	int Code() const { return code; }

private:
	int type;
	const char* sourceFile; // a string literal (__FILE__)
	int line;
	int code;
};

class ZOBJ_API CCheckException : public CException {
public:
	CCheckException(const CMessage& message, const CUnicodeString& text);
	const CMessage& Message() const { return message; }

private:
	CMessage message;
};

enum TFileExceptionKind {
	FEK_None = 0,
	FEK_Generic = 1,
	FEK_FileNotFound = 2,
	FEK_BadPath = 3,
	FEK_TooManyOpenFiles = 4,
	FEK_AccessDenied = 5,
	FEK_InvalidFile = 6,
	FEK_RemoveCurrentDir = 7,
	FEK_DirectoryFull = 8,
	FEK_BadSeek = 9,
	FEK_HardIO = 10,
	FEK_SharingViolation = 11,
	FEK_LockViolation = 12,
	FEK_DiskFull = 13,
	FEK_EndOfFile = 14
};

class ZOBJ_API CFileException : public CException {
public:
	CFileException(TFileExceptionKind fileKind, const CUnicodeString& fileName, int systemCode);
	TFileExceptionKind FileKind() const { return fileKind; }
	const CUnicodeString& FileName() const { return fileName; }
	int SystemCode() const { return systemCode; }

private:
	TFileExceptionKind fileKind;
	CUnicodeString fileName;
	int systemCode;
};

class ZOBJ_API CLastErrorException : public CException {
public:
	explicit CLastErrorException(int systemCode);
	int SystemCode() const { return systemCode; }

private:
	int systemCode;
};

// Raisers. `text` of GenerateCheck may hold "%1" and "%2", replaced by the two parameters.
[[noreturn]] ZOBJ_API void GenerateInternalError(int type, const wchar_t* text1, const wchar_t* text2,
												 const char* sourceFile, int line, int code);
[[noreturn]] ZOBJ_API void GenerateCheck(const CMessage& message, const wchar_t* text = L"",
										 const wchar_t* param1 = L"", const wchar_t* param2 = L"");
[[noreturn]] ZOBJ_API void GenerateCheckLastError(int systemCode);
[[noreturn]] ZOBJ_API void ThrowMemoryException();
[[noreturn]] ZOBJ_API void ThrowUserException();
[[noreturn]] ZOBJ_API void ThrowFileException(TFileExceptionKind kind, const CUnicodeString& fileName,
											  int systemCode = 0);
// Reports a caught exception (trace output); the caller still owns and deletes it.
ZOBJ_API void Warning(const CException* exception);

} // namespace ZObj

// Raises an internal error at the current source line.
#define ZOBJ_INTERNAL_ERROR() ::ZObj::GenerateInternalError(0, L"", L"", __FILE__, __LINE__, 0)
// Raises an internal error at the current source line with a text saying what went wrong and a value that
// tells the cases apart.
#define ZOBJ_INTERNAL_ERROR_TEXT(text, value) ::ZObj::GenerateInternalError(0, text, L"", __FILE__, __LINE__, value)
// Raises an internal error at the current source line when the condition does not hold.
#define ZOBJ_ASSERT(condition)                                                                                         \
	do {                                                                                                               \
		if (!(condition))                                                                                              \
			::ZObj::GenerateInternalError(0, L"" #condition, L"", __FILE__, __LINE__, 0);                              \
	} while (0)
