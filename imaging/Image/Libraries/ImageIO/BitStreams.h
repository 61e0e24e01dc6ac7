#pragma once
// Streams that change the width of samples: unpacking of 1 to 7 bit samples into bytes, the high byte of
// 16-bit samples, and a run-length row into a packed 1-bit row. In packed rows the first sample occupies
// the most significant bits of the first byte.

#include "PixelStreams.h"

#include <vector>

namespace Image {

// Counts of Read and Skip are samples, one output byte each. Keeps its place between calls, inside a row
// and inside a byte; reads from its source only the bytes the requested samples touch.
class CUnpackBitStream : public CReadImageFilter {
public:
	CUnpackBitStream(CReadImageStream* source, int bitsPerSample, int samplesPerRow, bool rowsOnByteBoundary,
					 bool scaleToByte);
	void Reset() override;
	int Read(void* buffer, int count) override;
	int Skip(int count) override;

private:
	int samplesPerRow;
	int bitsPerSample;
	bool rowsOnByteBoundary;
	bool scaleToByte;
	int shift;
	int delivered;
	// Where the current row's first bit lies in the row buffer: 8 is the buffer's second byte, less means
	// the first byte holds the previous row's last byte.
	int bitOffset;
	std::vector<uint8> row;

	void changeRowIfComplete();
	int readStep(uint8* out, int wanted);
	int skipStep(int wanted);
};

// The high byte of each 16-bit sample; byte order 0 stores the low byte first, 1 the high byte first.
class C16BpsTo8BpsStream : public CReadImageFilter {
public:
	C16BpsTo8BpsStream(CReadImageStream* source, int byteOrder);
	int Read(void* buffer, int count) override;
	int Skip(int count) override;

private:
	int byteOrder;
	ZObj::CFastArray<uint8, 1000> work;
};

// Each Write is one run-length row (closed by its terminator; the count is not used); the target gets the
// packed row, 0 black, bits past the width 1.
class CRLEStrokeToBits : public CWriteImageFilter {
public:
	CRLEStrokeToBits(CWriteImageStream* target, int width);
	void Write(const void* data, int count) override;

private:
	int width;
	std::vector<uint8> row;
};

} // namespace Image
