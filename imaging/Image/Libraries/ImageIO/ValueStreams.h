#pragma once
// Small value filters: grey samples of 1 to 7 bits stretched to 0..255, complementing read and write
// streams, and bit-field pixels of 16 or 32 bits turned into colour pixels through a colour mask.

#include "PixelStreams.h"

#include <vector>

namespace Image {

// Bit-field pixel layout of an outside image reader.
class IColorMask : public virtual ZObj::IObject {
public:
	enum TPixelWidth { PW_16 = 1, PW_32 = 2 };
	virtual int GetPixelWidth() const = 0;
	virtual ZObj::uint32 GetRedMask() const = 0;
	virtual ZObj::uint32 GetGreenMask() const = 0;
	virtual ZObj::uint32 GetBlueMask() const = 0;
	virtual ZObj::uint32 GetAlphaMask() const = 0;
	// Three colour bytes (blue, green, red) per pixel.
	virtual void Convert16(const ZObj::uint16* pixels, uint8* colors, int count) const = 0;
	virtual void Convert32(const ZObj::uint32* pixels, uint8* colors, int count) const = 0;
};

class CGrayNormalizer : public CReadImageFilter {
public:
	CGrayNormalizer(CReadImageStream* source, int bitsPerSample);
	int Read(void* buffer, int count) override;
	int Skip(int count) override;

private:
	uint8 maxValue;
};

class CInvertReadStream : public CReadImageFilter {
public:
	explicit CInvertReadStream(CReadImageStream* source);
	int Read(void* buffer, int count) override;
	int Skip(int count) override;
};

class CInvertWriteStream : public CWriteImageFilter {
public:
	explicit CInvertWriteStream(CWriteImageStream* target);
	void Write(const void* data, int count) override;

private:
	std::vector<uint8> work;
};

class CColorMaskToRGB : public CReadImageFilter {
public:
	CColorMaskToRGB(CReadImageStream* source, IColorMask* mask);
	int Read(void* buffer, int count) override;
	int Skip(int count) override;

private:
	ZObj::CPtr<IColorMask> mask;

	int pixelBytes() const;
};

} // namespace Image
