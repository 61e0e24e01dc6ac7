// lectra edges FILE...: finds the corners of the document on each photo through the engine
// (PavoDetectDocumentEdges) and prints whether one was found and its quadrangle: eight integers, x then y of
// the top-left, top-right, bottom-left and bottom-right corners.

#include "LectraTool.h"

#include <string>

namespace LectraTool {

namespace {

// The eight corner integers as a JSON list and as readable text.
void addQuadrangle(COutputLine& line, const int* quadrangle)
{
	std::string list;
	for (int i = 0; i < 8; i++) {
		list += (i == 0 ? "" : ",") + std::to_string(quadrangle[i]);
	}
	line.AddJson("quad", "[" + list + "]", list);
}

int runEdges(int argc, char** argv)
{
	const CArguments arguments(argc, argv, {}, {});
	if (arguments.Inputs().empty()) {
		throw CUsageError{"no input file"};
	}
	CSession session;
	int status = ExitOk;
	for (const std::string& path : arguments.Inputs()) {
		COutputLine line(path);
		CLoadedImage image;
		std::string error;
		int quadrangle[8] = {};
		unsigned char found = 0;
		if (!LoadImageFile(path, image, error)) {
			line.SetError(error);
		} else if (PavoDetectDocumentEdges(session.Get(), &image.Record, quadrangle, &found) != PAVO_RESULT_OK) {
			line.SetError(session.LastError());
		} else {
			line.AddJson("found", found != 0 ? "true" : "false", found != 0 ? "yes" : "no");
			addQuadrangle(line, quadrangle);
		}
		if (line.HasError()) {
			status = ExitUnreadable;
		}
		line.Print(arguments.Json());
	}
	return status;
}

const CCommandRegistration registration("edges", "edges [--json] FILE...", &runEdges);

} // namespace

} // namespace LectraTool
