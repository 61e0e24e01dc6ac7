#pragma once
// Pieces shared by the codecs this library registers: the queue of compressed or raw input handed over in
// codec buffers, and the report of a failure through the caller's processing callback.

#include "../CodecServices.h"
#include "../ImageIOMessages.h"

#include <cstring>
#include <vector>

namespace Image {

// Bytes given to a codec and not consumed yet. The consumed front is dropped in large steps so that
// steady streaming does not move the rest for every block.
class CCodecInputQueue {
public:
	void Append(ICodecBuffer* buffer)
	{
		ZOBJ_ASSERT(buffer != nullptr);
		const int length = buffer->GetDataLength();
		if (length > 0) {
			bytes.insert(bytes.end(), buffer->GetBuffer(), buffer->GetBuffer() + length);
			received = true;
		}
	}
	const ZObj::uint8* Data() const { return bytes.data() + start; }
	size_t Size() const { return bytes.size() - start; }
	bool AnyReceived() const { return received; }
	void Consume(size_t count)
	{
		start += count;
		if (start == bytes.size()) {
			bytes.clear();
			start = 0;
		} else if (start >= CompactionStep) {
			bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start));
			start = 0;
		}
	}

private:
	// Large enough that compaction costs little per byte.
	static const size_t CompactionStep = 1 << 16;
	std::vector<ZObj::uint8> bytes;
	size_t start = 0;
	bool received = false;
};

// Reports through the callback when there is one, otherwise raises the codec's message directly. Never
// returns: a callback that does not raise is followed by the direct error.
[[noreturn]] inline void ReportCodecError(ZObj::IObject* callbackObject, const ZObj::CMessage& message,
										  const wchar_t* text)
{
	IProcessingCallback* callback = dynamic_cast<IProcessingCallback*>(callbackObject);
	if (callback != nullptr) {
		callback->ReportError(text);
	}
	RaiseImageCheck(message, ZObj::CUnicodeString(), text);
}

// Moves what fits of `pending` (from `position`) behind the output buffer's data.
inline void CopyPendingOutput(std::vector<ZObj::uint8>& pending, size_t& position, ICodecBuffer* output)
{
	const int room = output->GetCapacity() - output->GetDataLength();
	const size_t available = pending.size() - position;
	const int count = static_cast<int>(available < static_cast<size_t>(room) ? available : room);
	if (count > 0) {
		std::memcpy(output->GetBuffer() + output->GetDataLength(), pending.data() + position, count);
		output->SetDataLength(output->GetDataLength() + count);
		position += count;
	}
	if (position == pending.size()) {
		pending.clear();
		position = 0;
	}
}

} // namespace Image
