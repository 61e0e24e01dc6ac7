#pragma once
// Drives a streaming codec of libpixolo over a whole input: the input in pieces of one size, the output
// collected up to a bound (a small forged stream may stand for a huge output). A codec that stops making
// progress is a fault, as is one that asks for input after the end of it.

#include "FuzzSupport.h"

#include "Image/Libraries/ImageIO/CodecServices.h"

#include <vector>

namespace LectraFuzz {

// Output gathered per call at most: enough to reach every state of the codecs.
const std::size_t MaxCodecOutput = 1 << 20;
const int CodecOutputBuffer = 4096;
// Process calls in a row that may give nothing before the codec counts as stuck.
const int MaxIdleProcessCalls = 1000;

// Runs until the codec is done, or wants more input while `finishing` is false. False when the output
// bound was reached.
inline bool DrainCodec(Image::ISimpleCodec& codec, bool finishing, std::vector<std::uint8_t>& output)
{
	int idle = 0;
	for (;;) {
		ZObj::CPtr<Image::ICodecBuffer> buffer(new Image::CCodecBufferOnHeap(CodecOutputBuffer));
		const int status = codec.Process(buffer);
		const int produced = buffer->GetDataLength();
		Require(produced >= 0 && produced <= CodecOutputBuffer, "a codec reports more output than its buffer");
		output.insert(output.end(), buffer->GetBuffer(), buffer->GetBuffer() + produced);
		if (status == Image::ISimpleCodec::S_Done) {
			return true;
		}
		if (status == Image::ISimpleCodec::S_NeedInput) {
			Require(!finishing, "a codec asks for input after the end of its input");
			return true;
		}
		if (output.size() >= MaxCodecOutput) {
			return false;
		}
		idle = produced == 0 ? idle + 1 : 0;
		Require(idle < MaxIdleProcessCalls, "a codec makes no progress");
	}
}

// The whole output of the codec over the input given in pieces of `piece` bytes (at least 1). False when
// the output bound was reached.
inline bool RunCodec(Image::ISimpleCodec& codec, const std::uint8_t* data, std::size_t size, std::size_t piece,
					 std::vector<std::uint8_t>& output)
{
	output.clear();
	for (std::size_t at = 0; at < size; at += piece) {
		const int length = static_cast<int>(size - at < piece ? size - at : piece);
		ZObj::CPtr<Image::ICodecBuffer> input(new Image::CCodecBufferOnHeap(data + at, length));
		input->SetDataLength(length);
		codec.PutInput(input);
		if (!DrainCodec(codec, false, output)) {
			return false;
		}
	}
	codec.EndOfInput();
	return DrainCodec(codec, true, output);
}

} // namespace LectraFuzz
