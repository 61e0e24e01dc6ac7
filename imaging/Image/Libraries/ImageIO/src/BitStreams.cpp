#include "../BitStreams.h"

#include "Image/Libraries/ImageStructs/RleLine.h"

#include <algorithm>
#include <cstring>

namespace Image {

namespace {

const int ByteBits = 8;

int ceilDiv(int value, int divisor)
{
	return (value + divisor - 1) / divisor;
}

} // namespace

CUnpackBitStream::CUnpackBitStream(CReadImageStream* _source, int _bitsPerSample, int _samplesPerRow,
								   bool _rowsOnByteBoundary, bool _scaleToByte)
	: CReadImageFilter(_source), samplesPerRow(_samplesPerRow), bitsPerSample(_bitsPerSample),
	  rowsOnByteBoundary(_rowsOnByteBoundary), scaleToByte(_scaleToByte), shift(ByteBits - _bitsPerSample),
	  delivered(0), bitOffset(ByteBits)
{
	ZOBJ_ASSERT(bitsPerSample >= 1 && bitsPerSample < ByteBits);
	ZOBJ_ASSERT(samplesPerRow >= 0);
	row.assign(static_cast<size_t>(ceilDiv(samplesPerRow * bitsPerSample, ByteBits)) + 1, 0);
}

void CUnpackBitStream::Reset()
{
	source->Reset();
	delivered = 0;
	bitOffset = ByteBits;
}

void CUnpackBitStream::changeRowIfComplete()
{
	if (delivered != samplesPerRow) {
		return;
	}
	delivered = 0;
	if (rowsOnByteBoundary) {
		bitOffset = ByteBits;
		return;
	}
	const int next = bitOffset + bitsPerSample * samplesPerRow;
	if (next % ByteBits == 0) {
		bitOffset = ByteBits;
		return;
	}
	ZOBJ_ASSERT(next / ByteBits < static_cast<int>(row.size()));
	row[0] = row[next / ByteBits];
	bitOffset = next % ByteBits;
}

int CUnpackBitStream::readStep(uint8* out, int wanted)
{
	changeRowIfComplete();
	int n = std::min(wanted, samplesPerRow - delivered);
	const int s = bitOffset + bitsPerSample * delivered;
	const int r = s % ByteBits;
	const int first = ceilDiv(s, ByteBits);
	const int last = ceilDiv(s + bitsPerSample * n, ByteBits);
	if (last > first) {
		const int got = source->Read(row.data() + first, last - first);
		n = std::min(n, ((r != 0 ? ByteBits - r : 0) + ByteBits * got) / bitsPerSample);
	}
	const int mask = (1 << bitsPerSample) - 1;
	for (int i = 0; i < n; i++) {
		const int p = s + i * bitsPerSample;
		const int k = p / ByteBits;
		const int t = p % ByteBits;
		int sample;
		if (t + bitsPerSample <= ByteBits) {
			sample = (row[k] >> (ByteBits - t - bitsPerSample)) & mask;
		} else {
			const int value = (row[k] << ByteBits) | row[k + 1];
			sample = (value >> (2 * ByteBits - t - bitsPerSample)) & mask;
		}
		out[i] = static_cast<uint8>(scaleToByte ? sample << shift : sample);
	}
	delivered += n;
	return n;
}

int CUnpackBitStream::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	uint8* out = static_cast<uint8*>(buffer);
	int total = 0;
	while (total < count) {
		const int step = readStep(out + total, count - total);
		if (step == 0) {
			break;
		}
		total += step;
	}
	return total;
}

int CUnpackBitStream::skipStep(int wanted)
{
	changeRowIfComplete();
	int n = std::min(wanted, samplesPerRow - delivered);
	const int s = bitOffset + bitsPerSample * delivered;
	const int r = s % ByteBits;
	const int e = s + bitsPerSample * n;
	const int k = e / ByteBits - ceilDiv(s, ByteBits);
	if (k < 0 || (k == 0 && e % ByteBits == 0)) {
		delivered += n;
		return n;
	}
	if (k > 0) {
		const int skipped = source->Skip(k);
		if (skipped < k) {
			n = ceilDiv((r != 0 ? ByteBits - r : 0) + ByteBits * skipped, bitsPerSample);
			n = std::min(n, samplesPerRow - delivered);
		}
	}
	delivered += n;
	const int position = bitOffset + bitsPerSample * delivered;
	if (position % ByteBits != 0) {
		const int index = position / ByteBits;
		ZOBJ_ASSERT(index >= 1 && index < static_cast<int>(row.size()));
		ReadExact(*source, row.data() + index, 1);
	}
	return n;
}

int CUnpackBitStream::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0);
	int total = 0;
	while (total < count) {
		const int step = skipStep(count - total);
		if (step == 0) {
			break;
		}
		total += step;
	}
	return total;
}

C16BpsTo8BpsStream::C16BpsTo8BpsStream(CReadImageStream* _source, int _byteOrder)
	: CReadImageFilter(_source), byteOrder(_byteOrder)
{}

int C16BpsTo8BpsStream::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	ZOBJ_ASSERT(count <= 0x3FFFFFFF);
	work.SetSize(2 * count);
	ReadExact(*source, work.GetPtr(), 2 * count);
	ZOBJ_ASSERT(byteOrder == 0 || byteOrder == 1);
	const int high = byteOrder == 1 ? 0 : 1;
	uint8* out = static_cast<uint8*>(buffer);
	for (int i = 0; i < count; i++) {
		out[i] = work[2 * i + high];
	}
	return count;
}

int C16BpsTo8BpsStream::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0 && count <= 0x3FFFFFFF);
	SkipExact(*source, 2 * count);
	return count;
}

CRLEStrokeToBits::CRLEStrokeToBits(CWriteImageStream* _target, int _width) : CWriteImageFilter(_target), width(_width)
{
	ZOBJ_ASSERT(width >= 1);
	row.resize(ceilDiv(width, ByteBits));
}

void CRLEStrokeToBits::Write(const void* data, int)
{
	static const uint8 StartMasks[8] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
	static const uint8 EndMasks[8] = {0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0x00};
	ZOBJ_ASSERT(data != nullptr);
	std::memset(row.data(), 0xFF, row.size());
	for (const CRleStroke* stroke = static_cast<const CRleStroke*>(data); !IsRleTerminator(*stroke); stroke++) {
		const int start = stroke->Start;
		const int end = stroke->End;
		ZOBJ_ASSERT(start >= 0 && end > start);
		// The row holds the width's bytes only; a stroke past the width would write outside it.
		ZOBJ_ASSERT(end <= width);
		const int a = start / ByteBits;
		const int b = (end - 1) / ByteBits;
		const uint8 m1 = StartMasks[start % ByteBits];
		const uint8 m2 = EndMasks[(end - 1) % ByteBits];
		ZOBJ_ASSERT((row[a] | m1) == 0xFF);
		if (a == b) {
			ZOBJ_ASSERT((m1 | m2) != 0xFF);
			row[a] &= static_cast<uint8>(m1 | m2);
		} else {
			row[a] &= m1;
			std::memset(row.data() + a + 1, 0, b - a - 1);
			row[b] = m2;
		}
	}
	target->Write(row.data(), static_cast<int>(row.size()));
}

} // namespace Image
