#pragma once
// Horizontal differencing of 8-bit samples (the TIFF predictor 2): every byte of a pixel is stored as its
// difference, modulo 256, from the same byte of the pixel to its left; the first pixel of a row is stored
// unchanged. Rows may arrive in calls of any size that are multiples of the pixel size.

#include "PixelStreams.h"

namespace Image {

// Restores pixels from differences, in the caller's buffer.
class CDiffPredictor : public CReadImageFilter {
public:
	CDiffPredictor(CReadImageStream* source, int pixelsPerRow, int bytesPerPixel);
	void Reset() override;
	int Read(void* buffer, int count) override;
	int Skip(int count) override;

private:
	int pixelsPerRow;
	int bytesPerPixel;
	ZObj::CFastArray<uint8, 4> previous;
	int pixelsLeft;
	ZObj::CFastArray<uint8, 1> skipBuffer;
};

// Turns rows into differences on their way to the target; the caller's data is not changed.
class CDiffPredictorWriteStream : public CWriteImageFilter {
public:
	CDiffPredictorWriteStream(CWriteImageStream* target, int pixelsPerRow, int bytesPerPixel);
	void Write(const void* data, int count) override;

private:
	int bytesPerPixel;
	int pixelsPerRow;
	ZObj::CFastArray<uint8, 4> previous;
	ZObj::CFastArray<uint8, 10000> output;
	int positionInRow;
};

} // namespace Image
