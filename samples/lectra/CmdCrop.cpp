// lectra crop FILE [--quad x0,y0,x1,y1,x2,y2,x3,y3] -o OUT.png: cuts the document out of a photo and
// straightens it through the engine (PavoCropImage), writing the 8-bit result as PNG. Without --quad the
// corners are found first (PavoDetectDocumentEdges); corners are given top-left, top-right, bottom-left,
// bottom-right.

#include "LectraTool.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace LectraTool {

namespace {

// Eight comma-separated integers.
void parseQuadrangle(const std::string& text, int* quadrangle)
{
	const char* cursor = text.c_str();
	for (int i = 0; i < 8; i++) {
		char* end = nullptr;
		errno = 0;
		const long value = std::strtol(cursor, &end, 10);
		const char expected = i < 7 ? ',' : '\0';
		if (end == cursor || *end != expected || errno != 0 || value < -1000000 || value > 1000000) {
			throw CUsageError{"--quad needs eight integers separated by commas"};
		}
		quadrangle[i] = static_cast<int>(value);
		cursor = end + (i < 7 ? 1 : 0);
	}
}

std::string quadrangleText(const int* quadrangle)
{
	std::string list;
	for (int i = 0; i < 8; i++) {
		list += (i == 0 ? "" : ",") + std::to_string(quadrangle[i]);
	}
	return list;
}

int runCrop(int argc, char** argv)
{
	const CArguments arguments(argc, argv, {"-o", "--quad"}, {});
	if (!arguments.Has("-o") || arguments.Inputs().size() != 1) {
		throw CUsageError{"needs one input file and -o"};
	}
	int quadrangle[8] = {};
	const bool given = arguments.Has("--quad");
	if (given) {
		parseQuadrangle(arguments.Get("--quad"), quadrangle);
	}
	const std::string& input = arguments.Inputs()[0];
	const std::string output = arguments.Get("-o");

	COutputLine line(input);
	CLoadedImage image;
	std::string error;
	CSession session;
	unsigned char found = 1;
	CZeltImage* cropped = nullptr;
	if (!LoadImageFile(input, image, error)) {
		line.SetError(error);
	} else if (!given && PavoDetectDocumentEdges(session.Get(), &image.Record, quadrangle, &found) != PAVO_RESULT_OK) {
		line.SetError(session.LastError());
	} else if (PavoCropImage(session.Get(), &image.Record, quadrangle, &cropped) != PAVO_RESULT_OK) {
		line.SetError(session.LastError());
	} else {
		if (WritePngFile(output, *cropped, error)) {
			line.Add("output", output);
			if (!given) {
				line.AddJson("found", found != 0 ? "true" : "false", found != 0 ? "yes" : "no");
			}
			const std::string list = quadrangleText(quadrangle);
			line.AddJson("quad", "[" + list + "]", list);
			line.Add("width", cropped->ImageWidth);
			line.Add("height", cropped->ImageHeight);
		} else {
			line.SetError(error);
		}
		PavoFreeMemory(session.Get(), cropped);
	}
	line.Print(arguments.Json());
	return line.HasError() ? ExitUnreadable : ExitOk;
}

const CCommandRegistration registration("crop", "crop [--json] [--quad x0,y0,x1,y1,x2,y2,x3,y3] FILE -o OUT.png",
										&runCrop);

} // namespace

} // namespace LectraTool
