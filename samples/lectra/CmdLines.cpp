// lectra lines [--json] [--flags N] FILE...: the text lines that layout analysis finds on each page
// (PavoGetTextLines), as [left, top, right, bottom] in page pixels.

#include "LectraTool.h"

#include <climits>

namespace LectraTool {

namespace {

std::string rectJson(const TPavoRect& rect)
{
	return "[" + std::to_string(rect.Left) + ", " + std::to_string(rect.Top) + ", " + std::to_string(rect.Right) +
		   ", " + std::to_string(rect.Bottom) + "]";
}

int runLines(int argc, char** argv)
{
	const CArguments arguments(argc, argv, {"--flags"}, {});
	if (arguments.Inputs().empty()) {
		throw CUsageError{"needs at least one input file"};
	}
	const int flags = arguments.GetMask("--flags", 0, INT_MAX);
	int status = ExitOk;
	CSession session;
	for (const std::string& input : arguments.Inputs()) {
		COutputLine line(input);
		CLoadedImage image;
		std::string error;
		if (!LoadImageFile(input, image, error)) {
			line.SetError(error);
		} else {
			TPavoRectList* lines = nullptr;
			if (PavoGetTextLines(session.Get(), &image.Record, flags, &lines, nullptr, nullptr) != PAVO_RESULT_OK) {
				line.SetError(session.LastError());
			} else {
				std::string json = "[";
				for (int i = 0; i < lines->Count; i++) {
					json += (i > 0 ? ", " : "") + rectJson(lines->Rects[i]);
				}
				json += "]";
				line.AddJson("lines", json, std::to_string(lines->Count) + " lines " + json);
				PavoFreeMemory(session.Get(), lines);
			}
		}
		line.Print(arguments.Json());
		if (line.HasError()) {
			status = ExitUnreadable;
		}
	}
	return status;
}

const CCommandRegistration registration("lines", "lines [--json] [--flags N] FILE...", &runLines);

} // namespace

} // namespace LectraTool
