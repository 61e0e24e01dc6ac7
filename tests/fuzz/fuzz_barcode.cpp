// Fuzz target of the barcode entry PavoRecognizeBarcode on small forged images drawn from run lengths:
// each row of runs is repeated a number of times, so bar-like and module-like pictures come easily. Any
// image must be answered (a code or "no code") without a crash, an internal error or a hang.

#include "FuzzSession.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cwchar>
#include <vector>

using LectraFuzz::Require;

namespace {

// Small images keep every input quick under the sanitizers.
const int MaxWidth = 320;
const int MaxHeight = 160;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	LectraFuzz::CInputCursor cursor(data, size);
	// The entry takes images of at least 2 x 2 pixels.
	const int width = cursor.TakeIn(2, MaxWidth);
	const int height = cursor.TakeIn(2, MaxHeight);
	const int types = static_cast<int>(cursor.Take(3) & 0xFFFFF);
	const std::uint32_t modes = cursor.Take(1);
	const int orientations = static_cast<int>(modes & 0xF);
	const int linearModes = static_cast<int>((modes >> 4) & 0x7);
	const bool grey = (modes & 0x80) != 0;
	const int resolution = cursor.TakeIn(0, 600);

	// Rows: a repeat count, then run lengths alternating white and black until the row is full.
	const int bytesPerRow = grey ? (width + 3) / 4 * 4 : ((width + 7) / 8 + 3) / 4 * 4;
	std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bytesPerRow) * height, 0xFF);
	for (int y = 0; y < height;) {
		const int repeat = 1 + static_cast<int>(cursor.Take(1) % 32);
		std::vector<bool> dark(static_cast<std::size_t>(width), false);
		bool black = false;
		for (int x = 0; x < width && cursor.RestSize() > 0; black = !black) {
			const int run = 1 + static_cast<int>(cursor.Take(1) % 16);
			for (int end = std::min(width, x + run); x < end; x++) {
				dark[static_cast<std::size_t>(x)] = black;
			}
		}
		for (int copy = 0; copy < repeat && y < height; copy++, y++) {
			std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * bytesPerRow;
			for (int x = 0; x < width; x++) {
				if (!dark[static_cast<std::size_t>(x)]) {
					continue;
				}
				if (grey) {
					row[x] = 20;
				} else {
					// 1-bit rows: the first pixel in the top bit, 0 for black.
					row[x / 8] = static_cast<std::uint8_t>(row[x / 8] & ~(0x80 >> (x % 8)));
				}
			}
		}
	}

	CZeltImage image = {width, height, bytesPerRow, grey ? 8 : 1, resolution, pixels.data()};
	void* result = nullptr;
	const int code = PavoRecognizeBarcode(LectraFuzz::FuzzSession(), &image, types, orientations, linearModes, 1, 0, 1,
										  65001, L'?', &result, nullptr, nullptr);
	if (code != PAVO_RESULT_OK) {
		std::fprintf(stderr, "result %d: %ls\n", code, LectraFuzz::LastError());
		LectraFuzz::Fail("a forged image is not answered");
	}
	Require(result != nullptr, "no result buffer");
	PavoFreeMemory(LectraFuzz::FuzzSession(), result);
	return 0;
}
