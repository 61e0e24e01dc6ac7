// Fuzz target of raster images mapped from a file: the first bytes give the layout the caller expects
// (grey or colour, size, header, line alignment), the rest is the file. A file too short for the layout is
// refused when the image is made; every line of an image that was made reads inside the file.

#include "FuzzFiles.h"
#include "FuzzSupport.h"

#include "Image/Services/Core/src/MappedRasterImage.h"

namespace {

using namespace Image;

const int MaxSide = 256;
const int MaxHeader = 4096;

template <class TImage, class TReader>
void readEveryLine(const ZObj::CUnicodeString& path, int header, int width, int height, int alignment)
{
	ZObj::CPtr<IImage> image(new TImage(path, header, ZObj::CMapping::MM_ReadOnly, width, height, 0, alignment));
	ZObj::CPtr<TReader> reader = image->GetImageReader<TReader>();
	unsigned sum = 0;
	for (int y = 0; y < height; y++) {
		const auto* pixels = reader->GetLine(y);
		// Touch the line's last byte: a line past the end of the file would fault here.
		sum += reinterpret_cast<const std::uint8_t*>(pixels)[static_cast<std::size_t>(width) * sizeof(*pixels) - 1];
		reader->ReleaseLine(y);
	}
	(void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	LectraFuzz::CInputCursor cursor(data, size);
	const bool colour = (cursor.Take(1) & 1) != 0;
	const int width = cursor.TakeIn(1, MaxSide);
	const int height = cursor.TakeIn(1, MaxSide);
	const int header = cursor.TakeIn(0, MaxHeader);
	const int alignment = cursor.TakeIn(1, 16, 1);
	const ZObj::CUnicodeString path = LectraFuzz::WriteInputFile(cursor.Rest(), cursor.RestSize(), ".raw");
	LectraFuzz::RunRefusingCleanly(
		[&] {
			if (colour) {
				readEveryLine<CMappedRGBImage, IRGBImageReader>(path, header, width, height, alignment);
			} else {
				readEveryLine<CMappedGrayImage, IGrayImageReader>(path, header, width, height, alignment);
			}
		},
		true);
	return 0;
}
