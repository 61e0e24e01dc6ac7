#include "Zlib/ZlibFile.h"

#include <ZObj/Memory.h>

#include <ZObj/Message.h>

#include <zlib.h>

#include <climits>
#include <cstring>
#include <new>

namespace Zlib {

namespace {

// zlib window of 2^15 bytes; adding 32 lets inflate accept a gzip header as well as a zlib one.
const int ZlibWindowBits = 15;
const int AutoHeaderWindowBits = ZlibWindowBits + 32;
// Bytes inflated at a time while skipping or measuring.
const int SkipChunk = 16384;

[[noreturn]] void raiseDamaged(const ZObj::CUnicodeString& fileName, const char* reason)
{
	ZObj::GenerateCheck(ZObj::MsgBadArchive(), L"Damaged compressed data in %1: %2", fileName.Ptr(),
						ZObj::CUnicodeString(reason, static_cast<int>(std::strlen(reason)), ZObj::CP_UTF8_).Ptr());
}

// Inflates from the inner file; used both by the stream itself and by the length measurement.
class CInflater {
public:
	CInflater(ZObj::CBaseFile& file, int bufferSize) : file(file), bufferSize(bufferSize), input(nullptr), ended(false)
	{
		std::memset(&stream, 0, sizeof(stream));
		input = static_cast<unsigned char*>(ZObj::doAlloc(static_cast<std::size_t>(bufferSize)));
		if (inflateInit2(&stream, AutoHeaderWindowBits) != Z_OK) {
			ZObj::doFree(input);
			ZObj::ThrowMemoryException();
		}
	}
	~CInflater()
	{
		inflateEnd(&stream);
		ZObj::doFree(input);
	}
	CInflater(const CInflater&) = delete;
	CInflater& operator=(const CInflater&) = delete;

	// Up to `count` bytes; 0 only at the end of the stream.
	int Read(void* buffer, int count)
	{
		if (ended || count == 0) {
			return 0;
		}
		stream.next_out = static_cast<unsigned char*>(buffer);
		stream.avail_out = static_cast<uInt>(count);
		while (stream.avail_out > 0 && !ended) {
			if (stream.avail_in == 0) {
				const int read = file.Read(input, bufferSize);
				if (read <= 0) {
					raiseDamaged(file.GetFileName(), "the stream ends early");
				}
				stream.next_in = input;
				stream.avail_in = static_cast<uInt>(read);
			}
			const int result = inflate(&stream, Z_NO_FLUSH);
			if (result == Z_STREAM_END) {
				ended = true;
			} else if (result == Z_MEM_ERROR) {
				ZObj::ThrowMemoryException();
			} else if (result != Z_OK && result != Z_BUF_ERROR) {
				raiseDamaged(file.GetFileName(), stream.msg != nullptr ? stream.msg : "bad data");
			}
		}
		return count - static_cast<int>(stream.avail_out);
	}

private:
	ZObj::CBaseFile& file;
	int bufferSize;
	unsigned char* input;
	z_stream stream;
	bool ended;
};

class CDeflater {
public:
	CDeflater(ZObj::CBaseFile& file, int bufferSize) : file(file), bufferSize(bufferSize), output(nullptr)
	{
		std::memset(&stream, 0, sizeof(stream));
		output = static_cast<unsigned char*>(ZObj::doAlloc(static_cast<std::size_t>(bufferSize)));
		if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
			ZObj::doFree(output);
			ZObj::ThrowMemoryException();
		}
	}
	~CDeflater()
	{
		deflateEnd(&stream);
		ZObj::doFree(output);
	}
	CDeflater(const CDeflater&) = delete;
	CDeflater& operator=(const CDeflater&) = delete;

	void Write(const void* data, int count) { run(data, count, Z_NO_FLUSH); }
	void Finish() { run(nullptr, 0, Z_FINISH); }

private:
	ZObj::CBaseFile& file;
	int bufferSize;
	unsigned char* output;
	z_stream stream;

	void run(const void* data, int count, int flush)
	{
		stream.next_in = static_cast<unsigned char*>(const_cast<void*>(data));
		stream.avail_in = static_cast<uInt>(count);
		for (;;) {
			stream.next_out = output;
			stream.avail_out = static_cast<uInt>(bufferSize);
			const int result = deflate(&stream, flush);
			ZOBJ_ASSERT(result != Z_STREAM_ERROR);
			const int produced = bufferSize - static_cast<int>(stream.avail_out);
			if (produced > 0) {
				file.Write(output, produced);
			}
			if (flush == Z_FINISH ? result == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out != 0)) {
				break;
			}
		}
	}
};

} // namespace

struct CZlibFile::CState {
	CInflater* Inflater = nullptr;
	CDeflater* Deflater = nullptr;
	ZObj::int64 Position = 0;
	// Where the stream begins in the inner file, for a restart.
	ZObj::int64 Start = 0;
};

CZlibFile::CZlibFile(int _bufferSize)
	: bufferSize(_bufferSize), inner(nullptr), direction(D_Read), state(nullptr), length(-1)
{
	ZOBJ_ASSERT(bufferSize > 0);
}

CZlibFile::~CZlibFile()
{
	try {
		Close();
	} catch (ZObj::CException* exception) {
		exception->Delete();
		release();
	}
}

void CZlibFile::Open(ZObj::CBaseFile& file, int _direction)
{
	ZOBJ_ASSERT(inner == nullptr);
	ZOBJ_ASSERT(_direction == D_Read || _direction == D_Write);
	state = new CState;
	inner = &file;
	direction = _direction;
	length = -1;
	try {
		if (direction == D_Read) {
			state->Start = file.GetPosition();
			state->Inflater = new CInflater(file, bufferSize);
		} else {
			state->Deflater = new CDeflater(file, bufferSize);
		}
	} catch (ZObj::CException*) {
		release();
		throw;
	}
}

void CZlibFile::release()
{
	if (state != nullptr) {
		delete state->Inflater;
		delete state->Deflater;
		delete state;
		state = nullptr;
	}
	inner = nullptr;
}

ZObj::CUnicodeString CZlibFile::GetFileName() const
{
	return inner != nullptr ? inner->GetFileName() : ZObj::CUnicodeString(L"CZlibFile");
}

int CZlibFile::Read(void* buffer, int count)
{
	ZOBJ_ASSERT(inner != nullptr && direction == D_Read);
	ZOBJ_ASSERT(count >= 0 && (buffer != nullptr || count == 0));
	const int read = state->Inflater->Read(buffer, count);
	state->Position += read;
	return read;
}

void CZlibFile::Write(const void* buffer, int count)
{
	ZOBJ_ASSERT(inner != nullptr && direction == D_Write);
	ZOBJ_ASSERT(count >= 0 && (buffer != nullptr || count == 0));
	state->Deflater->Write(buffer, count);
	state->Position += count;
}

ZObj::int64 CZlibFile::GetPosition() const
{
	ZOBJ_ASSERT(inner != nullptr);
	return state->Position;
}

void CZlibFile::restart()
{
	delete state->Inflater;
	state->Inflater = nullptr;
	state->Position = 0;
	inner->Seek(state->Start, SP_Begin);
	state->Inflater = new CInflater(*inner, bufferSize);
}

ZObj::int64 CZlibFile::Seek(ZObj::int64 offset, TSeekPosition origin)
{
	ZOBJ_ASSERT(inner != nullptr && direction == D_Read);
	const ZObj::int64 target = SeekTarget(offset, origin, state->Position);
	if (target < state->Position) {
		restart();
	}
	unsigned char skip[SkipChunk];
	while (state->Position < target) {
		const ZObj::int64 left = target - state->Position;
		const int read = Read(skip, left < SkipChunk ? static_cast<int>(left) : SkipChunk);
		if (read == 0) {
			ZObj::ThrowFileException(ZObj::FEK_BadSeek, GetFileName());
		}
	}
	return state->Position;
}

void CZlibFile::SetLength(ZObj::int64)
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"a compressed file cannot change its length", 0);
}

ZObj::int64 CZlibFile::GetLength() const
{
	ZOBJ_ASSERT(inner != nullptr);
	if (direction == D_Write) {
		return state->Position;
	}
	if (length < 0) {
		// Measure with a separate inflater from the stream's start and put the inner file back where the
		// reading stream left it.
		const ZObj::int64 innerPosition = inner->GetPosition();
		inner->Seek(state->Start, SP_Begin);
		ZObj::int64 total = 0;
		{
			CInflater measure(*inner, bufferSize);
			unsigned char chunk[SkipChunk];
			for (int read = measure.Read(chunk, SkipChunk); read > 0; read = measure.Read(chunk, SkipChunk)) {
				total += read;
			}
		}
		inner->Seek(innerPosition, SP_Begin);
		length = total;
	}
	return length;
}

void CZlibFile::Abort()
{
	release();
}

void CZlibFile::Flush()
{
	ZOBJ_ASSERT(inner != nullptr);
}

void CZlibFile::Close()
{
	if (inner == nullptr) {
		return;
	}
	if (direction == D_Write) {
		try {
			state->Deflater->Finish();
		} catch (ZObj::CException*) {
			release();
			throw;
		}
	}
	release();
}

} // namespace Zlib
