// Box-average and majority-vote reduction fetchers.

#include "../ZoomOut.h"

#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Image/Services/Core/src/CachedImage.h>
#include <Image/Services/Core/src/ImageInfoImpl.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Image {

namespace {

const char* const ZoomSource = "Image/Libraries/Toolset/src/ZoomOut";
// Reduced pixels produced per fetch.
const int BlockPixels = 260000;

void require(bool condition, const wchar_t* text, int line)
{
	if (!condition) {
		ZObj::GenerateInternalError(0, text, L"", ZoomSource, line, 0);
	}
}

// Checks the source and the factor and computes the reduced size and information.
template <class TFetcher>
void setUp(IImage* source, TColorType type, int factor, int& width, int& height, int& reducedWidth, int& reducedHeight,
		   int& rowsPerBlock, ZObj::CPtr<IImageInfo>& reducedInfo)
{
	require(source != nullptr, L"zoom-out of no image", __LINE__);
	require(source->GetColorType() == type, L"zoom-out of another colour type", __LINE__);
	require(factor >= 2, L"zoom-out factor below 2", __LINE__);
	const ZObj::CPtr<IImageInfo> info = source->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	require(width >= 1 && height >= 1, L"zoom-out of an empty image", __LINE__);
	reducedWidth = width / factor;
	reducedHeight = height / factor;
	require(reducedWidth >= 1 && reducedHeight >= 1, L"zoom-out factor above a side", __LINE__);
	rowsPerBlock = std::max(1, BlockPixels / reducedWidth);
	reducedInfo = ZObj::CPtr<IImageInfo>(new CImageInfo(
		reducedWidth, reducedHeight, info->GetHorizontalResolution() / factor, info->GetVerticalResolution() / factor));
}

} // namespace

CZoomOutImpl::CZoomOutImpl(IImage* source_, int factor_)
	: source(source_), sourceWidth(0), sourceHeight(0), reducedWidth(0), reducedHeight(0), rowsPerBlock(0),
	  factor(factor_)
{
	setUp<CZoomOutImpl>(source_, CT_Gray, factor_, sourceWidth, sourceHeight, reducedWidth, reducedHeight, rowsPerBlock,
						reducedInfo);
}

void CZoomOutImpl::Fetch(int row, IGrayImageWriter* writer)
{
	require(row >= 0 && row < reducedHeight, L"zoom-out row outside the image", __LINE__);
	ZObj::CPtr<IGrayImageReader> reader = source->GetImageReader<IGrayImageReader>();
	const int start = row - row % rowsPerBlock;
	const int end = std::min(start + rowsPerBlock, reducedHeight);
	const int cell = factor * factor;
	std::vector<int> sums(static_cast<std::size_t>(reducedWidth));
	for (int r = start; r < end; r++) {
		CGrayColor* out = writer->GetLine(r);
		std::fill(sums.begin(), sums.end(), 0);
		for (int k = 0; k < factor; k++) {
			const int y = factor * r + k;
			const CGrayColor* in = reader->GetLine(y);
			for (int x = 0; x < reducedWidth; x++) {
				int sum = 0;
				for (int j = 0; j < factor; j++) {
					sum += in[factor * x + j];
				}
				sums[static_cast<std::size_t>(x)] += sum;
			}
			reader->ReleaseLine(y);
		}
		for (int x = 0; x < reducedWidth; x++) {
			out[x] = static_cast<CGrayColor>(sums[static_cast<std::size_t>(x)] / cell);
		}
		writer->ReleaseLine(r);
	}
}

CZoomOutRle::CZoomOutRle(IImage* source_, int factor_)
	: source(source_), sourceWidth(0), sourceHeight(0), reducedWidth(0), reducedHeight(0), rowsPerBlock(0),
	  factor(factor_), threshold(static_cast<unsigned>(factor_ * factor_) / 2)
{
	setUp<CZoomOutRle>(source_, CT_BW, factor_, sourceWidth, sourceHeight, reducedWidth, reducedHeight, rowsPerBlock,
					   reducedInfo);
}

void CZoomOutRle::Fetch(int row, IRLEImageWriter* writer)
{
	require(row >= 0 && row < reducedHeight, L"zoom-out row outside the image", __LINE__);
	ZObj::CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
	coverage.resize(static_cast<std::size_t>(sourceWidth) + 1);
	marks.resize(static_cast<std::size_t>(reducedWidth + 7) / 8);
	const int start = row - row % rowsPerBlock;
	const int end = std::min(start + rowsPerBlock, reducedHeight);
	for (int r = start; r < end; r++) {
		// Stroke boundaries as a difference array: no row is expanded into pixels.
		std::fill(coverage.begin(), coverage.end(), 0);
		for (int k = 0; k < factor; k++) {
			const int y = factor * r + k;
			for (const CRleStroke* stroke = reader->GetLine(y); !IsRleTerminator(*stroke); stroke++) {
				coverage[static_cast<std::size_t>(stroke->Start)]++;
				coverage[static_cast<std::size_t>(stroke->End)]--;
			}
			reader->ReleaseLine(y);
		}
		std::fill(marks.begin(), marks.end(), 0);
		int running = 0;
		for (int x = 0; x < reducedWidth; x++) {
			unsigned count = 0;
			for (int j = factor * x; j < factor * x + factor; j++) {
				running += coverage[static_cast<std::size_t>(j)];
				count += static_cast<unsigned>(running);
			}
			if (count > threshold) {
				marks[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
			}
		}
		CRleStroke* buffer = writer->GetLineBuffer(r);
		CRleStroke* lineEnd = PackedBitsToRleLines(marks.data(), reducedWidth, buffer, 1, 1, 1);
		writer->CommitLine(r, lineEnd);
		writer->ReleaseLine(r);
	}
}

ZObj::CPtr<IImage> ZoomOutImage(IImage* source, int factor)
{
	require(source != nullptr, L"zoom-out of no image", __LINE__);
	if (source->GetColorType() == CT_BW) {
		ZObj::CPtr<CZoomOutRle> fetcher(new CZoomOutRle(source, factor));
		return CreateCachedRLEImage(fetcher->GetReducedInfo(), fetcher);
	}
	ZObj::CPtr<CZoomOutImpl> fetcher(new CZoomOutImpl(source, factor));
	return CreateCachedGrayImage(fetcher->GetReducedInfo(), fetcher);
}

} // namespace Image
