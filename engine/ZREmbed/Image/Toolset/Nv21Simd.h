#pragma once
// The NV21 colour formula (BT.601 video range in Q15 integers) and its vector kernels, chosen at run time
// for the processor (Highway dispatch). The kernels give exactly the bytes of the scalar formula below,
// which stays the reference and converts the frame borders the kernels leave out.

#include <cstddef>
#include <cstdint>

namespace Image_PAVO4 {

namespace Nv21Formula {

// BT.601 video-range coefficients times 32768: 1.164 for luma, 1.596 (V to red), 0.813 (V to green),
// 0.391 (U to green) and 2.018 (U to blue).
const int LumaScale = 38142;
const int VToRed = 52298;
const int VToGreen = 26640;
const int UToGreen = 12812;
const int UToBlue = 66126;
const int LumaOffset = 16;
const int ChromaOffset = 128;
// Rounds to nearest (ties up) when dropping the 15 fraction bits.
const int RoundingHalf = 16384;

// Drops the 15 fraction bits rounding to nearest (ties up) and clamps to a byte; values below -0.5 give 0.
// Written without branches: camera noise makes the clamps unpredictable.
inline uint8_t ClampQ15(int value)
{
	const int rounded = (value + RoundingHalf) >> 15;
	// Negative values become 0; values above 255 set every bit of the low byte.
	const int positive = rounded & ~(rounded >> 31);
	return static_cast<uint8_t>(positive | ((255 - positive) >> 31));
}

// One 24-bit pixel (blue, green, red) from its luma and the chroma of its pair.
inline void WritePixel(uint8_t* pixel, int luma, int v, int u)
{
	const int c = (luma > LumaOffset ? luma - LumaOffset : 0) * LumaScale;
	pixel[0] = ClampQ15(c + UToBlue * u);
	pixel[1] = ClampQ15(c - (VToGreen * v + UToGreen * u));
	pixel[2] = ClampQ15(c + VToRed * v);
}

} // namespace Nv21Formula

// Converts `pairs` pixel pairs: luma bytes y0 y1 y2 ..., chroma bytes v0 u0 v1 u1 ... (pair k is pixels
// 2k and 2k + 1 with v_k and u_k), into contiguous 24-bit pixels.
void ConvertNv21PairsToBgr(const uint8_t* luma, const uint8_t* chroma, size_t pairs, uint8_t* out);

// A W x H frame turned by a quarter turn (code 1 clockwise, 3 counter-clockwise) or a half turn (code 2)
// into `out`, rows `outStride` bytes apart: luma bytes, or 24-bit pixels. Only whole blocks are done, from
// the top left corner of the source: `doneColumns` x `doneRows` for quarter turns, `doneColumns` of every
// row for half turns. The rest is the caller's.
void TurnLumaBlocks(const uint8_t* luma, int width, int height, int code, uint8_t* out, ptrdiff_t outStride,
					int& doneColumns, int& doneRows);
void TurnNv21BlocksToBgr(const uint8_t* luma, const uint8_t* chroma, int width, int height, int code, uint8_t* out,
						 ptrdiff_t outStride, int& doneColumns, int& doneRows);

} // namespace Image_PAVO4
