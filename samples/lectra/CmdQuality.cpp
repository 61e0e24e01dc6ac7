// lectra quality [--percentile N] [--sparse N] [--border N] FILE...: scores the sharpness of each image
// through the engine (PavoFrameQuality): -1 for a flat image up to 254 for hard edges, -2 when the window
// holds too few samples. Colour images are measured on their grey (BT.601 weights).

#include "LectraTool.h"

#include <string>
#include <vector>

namespace LectraTool {

namespace {

// The share of samples, in thousandths, that must reach the reported difference: the strongest 1%.
const int DefaultPercentile = 10;
const int DefaultSparse = 1;
// Borders of a camera frame are often vignetted or cut by the lens hood.
const int DefaultBorderPercent = 5;

// An 8-bit grey copy of a 24-bit image, rows padded to 4 bytes.
CZeltImage greyCopy(const CZeltImage& colour, std::vector<unsigned char>& pixels)
{
	CZeltImage grey = colour;
	grey.BitsPerPixel = 8;
	grey.ImageByteWidth = (colour.ImageWidth + 3) / 4 * 4;
	pixels.assign(static_cast<size_t>(grey.ImageByteWidth) * colour.ImageHeight, 0);
	for (int y = 0; y < colour.ImageHeight; y++) {
		const unsigned char* source =
			static_cast<const unsigned char*>(colour.Image) + static_cast<size_t>(y) * colour.ImageByteWidth;
		unsigned char* target = pixels.data() + static_cast<size_t>(y) * grey.ImageByteWidth;
		for (int x = 0; x < colour.ImageWidth; x++, source += 3) {
			// Blue, green, red weights in 1/256, summing to 256.
			target[x] = static_cast<unsigned char>((29 * source[0] + 150 * source[1] + 77 * source[2]) >> 8);
		}
	}
	grey.Image = pixels.data();
	return grey;
}

int runQuality(int argc, char** argv)
{
	const CArguments arguments(argc, argv, {"--percentile", "--sparse", "--border"}, {});
	if (arguments.Inputs().empty()) {
		throw CUsageError{"no input file"};
	}
	const int percentile = arguments.GetInt("--percentile", DefaultPercentile, 0, 1000);
	const int sparse = arguments.GetInt("--sparse", DefaultSparse, 1, 1000000);
	const int border = arguments.GetInt("--border", DefaultBorderPercent, 0, 100);

	CSession session;
	int status = ExitOk;
	for (const std::string& path : arguments.Inputs()) {
		COutputLine line(path);
		CLoadedImage image;
		std::string error;
		if (!LoadImageFile(path, image, error)) {
			line.SetError(error);
		} else if (image.Record.BitsPerPixel == 1) {
			line.SetError("B/W image is invalid for this function.");
		} else {
			std::vector<unsigned char> greyPixels;
			const CZeltImage grey = image.Record.BitsPerPixel == 8 ? image.Record : greyCopy(image.Record, greyPixels);
			int quality = 0;
			if (PavoFrameQuality(session.Get(), &grey, percentile, sparse, border, &quality) != PAVO_RESULT_OK) {
				line.SetError(session.LastError());
			} else {
				line.Add("quality", quality);
			}
		}
		if (line.HasError()) {
			status = ExitUnreadable;
		}
		line.Print(arguments.Json());
	}
	return status;
}

const CCommandRegistration
	registration("quality", "quality [--json] [--percentile N] [--sparse N] [--border N] FILE...", &runQuality);

} // namespace

} // namespace LectraTool
