// Tile gains from the bright level of each tile, and their bilinear application.

#include "../ImageBrightnessAdjuster.h"

#include <Image/Libraries/ImageIO/ImageIOMessages.h>
#include <Image/Services/Core/src/MemoryImage.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <vector>

namespace Image {

namespace {

const char* const AdjusterSource = "Image/Libraries/Algorithms/src/ImageBrightnessAdjuster";
const int One = 32768;
const int MaxGain = 49152;	   // 1.5: larger gains are cut to it
const int TrustedGain = 81920; // 2.5: larger gains are not trusted
const int MinTileSamples = 10;

int ceilDiv(int a, int b)
{
	return (a + b - 1) / b;
}

} // namespace

int FindUpperQuartileLevel(const ZObj::uint32* histogram)
{
	ZObj::int64 total = 0;
	for (int i = 0; i < 256; i++) {
		total += histogram[i];
	}
	if (total < MinTileSamples) {
		return -1;
	}
	ZObj::int64 sum = 0;
	for (int v = 255; v >= 0; v--) {
		sum += histogram[v];
		if (sum >= total / 4) {
			return v >= 2 ? v - 1 : 0;
		}
	}
	return 0;
}

CImageBrightnessAdjuster::CImageBrightnessAdjuster(IImage* image_)
	: image(image_), width(0), height(0), tileColumns(0), tileRows(0)
{
	if (image_ == nullptr || image_->GetColorType() != CT_Gray) {
		ZObj::GenerateInternalError(0, L"gray image expected", L"", AdjusterSource, __LINE__, 0);
	}
	const ZObj::CPtr<IImageInfo> info = image_->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	tileColumns = ceilDiv(width, TileSize);
	tileRows = ceilDiv(height, TileSize);
}

void CImageBrightnessAdjuster::FillMissingGains(int* line, int count, int stride)
{
	int previous = -1;
	for (int i = 0; i <= count; i++) {
		if (i < count && line[i * stride] == MissingGain) {
			continue;
		}
		// Tiles previous+1 .. i-1 are a run of markers.
		if (i - previous > 1) {
			if (previous < 0 && i < count) {
				for (int k = 0; k < i; k++) {
					line[k * stride] = line[i * stride];
				}
			} else if (previous >= 0 && i == count) {
				for (int k = previous + 1; k < count; k++) {
					line[k * stride] = line[previous * stride];
				}
			} else if (previous >= 0) {
				const int a = line[previous * stride];
				const int step = (line[i * stride] - a) / (i - previous);
				for (int k = previous + 1; k < i; k++) {
					line[k * stride] = a + (k - previous) * step;
				}
			}
		}
		previous = i;
	}
}

void CImageBrightnessAdjuster::calculateTileGains(ZObj::CArray<int>& levels)
{
	// Reference: the level of the brightest quarter of the inner tiles.
	const int marginX = ceilDiv(width / 10, TileSize);
	const int marginY = ceilDiv(height / 10, TileSize);
	int counts[256] = {};
	int inner = 0;
	for (int r = marginY; r < tileRows - marginY; r++) {
		for (int c = marginX; c < tileColumns - marginX; c++) {
			const int level = levels[r * tileColumns + c];
			if (level >= 0) {
				counts[level]++;
			}
			inner++;
		}
	}
	int reference = 255;
	if (inner >= 4) {
		int sum = 0;
		for (int v = 255; v >= 0; v--) {
			sum += counts[v];
			if (sum >= inner / 4) {
				reference = v - 1;
				break;
			}
		}
	}
	gains.DeleteAll();
	gains.SetSize(levels.Size());
	for (int i = 0; i < levels.Size(); i++) {
		const int s = levels[i];
		if (s <= 0) {
			gains[i] = MissingGain;
			continue;
		}
		const int g = reference * One / s;
		gains[i] = g > TrustedGain ? MissingGain : std::min(g, MaxGain);
	}
	for (int r = 0; r < tileRows; r++) {
		FillMissingGains(&gains[r * tileColumns], tileColumns, 1);
	}
	for (int c = 0; c < tileColumns; c++) {
		FillMissingGains(&gains[c], tileRows, tileColumns);
	}
	// A page without any trusted tile keeps its brightness.
	for (int i = 0; i < gains.Size(); i++) {
		if (gains[i] == MissingGain) {
			gains[i] = One;
		}
	}
}

ZObj::CPtr<IImage> CImageBrightnessAdjuster::Adjust()
{
	if (tileColumns == 1 || tileRows == 1) {
		return image;
	}
	std::vector<ZObj::uint32> histograms(static_cast<std::size_t>(tileColumns) * tileRows * 256, 0);
	{
		ZObj::CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
		for (int y = 0; y < height; y++) {
			const CGrayColor* line = reader->GetLine(y);
			ZObj::uint32* rowTiles = &histograms[static_cast<std::size_t>(y / TileSize) * tileColumns * 256];
			for (int x = 0; x < width; x++) {
				rowTiles[(x / TileSize) * 256 + line[x]]++;
			}
			reader->ReleaseLine(y);
		}
	}
	ZObj::CArray<int> levels;
	levels.SetSize(tileColumns * tileRows);
	for (int i = 0; i < levels.Size(); i++) {
		levels[i] = FindUpperQuartileLevel(&histograms[static_cast<std::size_t>(i) * 256]);
	}
	calculateTileGains(levels);
	return applyGains();
}

ZObj::CPtr<IImage> CImageBrightnessAdjuster::applyGains() const
{
	CheckImageSizeLimit(width <= MaxImageSide && height <= MaxImageSide);
	ZObj::CPtr<IImage> result(new CMemoryGrayImage(image->GetImageInfo(), 16));
	ZObj::CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	ZObj::CPtr<IGrayImageWriter> writer = result->GetImageWriter<IGrayImageWriter>();
	const int nodeColumns = width / TileSize;
	const int nodeRows = height / TileSize;
	const int half = TileSize / 2;
	std::vector<int> nodes(nodeColumns);
	std::vector<int> pixelGains(width);
	for (int y = 0; y < height; y++) {
		// Node gains of this row: exact on node rows, a fixed integer step per row between them.
		const int k = y < half ? -1 : (y - half) / TileSize;
		for (int c = 0; c < nodeColumns; c++) {
			if (k < 0 || k >= nodeRows - 1) {
				nodes[c] = gains[std::max(0, std::min(k, nodeRows - 1)) * tileColumns + c];
			} else {
				const int g0 = gains[k * tileColumns + c];
				const int g1 = gains[(k + 1) * tileColumns + c];
				nodes[c] = g0 + ((g1 - g0) / TileSize) * (y - (half + TileSize * k));
			}
		}
		for (int x = 0; x < width; x++) {
			const int c = x < half ? -1 : (x - half) / TileSize;
			if (c < 0) {
				pixelGains[x] = nodes[0];
			} else if (c >= nodeColumns - 1) {
				pixelGains[x] = nodes[nodeColumns - 1];
			} else {
				const int m = x - (half + TileSize * c);
				pixelGains[x] = nodes[c] + ((nodes[c + 1] - nodes[c]) / TileSize) * (m + 1);
			}
		}
		const CGrayColor* in = reader->GetLine(y);
		CGrayColor* out = writer->GetLine(y);
		for (int x = 0; x < width; x++) {
			const int value = (pixelGains[x] * in[x] + 16384) >> 15;
			out[x] = static_cast<CGrayColor>(std::min(std::max(value, 0), 255));
		}
		reader->ReleaseLine(y);
		writer->ReleaseLine(y);
	}
	return result;
}

} // namespace Image
