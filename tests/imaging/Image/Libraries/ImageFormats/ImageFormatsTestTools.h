#pragma once
// Helpers of the file-format tests: a scratch folder, running the independent tools, a test pattern and
// pages compared as RGB.

#include "Image/Libraries/ImageFormats/src/FormatCommon.h"

#include "../ImageIO/ImageIOTestTools.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace ImageFormatsTest {

using ImageIOTest::CBytes;

// A folder removed with everything in it when the object goes.
class CScratch {
public:
	CScratch()
	{
		char pattern[] = "/tmp/lectra-formats-XXXXXX";
		const char* made = mkdtemp(pattern);
		Path = made != nullptr ? made : "/tmp";
	}
	~CScratch() { std::system(("rm -rf '" + Path + "'").c_str()); }
	std::string operator/(const std::string& name) const { return Path + "/" + name; }
	std::string Path;
};

inline bool RunTool(const std::string& command)
{
	return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool HasTool(const std::string& tool)
{
	return RunTool("command -v " + tool);
}

inline CBytes ReadBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return CBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const CBytes& bytes)
{
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Pixels as red, green, blue triples, row by row, whatever the page's bits.
inline CBytes ToRgb(const Image::CImageFilePage& page)
{
	CBytes rgb;
	for (int y = 0; y < page.Height; y++) {
		const unsigned char* row = page.Pixels.data() + static_cast<size_t>(y) * page.Stride;
		for (int x = 0; x < page.Width; x++) {
			if (page.BitsPerPixel == 1) {
				const unsigned char level = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
				rgb.insert(rgb.end(), {level, level, level});
			} else if (page.BitsPerPixel == 8) {
				rgb.insert(rgb.end(), {row[x], row[x], row[x]});
			} else {
				rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
			}
		}
	}
	return rgb;
}

// A binary PNM (P4, P5 or P6) as an RGB triple list; empty when it is not one.
inline CBytes ReadPnmAsRgb(const std::string& path, int* width = nullptr, int* height = nullptr)
{
	const CBytes bytes = ReadBytes(path);
	std::string text(bytes.begin(), bytes.end());
	std::istringstream in(text);
	std::string magic;
	int w = 0;
	int h = 0;
	int maximum = 1;
	in >> magic >> w >> h;
	if (magic != "P4") {
		in >> maximum;
	}
	in.get();
	size_t position = static_cast<size_t>(in.tellg());
	CBytes rgb;
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			if (magic == "P4") {
				const size_t rowBytes = static_cast<size_t>((w + 7) / 8);
				const unsigned char byte = bytes[position + y * rowBytes + x / 8];
				const unsigned char level = (byte >> (7 - x % 8)) & 1 ? 0 : 255;
				rgb.insert(rgb.end(), {level, level, level});
			} else if (magic == "P5") {
				const unsigned char level = bytes[position + static_cast<size_t>(y) * w + x];
				rgb.insert(rgb.end(), {level, level, level});
			} else {
				const size_t at = position + 3 * (static_cast<size_t>(y) * w + x);
				rgb.insert(rgb.end(), {bytes[at], bytes[at + 1], bytes[at + 2]});
			}
		}
	}
	if (width != nullptr) {
		*width = w;
	}
	if (height != nullptr) {
		*height = h;
	}
	return rgb;
}

// Largest difference of two triple lists of one size; 256 when the sizes differ.
inline int MaxDifference(const CBytes& first, const CBytes& second)
{
	if (first.size() != second.size()) {
		return 256;
	}
	int largest = 0;
	for (size_t i = 0; i < first.size(); i++) {
		largest = std::max(largest, std::abs(first[i] - second[i]));
	}
	return largest;
}

} // namespace ImageFormatsTest
