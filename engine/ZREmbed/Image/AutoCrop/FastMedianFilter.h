#pragma once
// Square median filter of 8-bit grey images, in place. A running histogram of the window slides one column
// at a time, so the cost per pixel grows with the window's height only; the median is found in a two-level
// histogram. Borders replicate the first and last rows and columns.

#include <vector>

namespace Image_PAVO4 {

class CFastMedianFilter {
public:
	// Internal error when radius < 1 or the (2 radius + 1) window does not fit the image.
	void Filter(unsigned char* image, int width, int height, int radius);

private:
	int levels[256] = {};
	int bands[16] = {};
	unsigned char* image = nullptr;
	int radius = 0;
	int medianIndex = 0;
	int width = 0;
	int height = 0;
	std::vector<unsigned char> output;
	// Rows of the image with the first and last row repeated `radius` times beyond the ends: the window of
	// output row y is entries y .. y + 2 radius, so border rows need no tests.
	std::vector<const unsigned char*> rows;
	unsigned char* outputRow = nullptr;

	void init(unsigned char* image, int width, int height, int radius);
	void filterTopRows();
	void filterMiddleRows();
	void filterBottomRows();
	void filterRow(int centre);
	void beginRow(int centre);
	void filterMiddleColumns(int centre);
	void finishRow(int centre);
	int findMedian() const;

	void add(int value)
	{
		levels[value]++;
		bands[value >> 4]++;
	}
	void remove(int value)
	{
		levels[value]--;
		bands[value >> 4]--;
	}
};

void ApplyMedianFilter(unsigned char* image, int width, int height, int radius);

} // namespace Image_PAVO4
