#include "Pdf417BodyRecognizer.h"

#include "Pdf417BarReading.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Barcodes_PAVO4 {

namespace {

CPDF417SymbolVariantsSet& readingOf(CBarcodePDF417Symbol& symbol, bool isNarrow)
{
	return isNarrow ? symbol.Narrow : symbol.Full;
}

CRect imageRect(const CPdf417Rect& rect)
{
	return CRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

bool sameRect(const CPdf417Rect& a, const CPdf417Rect& b)
{
	return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// Measures the rectangle (its right edge column included) into a bar reading in image coordinates.
bool measureRect(const CRLEImageData& image, const CPdf417Rect& area, int elementCount, CPDF417BarReading& reading)
{
	CRect rect;
	rect.IntersectRect(CRect(area.Left, area.Top, area.Right + 1, area.Bottom),
					   CRect(0, 0, image.Width, image.LineCount));
	if (rect.IsEmpty()) {
		return false;
	}
	const CRLEImageHolder cell = CRLEImageData::CopyRect(image, rect);
	if (!MeasurePdf417Bars(*cell, elementCount, reading)) {
		return false;
	}
	for (int& edge : reading.Edges) {
		edge += rect.left;
	}
	for (int& centre : reading.Centres) {
		centre += rect.left;
	}
	return true;
}

// The reading's elements from a bar reading: element centres as transitions, zone edges as run bounds.
void storeElements(const CPDF417BarReading& reading, int firstElement, int elementCount, CPDF417SymbolElements& out)
{
	out.HighThreshold = reading.High;
	out.LowThreshold = reading.Low;
	out.Transitions.DeleteAll();
	out.Widths.DeleteAll();
	out.RunBounds.DeleteAll();
	const int lastElement = std::min(firstElement + elementCount, static_cast<int>(reading.Widths.size()));
	for (int k = firstElement; k < lastElement; k++) {
		out.Transitions.Add(reading.Centres[static_cast<size_t>(k)]);
		out.Widths.Add(reading.Widths[static_cast<size_t>(k)]);
	}
	const int lastEdge = std::min(2 * (firstElement + elementCount), static_cast<int>(reading.Edges.size()));
	for (int k = 2 * firstElement; k < lastEdge; k++) {
		out.RunBounds.Add(reading.Edges[static_cast<size_t>(k)]);
	}
}

void clearLists(CBarcodeSymbolVariants (&lists)[Pdf417ClusterCount])
{
	for (CBarcodeSymbolVariants& list : lists) {
		list.Variants.DeleteAll();
		list.StartPosition = list.EndPosition = -1;
	}
}

// Segments the readings [first, last] of the row as one, eight elements per symbol.
void segmentRun(const CRLEImageData& image, CBarcodePDF417Row& row, int first, int last, bool isNarrow)
{
	const int count = last - first + 1;
	CPdf417Rect area = readingOf(row.Symbols[first], isNarrow).Rect;
	for (int j = first + 1; j <= last; j++) {
		const CPdf417Rect& rect = readingOf(row.Symbols[j], isNarrow).Rect;
		area.Left = std::min(area.Left, rect.Left);
		area.Top = std::min(area.Top, rect.Top);
		area.Right = std::max(area.Right, rect.Right);
		area.Bottom = std::max(area.Bottom, rect.Bottom);
	}
	CPDF417BarReading reading;
	if (!measureRect(image, area, Pdf417SymbolElements * count, reading) ||
		static_cast<int>(reading.Widths.size()) < Pdf417SymbolElements * count ||
		static_cast<int>(reading.Edges.size()) < 2 * Pdf417SymbolElements * count) {
		return;
	}
	for (int j = 0; j < count; j++) {
		CPDF417SymbolVariantsSet& target = readingOf(row.Symbols[first + j], isNarrow);
		storeElements(reading, j * Pdf417SymbolElements, Pdf417SymbolElements, target.Elements);
		const CPdf417Rect rect{target.Elements.RunBounds.First(), area.Top, target.Elements.RunBounds.Last(),
							   area.Bottom};
		if (!sameRect(rect, target.Rect)) {
			target.Rect = rect;
			clearLists(target.SampledVariants);
		}
		clearLists(target.WidthVariants);
	}
}

} // namespace

void SegmentReading(const CRLEImageData& image, int elementCount, CBarcodePDF417Symbol& symbol, bool isNarrow)
{
	CPDF417SymbolVariantsSet& target = readingOf(symbol, isNarrow);
	if (!target.Elements.Widths.IsEmpty()) {
		return;
	}
	CPDF417BarReading reading;
	if (!measureRect(image, target.Rect, elementCount, reading)) {
		return;
	}
	storeElements(reading, 0, static_cast<int>(reading.Widths.size()), target.Elements);
	clearLists(target.WidthVariants);
}

void SegmentFailedRuns(const CRLEImageData& image, CBarcodePDF417Row& row, bool isNarrow)
{
	int first = -1;
	const int n = row.Symbols.Size();
	for (int i = 0; i <= n; i++) {
		const bool segmented = i == n || !readingOf(row.Symbols[i], isNarrow).Elements.Widths.IsEmpty();
		if (!segmented) {
			if (first < 0) {
				first = i;
			}
			continue;
		}
		// Single unsegmented readings stay as they are.
		if (first >= 0 && i - first >= 2) {
			segmentRun(image, row, first, i - 1, isNarrow);
		}
		first = -1;
	}
}

struct CPDF417BodyRecognizer::CWidthRecognizers {
	CBarcodeSymbolRecognizerMultyLevel Cluster[Pdf417ClusterCount];

	explicit CWidthRecognizers(bool trace)
		: Cluster{{BTB_Pdf417, 0, &Pdf417ClusterTables[0], trace, true},
				  {BTB_Pdf417, 0, &Pdf417ClusterTables[1], trace, true},
				  {BTB_Pdf417, 0, &Pdf417ClusterTables[2], trace, true}}
	{}
};

struct CPDF417BodyRecognizer::CSamplers {
	CSampleBarcodeSymbolRecognizer Cluster[Pdf417ClusterCount];

	CSamplers(bool trace, const CRLEImageHolder& image)
		: Cluster{{Pdf417ClusterTables[0], trace, image, true},
				  {Pdf417ClusterTables[1], trace, image, true},
				  {Pdf417ClusterTables[2], trace, image, true}}
	{}
};

CPDF417BodyRecognizer::CPDF417BodyRecognizer(const CRLEImageHolder& image, const CRect& imageRect,
											 const CRect& dataRect, const ZObj::rational& codewordWidth)
	: CBarcodePDF417(image, imageRect, dataRect, codewordWidth), TraceFlag(false)
{}

bool CPDF417BodyRecognizer::Recognize(int codePage, bool convertBytesWithCodePage)
{
	Result.Letters.DeleteAll();
	Result.Spans.DeleteAll();
	if (Image.IsNull() || !FindGeometry()) {
		return false;
	}
	// Each pass adds to what the earlier ones left: pass 2 the central readings, pass 3 sampled candidates.
	if (RecognizeAllSymbols(false) && decode(codePage, convertBytesWithCodePage)) {
		return true;
	}
	if (RecognizeAllSymbols(true) && decode(codePage, convertBytesWithCodePage)) {
		return true;
	}
	return RecognizeSymbolsBySampling() && decode(codePage, convertBytesWithCodePage);
}

bool CPDF417BodyRecognizer::decode(int codePage, bool convertBytesWithCodePage)
{
	CPDF417CodeWordMatrix matrix;
	ReadCodeWordMatrix(Rows, ErrorCorrectionLevel, matrix);
	Result.Spans.DeleteAll();
	CBarcodePDF417Recognizer decoder(matrix, codePage, convertBytesWithCodePage);
	return decoder.Recognize(Result);
}

void CPDF417BodyRecognizer::RecognizeSymbol(const CBarcodeSymbolRecognizer& recognizer, CBarcodePDF417Symbol& symbol,
											int cluster, bool isNarrow) const
{
	ZOBJ_ASSERT(cluster >= 0 && cluster < Pdf417ClusterCount);
	if (!symbol.Variants(cluster, isNarrow, false).Variants.IsEmpty()) {
		return;
	}
	const CPDF417SymbolVariantsSet& reading = readingOf(symbol, isNarrow);
	CBarcodeSymbolVariants variants;
	const CBarcodeElementRange range{0, Pdf417SymbolElements, 1};
	recognizer.Recognize(variants.Variants, reading.Elements.Widths.GetPtr(), reading.Elements.Widths.Size(), range);
	variants.StartPosition = reading.Rect.Left;
	variants.EndPosition = reading.Rect.Right;
	symbol.SetVariants(variants, cluster, isNarrow, false);
}

void CPDF417BodyRecognizer::RecognizeRowSymbols(const CWidthRecognizers& recognizers, CBarcodePDF417Row& row,
												bool isNarrow) const
{
	const CRLEImageData& image = *Image;
	// Segmenting again leaves segmented readings alone: it gives failed ones a second and third chance
	// after their neighbours were recognised.
	for (int cluster = 0; cluster < Pdf417ClusterCount; cluster++) {
		for (CBarcodePDF417Symbol& symbol : row.Symbols) {
			SegmentReading(image, Pdf417SymbolElements, symbol, isNarrow);
		}
		SegmentFailedRuns(image, row, isNarrow);
		for (CBarcodePDF417Symbol& symbol : row.Symbols) {
			RecognizeSymbol(recognizers.Cluster[cluster], symbol, cluster, isNarrow);
		}
	}
	row.DetectCluster();
}

bool CPDF417BodyRecognizer::RecognizeAllSymbols(bool isNarrow)
{
	{
		const CWidthRecognizers recognizers(TraceFlag);
		for (CBarcodePDF417Row* row : Rows) {
			RecognizeRowSymbols(recognizers, *row, isNarrow);
		}
	}
	if (!isNarrow) {
		RecognizeNarrowFallback();
	}
	RecognizeBySampling();
	if (AnalyzeRowIndicators()) {
		return true;
	}
	return CorrectAllRows(isNarrow);
}

void CPDF417BodyRecognizer::RecognizeNarrowFallback()
{
	const CWidthRecognizers recognizers(TraceFlag);
	const CRLEImageData& image = *Image;
	for (CBarcodePDF417Row* row : Rows) {
		if (row->Cluster < 0) {
			RecognizeRowSymbols(recognizers, *row, true);
			continue;
		}
		for (CBarcodePDF417Symbol& symbol : row->Symbols) {
			if (symbol.Variants(row->Cluster, false, false).Variants.IsEmpty()) {
				SegmentReading(image, Pdf417SymbolElements, symbol, true);
				RecognizeSymbol(recognizers.Cluster[row->Cluster], symbol, row->Cluster, true);
			}
		}
	}
}

void CPDF417BodyRecognizer::RecognizeBySampling()
{
	const CSamplers samplers(TraceFlag, Image);
	for (CBarcodePDF417Row* row : Rows) {
		if (row->Cluster < 0) {
			for (int cluster = 0; cluster < Pdf417ClusterCount; cluster++) {
				SampleRowSymbols(samplers.Cluster[cluster], *row, cluster);
			}
			row->DetectCluster();
			continue;
		}
		const int cluster = row->Cluster;
		for (CBarcodePDF417Symbol& symbol : row->Symbols) {
			if (symbol.Variants(cluster, false, false).Variants.IsEmpty() &&
				symbol.Variants(cluster, true, false).Variants.IsEmpty()) {
				SampleSymbol(samplers.Cluster[cluster], symbol, cluster);
			}
		}
	}
}

void CPDF417BodyRecognizer::SampleSymbol(const CSampleBarcodeSymbolRecognizer& sampler, CBarcodePDF417Symbol& symbol,
										 int cluster)
{
	ZOBJ_ASSERT(cluster >= 0 && cluster < Pdf417ClusterCount);
	for (bool narrow : {false, true}) {
		const CPDF417SymbolVariantsSet& reading = readingOf(symbol, narrow);
		// The central reading is sampled only where it differs from the whole one.
		if (narrow && sameRect(symbol.Narrow.Rect, symbol.Full.Rect)) {
			break;
		}
		if (!symbol.Variants(cluster, narrow, true).Variants.IsEmpty()) {
			continue;
		}
		CBarcodeSymbolVariants variants;
		if (reading.Rect.Left < reading.Rect.Right && reading.Rect.Top < reading.Rect.Bottom) {
			sampler.Recognize(variants.Variants, imageRect(reading.Rect));
		}
		variants.StartPosition = reading.Rect.Left;
		variants.EndPosition = reading.Rect.Right;
		symbol.SetVariants(variants, cluster, narrow, true);
	}
}

void CPDF417BodyRecognizer::SampleRowSymbols(const CSampleBarcodeSymbolRecognizer& sampler, CBarcodePDF417Row& row,
											 int cluster)
{
	for (CBarcodePDF417Symbol& symbol : row.Symbols) {
		SampleSymbol(sampler, symbol, cluster);
	}
}

bool CPDF417BodyRecognizer::RecognizeSymbolsBySampling()
{
	const CSamplers samplers(TraceFlag, Image);
	for (CBarcodePDF417Row* row : Rows) {
		if (row->Cluster >= 0) {
			SampleRowSymbols(samplers.Cluster[row->Cluster], *row, row->Cluster);
			continue;
		}
		for (int cluster = 0; cluster < Pdf417ClusterCount; cluster++) {
			SampleRowSymbols(samplers.Cluster[cluster], *row, cluster);
		}
		row->DetectCluster();
	}
	return AnalyzeRowIndicators();
}

int CPDF417BodyRecognizer::RecognizeRows(int begin, int end, bool isNarrow)
{
	const CWidthRecognizers recognizers(TraceFlag);
	const int count = FindRows(begin, end);
	const int first = begin < 0 ? 0 : begin;
	for (int i = first; i < first + count && i < Rows.Size(); i++) {
		RecognizeRowSymbols(recognizers, *Rows[i], isNarrow);
	}
	return count;
}

int CPDF417BodyRecognizer::CorrectRowsBetween(int begin, int end, bool isNarrow)
{
	ZOBJ_ASSERT(begin >= 0 || end >= 0);
	ZOBJ_ASSERT(begin < Rows.Size() && end < Rows.Size());
	if (begin < 0) {
		// Rows above the first numbered row.
		const int n = Rows[end]->RowNumber;
		if (n == end) {
			return end;
		}
		if (n < end) {
			// Surplus rows above the symbol.
			for (int i = 0; i < end - n; i++) {
				delete Rows[i];
			}
			Rows.DeleteAt(0, end - n);
			return n;
		}
		return RecognizeRows(-1, end, isNarrow) - 1;
	}
	if (end >= 0) {
		const int nb = Rows[begin]->RowNumber, ne = Rows[end]->RowNumber;
		if (nb >= 0 && ne >= 0 && nb <= ne && ne - nb != end - begin) {
			// The rows between were found wrongly.
			return begin + RecognizeRows(begin, end, isNarrow) - 1;
		}
		return end;
	}
	// Rows below the last numbered row.
	const int nb = Rows[begin]->RowNumber;
	if (nb < 0 || RowCount < 0 || nb >= RowCount) {
		return begin;
	}
	const int have = Rows.Size() - 1 - begin;
	const int want = RowCount - 1 - nb;
	if (have > want) {
		const int surplus = have - want;
		for (int i = Rows.Size() - surplus; i < Rows.Size(); i++) {
			delete Rows[i];
		}
		Rows.DeleteAt(Rows.Size() - surplus, surplus);
	} else if (have < want) {
		RecognizeRows(begin, -1, isNarrow);
	}
	return Rows.Size() - 1;
}

bool CPDF417BodyRecognizer::CorrectAllRows(bool isNarrow)
{
	if (!CalculateAverageRowHeight()) {
		return false;
	}
	int previous = -1;
	int i = 0;
	while (i < Rows.Size()) {
		const int n = Rows[i]->RowNumber;
		if (n < 0) {
			i++;
		} else if (n == i) {
			previous = i++;
		} else {
			previous = CorrectRowsBetween(previous, i, isNarrow);
			i = previous + 1;
		}
	}
	if (previous >= 0 && previous < Rows.Size()) {
		CorrectRowsBetween(previous, -1, isNarrow);
	}
	return AnalyzeRowIndicators();
}

} // namespace Barcodes_PAVO4
