// Packed 1-bit rows and run-length lines, and the scale tables of run-length scaling.

#include "../RleLine.h"

namespace Image {

namespace {

// For a byte x of colour differences: the position (0 = most significant bit) of the first difference,
// and the differences left after the colour flips there. Built once from that rule at compile time.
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

constexpr CTransitionTable Transitions;

} // namespace

CRleStroke* PackedBitsToRleLines(const unsigned char* rows, int width, CRleStroke* output, int ink, int alignment,
	int rowCount)
{
	// Positions are written as 16-bit values: a wider row would wrap them.
	if (width > RleMaxWidth) {
		RleCheckSize(width, 1);
	}
	const unsigned char background = ink != 0 ? 0x00 : 0xFF;
	const int64 stride = PackedRowStride(width, alignment);
	const int dataBytes = width > 0 ? (width + 7) / 8 : 0;
	// Values alternate between starts and ends; they are written as 16-bit halves of the stroke words.
	int16* out = reinterpret_cast<int16*>(output);
	for (int y = 0; y < rowCount; y++) {
		const unsigned char* row = rows + y * stride;
		unsigned char colour = background;
		for (int i = 0; i < dataBytes; i++) {
			// Stretches of one colour (most of a page) are passed eight bytes at a time.
			const ZObj::uint64 sameColour = colour != 0 ? ~static_cast<ZObj::uint64>(0) : 0;
			while (i + 8 <= dataBytes) {
				ZObj::uint64 word;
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
				*out++ = static_cast<int16>(position);
				colour = static_cast<unsigned char>(~colour);
				x = t.Rest;
			}
		}
		if (colour != background) {
			*out++ = static_cast<int16>(width);
		}
		*out++ = RleTerminatorStart;
		*out++ = RleTerminatorEnd;
	}
	return reinterpret_cast<CRleStroke*>(out);
}

const CRleStroke* RleLinesToPackedBits(const CRleStroke* lines, unsigned char* rows, int width, int ink,
	int alignment, int rowCount)
{
	const unsigned char background = ink != 0 ? 0x00 : 0xFF;
	const int64 stride = PackedRowStride(width, alignment);
	const int16* values = reinterpret_cast<const int16*>(lines);
	for (int y = 0; y < rowCount; y++) {
		unsigned char* row = rows + y * stride;
		unsigned char fill = background;
		unsigned char partial = fill;
		int64 i = 0;
		for (; *values != RleTerminatorStart; values++) {
			const int v = *values;
			if (v / 8 > i) {
				row[i] = partial;
				for (int64 k = i + 1; k < v / 8; k++) {
					row[k] = fill;
				}
				i = v / 8;
				partial = fill;
			}
			partial = static_cast<unsigned char>(partial ^ (0xFF >> (v % 8)));
			fill = static_cast<unsigned char>(~fill);
		}
		if (i < stride) {
			row[i] = partial;
			for (int64 k = i + 1; k < stride; k++) {
				row[k] = fill;
			}
		}
		values += 2;
	}
	return reinterpret_cast<const CRleStroke*>(values);
}

void MakeScaleTable(int sourceLength, int count, int32* table, int phase)
{
	table[0] = 0;
	if (count <= 0) {
		return;
	}
	const int q = sourceLength / count;
	const int s = sourceLength % count;
	int accumulator = phase;
	int value = 0;
	for (int k = 1; k <= count; k++) {
		accumulator += s;
		value += q;
		if (accumulator >= count) {
			value++;
			accumulator -= count;
		}
		table[k] = value;
	}
}

} // namespace Image
