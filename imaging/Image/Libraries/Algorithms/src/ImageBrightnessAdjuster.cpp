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

ZObj::CPtr<IImage> CImageBrightnessAdjuster::Adjust()
{
	if (tileColumns == 1 || tileRows == 1) {
		return image;
	}
	std::vector<ZObj::uint32> histograms;
	CalculateTileHistograms(histograms);
	ZObj::CArray<int> levels;
	levels.SetSize(tileColumns * tileRows);
	for (int i = 0; i < levels.Size(); i++) {
		levels[i] = FindUpperQuartileLevel(&histograms[static_cast<std::size_t>(i) * 256]);
	}
	CalculateTileGains(levels, FindReferenceLevel(levels));
	for (int r = 0; r < tileRows; r++) {
		FillMissingGainsInRow(r);
	}
	for (int c = 0; c < tileColumns; c++) {
		FillMissingGainsInColumn(c);
	}
	// A page without any trusted tile keeps its brightness.
	for (int i = 0; i < gains.Size(); i++) {
		if (gains[i] == MissingGain) {
			gains[i] = One;
		}
	}
	return ApplyGains();
}

void CImageBrightnessAdjuster::CalculateTileHistograms(std::vector<ZObj::uint32>& histograms) const
{
	histograms.assign(static_cast<std::size_t>(tileColumns) * tileRows * 256, 0);
	ZObj::CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	for (int y = 0; y < height; y++) {
		const CGrayColor* line = reader->GetLine(y);
		ZObj::uint32* histogram = &histograms[static_cast<std::size_t>(y / TileSize) * tileColumns * 256];
		for (int x = 0; x < width; x += TileSize, histogram += 256) {
			const int end = std::min(x + TileSize, width);
			for (int i = x; i < end; i++) {
				histogram[line[i]]++;
			}
		}
		reader->ReleaseLine(y);
	}
}

int CImageBrightnessAdjuster::FindReferenceLevel(const ZObj::CArray<int>& levels) const
{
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
	if (inner < 4) {
		return 255;
	}
	int sum = 0;
	for (int v = 255; v >= 0; v--) {
		sum += counts[v];
		if (sum >= inner / 4) {
			return v - 1;
		}
	}
	return 255;
}

void CImageBrightnessAdjuster::CalculateTileGains(const ZObj::CArray<int>& levels, int reference)
{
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
}

void CImageBrightnessAdjuster::FillMissingGainsInRow(int row)
{
	FillMissingGains(&gains[row * tileColumns], tileColumns, 1);
}

void CImageBrightnessAdjuster::FillMissingGainsInColumn(int column)
{
	FillMissingGains(&gains[column], tileRows, tileColumns);
}

struct CImageBrightnessAdjuster::CGainOutput {
	ZObj::CPtr<IGrayImageReader> Reader;
	ZObj::CPtr<IGrayImageWriter> Writer;
	std::vector<int> Nodes; // node gains of the current row, one per node column
};

ZObj::CPtr<IImage> CImageBrightnessAdjuster::ApplyGains() const
{
	CheckImageSizeLimit(width <= MaxImageSide && height <= MaxImageSide);
	ZObj::CPtr<IImage> result(new CMemoryGrayImage(image->GetImageInfo(), 16));
	CGainOutput output;
	output.Reader = image->GetImageReader<IGrayImageReader>();
	output.Writer = result->GetImageWriter<IGrayImageWriter>();
	output.Nodes.resize(static_cast<std::size_t>(width / TileSize));
	// Node rows are the centres of the full tile rows; above the first and below the last the gains of
	// the nearest node row hold.
	const int nodeRows = height / TileSize;
	const int half = TileSize / 2;
	ApplyRowGains(0, 0, std::min(half, height), output);
	for (int k = 0; k < nodeRows - 1; k++) {
		ApplyInterpolatedRowGains(k, output);
	}
	ApplyRowGains(nodeRows - 1, half + TileSize * (nodeRows - 1), height, output);
	return result;
}

void CImageBrightnessAdjuster::ApplyInterpolatedRowGains(int k, CGainOutput& output) const
{
	// Node gains are exact on node row k and change by a fixed integer step per row towards row k + 1.
	const int first = TileSize / 2 + TileSize * k;
	for (int y = first; y < first + TileSize; y++) {
		for (std::size_t c = 0; c < output.Nodes.size(); c++) {
			const int g0 = gains[k * tileColumns + static_cast<int>(c)];
			const int g1 = gains[(k + 1) * tileColumns + static_cast<int>(c)];
			output.Nodes[c] = g0 + ((g1 - g0) / TileSize) * (y - first);
		}
		applyRow(y, output);
	}
}

void CImageBrightnessAdjuster::ApplyRowGains(int nodeRow, int firstRow, int endRow, CGainOutput& output) const
{
	for (std::size_t c = 0; c < output.Nodes.size(); c++) {
		output.Nodes[c] = gains[nodeRow * tileColumns + static_cast<int>(c)];
	}
	for (int y = firstRow; y < endRow; y++) {
		applyRow(y, output);
	}
}

namespace {

// Pixels times a gain that starts at `first` and grows by `step` per pixel, rounded and limited; no branch
// per pixel, so the loop vectorises.
void applyGainSegment(const CGrayColor* __restrict__ in, CGrayColor* __restrict__ out, int count, int first, int step)
{
	for (int i = 0; i < count; i++) {
		const int value = ((first + step * i) * in[i] + 16384) >> 15;
		out[i] = static_cast<CGrayColor>(std::min(std::max(value, 0), 255));
	}
}

} // namespace

void CImageBrightnessAdjuster::applyRow(int y, CGainOutput& output) const
{
	// Columns before the first node centre take its gain, those after the last node centre the last one's;
	// between two centres the gain steps by a truncated 64th of their difference, starting one step in.
	const std::vector<int>& nodes = output.Nodes;
	const int nodeColumns = static_cast<int>(nodes.size());
	const int half = TileSize / 2;
	const CGrayColor* in = output.Reader->GetLine(y);
	CGrayColor* out = output.Writer->GetLine(y);
	int x = std::min(half, width);
	applyGainSegment(in, out, x, nodes[0], 0);
	for (int c = 0; c + 1 < nodeColumns; c++) {
		const int step = (nodes[c + 1] - nodes[c]) / TileSize;
		applyGainSegment(in + x, out + x, TileSize, nodes[c] + step, step);
		x += TileSize;
	}
	applyGainSegment(in + x, out + x, width - x, nodes[nodeColumns - 1], 0);
	output.Reader->ReleaseLine(y);
	output.Writer->ReleaseLine(y);
}

} // namespace Image
