#include "RobertsFilter.h"

#include <ZObj/Exceptions.h>

#include <cstdint>
#include <cstring>

namespace PAVO4 {

CBitImage::CBitImage(int height_, int width_) : height(height_), width(width_)
{
	ZOBJ_ASSERT(height >= 0 && width >= 0);
	rowBytes = ((width + 7) / 8 + 3) / 4 * 4;
	const long long bytes = static_cast<long long>(rowBytes) * height;
	if (bytes > 0x7FFFFFFF) {
		ZObj::ThrowMemoryException();
	}
	// New elements of a byte array start at zero.
	bits.SetSize(static_cast<int>(bytes));
}

CBitImage* RleToBitImage(const CRleImage& image)
{
	CBitImage* result = new CBitImage(image.Height(), image.Width());
	const TRleRun* run = image.Rows();
	for (int y = 0; y < image.Height(); y++) {
		unsigned char* row = result->Row(y);
		for (; !IsRleTerminator(*run); run++) {
			const int end = run->End < image.Width() ? run->End : image.Width();
			for (int x = run->Start < 0 ? 0 : run->Start; x < end; x++) {
				row[x >> 3] = static_cast<unsigned char>(row[x >> 3] | (1 << (x & 7)));
			}
		}
		run++;
	}
	return result;
}

namespace {

// The 8x8 bit matrix held a row per byte (lowest byte first, lowest bit first) transposed in place: bit j
// of byte i moves to bit i of byte j.
uint64_t transposeBits8(uint64_t x)
{
	uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
	x = x ^ t ^ (t << 7);
	t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
	x = x ^ t ^ (t << 14);
	t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
	return x ^ t ^ (t << 28);
}

} // namespace

void TurnBitImageRight(const CBitImage& bits, CBitImage& turned)
{
	const int height = bits.Height();
	const int width = bits.Width();
	ZOBJ_ASSERT(turned.Height() == width && turned.Width() == height);
	// Eight columns of the result at a time: its bytes c / 8 of rows x .. x + 7 are the transposed bytes
	// x / 8 of the source rows height - 1 - c .. height - 8 - c.
	for (int c = 0; c < height; c += 8) {
		const unsigned char* rows[8];
		for (int i = 0; i < 8; i++) {
			rows[i] = c + i < height ? bits.Row(height - 1 - c - i) : nullptr;
		}
		for (int x = 0; x < width; x += 8) {
			uint64_t block = 0;
			for (int i = 0; i < 8; i++) {
				if (rows[i] != nullptr) {
					block |= static_cast<uint64_t>(rows[i][x >> 3]) << (8 * i);
				}
			}
			block = transposeBits8(block);
			const int count = width - x < 8 ? width - x : 8;
			for (int j = 0; j < count; j++) {
				turned.Row(x + j)[c >> 3] = static_cast<unsigned char>(block >> (8 * j));
			}
		}
	}
}

namespace {

uint32_t loadWord(const unsigned char* p)
{
	return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
		   static_cast<uint32_t>(p[3]) << 24;
}

// Calls `edge(x)` at every x of a row where a pixel differs from the one before it (the pixel before the
// row is white), 32 pixels at a time; pixels from the width on are read as white.
template <class F> void forEachEdge(const unsigned char* row, int width, F edge)
{
	const int words = (width + 31) / 32;
	uint32_t previousTop = 0;
	for (int w = 0; w < words; w++) {
		uint32_t v = loadWord(row + 4 * w);
		const int rest = width - 32 * w;
		if (rest < 32) {
			v &= (uint32_t(1) << rest) - 1;
		}
		uint32_t edges = v ^ (v << 1 | previousTop);
		previousTop = v >> 31;
		while (edges != 0) {
			edge(32 * w + __builtin_ctz(edges));
			edges &= edges - 1;
		}
	}
}

} // namespace

int CountBitImageRuns(const CBitImage& bits)
{
	long long count = bits.Height();
	for (int y = 0; y < bits.Height(); y++) {
		long long edges = 0;
		forEachEdge(bits.Row(y), bits.Width(), [&edges](int) { edges++; });
		// Runs start at every other edge; one still open at the row's end has a start only.
		count += (edges + 1) / 2;
	}
	ZOBJ_ASSERT(count <= 0x1FFFFFFF);
	return static_cast<int>(count);
}

CRleImage BitImageToRle(const CBitImage& bits)
{
	const int words = CountBitImageRuns(bits);
	CRleImageBody* body = CRleImageBody::Create(words);
	body->Height = bits.Height();
	body->Width = bits.Width();
	TRleRun* out = body->Rows();
	for (int y = 0; y < bits.Height(); y++) {
		int start = -1;
		forEachEdge(bits.Row(y), bits.Width(), [&out, &start](int x) {
			if (start < 0) {
				start = x;
			} else {
				*out++ = TRleRun{static_cast<int16_t>(start), static_cast<int16_t>(x)};
				start = -1;
			}
		});
		if (start >= 0) {
			*out++ = TRleRun{static_cast<int16_t>(start), static_cast<int16_t>(bits.Width())};
		}
		*out++ = RleTerminator();
	}
	return CRleImage(body);
}

CRobertsFilter::CRobertsFilter(const CRleImage& image) : source(image), bits(nullptr)
{
	bits = RleToBitImage(source);
}

CRobertsFilter::~CRobertsFilter()
{
	delete bits;
}

void CRobertsFilter::Apply()
{
	ZOBJ_ASSERT(bits != nullptr);
	const int height = bits->Height();
	const int words = bits->RowBytes() / 4;
	// Rows are handled as little-endian 32-bit words: pixel x + 1 moves to x by a right shift that takes
	// the next word's lowest bit into the top bit. Words
	// go left to right, so the next word is still unfiltered when it is read.
	auto load = [](const unsigned char* p) {
		return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
			   static_cast<uint32_t>(p[3]) << 24;
	};
	for (int y = 0; y + 1 < height; y++) {
		unsigned char* top = bits->Row(y);
		const unsigned char* below = bits->Row(y + 1);
		for (int w = 0; w < words; w++) {
			const uint32_t a = load(top + 4 * w);
			const uint32_t b = load(below + 4 * w);
			const uint32_t aNext = w + 1 < words ? load(top + 4 * w + 4) : 0;
			const uint32_t bNext = w + 1 < words ? load(below + 4 * w + 4) : 0;
			const uint32_t aLeft = a >> 1 | aNext << 31;
			const uint32_t bLeft = b >> 1 | bNext << 31;
			const uint32_t e = (aLeft ^ b) | (bLeft ^ a);
			top[4 * w] = static_cast<unsigned char>(e);
			top[4 * w + 1] = static_cast<unsigned char>(e >> 8);
			top[4 * w + 2] = static_cast<unsigned char>(e >> 16);
			top[4 * w + 3] = static_cast<unsigned char>(e >> 24);
		}
	}
	if (height > 0) {
		std::memset(bits->Row(height - 1), 0, static_cast<size_t>(bits->RowBytes()));
	}
}

} // namespace PAVO4
