// lectra nv21 --size WxH [--rotation 0-3] [--grey] IN.nv21 -o OUT.png: converts a raw NV21 camera frame
// through the engine (PavoConvertNV21ToZeltImage) and writes the image as PNG.

#include "LectraTool.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace LectraTool {

namespace {

// Largest frame side accepted on the command line.
const int MaxSide = 32512;

void parseSize(const std::string& text, int& width, int& height)
{
	int consumed = 0;
	if (std::sscanf(text.c_str(), "%dx%d%n", &width, &height, &consumed) != 2 ||
		consumed != static_cast<int>(text.size()) || width < 1 || height < 1 || width > MaxSide || height > MaxSide) {
		throw CUsageError{"--size must be WIDTHxHEIGHT, each from 1 to 32512"};
	}
}

int runNv21(int argc, char** argv)
{
	const CArguments arguments(argc, argv, {"--size", "--rotation", "-o"}, {"--grey"});
	if (!arguments.Has("--size") || !arguments.Has("-o") || arguments.Inputs().size() != 1) {
		throw CUsageError{"needs --size, one input file and -o"};
	}
	int width = 0;
	int height = 0;
	parseSize(arguments.Get("--size"), width, height);
	const int rotation = arguments.GetInt("--rotation", 0, 0, 3);
	const bool grey = arguments.Has("--grey");
	const std::string& input = arguments.Inputs()[0];
	const std::string output = arguments.Get("-o");

	COutputLine line(input);
	std::ifstream in(input, std::ios::binary);
	const std::vector<unsigned char> frame((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	const long long needed =
		static_cast<long long>(width) * height + static_cast<long long>(width) * ((height + 1) / 2);
	if (!in.is_open() && frame.empty()) {
		line.SetError("ERR_FILE: cannot open (" + input + ")");
	} else if (static_cast<long long>(frame.size()) < needed) {
		line.SetError("the frame holds " + std::to_string(frame.size()) + " bytes, " + std::to_string(needed) +
					  " needed for " + std::to_string(width) + "x" + std::to_string(height));
	} else {
		CSession session;
		CNV21Image source{width, height, 0, frame.data(), rotation};
		CZeltImage* image = nullptr;
		if (PavoConvertNV21ToZeltImage(session.Get(), &source, grey ? 0 : 1, &image) != PAVO_RESULT_OK) {
			line.SetError(session.LastError());
		} else {
			std::string error;
			if (WritePngFile(output, *image, error)) {
				line.Add("output", output);
				line.Add("width", image->ImageWidth);
				line.Add("height", image->ImageHeight);
				line.Add("bitsPerPixel", image->BitsPerPixel);
			} else {
				line.SetError(error);
			}
			PavoFreeMemory(session.Get(), image);
		}
	}
	line.Print(arguments.Json());
	return line.HasError() ? ExitUnreadable : ExitOk;
}

const CCommandRegistration registration("nv21", "nv21 [--json] --size WxH [--rotation 0-3] [--grey] IN.nv21 -o OUT.png",
										&runNv21);

} // namespace

} // namespace LectraTool
