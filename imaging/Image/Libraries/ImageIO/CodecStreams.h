#pragma once
// Streams that move compressed bytes between a file or another stream and a codec made by a creator: the
// strip reader, the simple-codec read and write streams, and the JPEG read and write streams. Codecs are
// created when a stream first needs one, so a missing codec service shows at the first Read or Begin.

#include "CodecServices.h"
#include "StorageStreams.h"

namespace Image {

// At most `stripSize` bytes of a file from `offset`.
class CStripReader : public CReadImageStream {
public:
	CStripReader(IBaseFileOpener* opener, ZObj::int64 offset, int stripSize);
	void Reset() override;
	int Read(void* buffer, int count) override;
	int Skip(int count) override;
	ZObj::CUnicodeString GetFileName() const override { return source->GetFileName(); }

private:
	ZObj::CPtr<CFileReadStream> source;
	int stripSize;
	int bytesLeft;
};

class CReadStreamWithSimpleCodec : public CReadImageFilter {
public:
	CReadStreamWithSimpleCodec(CReadImageStream* source, ISimpleCodecCreator* creator);
	void Reset() override;
	int Read(void* buffer, int count) override;
	int Skip(int count) override;

private:
	// Compressed input is read in blocks of this size.
	static const int InputBlockBytes = 102400;
	ZObj::CPtr<ISimpleCodecCreator> creator;
	ZObj::CPtr<ISimpleCodec> codec;
	ZObj::CPtr<ICodecBuffer> inputBuffer;
	int status;
	bool endOfInput;
};

// Used once: Begin, any number of Writes, End.
class CWriteStreamWithSimpleCodec : public CWriteImageFilter {
public:
	CWriteStreamWithSimpleCodec(CWriteImageStream* target, ISimpleCodecCreator* creator);
	void Write(const void* data, int count) override;
	void Begin() override;
	void End() override;

private:
	static const int OutputBlockBytes = 102400;
	ZObj::CPtr<ICodecBuffer> outputBuffer;
	ZObj::CPtr<ISimpleCodecCreator> creator;
	ZObj::CPtr<ISimpleCodec> codec;
	bool ended;

	void drain();
	void flushOutput();
};

class CReadStreamWithJpegCodec : public CReadImageStream {
public:
	CReadStreamWithJpegCodec(IBaseFileOpener* opener, ZObj::int64 offset, IJpegDecoderCreator* creator);
	~CReadStreamWithJpegCodec() override;
	void Reset() override;
	int Read(void* buffer, int count) override;
	int Skip(int count) override;
	ZObj::CUnicodeString GetFileName() const override { return file->GetFileName(); }

private:
	ZObj::CBaseFile* file;
	ZObj::int64 offset;
	ZObj::CPtr<IJpegDecoderCreator> creator;
	ZObj::CPtr<IJpegDecoder> decoder;
};

// The output object is neither counted nor freed: the caller keeps it alive.
class CWriteStreamWithJpegCodec : public CWriteImageStream {
public:
	CWriteStreamWithJpegCodec(void* output, IJpegEncoderCreator* creator);
	void Write(const void* data, int count) override;
	void Begin() override;
	void End() override;

private:
	void* output;
	ZObj::CPtr<IJpegEncoderCreator> creator;
	ZObj::CPtr<IJpegEncoder> encoder;
};

} // namespace Image
