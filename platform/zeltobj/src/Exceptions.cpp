// Exception objects and the raisers. Objects and texts are built on the process heap: the current manager
// may be the one that just failed, or may be released while the exception unwinds through its owner.

#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>
#include <ZObj/Module.h>
#include <ZObj/Trace.h>

#include <cstdlib>
#include <new>

namespace ZObj {

namespace {

// A deep copy built on the process heap, so the exception shares no buffer with the caller's manager.
CUnicodeString onProcessHeap(const CUnicodeString& text)
{
	CMemoryManagerSwitcher processHeap(nullptr);
	return CUnicodeString(text.Ptr(), text.Length());
}

CUnicodeString fromUtf8(const char* text)
{
	int length = 0;
	while (text[length] != 0) {
		length++;
	}
	return CUnicodeString(text, length, CP_UTF8_);
}

const char* baseName(const char* path)
{
	const char* result = path;
	for (const char* p = path; *p != 0; p++) {
		if (*p == '/' || *p == '\\') {
			result = p + 1;
		}
	}
	return result;
}

const wchar_t* orEmpty(const wchar_t* text)
{
	return text != nullptr ? text : L"";
}

// An error raised while a library's static objects are built is remembered for the loader's entry code.
[[noreturn]] void raise(CException* exception)
{
	if (IsInsideStaticPart()) {
		SetStaticPartError();
	}
	throw exception;
}

const wchar_t* fileKindText(TFileExceptionKind kind)
{
	switch (kind) {
	case FEK_None:
		return L"No error";
	case FEK_Generic:
		return L"File error";
	case FEK_FileNotFound:
		return L"File not found";
	case FEK_BadPath:
		return L"Bad path";
	case FEK_TooManyOpenFiles:
		return L"Too many open files";
	case FEK_AccessDenied:
		return L"Access denied";
	case FEK_InvalidFile:
		return L"Invalid file";
	case FEK_RemoveCurrentDir:
		return L"Cannot remove the current directory";
	case FEK_DirectoryFull:
		return L"Directory full";
	case FEK_BadSeek:
		return L"Bad seek";
	case FEK_HardIO:
		return L"Hardware input/output error";
	case FEK_SharingViolation:
		return L"Sharing violation";
	case FEK_LockViolation:
		return L"Lock violation";
	case FEK_DiskFull:
		return L"Disk full";
	case FEK_EndOfFile:
		return L"Attempt to read past the end of file";
	}
	return L"File error";
}

// The memory exception of last resort, for when the heap cannot even hold a new exception object. It is
// shared and never deleted.
thread_local bool raisingMemoryException = false;
thread_local bool buildingFallback = false;
CMemoryException* fallbackMemoryException()
{
	if (buildingFallback) {
		// The process heap failed before the last resort existed: there is nothing left to raise.
		std::abort();
	}
	static CMemoryException* const instance = [] {
		buildingFallback = true;
		CMemoryManagerSwitcher processHeap(nullptr);
		void* place = std::malloc(sizeof(CMemoryException));
		if (place == nullptr) {
			std::abort();
		}
		CMemoryException* exception = ::new (place) CMemoryException();
		exception->MarkShared();
		buildingFallback = false;
		return exception;
	}();
	return instance;
}

// A fixed text built on the process heap, so not even the temporary touches the current manager.
CUnicodeString processHeapText(const wchar_t* text)
{
	CMemoryManagerSwitcher processHeap(nullptr);
	return CUnicodeString(text);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Exception objects

CException::CException(TExceptionKind kind_, const CUnicodeString& text_)
	: kind(kind_), shared(false), text(onProcessHeap(text_))
{}

CException::~CException() {}

void CException::Delete()
{
	if (!shared) {
		delete this;
	}
}

void* CException::operator new(std::size_t size)
{
	return doAllocOn(ProcessHeap(), size);
}

void CException::operator delete(void* block)
{
	doFree(block);
}

CMemoryException::CMemoryException() : CException(EK_Memory, processHeapText(L"Not enough memory.")) {}

CUserException::CUserException() : CException(EK_User, processHeapText(L"Operation terminated by user.")) {}

namespace {
CUnicodeString internalErrorText(const CUnicodeString& text, const char* sourceFile, int line)
{
	CMemoryManagerSwitcher processHeap(nullptr);
	CUnicodeString result(L"Internal program error");
	if (!text.IsEmpty()) {
		result.Append(L": ", 2);
		result.Append(text);
	}
	result.Append(L" (", 2);
	result.Append(fromUtf8(sourceFile != nullptr ? baseName(sourceFile) : "unknown file"));
	result.Append(L", line ", 7);
	result.Append(UnicodeStr(line));
	result.Append(L").", 2);
	return result;
}
} // namespace

CInternalError::CInternalError(int type_, const CUnicodeString& text, const char* sourceFile_, int line_, int code_)
	: CException(EK_Internal, internalErrorText(text, sourceFile_, line_)), type(type_),
	  sourceFile(sourceFile_ != nullptr ? sourceFile_ : ""), line(line_), code(code_)
{}

CCheckException::CCheckException(const CMessage& message_, const CUnicodeString& text)
	: CException(EK_Check, text), message(message_)
{}

namespace {
CUnicodeString fileErrorText(TFileExceptionKind kind, const CUnicodeString& fileName)
{
	CMemoryManagerSwitcher processHeap(nullptr);
	CUnicodeString result(fileKindText(kind));
	if (!fileName.IsEmpty()) {
		result.Append(L": ", 2);
		result.Append(fileName);
	}
	result.Append(L'.');
	return result;
}

CUnicodeString lastErrorText(int systemCode)
{
	CMemoryManagerSwitcher processHeap(nullptr);
	CUnicodeString result(L"System error ");
	result.Append(UnicodeStr(systemCode));
	result.Append(L'.');
	return result;
}
} // namespace

CFileException::CFileException(TFileExceptionKind fileKind_, const CUnicodeString& fileName_, int systemCode_)
	: CException(EK_File, fileErrorText(fileKind_, fileName_)), fileKind(fileKind_), fileName(onProcessHeap(fileName_)),
	  systemCode(systemCode_)
{}

CLastErrorException::CLastErrorException(int systemCode_)
	: CException(EK_LastError, lastErrorText(systemCode_)), systemCode(systemCode_)
{}

// ---------------------------------------------------------------------------------------------------------
// Raisers

void GenerateInternalError(int type, const wchar_t* text1, const wchar_t* text2, const char* sourceFile, int line,
						   int code)
{
	CException* exception;
	{
		CMemoryManagerSwitcher processHeap(nullptr);
		CUnicodeString text(orEmpty(text1));
		const wchar_t* second = orEmpty(text2);
		if (second[0] != 0) {
			if (!text.IsEmpty()) {
				text.Append(L' ');
			}
			text.Append(CUnicodeString(second));
		}
		exception = new CInternalError(type, text, sourceFile, line, code);
	}
	raise(exception);
}

void GenerateCheck(const CMessage& message, const wchar_t* text, const wchar_t* param1, const wchar_t* param2)
{
	CException* exception;
	{
		CMemoryManagerSwitcher processHeap(nullptr);
		// One pass, so a parameter that itself holds "%1" or "%2" is kept as it is.
		const wchar_t* params[2] = {orEmpty(param1), orEmpty(param2)};
		const wchar_t* source = orEmpty(text);
		CUnicodeString result;
		int runStart = 0;
		int i = 0;
		for (; source[i] != 0; i++) {
			if (source[i] == L'%' && (source[i + 1] == L'1' || source[i + 1] == L'2')) {
				result.Append(source + runStart, i - runStart);
				result.Append(CUnicodeString(params[source[i + 1] - L'1']));
				i++;
				runStart = i + 1;
			}
		}
		result.Append(source + runStart, i - runStart);
		exception = new CCheckException(message, result);
	}
	raise(exception);
}

void GenerateCheckLastError(int systemCode)
{
	CException* exception;
	{
		CMemoryManagerSwitcher processHeap(nullptr);
		exception = new CLastErrorException(systemCode);
	}
	raise(exception);
}

void ThrowMemoryException()
{
	if (raisingMemoryException) {
		// Building the exception itself ran out of memory.
		raise(fallbackMemoryException());
	}
	CException* exception;
	raisingMemoryException = true;
	try {
		fallbackMemoryException();
		CMemoryManagerSwitcher processHeap(nullptr);
		exception = new CMemoryException();
	} catch (CException* failure) {
		failure->Delete();
		exception = fallbackMemoryException();
	}
	raisingMemoryException = false;
	raise(exception);
}

void ThrowUserException()
{
	CException* exception;
	{
		CMemoryManagerSwitcher processHeap(nullptr);
		exception = new CUserException();
	}
	raise(exception);
}

void ThrowFileException(TFileExceptionKind kind, const CUnicodeString& fileName, int systemCode)
{
	CException* exception;
	{
		CMemoryManagerSwitcher processHeap(nullptr);
		exception = new CFileException(kind, fileName, systemCode);
	}
	raise(exception);
}

void Warning(const CException* exception)
{
	if (exception == nullptr) {
		return;
	}
	CMemoryManagerSwitcher processHeap(nullptr);
	Trace(L"Warning: %s\n", exception->Text().Ptr());
}

} // namespace ZObj
