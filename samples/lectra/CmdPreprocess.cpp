// lectra preprocess [--flags N] FILE -o OUT.png: binarizes and deskews a page through the engine
// (PavoPreprocessImage), writes the 1-bit page as PNG and prints the skew slope that was undone.

#include "LectraTool.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace LectraTool {

namespace {

// The slope numerator / denominator as an angle in degrees, three decimals (a thousandth of a degree is far
// below what a slope of two ints resolves on a page).
std::string degrees(int numerator, int denominator)
{
	const double pi = 3.14159265358979323846;
	char text[32];
	std::snprintf(text, sizeof(text), "%.3f", std::atan2(numerator, denominator) * 180.0 / pi);
	return text;
}

int runPreprocess(int argc, char** argv)
{
	const CArguments arguments(argc, argv, {"--flags", "-o"}, {});
	if (!arguments.Has("-o") || arguments.Inputs().size() != 1) {
		throw CUsageError{"needs one input file and -o"};
	}
	const int flags = arguments.GetMask("--flags", 0, INT_MAX);
	const std::string& input = arguments.Inputs()[0];
	const std::string output = arguments.Get("-o");

	COutputLine line(input);
	CLoadedImage image;
	std::string error;
	if (!LoadImageFile(input, image, error)) {
		line.SetError(error);
	} else {
		CSession session;
		CZeltImage* page = nullptr;
		void* transformation = nullptr;
		if (PavoPreprocessImage(session.Get(), &image.Record, flags, &page, &transformation, nullptr, nullptr) !=
			PAVO_RESULT_OK) {
			line.SetError(session.LastError());
		} else {
			// Two ints: the slope numerator and denominator.
			const int* slope = static_cast<const int*>(transformation);
			if (WritePngFile(output, *page, error)) {
				line.Add("output", output);
				line.Add("width", page->ImageWidth);
				line.Add("height", page->ImageHeight);
				line.Add("bitsPerPixel", page->BitsPerPixel);
				line.Add("skew_num", slope[0]);
				line.Add("skew_den", slope[1]);
				const std::string angle = degrees(slope[0], slope[1]);
				line.AddJson("angle_deg", angle, angle);
			} else {
				line.SetError(error);
			}
			PavoFreeMemory(session.Get(), transformation);
			PavoFreeMemory(session.Get(), page);
		}
	}
	line.Print(arguments.Json());
	return line.HasError() ? ExitUnreadable : ExitOk;
}

const CCommandRegistration registration("preprocess", "preprocess [--json] [--flags N] FILE -o OUT.png",
										&runPreprocess);

} // namespace

} // namespace LectraTool
