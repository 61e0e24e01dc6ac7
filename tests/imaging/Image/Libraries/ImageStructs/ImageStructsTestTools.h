#pragma once
// Plain per-pixel references for the region and run-length tests: pixel sets, random masks, conversions,
// and the catching of the foundation's exceptions.

#include "Image/Libraries/ImageStructs/RLEImageData.h"
#include "Image/Libraries/ImageStructs/Region.h"

#include <ZObj/Exceptions.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ImageStructsTest {

// (y, x) pairs: ordered by row, then column.
typedef std::set<std::pair<int, int>> TPixels;

inline TPixels PixelsOf(const Rgn::CRegion& region)
{
	ZObj::CArray<ZObj::CRect> rects;
	region.GetRects(rects);
	TPixels pixels;
	for (const ZObj::CRect& r : rects) {
		for (int y = r.top; y < r.bottom; y++) {
			for (int x = r.left; x < r.right; x++) {
				pixels.insert(std::make_pair(y, x));
			}
		}
	}
	return pixels;
}

inline Rgn::CRegion RegionOf(const TPixels& pixels)
{
	ZObj::CArray<ZObj::CRect> rects;
	for (const auto& p : pixels) {
		rects.Add(ZObj::CRect(p.second, p.first, p.second + 1, p.first + 1));
	}
	Rgn::CRegion region;
	region.SetFromRects(rects);
	return region;
}

// A random mask in the window: blocky (runs of 1..4 pixels) so that strokes touch, merge and leave gaps.
inline TPixels RandomPixels(std::mt19937& random, int left, int top, int width, int height, int densityPercent)
{
	TPixels pixels;
	std::uniform_int_distribution<int> percent(0, 99);
	std::uniform_int_distribution<int> run(1, 4);
	for (int y = top; y < top + height; y++) {
		for (int x = left; x < left + width;) {
			const int length = run(random);
			const bool set = percent(random) < densityPercent;
			for (int k = 0; k < length && x < left + width; k++, x++) {
				if (set) {
					pixels.insert(std::make_pair(y, x));
				}
			}
		}
		// Repeat rows now and then, so bands span several rows.
		if (y + 1 < top + height && percent(random) < 30) {
			for (int x = left; x < left + width; x++) {
				if (pixels.count(std::make_pair(y, x))) {
					pixels.insert(std::make_pair(y + 1, x));
				}
			}
			y++;
		}
	}
	return pixels;
}

inline TPixels Combine(const TPixels& a, const TPixels& b, const std::function<bool(bool, bool)>& rule)
{
	TPixels all = a;
	all.insert(b.begin(), b.end());
	TPixels result;
	for (const auto& p : all) {
		if (rule(a.count(p) != 0, b.count(p) != 0)) {
			result.insert(p);
		}
	}
	return result;
}

// Runs the call; the line of the internal error it raised, or -1 when it raised none (other exceptions
// fail the test).
template <class TCall> int InternalErrorLine(TCall call)
{
	try {
		call();
	} catch (ZObj::CException* e) {
		const ZObj::CInternalError* internal = dynamic_cast<const ZObj::CInternalError*>(e);
		const int line = internal != nullptr ? internal->Line() : -2;
		e->Delete();
		return line;
	}
	return -1;
}

template <class TCall> std::string CheckErrorName(TCall call)
{
	try {
		call();
	} catch (ZObj::CException* e) {
		const ZObj::CCheckException* check = dynamic_cast<const ZObj::CCheckException*>(e);
		const std::string name = check != nullptr ? check->Message().Name() : "not a check error";
		e->Delete();
		return name;
	}
	return "";
}

// ---- run-length lines as pixel rows -----------------------------------------------------------------

typedef std::vector<bool> TRow;

inline std::vector<Image::CRleStroke> LineOf(const TRow& row)
{
	std::vector<Image::CRleStroke> line;
	const int w = static_cast<int>(row.size());
	for (int x = 0; x < w;) {
		if (!row[x]) {
			x++;
			continue;
		}
		const int start = x;
		while (x < w && row[x]) {
			x++;
		}
		line.push_back(Image::MakeRleStroke(start, x));
	}
	line.push_back(Image::RleTerminator());
	return line;
}

inline std::vector<Image::CRleStroke> LinesOf(const std::vector<TRow>& rows)
{
	std::vector<Image::CRleStroke> lines;
	for (const TRow& row : rows) {
		const std::vector<Image::CRleStroke> line = LineOf(row);
		lines.insert(lines.end(), line.begin(), line.end());
	}
	return lines;
}

// Decodes one line into a row of the width; the position after its terminator.
inline const Image::CRleStroke* RowOf(const Image::CRleStroke* line, int width, TRow& row)
{
	row.assign(width, false);
	for (; !Image::IsRleTerminator(*line); line++) {
		for (int x = line->Start; x < line->End; x++) {
			if (x >= 0 && x < width) {
				row[x] = true;
			}
		}
	}
	return line + 1;
}

inline std::vector<TRow> RowsOf(const CRLEImageData* block)
{
	std::vector<TRow> rows(block->Height());
	const Image::CRleStroke* line = block->Lines();
	for (int y = 0; y < block->Height(); y++) {
		line = RowOf(line, block->Width(), rows[y]);
	}
	return rows;
}

inline std::vector<TRow> RandomRows(std::mt19937& random, int width, int height, int densityPercent)
{
	std::vector<TRow> rows(height, TRow(width, false));
	const TPixels pixels = RandomPixels(random, 0, 0, width, height, densityPercent);
	for (const auto& p : pixels) {
		rows[p.first][p.second] = true;
	}
	return rows;
}

inline CRLEImageData::TPtr BlockOf(const std::vector<TRow>& rows)
{
	const std::vector<Image::CRleStroke> lines = LinesOf(rows);
	CRLEImageData::TPtr block = CRLEImageData::Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
													  static_cast<ZObj::int64>(lines.size()));
	std::copy(lines.begin(), lines.end(), block->Lines());
	return block;
}

inline std::string Text(const Image::CRleStroke* line)
{
	std::string text;
	for (; !Image::IsRleTerminator(*line); line++) {
		text += "(" + std::to_string(line->Start) + "," + std::to_string(line->End) + ")";
	}
	return text;
}

// "(0,2)(5,6);(1,3);;(0,6)" for the lines of a block.
inline std::string Text(const CRLEImageData* block)
{
	std::string text;
	const Image::CRleStroke* line = block->Lines();
	for (int y = 0; y < block->Height(); y++) {
		if (y > 0) {
			text += ";";
		}
		text += Text(line);
		while (!Image::IsRleTerminator(*line)) {
			line++;
		}
		line++;
	}
	return text;
}

// Parses the text form above into lines.
inline std::vector<Image::CRleStroke> ParseLines(const std::string& text)
{
	std::vector<Image::CRleStroke> lines;
	std::size_t i = 0;
	while (true) {
		if (i < text.size() && text[i] == '(') {
			int s = 0;
			int e = 0;
			std::sscanf(text.c_str() + i, "(%d,%d)", &s, &e);
			lines.push_back(Image::MakeRleStroke(s, e));
			i = text.find(')', i) + 1;
			continue;
		}
		lines.push_back(Image::RleTerminator());
		if (i >= text.size()) {
			break;
		}
		i++; // ';'
	}
	return lines;
}

inline CRLEImageData::TPtr BlockOf(const std::string& text, int width)
{
	const std::vector<Image::CRleStroke> lines = ParseLines(text);
	int height = 0;
	for (const Image::CRleStroke& s : lines) {
		height += Image::IsRleTerminator(s) ? 1 : 0;
	}
	CRLEImageData::TPtr block = CRLEImageData::Create(width, height, static_cast<ZObj::int64>(lines.size()));
	std::copy(lines.begin(), lines.end(), block->Lines());
	return block;
}

} // namespace ImageStructsTest
