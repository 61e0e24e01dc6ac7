// lectra passport FILE -o OUT.png: improves a passport photo for reading through the engine
// (PavoPreprocessPassportImage) and writes the 8-bit result as PNG.

#include "LectraTool.h"

namespace LectraTool {

namespace {

int runPassport(int argc, char** argv)
{
	const CArguments arguments(argc, argv, {"-o"}, {});
	if (!arguments.Has("-o") || arguments.Inputs().size() != 1) {
		throw CUsageError{"needs one input file and -o"};
	}
	const std::string& input = arguments.Inputs()[0];
	const std::string output = arguments.Get("-o");

	COutputLine line(input);
	CLoadedImage image;
	std::string error;
	if (!LoadImageFile(input, image, error)) {
		line.SetError(error);
	} else {
		CSession session;
		CZeltImage* photo = nullptr;
		if (PavoPreprocessPassportImage(session.Get(), &image.Record, &photo) != PAVO_RESULT_OK) {
			line.SetError(session.LastError());
		} else {
			if (WritePngFile(output, *photo, error)) {
				line.Add("output", output);
				line.Add("width", photo->ImageWidth);
				line.Add("height", photo->ImageHeight);
				line.Add("bitsPerPixel", photo->BitsPerPixel);
			} else {
				line.SetError(error);
			}
			PavoFreeMemory(session.Get(), photo);
		}
	}
	line.Print(arguments.Json());
	return line.HasError() ? ExitUnreadable : ExitOk;
}

const CCommandRegistration registration("passport", "passport [--json] FILE -o OUT.png", &runPassport);

} // namespace

} // namespace LectraTool
