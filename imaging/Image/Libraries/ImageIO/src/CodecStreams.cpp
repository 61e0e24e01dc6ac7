#include "../CodecStreams.h"

#include <algorithm>
#include <vector>

namespace Image {

namespace {

// Skips read into a block at least this large.
const int MinimumSkipBlock = 8;

int skipByReading(CReadImageStream& stream, int count)
{
	ZOBJ_ASSERT(count >= 1);
	std::vector<uint8> block(std::max(count, MinimumSkipBlock));
	return stream.Read(block.data(), count);
}

} // namespace

CStripReader::CStripReader(IBaseFileOpener* opener, ZObj::int64 offset, int _stripSize)
	: stripSize(_stripSize), bytesLeft(_stripSize)
{
	ZOBJ_ASSERT(opener != nullptr);
	ZOBJ_ASSERT(stripSize >= 1);
	source = new CFileReadStream(opener, offset, stripSize);
}

void CStripReader::Reset()
{
	source->Reset();
	bytesLeft = stripSize;
}

int CStripReader::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	uint8* out = static_cast<uint8*>(buffer);
	int total = 0;
	while (total < count && bytesLeft > 0) {
		const int delivered = source->Read(out + total, std::min(count - total, bytesLeft));
		if (delivered == 0) {
			break;
		}
		bytesLeft -= delivered;
		total += delivered;
	}
	return total;
}

int CStripReader::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0);
	int total = 0;
	while (total < count && bytesLeft > 0) {
		const int skipped = source->Skip(std::min(count - total, bytesLeft));
		if (skipped == 0) {
			break;
		}
		bytesLeft -= skipped;
		total += skipped;
	}
	return total;
}

CReadStreamWithSimpleCodec::CReadStreamWithSimpleCodec(CReadImageStream* _source, ISimpleCodecCreator* _creator)
	: CReadImageFilter(_source), creator(_creator), status(ISimpleCodec::S_NeedInput), endOfInput(false)
{
	ZOBJ_ASSERT(creator != nullptr);
}

void CReadStreamWithSimpleCodec::Reset()
{
	source->Reset();
	codec = nullptr;
	inputBuffer = nullptr;
}

int CReadStreamWithSimpleCodec::Read(void* buffer, int count)
{
	ZOBJ_ASSERT(buffer != nullptr);
	// Codec buffers need a capacity of at least one byte.
	ZOBJ_ASSERT(count >= 1);
	if (codec == nullptr) {
		codec = creator->Create();
		ZOBJ_ASSERT(codec != nullptr);
		status = ISimpleCodec::S_NeedInput;
		endOfInput = false;
	}
	ZObj::CPtr<ICodecBuffer> output(new CCodecBufferInMemory(buffer, count));
	for (;;) {
		if (status == ISimpleCodec::S_NeedInput && !endOfInput) {
			// A buffer handed to the codec may be kept by it, so every block gets a fresh one.
			inputBuffer = new CCodecBufferOnHeap(InputBlockBytes);
			const int read = source->Read(inputBuffer->GetBuffer(), InputBlockBytes);
			if (read != 0) {
				inputBuffer->SetDataLength(read);
				codec->PutInput(inputBuffer);
			} else {
				codec->EndOfInput();
				endOfInput = true;
			}
		}
		status = codec->Process(output);
		if (status == ISimpleCodec::S_Done || (status == ISimpleCodec::S_NeedInput && endOfInput) ||
			(output->GetDataLength() == count && status != ISimpleCodec::S_NeedInput)) {
			break;
		}
	}
	return output->GetDataLength();
}

int CReadStreamWithSimpleCodec::Skip(int count)
{
	return skipByReading(*this, count);
}

CWriteStreamWithSimpleCodec::CWriteStreamWithSimpleCodec(CWriteImageStream* _target, ISimpleCodecCreator* _creator)
	: CWriteImageFilter(_target), creator(_creator), ended(false)
{
	ZOBJ_ASSERT(creator != nullptr);
	outputBuffer = new CCodecBufferOnHeap(OutputBlockBytes);
}

void CWriteStreamWithSimpleCodec::Begin()
{
	ZOBJ_ASSERT(codec == nullptr);
	target->Begin();
	codec = creator->Create();
	ZOBJ_ASSERT(codec != nullptr);
}

void CWriteStreamWithSimpleCodec::Write(const void* data, int count)
{
	ZOBJ_ASSERT(data != nullptr && count >= 1);
	ZOBJ_ASSERT(codec != nullptr && !ended);
	ZObj::CPtr<ICodecBuffer> input(new CCodecBufferOnHeap(data, count));
	input->SetDataLength(count);
	codec->PutInput(input);
	drain();
}

void CWriteStreamWithSimpleCodec::flushOutput()
{
	if (outputBuffer->GetDataLength() > 0) {
		target->Write(outputBuffer->GetBuffer(), outputBuffer->GetDataLength());
		outputBuffer->SetDataLength(0);
	}
}

void CWriteStreamWithSimpleCodec::drain()
{
	int status = codec->Process(outputBuffer);
	while (status == ISimpleCodec::S_MoreOutput) {
		flushOutput();
		status = codec->Process(outputBuffer);
	}
	flushOutput();
}

void CWriteStreamWithSimpleCodec::End()
{
	ZOBJ_ASSERT(codec != nullptr && !ended);
	ended = true;
	codec->EndOfInput();
	drain();
	target->End();
}

CReadStreamWithJpegCodec::CReadStreamWithJpegCodec(IBaseFileOpener* opener, ZObj::int64 _offset,
												   IJpegDecoderCreator* _creator)
	: file(nullptr), offset(_offset), creator(_creator)
{
	ZOBJ_ASSERT(opener != nullptr && creator != nullptr);
	ZOBJ_ASSERT(offset >= 0);
	file = opener->OpenFile();
	ZOBJ_ASSERT(file != nullptr);
}

CReadStreamWithJpegCodec::~CReadStreamWithJpegCodec()
{
	// The decoder reads the file, so it goes first.
	decoder = nullptr;
	delete file;
}

void CReadStreamWithJpegCodec::Reset()
{
	decoder = nullptr;
	decoder = creator->Create();
	ZOBJ_ASSERT(decoder != nullptr);
	decoder->Start(file, offset);
}

int CReadStreamWithJpegCodec::Read(void* buffer, int count)
{
	ZOBJ_ASSERT(buffer != nullptr && count >= 1);
	if (decoder == nullptr) {
		Reset();
	}
	ZObj::CPtr<ICodecBuffer> output(new CCodecBufferInMemory(buffer, count));
	decoder->Decode(output);
	return output->GetDataLength();
}

int CReadStreamWithJpegCodec::Skip(int count)
{
	return skipByReading(*this, count);
}

CWriteStreamWithJpegCodec::CWriteStreamWithJpegCodec(void* _output, IJpegEncoderCreator* _creator)
	: output(_output), creator(_creator)
{
	ZOBJ_ASSERT(output != nullptr && creator != nullptr);
}

void CWriteStreamWithJpegCodec::Begin()
{
	ZOBJ_ASSERT(encoder == nullptr);
	encoder = creator->Create();
	ZOBJ_ASSERT(encoder != nullptr);
	encoder->Start(output);
}

void CWriteStreamWithJpegCodec::Write(const void* data, int count)
{
	ZOBJ_ASSERT(data != nullptr && count >= 1);
	ZOBJ_ASSERT(encoder != nullptr);
	encoder->Write(data, count);
}

void CWriteStreamWithJpegCodec::End()
{
	ZOBJ_ASSERT(encoder != nullptr);
	encoder->Finish();
}

} // namespace Image
