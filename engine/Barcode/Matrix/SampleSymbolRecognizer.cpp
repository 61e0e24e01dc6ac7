#include "SampleSymbolRecognizer.h"

#include <Barcode/Common/RowSeparators.h>

#include <ZObj/Exceptions.h>

#include <vector>

namespace Barcodes_PAVO4 {

CSampleBarcodeSymbolRecognizer::CSampleBarcodeSymbolRecognizer(const CBarcodeSymbolTable& table_, bool flag_,
															   const CRLEImageHolder& image_, bool beginsWithBar_)
	: table(table_), flag(flag_), image(image_), beginsWithBar(beginsWithBar_)
{}

int CSampleBarcodeSymbolRecognizer::Recognize(CBarcodeRecVariants& variants, const CRect& rect) const
{
	variants.DeleteAll();
	if (rect.left >= rect.right || rect.top >= rect.bottom || image.IsNull()) {
		return 0;
	}
	if (table.Count < 1 || table.ElementCount < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"sample table without elements", 0);
	}
	int modules = 0;
	for (int i = 0; i < table.ElementCount; i++) {
		modules += table.Patterns[0].Elements[i];
	}
	if (modules < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"samples of no modules", modules);
	}
	// Cut the rectangle out and stretch it by the module count, so that every sample element covers a whole
	// number of pixels.
	const CRLEImageHolder cut = CRLEImageData::CopyRect(*image, rect);
	const int width = cut->Width, height = cut->LineCount;
	const long long stretchedWidth = static_cast<long long>(width) * modules;
	if (stretchedWidth >= RleMaxSize) {
		return 0; // beyond the run coordinates
	}
	std::vector<std::vector<TRunWord>> lines(static_cast<size_t>(height));
	const TRunWord* word = cut->Runs();
	for (int y = 0; y < height; y++, word++) {
		for (; *word != RleLineEnd; word++) {
			lines[y].push_back(MakeRun(RunStart(*word) * modules, RunEnd(*word) * modules));
		}
		lines[y].push_back(RleLineEnd);
	}
	std::vector<TRunWord> sample;
	for (int s = 0; s < table.Count; s++) {
		const CBarcodeSymbolPattern& pattern = table.Patterns[s];
		// The sample's line: bars (and spaces) of element width x image width.
		sample.clear();
		int x = 0;
		for (int i = 0; i < table.ElementCount; i++) {
			const int next = x + pattern.Elements[i] * width;
			const bool bar = (i % 2 == 0) == beginsWithBar;
			if (bar && next > x) {
				sample.push_back(MakeRun(x, next < stretchedWidth ? next : static_cast<int>(stretchedWidth)));
			}
			x = next;
		}
		sample.push_back(RleLineEnd);
		// Mismatching pixels over all lines, as a rounded percentage.
		long long total = 0;
		for (int y = 0; y < height; y++) {
			total += CountLineDifference(lines[y].data(), sample.data(), 0, static_cast<int>(stretchedWidth));
		}
		const long long area = stretchedWidth * height;
		CBarcodeRecVariant variant;
		variant.Pattern = &pattern;
		variant.Weight = static_cast<int>((100 * total + area / 2) / area);
		variants.Insert(variant);
	}
	variants.TrimByBest();
	(void)flag;
	return variants.Size();
}

} // namespace Barcodes_PAVO4
