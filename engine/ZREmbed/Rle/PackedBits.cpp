#include "PackedBits.h"

#include <array>
#include <algorithm>
#include <cstring>

namespace PAVO4 {

namespace {

// For the differences x between the current state byte and a data byte: the first differing pixel
// (0 = leftmost) and the differences that remain right of it once the state has flipped there.
struct TTransition {
	uint8_t Position;
	uint8_t Next;
};

constexpr std::array<TTransition, 256> buildTransitions()
{
	std::array<TTransition, 256> table{};
	table[0] = TTransition{ 8, 0 };
	for (int x = 1; x < 256; x++) {
		int p = 0;
		while ((x & (0x80 >> p)) == 0) {
			p++;
		}
		table[x] = TTransition{ static_cast<uint8_t>(p), static_cast<uint8_t>(~x & (0x7F >> p)) };
	}
	return table;
}

constexpr std::array<TTransition, 256> Transitions = buildTransitions();

inline unsigned char backgroundByte(int foreground)
{
	return static_cast<unsigned char>(foreground - 1);
}

} // namespace

int PackedRowStride(int width, int alignment)
{
	const int unit = 8 * alignment;
	return (width + unit - 1) / unit * alignment;
}

TRleRun* PackedBitsToRleLines(const unsigned char* rows, int width, TRleRun* out, int foreground, int alignment,
	int rowCount)
{
	const unsigned char background = backgroundByte(foreground);
	const int stride = width > 0 ? PackedRowStride(width, alignment) : 0;
	const int rowBytes = (width + 7) / 8;
	for (int row = 0; row < rowCount; row++) {
		if (width <= 0) {
			*out++ = RleTerminator();
			continue;
		}
		int16_t* column = reinterpret_cast<int16_t*>(out);
		unsigned char state = background;
		for (int i = 0; i < rowBytes; i++) {
			const unsigned char c = rows[i];
			if (c == state) {
				continue;
			}
			unsigned x = state ^ c;
			while (x != 0) {
				const TTransition t = Transitions[x];
				const int pixel = 8 * i + t.Position;
				if (pixel >= width) {
					break;
				}
				*column++ = static_cast<int16_t>(pixel);
				state = static_cast<unsigned char>(~state);
				x = t.Next;
			}
		}
		if (state != background) {
			*column++ = static_cast<int16_t>(width);
		}
		out = reinterpret_cast<TRleRun*>(column);
		*out++ = RleTerminator();
		rows += stride;
	}
	return out;
}

const TRleRun* RleLinesToPackedBits(const TRleRun* lines, unsigned char* out, int width, int foreground,
	int alignment, int rowCount)
{
	const unsigned char background = backgroundByte(foreground);
	const int stride = width > 0 ? PackedRowStride(width, alignment) : 0;
	for (int row = 0; row < rowCount; row++) {
		unsigned char fill = background;
		unsigned char pending = background;
		int byteIndex = 0;
		auto flipAt = [&](int t) {
			const int target = t >> 3;
			if (byteIndex < target) {
				if (byteIndex < stride) {
					out[byteIndex] = pending;
				}
				byteIndex++;
				const int whole = std::min(target, stride) - byteIndex;
				if (whole > 0) {
					std::memset(out + byteIndex, fill, static_cast<size_t>(whole));
				}
				byteIndex = target;
				pending = fill;
			}
			pending = static_cast<unsigned char>(pending ^ (0xFF >> (t & 7)));
			fill = static_cast<unsigned char>(~fill);
		};
		for (; !IsRleTerminator(*lines); lines++) {
			flipAt(lines->Start);
			flipAt(lines->End);
		}
		lines++;
		if (byteIndex < stride) {
			out[byteIndex++] = pending;
			std::memset(out + byteIndex, background, static_cast<size_t>(stride - byteIndex));
		}
		out += stride;
	}
	return lines;
}

} // namespace PAVO4
