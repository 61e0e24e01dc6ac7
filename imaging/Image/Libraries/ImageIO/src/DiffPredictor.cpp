#include "../DiffPredictor.h"

#include <algorithm>
#include <cstring>

namespace Image {

CDiffPredictor::CDiffPredictor(CReadImageStream* _source, int _pixelsPerRow, int _bytesPerPixel)
	: CReadImageFilter(_source), pixelsPerRow(_pixelsPerRow), bytesPerPixel(_bytesPerPixel), pixelsLeft(_pixelsPerRow)
{
	ZOBJ_ASSERT(pixelsPerRow >= 1 && bytesPerPixel >= 1);
	previous.SetSize(bytesPerPixel);
}

void CDiffPredictor::Reset()
{
	source->Reset();
	pixelsLeft = pixelsPerRow;
}

int CDiffPredictor::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	ZOBJ_ASSERT(count % bytesPerPixel == 0);
	ReadExact(*source, buffer, count);
	uint8* pixel = static_cast<uint8*>(buffer);
	const int n = bytesPerPixel;
	int pixels = count / n;
	while (pixels > 0) {
		const int chunk = std::min(pixelsLeft, pixels);
		if (pixelsLeft < pixelsPerRow) {
			for (int b = 0; b < n; b++) {
				pixel[b] = static_cast<uint8>(pixel[b] + previous[b]);
			}
		}
		uint8* end = pixel + chunk * n;
		if (n == 1) {
			for (uint8* p = pixel + 1; p < end; p++) {
				*p = static_cast<uint8>(*p + p[-1]);
			}
		} else if (n == 3) {
			for (uint8* p = pixel + 3; p < end; p += 3) {
				p[0] = static_cast<uint8>(p[0] + p[-3]);
				p[1] = static_cast<uint8>(p[1] + p[-2]);
				p[2] = static_cast<uint8>(p[2] + p[-1]);
			}
		} else {
			for (uint8* p = pixel + n; p < end; p++) {
				*p = static_cast<uint8>(*p + p[-n]);
			}
		}
		pixelsLeft -= chunk;
		if (pixelsLeft == 0) {
			pixelsLeft = pixelsPerRow;
		} else {
			std::memcpy(previous.GetPtr(), end - n, n);
		}
		pixel = end;
		pixels -= chunk;
	}
	return count;
}

int CDiffPredictor::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0);
	skipBuffer.SetSize(std::max(count, 1));
	return Read(skipBuffer.GetPtr(), count);
}

CDiffPredictorWriteStream::CDiffPredictorWriteStream(CWriteImageStream* _target, int _pixelsPerRow, int _bytesPerPixel)
	: CWriteImageFilter(_target), bytesPerPixel(_bytesPerPixel), pixelsPerRow(_pixelsPerRow), positionInRow(0)
{
	ZOBJ_ASSERT(pixelsPerRow >= 1 && bytesPerPixel >= 1);
	previous.SetSize(bytesPerPixel);
}

void CDiffPredictorWriteStream::Write(const void* data, int count)
{
	ZOBJ_ASSERT(data != nullptr && count >= 1);
	ZOBJ_ASSERT(count % bytesPerPixel == 0);
	output.SetSize(count);
	const int n = bytesPerPixel;
	const uint8* from = static_cast<const uint8*>(data);
	uint8* to = output.GetPtr();
	int pixels = count / n;
	while (pixels > 0) {
		const int chunk = std::min(pixelsPerRow - positionInRow, pixels);
		for (int b = 0; b < n; b++) {
			to[b] = positionInRow == 0 ? from[b] : static_cast<uint8>(from[b] - previous[b]);
		}
		const int bytes = chunk * n;
		for (int i = n; i < bytes; i++) {
			to[i] = static_cast<uint8>(from[i] - from[i - n]);
		}
		positionInRow += chunk;
		if (positionInRow == pixelsPerRow) {
			positionInRow = 0;
		}
		std::memcpy(previous.GetPtr(), from + bytes - n, n);
		from += bytes;
		to += bytes;
		pixels -= chunk;
	}
	target->Write(output.GetPtr(), count);
}

} // namespace Image
