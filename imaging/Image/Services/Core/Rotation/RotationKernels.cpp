// Compiled once per instruction set Highway targets; the dispatch at the end picks the best the processor
// has on the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "Image/Services/Core/Rotation/RotationKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include <ZObj/ByteTranspose-inl.h>

#include "RotationKernels.h"

#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace Image {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// Source rows and columns turned together by the vector code.
const int Tile = 16;

// The plain quarter turn of source rows [firstRow, lastRow) x columns [firstColumn + firstC, firstColumn +
// lastC): the reference the vector tiles agree with, and the edges they leave.
template <int PixelBytes>
void turnPlain(const uint8_t* const* sourceRows, int rows, int firstRow, int lastRow, int firstColumn, int firstC,
			   int lastC, int columns, bool clockwise, uint8_t* const* targetRows, int targetColumn)
{
	for (int c = firstC; c < lastC; c++) {
		const int x = (firstColumn + c) * PixelBytes;
		if (clockwise) {
			uint8_t* out = targetRows[c] + static_cast<ptrdiff_t>(targetColumn + rows - 1) * PixelBytes;
			for (int j = firstRow; j < lastRow; j++) {
				std::memcpy(out - j * PixelBytes, sourceRows[j] + x, PixelBytes);
			}
		} else {
			uint8_t* out = targetRows[columns - 1 - c] + static_cast<ptrdiff_t>(targetColumn) * PixelBytes;
			for (int j = firstRow; j < lastRow; j++) {
				std::memcpy(out + j * PixelBytes, sourceRows[j] + x, PixelBytes);
			}
		}
	}
}

template <int PixelBytes>
void turnBlock(const uint8_t* const* sourceRows, int rows, const uint8_t* const* nextRows, int nextCount,
			   int firstColumn, int columns, bool clockwise, uint8_t* const* targetRows, int targetColumn)
{
	int tiledRows = 0;
	int tiledColumns = 0;
#if HWY_TARGET != HWY_SCALAR
	using ZObj::HWY_NAMESPACE::TransposeBytes16;
	using ZObj::HWY_NAMESPACE::TransposeBytes16Rows;
	using ZObj::HWY_NAMESPACE::TransposeColumns;
	// Gray tiles are as wide as the transposes allow; colour tiles 16 pixels.
	const int tileColumns = PixelBytes == 1 ? TransposeColumns : Tile;
	tiledRows = rows - rows % Tile;
	tiledColumns = columns - columns % tileColumns;
	const hn::Full128<uint8_t> d;
	for (int j = 0; j < tiledRows; j += Tile) {
		for (int c = 0; c < tiledColumns; c += tileColumns) {
			const ptrdiff_t x = static_cast<ptrdiff_t>(firstColumn + c) * PixelBytes;
			// The same tile of the next block is asked for now: the source is read down its columns, an
			// order the processor does not fetch ahead by itself, and each tile would otherwise wait for
			// its rows one after another.
			for (int i = j; i < j + Tile && i < nextCount; i++) {
				hwy::Prefetch(nextRows[i] + x);
			}
			// Clockwise, the turned rows run from the bottom source row up: the tile is read bottom up.
			auto rowAt = [&](int i) { return sourceRows[clockwise ? j + Tile - 1 - i : j + i] + x; };
			const int along = clockwise ? targetColumn + rows - Tile - j : targetColumn + j;
			auto targetAt = [&](int k) {
				return targetRows[clockwise ? c + k : columns - 1 - c - k] + static_cast<ptrdiff_t>(along) * PixelBytes;
			};
			if constexpr (PixelBytes == 1) {
				TransposeBytes16Rows(rowAt, targetAt);
			} else {
				// Colour tiles go through three planes: the channels split, each transposed, and merged again.
				alignas(16) uint8_t planes[6 * Tile * Tile];
				uint8_t* split = planes;
				uint8_t* turned = planes + 3 * Tile * Tile;
				for (int i = 0; i < Tile; i++) {
					hn::Vec<decltype(d)> first, second, third;
					hn::LoadInterleaved3(d, rowAt(i), first, second, third);
					hn::Store(first, d, split + i * Tile);
					hn::Store(second, d, split + (Tile + i) * Tile);
					hn::Store(third, d, split + (2 * Tile + i) * Tile);
				}
				for (int p = 0; p < 3; p++) {
					TransposeBytes16(split + p * Tile * Tile, Tile, turned + p * Tile * Tile, Tile);
				}
				for (int k = 0; k < Tile; k++) {
					hn::StoreInterleaved3(hn::Load(d, turned + k * Tile), hn::Load(d, turned + (Tile + k) * Tile),
										  hn::Load(d, turned + (2 * Tile + k) * Tile), d, targetAt(k));
				}
			}
		}
	}
#else
	// One-lane code turns pixel by pixel, in an order the cache follows by itself.
	(void)nextRows;
	(void)nextCount;
#endif
	// The edges: whole rows below the tiles, and the columns right of them.
	turnPlain<PixelBytes>(sourceRows, rows, tiledRows, rows, firstColumn, 0, columns, columns, clockwise, targetRows,
						  targetColumn);
	turnPlain<PixelBytes>(sourceRows, rows, 0, tiledRows, firstColumn, tiledColumns, columns, columns, clockwise,
						  targetRows, targetColumn);
}

void TurnBlock(const uint8_t* const* sourceRows, int rows, const uint8_t* const* nextRows, int nextCount,
			   int firstColumn, int columns, int pixelBytes, bool clockwise, uint8_t* const* targetRows,
			   int targetColumn)
{
	if (pixelBytes == 1) {
		turnBlock<1>(sourceRows, rows, nextRows, nextCount, firstColumn, columns, clockwise, targetRows, targetColumn);
	} else {
		turnBlock<3>(sourceRows, rows, nextRows, nextCount, firstColumn, columns, clockwise, targetRows, targetColumn);
	}
}

void Reverse(const uint8_t* source, int pixels, int pixelBytes, uint8_t* target)
{
	int done = 0;
#if HWY_TARGET != HWY_SCALAR
	using ZObj::HWY_NAMESPACE::ReverseBytes16;
	const hn::Full128<uint8_t> d;
	const int lanes = 16;
	if (pixelBytes == 1) {
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
		// 32 bytes at a time: each 16-byte block reversed, and the two blocks exchanged.
		const hn::Full256<uint8_t> wide;
		alignas(32) static constexpr uint8_t Reversed[32] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
															 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
		const auto order = hn::Load(wide, Reversed);
		for (; done + 32 <= pixels; done += 32) {
			const auto blocks = hn::TableLookupBytes(hn::LoadU(wide, source + done), order);
			hn::StoreU(hn::ConcatLowerUpper(wide, blocks, blocks), wide, target + (pixels - 32 - done));
		}
#endif
		for (; done + lanes <= pixels; done += lanes) {
			hn::StoreU(ReverseBytes16(hn::LoadU(d, source + done)), d, target + (pixels - lanes - done));
		}
	} else {
		for (; done + lanes <= pixels; done += lanes) {
			hn::Vec<decltype(d)> first, second, third;
			hn::LoadInterleaved3(d, source + 3 * static_cast<ptrdiff_t>(done), first, second, third);
			hn::StoreInterleaved3(ReverseBytes16(first), ReverseBytes16(second), ReverseBytes16(third), d,
								  target + 3 * static_cast<ptrdiff_t>(pixels - lanes - done));
		}
	}
#endif
	// The pixels the vectors leave, from the middle of the row.
	for (int x = done; x < pixels; x++) {
		std::memcpy(target + static_cast<ptrdiff_t>(pixels - 1 - x) * pixelBytes,
					source + static_cast<ptrdiff_t>(x) * pixelBytes, static_cast<size_t>(pixelBytes));
	}
}

} // namespace HWY_NAMESPACE
} // namespace Image
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Image {

HWY_EXPORT(TurnBlock);
HWY_EXPORT(Reverse);

void TurnRowBlock(const unsigned char* const* sourceRows, int rows, const unsigned char* const* nextRows, int nextCount,
				  int firstColumn, int columns, int pixelBytes, bool clockwise, unsigned char* const* targetRows,
				  int targetColumn)
{
	HWY_DYNAMIC_DISPATCH(TurnBlock)
	(sourceRows, rows, nextRows, nextCount, firstColumn, columns, pixelBytes, clockwise, targetRows, targetColumn);
}

void ReversePixels(const unsigned char* source, int pixels, int pixelBytes, unsigned char* target)
{
	HWY_DYNAMIC_DISPATCH(Reverse)(source, pixels, pixelBytes, target);
}

} // namespace Image
#endif
