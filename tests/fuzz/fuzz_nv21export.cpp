// Fuzz target of NV21 frames through PavoConvertNV21ToZeltImage: any frame of a valid size converts, to
// a grey image that is exactly the luma plane turned by the frame's rotation code or to a colour image of
// the same shape; invalid sizes and rotation codes are refused with the documented code.

#include "FuzzSession.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <vector>

using LectraFuzz::Require;

namespace {

const int MaxSide = 96;

// The luma sample that lands on (x, y) of the turned image.
int lumaAt(const std::vector<std::uint8_t>& frame, int width, int height, int rotation, int x, int y)
{
	switch (rotation) {
	case 1: // a quarter turn clockwise
		return frame[static_cast<std::size_t>(height - 1 - x) * width + y];
	case 2:
		return frame[static_cast<std::size_t>(height - 1 - y) * width + (width - 1 - x)];
	case 3: // a quarter turn counter-clockwise
		return frame[static_cast<std::size_t>(x) * width + (width - 1 - y)];
	default:
		return frame[static_cast<std::size_t>(y) * width + x];
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	LectraFuzz::CInputCursor cursor(data, size);
	const int width = cursor.TakeIn(-1, MaxSide, 1);
	const int height = cursor.TakeIn(-1, MaxSide, 1);
	const std::uint32_t flags = cursor.Take(1);
	const int rotation = static_cast<int>(flags % 6) - 1;
	const bool colour = (flags & 0x10) != 0;
	// The frame holds what the size says it must; the input fills it from the front.
	const std::size_t frameBytes = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height +
																 static_cast<std::size_t>(width) * ((height + 1) / 2)
														   : 1;
	std::vector<std::uint8_t> frame(frameBytes, 0);
	std::copy(cursor.Rest(), cursor.Rest() + std::min(frameBytes, cursor.RestSize()), frame.begin());

	CNV21Image image = {width, height, 300, frame.data(), rotation};
	CZeltImage* result = nullptr;
	const int code = PavoConvertNV21ToZeltImage(LectraFuzz::FuzzSession(), &image, colour ? 1 : 0, &result);
	const bool valid = width > 0 && height > 0 && rotation >= 0 && rotation <= 3;
	if (!valid) {
		Require(code == PAVO_RESULT_INVALID_ARGUMENTS && result == nullptr, "an invalid frame is not refused");
		return 0;
	}
	Require(code == PAVO_RESULT_OK && result != nullptr, "a valid frame is refused");
	const bool turned = rotation % 2 == 1;
	Require(result->ImageWidth == (turned ? height : width) && result->ImageHeight == (turned ? width : height),
			"the image has the wrong size");
	Require(result->BitsPerPixel == (colour ? 24 : 8), "the image has the wrong depth");
	Require(result->ImageByteWidth % 4 == 0 && result->ImageByteWidth >= result->ImageWidth * result->BitsPerPixel / 8,
			"rows are not padded to 4 bytes");
	if (!colour) {
		const auto* pixels = static_cast<const std::uint8_t*>(result->Image);
		for (int y = 0; y < result->ImageHeight; y++) {
			for (int x = 0; x < result->ImageWidth; x++) {
				Require(pixels[static_cast<std::size_t>(y) * result->ImageByteWidth + x] ==
							lumaAt(frame, width, height, rotation, x, y),
						"a grey pixel is not the turned luma sample");
			}
		}
	}
	PavoFreeMemory(LectraFuzz::FuzzSession(), result);
	return 0;
}
