#include "BinarizationFast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

const int CellSide = 32;
const int BlockSide = 4;
// The square-root table covers every variance of 8-bit values (at most 16256).
const int SqrtTableSize = 16384;
// Local deviation: the mean over the 17 x 17 cells around a cell.
const int LocalRadius = 8;
// Smoothing: the 5 x 5 cells around a cell, weighted by the similarity of their means.
const int SmoothRadius = 2;

const std::vector<int>& sqrtTable()
{
	static const std::vector<int> table = [] {
		std::vector<int> t(SqrtTableSize);
		for (int i = 1; i <= 128; i++) {
			for (int u = (i - 1) * (i - 1); u < i * i && u < SqrtTableSize; u++) {
				t[static_cast<std::size_t>(u)] = i - 1;
			}
		}
		return t;
	}();
	return table;
}

int roundAway(double value)
{
	return static_cast<int>(value > 0 ? value + 0.5 : value - 0.5);
}

} // namespace

CPtr<IImage> CBinarizationFast::Transform(const IImage* image, const ZObj::IObject* params,
										  ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	AppendOwnConverter(*this, image, params, converters);
	const CSize size = ImageSize(image);
	if (size.cx == 0 || size.cy == 0) {
		return MemoryRLEImage(image->GetImageInfo());
	}
	if (image->GetColorType() == CT_BW) {
		return CPtr<IImage>(const_cast<IImage*>(image));
	}
	// The binarizer keeps the cells of its last analysis; callers serialise their calls.
	CBinarizationFast* self = const_cast<CBinarizationFast*>(this);
	self->CalculateThresholds(image);
	return binarize();
}

CPtr<ICoordinatesConverter> CBinarizationFast::CreateCoordinatesConverter(const CSize& sourceSize,
																		  const ZObj::IObject*) const
{
	return CreateConvertersCreator()->CreateIdenticalConverter(sourceSize);
}

bool CBinarizationFast::GetResultSize(const CSize& sourceSize, const ZObj::IObject*, CSize& resultSize) const
{
	resultSize = sourceSize;
	return true;
}

void CBinarizationFast::CalculateThresholds(const IImage* image)
{
	CheckImageArgument(image, __FILE__, __LINE__);
	source = const_cast<IImage*>(image);
	const CSize size = ImageSize(image);
	width = size.cx;
	height = size.cy;
	cellsX = (width + CellSide - 1) / CellSide;
	cellsY = (height + CellSide - 1) / CellSide;
	cells.assign(static_cast<std::size_t>(cellsX) * cellsY, CCellInfo());
	working = image->GetColorType() == CT_RGB ? ConvertToGray(image) : source;
	if (working->GetColorType() != CT_Gray) {
		working = nullptr;
		cells.clear();
		ZOBJ_INTERNAL_ERROR_TEXT(L"fast binarization of a bitonal image", 0);
	}
	measureCells();
	averageLocalDeviation();
	findTextCells();
	spreadThresholds();
	smoothThresholds();
}

int CBinarizationFast::GetThresholdAt(int x, int y) const
{
	if (cells.empty() || x < 0 || y < 0 || x >= width || y >= height) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"no analysis or a pixel outside the image", 0);
	}
	return Cell(x / CellSide, y / CellSide).Threshold;
}

// Mean, deviation and the pattern of the 4 x 4 block means of every cell, one band of 32 lines at a time.
void CBinarizationFast::measureCells()
{
	const std::vector<int>& root = sqrtTable();
	const CPtr<IGrayImageReader> reader = working->GetImageReader<IGrayImageReader>();
	std::vector<const CGrayColor*> band(CellSide);
	std::vector<int> blocks;
	for (int cy = 0; cy < cellsY; cy++) {
		const int y0 = cy * CellSide;
		const int ch = std::min(CellSide, height - y0);
		for (int r = 0; r < ch; r++) {
			band[static_cast<std::size_t>(r)] = reader->GetLine(y0 + r);
		}
		for (int cx = 0; cx < cellsX; cx++) {
			const int x0 = cx * CellSide;
			const int cw = std::min(CellSide, width - x0);
			const int n = cw * ch;
			int sum = 0;
			int squares = 0;
			for (int r = 0; r < ch; r++) {
				const CGrayColor* line = band[static_cast<std::size_t>(r)] + x0;
				for (int x = 0; x < cw; x++) {
					sum += line[x];
					squares += line[x] * line[x];
				}
			}
			const int mean = sum / n;
			const int variance = static_cast<int>(squares / n - (static_cast<ZObj::int64>(sum) * sum) /
																	(static_cast<ZObj::int64>(n) * n));
			const int nbx = cw / BlockSide;
			const int nby = ch / BlockSide;
			const int nb = nbx * nby;
			blocks.assign(static_cast<std::size_t>(nb), 0);
			for (int by = 0; by < nby; by++) {
				for (int bx = 0; bx < nbx; bx++) {
					int blockSum = 0;
					for (int r = 0; r < BlockSide; r++) {
						const CGrayColor* line =
							band[static_cast<std::size_t>(by * BlockSide + r)] + x0 + bx * BlockSide;
						blockSum += line[0] + line[1] + line[2] + line[3];
					}
					blocks[static_cast<std::size_t>(by * nbx + bx)] = (blockSum + 8) >> 4;
				}
			}
			int horizontal = 0;
			int vertical = 0;
			ZObj::int64 above = 0;
			ZObj::int64 below = 0;
			for (int by = 0; by < nby; by++) {
				for (int bx = 0; bx < nbx; bx++) {
					const int m = blocks[static_cast<std::size_t>(by * nbx + bx)];
					if (bx >= 1) {
						horizontal += std::abs(blocks[static_cast<std::size_t>(by * nbx + bx - 1)] - m);
					}
					if (by >= 1) {
						vertical += std::abs(blocks[static_cast<std::size_t>((by - 1) * nbx + bx)] - m);
					}
					const ZObj::int64 d = static_cast<ZObj::int64>(m - mean) * (m - mean);
					(m >= mean ? above : below) += d;
				}
			}
			const int a = nb > 0 ? static_cast<int>((above - below) / nb) : 0;
			const int b = nb > 0 ? static_cast<int>((above + below) / nb) : 0;
			CCellInfo& info = cell(cx, cy);
			info.Threshold = mean;
			info.Mean = mean;
			info.Deviation = root[static_cast<std::size_t>(variance)];
			info.BlockSpread = root[static_cast<std::size_t>(std::min(b, SqrtTableSize - 1))];
			info.BlockSkew = a >= 0 ? root[static_cast<std::size_t>(std::min(a, SqrtTableSize - 1))]
									: -root[static_cast<std::size_t>(std::min(-a, SqrtTableSize - 1))];
			info.HorizontalVariation = horizontal;
			info.VerticalVariation = vertical;
		}
		for (int r = 0; r < ch; r++) {
			reader->ReleaseLine(y0 + r);
		}
	}
}

// The mean deviation of the cells around each cell, through sums over the cell grid.
void CBinarizationFast::averageLocalDeviation()
{
	const int stride = cellsX + 1;
	std::vector<ZObj::int64> sums(static_cast<std::size_t>(stride) * (cellsY + 1), 0);
	for (int cy = 0; cy < cellsY; cy++) {
		for (int cx = 0; cx < cellsX; cx++) {
			sums[static_cast<std::size_t>((cy + 1) * stride + cx + 1)] =
				cell(cx, cy).Deviation + sums[static_cast<std::size_t>(cy * stride + cx + 1)] +
				sums[static_cast<std::size_t>((cy + 1) * stride + cx)] -
				sums[static_cast<std::size_t>(cy * stride + cx)];
		}
	}
	for (int cy = 0; cy < cellsY; cy++) {
		const int top = std::max(0, cy - LocalRadius);
		const int bottom = std::min(cellsY, cy + LocalRadius + 1);
		for (int cx = 0; cx < cellsX; cx++) {
			const int left = std::max(0, cx - LocalRadius);
			const int right = std::min(cellsX, cx + LocalRadius + 1);
			const ZObj::int64 total = sums[static_cast<std::size_t>(bottom * stride + right)] -
									  sums[static_cast<std::size_t>(top * stride + right)] -
									  sums[static_cast<std::size_t>(bottom * stride + left)] +
									  sums[static_cast<std::size_t>(top * stride + left)];
			cell(cx, cy).LocalDeviation = static_cast<int>(total / ((bottom - top) * (right - left)));
		}
	}
}

// Cells with more contrast than their surroundings and a block pattern of ink on paper get a threshold
// between their mean and their ink level. The last cell row and column are never text cells.
void CBinarizationFast::findTextCells()
{
	for (int cy = 0; cy + 1 < cellsY; cy++) {
		for (int cx = 0; cx + 1 < cellsX; cx++) {
			CCellInfo& c = cell(cx, cy);
			const int d = c.Deviation;
			const int b = c.BlockSpread;
			const int k = c.BlockSkew;
			const bool text = 0.7 * c.LocalDeviation <= d && (b > 25 || (b >= 7 && std::abs(k) > 0.5 * b));
			if (!text) {
				continue;
			}
			c.IsText = true;
			c.IsDirectional =
				0.5 * c.VerticalVariation > c.HorizontalVariation || 0.5 * c.HorizontalVariation > c.VerticalVariation;
			const double s = k >= 0 ? std::sqrt(static_cast<double>(k) * d) : -std::sqrt(-static_cast<double>(k) * d);
			const double t = 1.5 * s * (1 - s * 0.0078125);
			c.Threshold = c.Mean + roundAway(t);
			c.HasThreshold = true;
		}
	}
}

// Breadth first from the text cells, those without a direction first: every other cell takes the threshold
// of the cell that reaches it first.
void CBinarizationFast::spreadThresholds()
{
	std::deque<std::pair<int, int>> queue;
	for (bool directional : {false, true}) {
		for (int cy = 0; cy + 1 < cellsY; cy++) {
			for (int cx = 0; cx + 1 < cellsX; cx++) {
				if (cell(cx, cy).IsText && cell(cx, cy).IsDirectional == directional) {
					queue.emplace_back(cx, cy);
				}
			}
		}
	}
	const int steps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
	while (!queue.empty()) {
		const std::pair<int, int> at = queue.front();
		queue.pop_front();
		const int threshold = cell(at.first, at.second).Threshold;
		for (const auto& step : steps) {
			const int x = at.first + step[0];
			const int y = at.second + step[1];
			if (x < 0 || y < 0 || x >= cellsX || y >= cellsY || cell(x, y).HasThreshold) {
				continue;
			}
			cell(x, y).Threshold = threshold;
			cell(x, y).HasThreshold = true;
			queue.emplace_back(x, y);
		}
	}
}

void CBinarizationFast::smoothThresholds()
{
	std::vector<int> smoothed(cells.size());
	for (int cy = 0; cy < cellsY; cy++) {
		for (int cx = 0; cx < cellsX; cx++) {
			double weightSum = 0;
			double sum = 0;
			for (int y = std::max(0, cy - SmoothRadius); y <= std::min(cellsY - 1, cy + SmoothRadius); y++) {
				for (int x = std::max(0, cx - SmoothRadius); x <= std::min(cellsX - 1, cx + SmoothRadius); x++) {
					const double w = std::pow(1 - std::abs(cell(cx, cy).Mean - cell(x, y).Mean) / 255.0, 7);
					weightSum += w;
					sum += w * cell(x, y).Threshold;
				}
			}
			if (weightSum <= 0.999) {
				ZOBJ_INTERNAL_ERROR_TEXT(L"smoothing weights vanish", 0);
			}
			smoothed[static_cast<std::size_t>(cy) * cellsX + cx] = roundAway(sum / weightSum);
		}
	}
	for (std::size_t i = 0; i < cells.size(); i++) {
		cells[i].Threshold = smoothed[i];
	}
}

// Pixels darker than their cell's threshold are black.
CPtr<IImage> CBinarizationFast::binarize() const
{
	CPtr<IImage> result = MemoryRLEImage(source->GetImageInfo());
	const CPtr<IGrayImageReader> reader = working->GetImageReader<IGrayImageReader>();
	const CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	for (int y = 0; y < height; y++) {
		const CGrayColor* line = reader->GetLine(y);
		CRleStroke* out = writer->GetLineBuffer(y, RleLineCapacity(width));
		CRleStroke* next = out;
		int open = -1;
		for (int x = 0; x < width; x++) {
			// A threshold below 0 acts as 0 and one above 255 as 255 everywhere, so a white pixel never turns
			// black.
			const int threshold = std::min(255, std::max(0, Cell(x / CellSide, y / CellSide).Threshold));
			const bool black = line[x] > threshold;
			if (black && open < 0) {
				open = x;
			} else if (!black && open >= 0) {
				*next++ = MakeRleStroke(open, x);
				open = -1;
			}
		}
		if (open >= 0) {
			*next++ = MakeRleStroke(open, width);
		}
		*next++ = RleTerminator();
		writer->CommitLine(y, next);
		writer->ReleaseLine(y);
		reader->ReleaseLine(y);
	}
	return result;
}

namespace {

const ZObj::CClassRegistration<CBinarizationFast> registration("Image.FastBinarizer");

} // namespace

} // namespace Image
