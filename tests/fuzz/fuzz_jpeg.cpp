// Fuzz target of the JPEG reader.

#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	return LectraFuzz::FuzzImageReader(Image::IFFT_Jpeg, data, size);
}
