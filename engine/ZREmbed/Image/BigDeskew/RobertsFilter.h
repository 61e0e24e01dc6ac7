#pragma once
// Packed 1-bit images (least significant bit first, set bits black) and the bilevel Roberts cross that turns
// every black area into its outline, so that thick strokes and black margins weigh no more than thin text.

#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/Array.h>

namespace PAVO4 {

class CBitImage {
public:
	CBitImage(int height, int width);
	int Height() const { return height; }
	int Width() const { return width; }
	int RowBytes() const { return rowBytes; }
	unsigned char* Row(int y) { return bits.GetPtr() + static_cast<long long>(y) * rowBytes; }
	const unsigned char* Row(int y) const { return bits.GetPtr() + static_cast<long long>(y) * rowBytes; }
	bool Pixel(int x, int y) const { return (Row(y)[x >> 3] >> (x & 7) & 1) != 0; }

private:
	int height;
	int width;
	// ceil(width / 8) rounded up to a multiple of 4.
	int rowBytes;
	ZObj::CArray<unsigned char> bits;
};

CBitImage* RleToBitImage(const CRleImage& image);
CRleImage BitImageToRle(const CBitImage& bits);
// Height plus the number of runs of set bits.
int CountBitImageRuns(const CBitImage& bits);
// `bits` turned a quarter to the right into `turned` (made with the height and width swapped): row x of
// the result is column x read from the bottom up, as CRleImage::RotateRight turns the run-length image.
void TurnBitImageRight(const CBitImage& bits, CBitImage& turned);

class CRobertsFilter {
public:
	explicit CRobertsFilter(const CRleImage& image);
	~CRobertsFilter();
	CRobertsFilter(const CRobertsFilter&) = delete;
	CRobertsFilter& operator=(const CRobertsFilter&) = delete;

	// E(x, y) = (P(x + 1, y) xor P(x, y + 1)) or (P(x + 1, y + 1) xor P(x, y)); the last row becomes white.
	void Apply();
	const CBitImage& Bits() const { return *bits; }

private:
	CRleImage source;
	CBitImage* bits;
};

} // namespace PAVO4
