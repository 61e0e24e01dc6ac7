#pragma once
// Bitmaps as vectors of rows of booleans, and their run-length rows built straight from the pixels.

#include <ZREmbed/Rle/RleImage.h>

#include <random>
#include <vector>

namespace RleTest {

typedef std::vector<std::vector<bool>> TBitmap;

inline TBitmap RandomBitmap(std::mt19937& random, int width, int height, int percent)
{
	TBitmap bitmap(height, std::vector<bool>(width));
	std::uniform_int_distribution<int> die(0, 99);
	for (auto& row : bitmap) {
		for (int x = 0; x < width; x++) {
			row[x] = die(random) < percent;
		}
	}
	return bitmap;
}

inline void AppendRow(std::vector<PAVO4::TRleRun>& out, const std::vector<bool>& row)
{
	const int width = static_cast<int>(row.size());
	for (int x = 0; x < width;) {
		if (!row[x]) {
			x++;
			continue;
		}
		int end = x;
		while (end < width && row[end]) {
			end++;
		}
		out.push_back(PAVO4::TRleRun{static_cast<int16_t>(x), static_cast<int16_t>(end)});
		x = end;
	}
	out.push_back(PAVO4::RleTerminator());
}

inline std::vector<PAVO4::TRleRun> RowsOf(const TBitmap& bitmap)
{
	std::vector<PAVO4::TRleRun> rows;
	for (const auto& row : bitmap) {
		AppendRow(rows, row);
	}
	return rows;
}

inline PAVO4::CRleImage ImageOf(const TBitmap& bitmap, int width)
{
	const std::vector<PAVO4::TRleRun> rows = RowsOf(bitmap);
	return PAVO4::CRleImage::FromRows(rows.data(), static_cast<int>(bitmap.size()), width);
}

inline TBitmap BitmapOf(const PAVO4::CRleImage& image)
{
	TBitmap bitmap(image.Height(), std::vector<bool>(image.Width()));
	const PAVO4::TRleRun* p = image.Rows();
	for (int y = 0; y < image.Height(); y++) {
		for (; !PAVO4::IsRleTerminator(*p); p++) {
			for (int x = p->Start; x < p->End; x++) {
				bitmap[y][x] = true;
			}
		}
		p++;
	}
	return bitmap;
}

// The runs of a row written by an operation, terminator excluded.
inline std::vector<std::pair<int, int>> RunsOf(const PAVO4::TRleRun* row)
{
	std::vector<std::pair<int, int>> runs;
	for (; !PAVO4::IsRleTerminator(*row); row++) {
		runs.emplace_back(row->Start, row->End);
	}
	return runs;
}

} // namespace RleTest
