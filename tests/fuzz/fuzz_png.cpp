// Fuzz target of the PNG reader.

#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	return LectraFuzz::FuzzImageReader(Image::IFFT_Png, data, size);
}
