// The last error lives in errno (see Corvin.h): POSIX failures and SetLastError meet in one per-thread cell.

#include "Corvin/Corvin.h"

#include <cerrno>

namespace {

// Bit 29 marks application-defined codes; errno values without a Windows code carry it.
const DWORD ForeignErrnoFlag = 0x20000000u;
// An errno value no system call produces: the code is then held in ExtraLastError.
const int ExtraCodeErrno = 0x7FFFFF00;

thread_local DWORD ExtraLastError = 0;

struct CErrnoCode {
	int errorNumber;
	DWORD code;
};

// The first entry for a code is the errno that SetLastError stores for it.
const CErrnoCode ErrnoCodes[] = {
	{ENOENT, 2},  {ENOTDIR, 3},	   {EMFILE, 4},		  {ENFILE, 4},		{EACCES, 5},   {EPERM, 5},
	{EBADF, 6},	  {ENOMEM, 8},	   {EXDEV, 17},		  {EROFS, 19},		{ENOTSUP, 50}, {ENOSYS, 50},
	{EEXIST, 80}, {EINVAL, 87},	   {ENOSPC, 112},	  {ENOTEMPTY, 145}, {EBUSY, 170},  {ENAMETOOLONG, 206},
	{EIO, 1117},  {EDEADLK, 1131}, {ETIMEDOUT, 1460},
};

} // namespace

extern "C" {

CORVIN_API DWORD CorvinErrnoToLastError(int errorNumber)
{
	if (errorNumber == 0) {
		return 0;
	}
	for (const CErrnoCode& entry : ErrnoCodes) {
		if (entry.errorNumber == errorNumber) {
			return entry.code;
		}
	}
	return ForeignErrnoFlag | static_cast<DWORD>(errorNumber);
}

CORVIN_API DWORD GetLastError(void)
{
	const int errorNumber = errno;
	if (errorNumber == ExtraCodeErrno) {
		return ExtraLastError;
	}
	return CorvinErrnoToLastError(errorNumber);
}

CORVIN_API void SetLastError(DWORD code)
{
	if (code == 0) {
		errno = 0;
		return;
	}
	for (const CErrnoCode& entry : ErrnoCodes) {
		if (entry.code == code) {
			errno = entry.errorNumber;
			return;
		}
	}
	if ((code & ForeignErrnoFlag) != 0 && (code & ~ForeignErrnoFlag) != 0 &&
		(code & ~ForeignErrnoFlag) < static_cast<DWORD>(ExtraCodeErrno) &&
		CorvinErrnoToLastError(static_cast<int>(code & ~ForeignErrnoFlag)) == code) {
		errno = static_cast<int>(code & ~ForeignErrnoFlag);
		return;
	}
	ExtraLastError = code;
	errno = ExtraCodeErrno;
}

} // extern "C"
