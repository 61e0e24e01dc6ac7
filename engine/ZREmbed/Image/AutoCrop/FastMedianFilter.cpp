#include "FastMedianFilter.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstring>

namespace Image_PAVO4 {

void CFastMedianFilter::init(unsigned char* newImage, int newWidth, int newHeight, int newRadius)
{
	if (newRadius < 1 || 2 * newRadius + 1 > newWidth || 2 * newRadius + 1 > newHeight) {
		ZObj::GenerateInternalError(0, L"FastMedianFilter", L"window does not fit the image", __FILE__, __LINE__, 0);
	}
	image = newImage;
	radius = newRadius;
	width = newWidth;
	height = newHeight;
	medianIndex = ((2 * radius + 1) * (2 * radius + 1) - 1) / 2;
	rows.assign(static_cast<size_t>(height) + 2 * radius, nullptr);
	output.assign(static_cast<size_t>(width) * height, 0);
}

void CFastMedianFilter::Filter(unsigned char* newImage, int newWidth, int newHeight, int newRadius)
{
	init(newImage, newWidth, newHeight, newRadius);
	for (int k = 0; k < radius; k++) {
		rows[radius + k] = image + static_cast<size_t>(k) * width;
		rows[k] = image;
	}
	filterTopRows();
	filterMiddleRows();
	filterBottomRows();
	std::memcpy(image, output.data(), output.size());
}

void CFastMedianFilter::filterTopRows()
{
	// Rows past the image bottom (tiny images) repeat the last row.
	for (int y = 0; y <= radius; y++) {
		rows[2 * radius + y] = image + static_cast<size_t>(std::min(radius + y, height - 1)) * width;
		outputRow = output.data() + static_cast<size_t>(y) * width;
		filterRow(y + radius);
	}
}

void CFastMedianFilter::filterMiddleRows()
{
	for (int y = radius + 1; y <= height - radius - 1; y++) {
		rows[2 * radius + y] = image + static_cast<size_t>(radius + y) * width;
		outputRow = output.data() + static_cast<size_t>(y) * width;
		filterRow(y + radius);
	}
}

void CFastMedianFilter::filterBottomRows()
{
	for (int k = height + radius; k < height + 2 * radius; k++) {
		rows[k] = rows[height + radius - 1];
	}
	// With a window as high as the image the top band already wrote row radius = height - radius - 1.
	for (int y = std::max(height - radius, radius + 1); y < height; y++) {
		outputRow = output.data() + static_cast<size_t>(y) * width;
		filterRow(y + radius);
	}
}

void CFastMedianFilter::filterRow(int centre)
{
	std::memset(levels, 0, sizeof(levels));
	std::memset(bands, 0, sizeof(bands));
	beginRow(centre);
	filterMiddleColumns(centre);
	finishRow(centre);
}

void CFastMedianFilter::beginRow(int centre)
{
	for (int k = centre - radius; k <= centre + radius; k++) {
		const unsigned char* q = rows[k];
		for (int i = 0; i <= radius; i++) {
			add(q[0]);
		}
		for (int i = 1; i <= radius; i++) {
			add(q[i]);
		}
	}
	outputRow[0] = static_cast<unsigned char>(findMedian());
	for (int x = 1; x <= radius; x++) {
		for (int k = centre - radius; k <= centre + radius; k++) {
			add(rows[k][x + radius]);
			remove(rows[k][0]);
		}
		outputRow[x] = static_cast<unsigned char>(findMedian());
	}
}

void CFastMedianFilter::filterMiddleColumns(int centre)
{
	for (int x = radius + 1; x <= width - radius - 1; x++) {
		for (int k = centre - radius; k <= centre + radius; k++) {
			add(rows[k][x + radius]);
			remove(rows[k][x - radius - 1]);
		}
		outputRow[x] = static_cast<unsigned char>(findMedian());
	}
}

void CFastMedianFilter::finishRow(int centre)
{
	for (int x = std::max(width - radius, radius + 1); x < width; x++) {
		for (int k = centre - radius; k <= centre + radius; k++) {
			remove(rows[k][x - radius - 1]);
			add(rows[k][width - 1]);
		}
		outputRow[x] = static_cast<unsigned char>(findMedian());
	}
}

int CFastMedianFilter::findMedian() const
{
	int sum = 0;
	int band = 0;
	while (sum <= medianIndex) {
		sum += bands[band++];
	}
	int level = 16 * band;
	while (sum > medianIndex) {
		sum -= levels[--level];
	}
	return level;
}

void ApplyMedianFilter(unsigned char* image, int width, int height, int radius)
{
	CFastMedianFilter filter;
	filter.Filter(image, width, height, radius);
}

} // namespace Image_PAVO4
