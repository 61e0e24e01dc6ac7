// lectra layout [--json] [--flags N] FILE...: the blocks that layout analysis finds on each page
// (PavoAnalyzeImage), each with its bounding rectangle and the text lines (PavoGetTextLines) whose centre
// lies in one of its region rectangles, each line with its word rectangles (PavoPrebuildWordsInfo, which
// refuses CJK pages: their lines have no words here).

#include "LectraTool.h"

#include <algorithm>
#include <climits>

namespace LectraTool {

namespace {

// Analysis needs no recognition data: an empty list of extra pattern blocks stands for it.
const void* const NoPatternBlocks[] = {nullptr};
// Any European language: the analysis does not look at it.
const int AnalysisLanguages[] = {1, 0};
// The CJK page switch of the processing flags.
const int CjkPageFlag = 0x10;

std::string rectJson(int left, int top, int right, int bottom)
{
	return "[" + std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(right) + ", " +
		   std::to_string(bottom) + "]";
}

// The word rectangles of the prebuilt line with the given rectangle, as a JSON list.
std::string wordsJson(const TPavoPrebuiltLayout* words, const TPavoRect& line)
{
	std::string json = "[";
	for (int b = 0; words != nullptr && b < words->BlockCount; b++) {
		const TPavoPrebuiltBlock& block = words->Blocks[b];
		for (int l = 0; l < block.LineCount; l++) {
			const TPavoPrebuiltLine& candidate = block.Lines[l];
			if (candidate.Rect.Left != line.Left || candidate.Rect.Top != line.Top ||
				candidate.Rect.Right != line.Right || candidate.Rect.Bottom != line.Bottom) {
				continue;
			}
			for (int w = 0; w < candidate.WordRectCount; w++) {
				const TPavoRect& r = candidate.WordRects[w];
				json += std::string(w > 0 ? ", " : "") + rectJson(r.Left, r.Top, r.Right, r.Bottom);
			}
			return json + "]";
		}
	}
	return json + "]";
}

bool inBlock(const TPavoTextBlock& block, const TPavoRect& line)
{
	const int x = (line.Left + line.Right) / 2;
	const int y = (line.Top + line.Bottom) / 2;
	for (int k = 0; k < block.RegionRectCount; k++) {
		const TPavoRect& r = block.RegionRects[k];
		if (r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom) {
			return true;
		}
	}
	return false;
}

int runLayout(int argc, char** argv)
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
		TPavoLayout* layout = nullptr;
		TPavoRectList* lines = nullptr;
		void* words = nullptr;
		int rotation = 0;
		if (!LoadImageFile(input, image, error)) {
			line.SetError(error);
		} else if (PavoAnalyzeImage(session.Get(), AnalysisLanguages, nullptr, NoPatternBlocks, nullptr, &image.Record,
									flags, 0, &layout, nullptr, nullptr, nullptr, nullptr, nullptr) != PAVO_RESULT_OK ||
				   PavoGetTextLines(session.Get(), &image.Record, flags, &lines, nullptr, nullptr) != PAVO_RESULT_OK ||
				   ((flags & CjkPageFlag) == 0 &&
					PavoPrebuildWordsInfo(session.Get(), AnalysisLanguages, NoPatternBlocks, &image.Record, flags,
										  &words, &rotation, nullptr, nullptr) != PAVO_RESULT_OK)) {
			line.SetError(session.LastError());
		} else {
			std::string json = "[";
			int lineCount = 0;
			for (int b = 0; b < layout->BlockCount; b++) {
				const TPavoTextBlock& block = layout->Blocks[b];
				int left = 0, top = 0, right = 0, bottom = 0;
				for (int k = 0; k < block.RegionRectCount; k++) {
					const TPavoRect& r = block.RegionRects[k];
					left = k == 0 ? r.Left : std::min(left, r.Left);
					top = k == 0 ? r.Top : std::min(top, r.Top);
					right = k == 0 ? r.Right : std::max(right, r.Right);
					bottom = k == 0 ? r.Bottom : std::max(bottom, r.Bottom);
				}
				json += std::string(b > 0 ? ", " : "") + "{\"rect\": " + rectJson(left, top, right, bottom) +
						", \"lines\": [";
				bool first = true;
				for (int i = 0; i < lines->Count; i++) {
					const TPavoRect& r = lines->Rects[i];
					if (inBlock(block, r)) {
						json += std::string(first ? "" : ", ") +
								"{\"rect\": " + rectJson(r.Left, r.Top, r.Right, r.Bottom) +
								", \"words\": " + wordsJson(static_cast<const TPavoPrebuiltLayout*>(words), r) + "}";
						first = false;
						lineCount++;
					}
				}
				json += "]}";
			}
			json += "]";
			line.AddJson("blocks", json,
						 std::to_string(layout->BlockCount) + " blocks, " + std::to_string(lineCount) + " lines");
		}
		if (layout != nullptr) {
			PavoFreeMemory(session.Get(), layout);
		}
		if (lines != nullptr) {
			PavoFreeMemory(session.Get(), lines);
		}
		if (words != nullptr) {
			PavoFreeMemory(session.Get(), words);
		}
		line.Print(arguments.Json());
		if (line.HasError()) {
			status = ExitUnreadable;
		}
	}
	return status;
}

const CCommandRegistration registration("layout", "layout [--json] [--flags N] FILE...", &runLayout);

} // namespace

} // namespace LectraTool
