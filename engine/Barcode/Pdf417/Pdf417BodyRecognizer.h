#pragma once
// Turns a prepared stacked symbol into text: finds its columns and rows, reads every symbol character of
// every row from its element widths (the whole band first, then its central part) and, where that fails,
// by sampling the image; decides each row's cluster, numbers the rows by their indicators and repairs
// rows that were found wrongly, then lets the code-word decoder correct and expand the code words. Up to
// three passes share the model, each followed by a decoding attempt; the first success ends the work.

#include "Pdf417Model.h"

#include <Barcode/Linear/SymbolRecognizer.h>
#include <Barcode/Matrix/SampleBarcodeSymbolRecognizer.h>

namespace Barcodes_PAVO4 {

// Segments the full or narrow reading of the symbol into `elementCount` elements unless it already has
// element widths; on success the reading's width-based candidates are emptied.
void SegmentReading(const CRLEImageData& image, int elementCount, CBarcodePDF417Symbol& symbol, bool isNarrow);
// Segments every run of at least two neighbouring unsegmented readings of the row as one wide reading
// and shares the elements out, eight per symbol.
void SegmentFailedRuns(const CRLEImageData& image, CBarcodePDF417Row& row, bool isNarrow);

class CPDF417BodyRecognizer : public CBarcodePDF417 {
public:
	CPDF417BodyRecognizer(const CRLEImageHolder& image, const CRect& imageRect, const CRect& dataRect,
						  const ZObj::rational& codewordWidth);

	// The whole recognition and decoding; the code page and the byte switch go to the decoder. On
	// success `Result` holds the text.
	bool Recognize(int codePage, bool convertBytesWithCodePage);

	// One width-based pass over all rows, then the indicator analysis and the row repair.
	bool RecognizeAllSymbols(bool isNarrow);
	// One sampling pass over all rows, then the indicator analysis.
	bool RecognizeSymbolsBySampling();
	// Finds the rows between two rows (-1: open), recognises them and returns their number.
	int RecognizeRows(int begin, int end, bool isNarrow);
	// Repairs the rows between two numbered rows; the index of the last row handled.
	int CorrectRowsBetween(int begin, int end, bool isNarrow);
	bool CorrectAllRows(bool isNarrow);

	CPDF417DecodedText Result;
	bool TraceFlag;

	// The symbol recognizers of one pass, one per cluster, built on the stack and never kept.
	struct CWidthRecognizers;
	struct CSamplers;

	// The reading's width-based candidates for the cluster, unless it has them.
	void RecognizeSymbol(const CBarcodeSymbolRecognizer& recognizer, CBarcodePDF417Symbol& symbol, int cluster,
						 bool isNarrow) const;
	// Segmentation of the row's readings, joint segmentation of failed runs and recognition, for each cluster
	// in turn; then the row's cluster.
	void RecognizeRowSymbols(const CWidthRecognizers& recognizers, CBarcodePDF417Row& row, bool isNarrow) const;
	// Central readings where the whole one failed.
	void RecognizeNarrowFallback();
	// Samplers where neither reading has width-based candidates.
	void RecognizeBySampling();
	// The sampled candidates of the whole reading and, where it differs, of the central one.
	static void SampleSymbol(const CSampleBarcodeSymbolRecognizer& sampler, CBarcodePDF417Symbol& symbol, int cluster);
	static void SampleRowSymbols(const CSampleBarcodeSymbolRecognizer& sampler, CBarcodePDF417Row& row, int cluster);

private:
	bool decode(int codePage, bool convertBytesWithCodePage);
};

} // namespace Barcodes_PAVO4
