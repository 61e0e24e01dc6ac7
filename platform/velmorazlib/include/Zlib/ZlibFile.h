#pragma once
// A zlib stream (RFC 1950) over another file: writing deflates into it, reading inflates from it.

#include "Zlib/ZlibApi.h"

#include <ZObj/File.h>

namespace Zlib {

// Reading accepts zlib streams and also gzip ones; a stream that is damaged or ends early raises the
// check error "ERR_BAD_ARCHIVE". Writing produces a zlib stream that Close finishes. The inner file stays
// the caller's and must outlive the stream.
class VELMORAZLIB_API CZlibFile : public ZObj::CBaseFile {
public:
	enum TDirection { D_Read = 0, D_Write = 1 };

	// bufferSize: bytes moved to and from the inner file at a time.
	explicit CZlibFile(int bufferSize = DefaultBufferSize);
	~CZlibFile() override;

	// Starts a stream at the inner file's current position.
	void Open(ZObj::CBaseFile& file, int direction);
	bool IsOpen() const { return inner != nullptr; }

	ZObj::CUnicodeString GetFileName() const override;
	int Read(void* buffer, int count) override;
	void Write(const void* buffer, int count) override;
	// Uncompressed bytes read or written so far.
	ZObj::int64 GetPosition() const override;
	// Reading only: forward by inflating, backward by starting the stream again.
	ZObj::int64 Seek(ZObj::int64 offset, TSeekPosition origin) override;
	void SetLength(ZObj::int64 length) override;
	// Reading: the whole uncompressed length, found (and the stream checked to its end) on first demand.
	// Writing: the bytes written so far.
	ZObj::int64 GetLength() const override;
	void Abort() override;
	void Flush() override;
	// Writing: finishes the stream into the inner file.
	void Close() override;

	static constexpr int DefaultBufferSize = 4096;

private:
	struct CState;
	int bufferSize;
	ZObj::CBaseFile* inner;
	int direction;
	CState* state;
	mutable ZObj::int64 length; // -1 until known

	void restart();
	void finishWriting();
	void release();
};

} // namespace Zlib
