// Fuzz target of the raw frame dump reader.

#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	return LectraFuzz::FuzzImageReader(Image::IFFT_Nv21, data, size);
}
