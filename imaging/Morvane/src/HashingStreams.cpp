#include "Morvane/src/HashAlgorithm.h"

#include <ZObj/Archive.h>

namespace Morvane {

namespace {

// Bulk feeding reads files in blocks of this size.
const int FeedBlockSize = 65536;
// Buffer of the archive that serialises an object into the hash.
const int ObjectArchiveBuffer = 4096;

} // namespace

CHashAlgorithm::~CHashAlgorithm() = default;

void CHashAlgorithm::AddFile(const ZObj::CUnicodeString& path)
{
	ZObj::CFile file(path, ZObj::CFile::OpenForReading);
	AddFileData(&file);
	file.Close();
}

void CHashAlgorithm::AddFileData(ZObj::CBaseFile* file)
{
	ZOBJ_ASSERT(file != nullptr);
	CHashingFile hashing(this, file);
	ZObj::CArray<ZObj::uint8> buffer;
	buffer.SetSize(FeedBlockSize);
	while (hashing.Read(buffer.GetPtr(), FeedBlockSize) == FeedBlockSize) {
	}
}

void CHashAlgorithm::AddObject(ZObj::IObject* object)
{
	ZOBJ_ASSERT(object != nullptr);
	CHashingFile hashing(this, nullptr);
	ZObj::CArchive archive(&hashing, ZObj::CArchive::D_Store, ObjectArchiveBuffer);
	object->Serialize(archive);
	archive.Close();
}

CHashingFile::CHashingFile(CHashAlgorithm* _hash, ZObj::CBaseFile* _file) : hash(_hash), file(_file)
{
	ZOBJ_ASSERT(hash != nullptr);
}

CHashingFile::~CHashingFile() = default;

ZObj::CBaseFile& CHashingFile::innerFile() const
{
	ZOBJ_ASSERT(file != nullptr);
	return *file;
}

ZObj::CUnicodeString CHashingFile::GetFileName() const
{
	return file != nullptr ? file->GetFileName() : ZObj::CUnicodeString(L"CHashingFile");
}

int CHashingFile::Read(void* data, int length)
{
	ZOBJ_ASSERT(length >= 0 && (data != nullptr || length == 0));
	if (file == nullptr) {
		return 0;
	}
	const int read = file->Read(data, length);
	hash->AddData(data, read);
	return read;
}

void CHashingFile::Write(const void* data, int length)
{
	ZOBJ_ASSERT(length >= 0 && (data != nullptr || length == 0));
	hash->AddData(data, length);
	if (file != nullptr) {
		file->Write(data, length);
	}
}

ZObj::int64 CHashingFile::GetPosition() const
{
	return innerFile().GetPosition();
}

ZObj::int64 CHashingFile::Seek(ZObj::int64 offset, TSeekPosition from)
{
	return innerFile().Seek(offset, from);
}

void CHashingFile::SetLength(ZObj::int64 length)
{
	innerFile().SetLength(length);
}

ZObj::int64 CHashingFile::GetLength() const
{
	return innerFile().GetLength();
}

void CHashingFile::Abort()
{
	if (file != nullptr) {
		file->Abort();
	}
}

void CHashingFile::Flush()
{
	if (file != nullptr) {
		file->Flush();
	}
}

void CHashingFile::Close()
{
	if (file != nullptr) {
		file->Close();
	}
}

} // namespace Morvane
