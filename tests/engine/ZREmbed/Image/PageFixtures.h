#pragma once
// Pages for the preprocessing tests: text rendered by PIL with a DejaVu font (tests/data/pages), read back
// from PGM files, and small helpers to compare bilevel results with them.

#include <Lectra/PavoRecords.h>
#include <ZREmbed/Rle/RleImage.h>

#include <string>
#include <vector>

namespace PageTest {

struct TGreyPage {
	int Width = 0;
	int Height = 0;
	std::vector<unsigned char> Pixels;

	CZeltImage Record(int resolution = 200);
};

// Runs the page renderer with `arguments` into a new temporary folder and gives the folder; empty when
// python3 with PIL cannot run.
std::string RenderPages(const std::string& arguments);
TGreyPage ReadPgm(const std::string& path);

// Ink mask of a run-length image, row by row.
std::vector<unsigned char> InkMask(const PAVO4::CRleImage& image);

// Pixel F-measure of `found` against `truth` (both masks, nonzero is ink).
double FMeasure(const std::vector<unsigned char>& found, const std::vector<unsigned char>& truth);

} // namespace PageTest
