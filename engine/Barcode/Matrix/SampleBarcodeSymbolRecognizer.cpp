#include "SampleBarcodeSymbolRecognizer.h"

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
	const int width = cut->Width;
	const long long stretchedWidth = static_cast<long long>(width) * modules;
	if (stretchedWidth >= RleMaxSize) {
		return 0; // beyond the run coordinates
	}
	const CRunLines stretched = MakeStretchedImage(*cut, modules);
	std::vector<TRunWord> sample;
	for (int s = 0; s < table.Count; s++) {
		const CBarcodeSymbolPattern& pattern = table.Patterns[s];
		BuildSampleLine(pattern, width, static_cast<int>(stretchedWidth), sample);
		CBarcodeRecVariant variant;
		variant.Pattern = &pattern;
		variant.Weight = MeasureSampleMismatch(stretched, sample, static_cast<int>(stretchedWidth));
		variants.Insert(variant);
	}
	variants.TrimByBest();
	(void)flag;
	return variants.Size();
}

CSampleBarcodeSymbolRecognizer::CRunLines CSampleBarcodeSymbolRecognizer::MakeStretchedImage(const CRLEImageData& cut,
																							 int modules)
{
	CRunLines lines(static_cast<size_t>(cut.LineCount));
	const TRunWord* word = cut.Runs();
	for (auto& line : lines) {
		for (; *word != RleLineEnd; word++) {
			line.push_back(MakeRun(RunStart(*word) * modules, RunEnd(*word) * modules));
		}
		line.push_back(RleLineEnd);
		word++;
	}
	return lines;
}

void CSampleBarcodeSymbolRecognizer::BuildSampleLine(const CBarcodeSymbolPattern& pattern, int width,
													 int stretchedWidth, std::vector<TRunWord>& line) const
{
	line.clear();
	int x = 0;
	for (int i = 0; i < table.ElementCount; i++) {
		const int next = x + pattern.Elements[i] * width;
		const bool bar = (i % 2 == 0) == beginsWithBar;
		if (bar && next > x) {
			line.push_back(MakeRun(x, next < stretchedWidth ? next : stretchedWidth));
		}
		x = next;
	}
	line.push_back(RleLineEnd);
}

int CSampleBarcodeSymbolRecognizer::MeasureSampleMismatch(const CRunLines& stretched, const std::vector<TRunWord>& line,
														  int stretchedWidth)
{
	long long total = 0;
	for (const auto& imageLine : stretched) {
		total += CountLineDifference(imageLine.data(), line.data(), 0, stretchedWidth);
	}
	const long long area = static_cast<long long>(stretchedWidth) * static_cast<long long>(stretched.size());
	return static_cast<int>((100 * total + area / 2) / area);
}

} // namespace Barcodes_PAVO4
