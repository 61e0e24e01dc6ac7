#pragma once
// The file exception kind of a POSIX error number, shared by the file classes and the file-system calls.

#include <ZObj/Exceptions.h>

#include <cerrno>

namespace ZObj {

inline TFileExceptionKind fileKindOfError(int error)
{
	switch (error) {
	case ENOENT:
		return FEK_FileNotFound;
	case ENOTDIR:
	case ENAMETOOLONG:
	case ELOOP:
		return FEK_BadPath;
	case EMFILE:
	case ENFILE:
		return FEK_TooManyOpenFiles;
	case EACCES:
	case EPERM:
	case EROFS:
	case EISDIR:
	case EBADF:
		return FEK_AccessDenied;
	case EINVAL:
	case ESPIPE:
		return FEK_BadSeek;
	case EIO:
		return FEK_HardIO;
	case ETXTBSY:
	case EBUSY:
		return FEK_SharingViolation;
	case ENOSPC:
	case EDQUOT:
	case EFBIG:
		return FEK_DiskFull;
	default:
		return FEK_Generic;
	}
}

} // namespace ZObj
