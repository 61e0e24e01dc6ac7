#pragma once
// Byte-stream hashes of the support library and the hashing file through which whole files and the
// serialised form of objects are fed to them.

#include "Morvane/src/MorvaneApi.h"

#include <ZObj/Array.h>
#include <ZObj/File.h>
#include <ZObj/Object.h>

namespace Morvane {

// A hash over a message that grows by AddData. Reading the digest never disturbs the running state, so
// a caller may read it, add more data and read it again.
class MORVANE_API CHashAlgorithm {
public:
	virtual ~CHashAlgorithm();

	// Appends bytes to the message; a negative length, or null data with a length, is an internal error.
	virtual void AddData(const void* data, int length) = 0;
	// Replaces the array's contents by the digest of the message so far.
	virtual void GetHash(ZObj::CArray<ZObj::uint8>& hash) const = 0;
	// Starts a new, empty message.
	virtual void Reset() = 0;

	// Hashes the whole named file.
	void AddFile(const ZObj::CUnicodeString& path);
	// Hashes the rest of an open file from its current position; the file stays open.
	void AddFileData(ZObj::CBaseFile* file);
	// Hashes the bytes the object writes when serialised into an archive.
	void AddObject(ZObj::IObject* object);
};

// Feeds every byte that passes through it to a hash; with no inner file it is a pure hashing sink. The
// hash and the inner file are the caller's and must outlive the wrapper.
class MORVANE_API CHashingFile : public ZObj::CBaseFile {
public:
	CHashingFile(CHashAlgorithm* hash, ZObj::CBaseFile* file);
	~CHashingFile() override;

	ZObj::CUnicodeString GetFileName() const override;
	int Read(void* data, int length) override;
	void Write(const void* data, int length) override;
	ZObj::int64 GetPosition() const override;
	ZObj::int64 Seek(ZObj::int64 offset, TSeekPosition from) override;
	void SetLength(ZObj::int64 length) override;
	ZObj::int64 GetLength() const override;
	void Abort() override;
	void Flush() override;
	void Close() override;

private:
	CHashAlgorithm* hash;
	ZObj::CBaseFile* file;

	ZObj::CBaseFile& innerFile() const;
};

} // namespace Morvane
