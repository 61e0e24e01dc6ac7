#include <Image/ImageFiles.h>

#include <Corvin/Corvin.h>
#include <ZObj/FileSystem.h>

namespace Image {

using ZObj::CUnicodeString;
using ZObj::int64;

namespace {

int64 seekTarget(const ZObj::CBaseFile& file, int64 offset, int origin)
{
	switch (origin) {
	case ZObj::CBaseFile::SP_Begin:
		return offset;
	case ZObj::CBaseFile::SP_Current:
		return file.GetPosition() + offset;
	case ZObj::CBaseFile::SP_End:
		return file.GetLength() + offset;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of origin", 0);
	}
}

} // namespace

bool IsSeekTargetInside(const ZObj::CBaseFile& file, int64 offset, int origin)
{
	const int64 target = seekTarget(file, offset, origin);
	return target >= 0 && target < file.GetLength();
}

void CheckedSeek(ZObj::CBaseFile& file, int64 offset, int origin)
{
	if (!IsSeekTargetInside(file, offset, origin)) {
		ZObj::GenerateCheck(ZObj::CMessage("ERR_IMAGE_INVALID_IMAGE_FILE"), L"Invalid image file: %1",
							file.GetFileName().Ptr());
	}
	file.Seek(offset, static_cast<ZObj::CBaseFile::TSeekPosition>(origin));
}

void MakeTempFileName(CUnicodeString& result, const CUnicodeString& folder, const CUnicodeString& extension)
{
	GUID guid;
	const HRESULT code = CoCreateGuid(&guid);
	if (code == E_OUTOFMEMORY) {
		ZObj::ThrowMemoryException();
	}
	if (code != S_OK) {
		ZObj::GenerateCheckLastError(static_cast<int>(code & 0xFFFF));
	}
	CUnicodeString name = CUnicodeString::Format(
		L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3, guid.Data4[0],
		guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
	if (!extension.IsEmpty()) {
		name = name + L"." + extension;
	}
	result = folder.IsEmpty() ? name : ZObj::FileSystem::Merge(folder, name);
}

} // namespace Image
