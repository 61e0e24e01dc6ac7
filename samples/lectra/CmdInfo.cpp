// lectra info FILE...: format, size, bits per pixel, resolution and pages of each image file.

#include "LectraTool.h"

namespace LectraTool {

namespace {

int runInfo(int argc, char** argv)
{
	const CArguments arguments(argc, argv, {}, {});
	if (arguments.Inputs().empty()) {
		throw CUsageError{"no input file"};
	}
	int status = ExitOk;
	for (const std::string& path : arguments.Inputs()) {
		COutputLine line(path);
		CLoadedImage image;
		std::string error;
		if (LoadImageFile(path, image, error)) {
			line.Add("format", image.Format);
			line.Add("width", image.Record.ImageWidth);
			line.Add("height", image.Record.ImageHeight);
			line.Add("bitsPerPixel", image.Record.BitsPerPixel);
			line.Add("xResolution", image.HorizontalResolution);
			line.Add("yResolution", image.VerticalResolution);
			line.Add("pages", image.Pages);
		} else {
			line.SetError(error);
			status = ExitUnreadable;
		}
		line.Print(arguments.Json());
	}
	return status;
}

const CCommandRegistration registration("info", "info [--json] FILE...", &runInfo);

} // namespace

} // namespace LectraTool
