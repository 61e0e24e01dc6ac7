#pragma once
// Conversions between packed one-bit rows (most significant bit leftmost) and run-length rows, written
// once for the run types of the engine and of the imaging library. A run type is two 16-bit values,
// Start and End (End exclusive); a row is its runs in order, closed by a terminator run whose Start is
// TerminatorStart. Neither conversion allocates: both write into buffers the caller sized.

#include <cstdint>
#include <cstring>

namespace ZObj {

namespace PackedRuns {

const std::int16_t TerminatorStart = 0x7FFF;
const std::int16_t TerminatorEnd = -1;

// For a byte x of colour differences: the position (0 = most significant bit) of the first difference,
// and the differences left once the colour has flipped there.
struct CTransition {
	unsigned char Position;
	unsigned char Rest;
};

struct CTransitionTable {
	CTransition Entries[256];
	constexpr CTransitionTable() : Entries()
	{
		Entries[0] = CTransition{8, 0};
		for (int x = 1; x < 256; x++) {
			int p = 0;
			while ((x & (0x80 >> p)) == 0) {
				p++;
			}
			Entries[x] = CTransition{static_cast<unsigned char>(p), static_cast<unsigned char>(x ^ (0xFF >> p))};
		}
	}
};

inline constexpr CTransitionTable Transitions{};

// Runs of `rowCount` packed rows `stride` bytes apart; pixels of the `background` byte's colour are not in
// runs. Returns the position just behind the last row written. Bits past the width are ignored; a width
// of 0 or less gives empty rows.
template <class TRun>
TRun* ToRuns(const unsigned char* rows, int width, std::int64_t stride, unsigned char background, TRun* output,
			 int rowCount)
{
	static_assert(sizeof(TRun) == 2 * sizeof(std::int16_t), "a run is a start and an end of 16 bits");
	const int dataBytes = width > 0 ? (width + 7) / 8 : 0;
	// Values alternate between starts and ends; they are written as the 16-bit halves of the runs.
	std::int16_t* out = reinterpret_cast<std::int16_t*>(output);
	for (int y = 0; y < rowCount; y++) {
		const unsigned char* row = rows + y * stride;
		unsigned char colour = background;
		for (int i = 0; i < dataBytes; i++) {
			// Stretches of one colour (most of a page) are passed eight bytes at a time.
			const std::uint64_t sameColour = colour != 0 ? ~static_cast<std::uint64_t>(0) : 0;
			while (i + 8 <= dataBytes) {
				std::uint64_t word;
				std::memcpy(&word, row + i, sizeof(word));
				if (word != sameColour) {
					break;
				}
				i += 8;
			}
			if (i >= dataBytes) {
				break;
			}
			unsigned int x = colour ^ row[i];
			while (x != 0) {
				const CTransition t = Transitions.Entries[x];
				const int position = 8 * i + t.Position;
				if (position >= width) {
					break;
				}
				*out++ = static_cast<std::int16_t>(position);
				colour = static_cast<unsigned char>(~colour);
				x = t.Rest;
			}
		}
		if (colour != background) {
			*out++ = static_cast<std::int16_t>(width);
		}
		*out++ = TerminatorStart;
		*out++ = TerminatorEnd;
	}
	return reinterpret_cast<TRun*>(out);
}

// Packed rows of `rowCount` run-length rows: every byte of each row's `stride` is written, padding bits
// with the background. Returns the position just behind the last row read.
template <class TRun>
const TRun* FromRuns(const TRun* lines, unsigned char* rows, std::int64_t stride, unsigned char background,
					 int rowCount)
{
	static_assert(sizeof(TRun) == 2 * sizeof(std::int16_t), "a run is a start and an end of 16 bits");
	const std::int16_t* values = reinterpret_cast<const std::int16_t*>(lines);
	for (int y = 0; y < rowCount; y++) {
		unsigned char* row = rows + y * stride;
		unsigned char fill = background;
		unsigned char partial = fill;
		std::int64_t i = 0;
		for (; *values != TerminatorStart; values++) {
			// A boundary flips every pixel from it to the row's end; whole bytes before it are settled.
			const std::int64_t byte = *values / 8;
			if (byte > i) {
				if (i < stride) {
					row[i] = partial;
				}
				for (std::int64_t k = i + 1; k < byte && k < stride; k++) {
					row[k] = fill;
				}
				i = byte;
				partial = fill;
			}
			partial = static_cast<unsigned char>(partial ^ (0xFF >> (*values % 8)));
			fill = static_cast<unsigned char>(~fill);
		}
		if (i < stride) {
			row[i] = partial;
			for (std::int64_t k = i + 1; k < stride; k++) {
				row[k] = background;
			}
		}
		values += 2;
	}
	return reinterpret_cast<const TRun*>(values);
}

} // namespace PackedRuns

} // namespace ZObj
