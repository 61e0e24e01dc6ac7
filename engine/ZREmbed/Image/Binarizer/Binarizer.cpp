#include "Binarizer.h"

#include "BinarizationFast.h"
#include "GrayAnalyzer.h"

#include <ZObj/Exceptions.h>

namespace PAVO4 {

void Binarize(const CBinarizationParams& params, CRleImage& output, const CZeltImage& image, int resolution,
			  const ZObj::CRect& rect, CProgressStage& progress)
{
	if (params.FastMode) {
		CFastBinarizer binarizer;
		binarizer.BinarizeFast(output, image, rect);
		return;
	}
	ZOBJ_ASSERT(image.ImageWidth > 0 && image.ImageHeight > 0);
	BinarizeAdaptive(image, resolution, output, rect, progress);
}

void BinarizeWithProgress(const CBinarizationParams& params, CRleImage& output, const CZeltImage& image, int resolution,
						  const ZObj::CRect& rect)
{
	CProgressCallback silent;
	silent.Init(nullptr, nullptr);
	CProgressStage stage;
	stage.InitRoot(silent);
	Binarize(params, output, image, resolution, rect, stage);
	stage.Finish();
}

} // namespace PAVO4

namespace PAVO4 {

void BinarizeAdaptive(const CZeltImage& image, int resolution, CRleImage& output, const ZObj::CRect& rectangle,
					  CProgressStage& progress)
{
	// Checks before any pixel is read; left moves down to a byte boundary.
	ZObj::CRect rect = rectangle;
	ZOBJ_ASSERT(rect.left >= 0 && rect.top >= 0 && rect.right <= image.ImageWidth && rect.bottom <= image.ImageHeight);
	rect.left = rect.left / 8 * 8;
	ZOBJ_ASSERT(image.BitsPerPixel == 1 || image.BitsPerPixel == 2 || image.BitsPerPixel == 4 ||
				image.BitsPerPixel == 8 || image.BitsPerPixel == 24 || image.BitsPerPixel == 32);
	ZOBJ_ASSERT(image.ImageWidth <= RleMaxCoordinate && image.Image != nullptr &&
				image.ImageByteWidth >= (static_cast<long long>(image.ImageWidth) * image.BitsPerPixel + 7) / 8);
	const int width = rect.right - rect.left;
	const int height = rect.bottom - rect.top;
	ZOBJ_ASSERT(width > 0 && height > 0);

	CBinarizerRunArray runs;
	runs.SetBufferSize(InitialRunWords(width, height));
	CRleBinarizerOutput sink(runs, width);
	if (image.BitsPerPixel == 1) {
		CopyBilevelRows(image, rect, sink);
	} else {
		CGraySource source(image, resolution, rect);
		CGrayAnalyzer analyzer(source, true);
		const int bandHeight = source.BandHeight();
		analyzer.LoadBand(0, bandHeight < height ? bandHeight : height);
		int rowsLoaded = bandHeight < height ? bandHeight : height;
		bool pending = false;
		for (;;) {
			const int n = bandHeight < height - rowsLoaded ? bandHeight : height - rowsLoaded;
			analyzer.LoadBand(rowsLoaded, n);
			rowsLoaded += n;
			if (n == 0) {
				break;
			}
			if (pending) {
				analyzer.WritePreviousTail(sink);
			}
			const bool done = analyzer.WriteCurrentBand(sink);
			progress.SetPercent(static_cast<int>(static_cast<long long>(rowsLoaded) * 100 / height));
			progress.Callback().CheckContinue(false);
			pending = !done;
		}
		if (pending) {
			analyzer.WritePreviousTail(sink);
		}
		ZOBJ_ASSERT(analyzer.WriteCurrentBand(sink));
		ZOBJ_ASSERT(rowsLoaded == height);
	}
	AssembleBinarizedImage(output, runs, image.ImageWidth, image.ImageHeight, rect.left, rect.top, height);
	progress.SetPercent(100);
	progress.Callback().CheckContinue(false);
}

} // namespace PAVO4
