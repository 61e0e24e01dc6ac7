#pragma once
// Streams between the YCbCr rows of image files and the library's grey (0 white) and colour (blue, green,
// red) rows: YCbCr to colour (interleaved or three planes), YCbCr to grey, file-order RGB to grey, and
// colour to YCbCr.

#include "PixelStreams.h"

#include <ZObj/Rational.h>

#include <vector>

namespace Image {

// Ten fixed-point coefficients (units of 1/32768) from the luma coefficients (red, green, blue) and the
// reference black and white (Y, Cb, Cr pairs), computed in exact fractions.
class CYCCToRGBConverter {
public:
	CYCCToRGBConverter(const std::vector<ZObj::rational>& luma, const std::vector<ZObj::rational>& reference);

	const int* Coefficients() const { return coefficients; }
	// One pixel to blue, green, red.
	void Convert(int y, int cb, int cr, uint8* color) const;

private:
	static const int CoefficientCount = 10;
	int coefficients[CoefficientCount];
};

class CYCCToRGBExtStream : public CReadImageFilter, public CYCCToRGBConverter {
public:
	CYCCToRGBExtStream(CReadImageStream* source, const std::vector<ZObj::rational>& luma,
					   const std::vector<ZObj::rational>& reference);
	int Read(void* buffer, int count) override;
	int Skip(int count) override;
};

class CMergeYCCStreamsToRGBExt : public CReadImageStream, public CYCCToRGBConverter {
public:
	CMergeYCCStreamsToRGBExt(CReadImageStream* y, CReadImageStream* cb, CReadImageStream* cr,
							 const std::vector<ZObj::rational>& luma, const std::vector<ZObj::rational>& reference);
	void Reset() override;
	int Read(void* buffer, int count) override;
	int Skip(int count) override;
	ZObj::CUnicodeString GetFileName() const override { return y->GetFileName(); }

private:
	CReadImageStreamPtr y;
	CReadImageStreamPtr cb;
	CReadImageStreamPtr cr;
	std::vector<uint8> yPlane;
	std::vector<uint8> cbPlane;
	std::vector<uint8> crPlane;
};

// Grey is 255 - Y.
class CYCCToGrayStream : public CReadImageFilter {
public:
	explicit CYCCToGrayStream(CReadImageStream* source);
	int Read(void* buffer, int count) override;
	int Skip(int count) override;

private:
	std::vector<uint8> work;
};

// Red, green, blue in, grey (255 minus the luminance) out. A null source fails at first use.
class CRGBToGrayStream : public CReadImageStream {
public:
	explicit CRGBToGrayStream(CReadImageStream* source);
	void Reset() override;
	int Read(void* buffer, int count) override;
	int Skip(int count) override;
	ZObj::CUnicodeString GetFileName() const override;

private:
	CReadImageStreamPtr source;
	std::vector<uint8> work;
};

class CRGBToYCCWriteStream : public CWriteImageFilter {
public:
	explicit CRGBToYCCWriteStream(CWriteImageStream* target);
	void Write(const void* data, int count) override;

private:
	ZObj::CFastArray<uint8, 3000> work;
};

// Luminance of a pixel from its red, green and blue bytes; the weights sum to 32768.
inline int Luminance(int red, int green, int blue)
{
	return (9798 * red + 19235 * green + 3735 * blue + 16384) >> 15;
}

} // namespace Image
