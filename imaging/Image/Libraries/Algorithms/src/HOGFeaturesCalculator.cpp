// Half-cell orientation votes, block sums and per-block normalisation, all in single precision.

#include "../HOGFeaturesCalculator.h"

#include <ZObj/Exceptions.h>

#include <cmath>

namespace Image {

namespace {

const char* const HogSource = "Image/Libraries/Algorithms/src/HOGFeaturesCalculator";
const float Pi = 3.1415927f;
const float TwoPi = 6.2831855f;
const float NormEpsilon = 0.0001f;

void require(bool condition, const wchar_t* text, int line)
{
	if (!condition) {
		ZObj::GenerateInternalError(0, text, L"", HogSource, line, 0);
	}
}

void normalize(float* v, int count)
{
	float sum = 0;
	for (int i = 0; i < count; i++) {
		sum += v[i] * v[i];
	}
	const float norm = std::sqrt(NormEpsilon + sum);
	for (int i = 0; i < count; i++) {
		v[i] /= norm;
	}
}

} // namespace

CHOGFeaturesCalculatorCustom::CHOGFeaturesCalculatorCustom()
{
	init();
}

CHOGFeaturesCalculatorCustom::CHOGFeaturesCalculatorCustom(const CHOGFeaturesParams& params_) : params(params_)
{
	init();
}

void CHOGFeaturesCalculatorCustom::init()
{
	halfCell = params.CellSize / 2;
	const bool halfStep = params.BlockSize != 1 && params.HasHalfBlockStep;
	blockStep = halfStep ? params.BlockSize : 2 * params.BlockSize;
	blockStepPixels = blockStep * halfCell;
	blockOverlap = halfStep ? 1 : 0;
	width = 0;
	height = 0;
}

void CHOGFeaturesCalculatorCustom::validate() const
{
	const CHOGFeaturesParams& p = params;
	require(p.WindowWidth >= 1 && p.WindowHeight >= 1, L"empty HOG window", __LINE__);
	require(p.WindowLeft >= 0 && p.WindowLeft + width <= width, L"HOG window left outside the image", __LINE__);
	require(p.WindowTop >= 0 && p.WindowTop + height <= height, L"HOG window top outside the image", __LINE__);
	require(p.BlockSize >= 1 && p.CellSize >= 1 && p.BinsCount >= 1, L"HOG sizes below 1", __LINE__);
	require(p.CellSize % 2 == 0, L"odd HOG cell size", __LINE__);
	require(height % p.CellSize == 0 && width % p.CellSize == 0, L"image not a multiple of the HOG cell", __LINE__);
	require(p.VotingType == 0, L"unknown HOG voting type", __LINE__);
	require(height >= p.CellSize * p.BlockSize && width >= p.CellSize * p.BlockSize, L"image below one HOG block",
			__LINE__);
	require(blockStepPixels > 0 && height % blockStepPixels == 0 && width % blockStepPixels == 0,
			L"image not a multiple of the HOG block step", __LINE__);
}

void CHOGFeaturesCalculatorCustom::Calculate(IImage* image, ZObj::CArray<float>& output)
{
	require(image != nullptr && image->GetColorType() == CT_Gray, L"gray image expected", __LINE__);
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	params.WindowWidth = width;
	params.WindowHeight = height;
	validate();
	output.DeleteAll();

	const int n = params.BinsCount;
	edges.assign(n + 1, 0.0f);
	for (int i = 0; i <= n; i++) {
		const float f = static_cast<float>(params.IsSignedOrientation ? 2 * i : i);
		edges[i] = (f * Pi) / static_cast<float>(n);
	}
	const float binWidth = edges[1] - edges[0];
	const int halfRows = height / halfCell;
	const int halfColumns = width / halfCell;
	halfCells.assign(static_cast<std::size_t>(halfRows) * halfColumns * n, 0.0f);
	const int blockRows = height / blockStepPixels - blockOverlap;
	const int blockColumns = width / blockStepPixels - blockOverlap;
	const int blockLength = params.BlockSize * params.BlockSize * n;
	blocks.assign(static_cast<std::size_t>(blockRows) * blockColumns * blockLength, 0.0f);

	// Votes: each pixel splits its magnitude linearly between the two bins whose edges enclose it.
	ZObj::CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	const CGrayColor* previous = nullptr;
	const CGrayColor* current = reader->GetLine(0);
	const CGrayColor* next = height > 1 ? reader->GetLine(1) : current;
	for (int y = 0; y < height; y++) {
		const CGrayColor* above = y == 0 ? current : previous;
		const CGrayColor* below = y == height - 1 ? current : next;
		float* halfRow = &halfCells[static_cast<std::size_t>(y / halfCell) * halfColumns * n];
		for (int x = 0; x < width; x++) {
			const int dx = current[x + 1 < width ? x + 1 : x] - current[x > 0 ? x - 1 : x];
			const int dy = below[x] - above[x];
			const float magnitude = std::sqrt(static_cast<float>(dx * dx + dy * dy));
			float t = std::atan2(static_cast<float>(dy), static_cast<float>(dx));
			if (t < 0) {
				t += params.IsSignedOrientation ? TwoPi : Pi;
			}
			int lo = static_cast<int>(std::floor(t / binWidth));
			if (lo >= n) {
				lo = n - 1;
			}
			const int hi = lo + 1;
			const float a = (edges[hi] - t) / binWidth;
			const float b = (t - edges[lo]) / binWidth;
			require(a >= 0 && b >= 0, L"negative HOG vote weight", __LINE__);
			float* bins = halfRow + static_cast<std::size_t>(x / halfCell) * n;
			bins[lo] += a * magnitude;
			bins[hi % n] += b * magnitude;
		}
		if (y > 0) {
			reader->ReleaseLine(y - 1);
		}
		previous = current;
		current = next;
		next = y + 2 < height ? reader->GetLine(y + 2) : nullptr;
	}
	reader->ReleaseLine(height - 1);

	// Blocks: each cell of a block is the sum of its 2 x 2 half-cells.
	const int side = 2 * params.BlockSize;
	for (int i = 0; i < blockRows; i++) {
		for (int j = 0; j < blockColumns; j++) {
			float* block = &blocks[(static_cast<std::size_t>(i) * blockColumns + j) * blockLength];
			for (int r = blockStep * i; r < blockStep * i + side; r++) {
				for (int c = blockStep * j; c < blockStep * j + side; c++) {
					const float* bins = &halfCells[(static_cast<std::size_t>(r) * halfColumns + c) * n];
					const int cell = (r - blockStep * i) / 2 * params.BlockSize + (c - blockStep * j) / 2;
					for (int k = 0; k < n; k++) {
						block[cell * n + k] += bins[k];
					}
				}
			}
			switch (params.NormalizationType) {
			case 0:
				normalize(block, blockLength);
				break;
			case 1:
				normalize(block, blockLength);
				for (int k = 0; k < blockLength; k++) {
					if (block[k] > params.ClipThreshold) {
						block[k] = params.ClipThreshold;
					}
				}
				normalize(block, blockLength);
				break;
			default:
				require(false, L"unknown HOG normalisation", __LINE__);
			}
			for (int k = 0; k < blockLength; k++) {
				output.Add(block[k]);
			}
		}
	}
}

} // namespace Image
