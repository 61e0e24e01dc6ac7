#include "AztecBodyRecognizer.h"

#include "AztecDecoder.h"

#include <Barcode/Matrix/BarcodeUtils2D.h>
#include <Barcode/Matrix/BitModuleRecognizer.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Barcodes_PAVO4 {

namespace {

const int CompactFinderSide = 9, FullFinderSide = 13;
// Mode message bits on each side of the ring; a full symbol's middle position is the reference line.
const int CompactModeBitsPerSide = 7, FullModePositions = 11, FullSkippedPosition = 5;

int round(const ZObj::rational& r)
{
	return RoundRational(r);
}

// Modules between the bull's-eye and the symbol's edge on each side.
int outerModules(const CAztecSymbolInfo& symbol)
{
	return (symbol.GetMatrixSize() - (symbol.IsFull() ? FullFinderSide : CompactFinderSide)) / 2;
}

void collectLines(const CAztecSymbolInfo& symbol, CAztecGridLines& rows, CAztecGridLines& columns)
{
	const CRect& s = symbol.SymbolRect();
	CollectAztecGridLines(*symbol.Image(), s, symbol.BitHeight(), rows);
	const CRLEImageHolder transposed = CRLEImageData::Transpose(*symbol.Image());
	CollectAztecGridLines(*transposed, CRect(s.top, s.left, s.bottom, s.right), symbol.BitWidth(), columns);
}

// Keeps the lines from index first to index last.
void keepRange(CAztecGridLines& lines, int first, int last)
{
	if (last + 1 < lines.Size()) {
		lines.DeleteAt(last + 1, lines.Size() - last - 1);
	}
	if (first > 0) {
		lines.DeleteAt(0, std::min(first, lines.Size()));
	}
}

} // namespace

bool CAztecBodyRecognizer::Recognize(CAztecSymbolInfo& symbol)
{
	if (!ReadModeMessage(symbol)) {
		return false;
	}
	CAztecGridLines rows, columns;
	if (!FindModuleGrid(symbol, rows, columns)) {
		return false;
	}
	SampleModules(symbol, rows, columns);
	return true;
}

bool CAztecBodyRecognizer::ReadModeMessage(CAztecSymbolInfo& symbol)
{
	std::vector<int> bits;
	SampleModeMessage(symbol, bits);
	int layers = 0, dataWords = 0;
	if (!DecodeAztecModeMessage(bits, symbol.IsFull(), layers, dataWords)) {
		return false;
	}
	symbol.LayerCount = layers;
	symbol.DataWordCount = dataWords;
	return true;
}

CRect CAztecBodyRecognizer::StepModuleRect(const CRect& r, int direction, int k, const ZObj::rational& w,
										   const ZObj::rational& h)
{
	switch (direction) {
	case 0: {
		const int d = round(ZObj::rational(k) * w);
		return CRect(r.left + d, r.top, r.right + d, r.bottom);
	}
	case 1: {
		const int d = round(ZObj::rational(k) * h);
		return CRect(r.left, r.top + d, r.right, r.bottom + d);
	}
	case 2: {
		const int d = round(ZObj::rational(-k) * w);
		return CRect(r.left + d, r.top, r.right + d, r.bottom);
	}
	case 3: {
		const int d = round(ZObj::rational(-k) * h);
		return CRect(r.left, r.top + d, r.right, r.bottom + d);
	}
	default:
		return r;
	}
}

void CAztecBodyRecognizer::SampleModeMessage(const CAztecSymbolInfo& symbol, std::vector<int>& bits)
{
	const ZObj::rational& w = symbol.BitWidth();
	const ZObj::rational& h = symbol.BitHeight();
	const CRect& f = symbol.FinderRect();
	const int rw = round(w), r2w = round(w * ZObj::rational(2)), rh = round(h), r2h = round(h * ZObj::rational(2));
	const CBitModuleRecognizer recognizer(symbol.Image());
	const int width = symbol.Image()->Width, height = symbol.Image()->LineCount;
	// Clockwise from the third position of each ring side.
	const CRect starts[4] = {CRect(f.left + rw, f.top - rh, f.left + r2w, f.top),
							 CRect(f.right, f.top + rh, f.right + rw, f.top + r2h),
							 CRect(f.right - r2w, f.bottom, f.right - rw, f.bottom + rh),
							 CRect(f.left - rw, f.bottom - r2h, f.left, f.bottom - rh)};
	const int positions = symbol.IsFull() ? FullModePositions : CompactModeBitsPerSide;
	for (int side = 0; side < 4; side++) {
		for (int k = 0; k < positions; k++) {
			if (symbol.IsFull() && k == FullSkippedPosition) {
				continue;
			}
			const CRect cell = StepModuleRect(starts[side], side, k, w, h);
			// A cell beyond the image reads light.
			const bool inside = cell.left >= 0 && cell.top >= 0 && cell.right <= width && cell.bottom <= height &&
								cell.left < cell.right && cell.top < cell.bottom;
			bits.push_back(inside && recognizer.Recognize(cell.left, cell.top, cell.right, cell.bottom) > 0 ? 1 : 0);
		}
	}
}

bool CAztecBodyRecognizer::FindModuleGrid(CAztecSymbolInfo& symbol, CAztecGridLines& rows, CAztecGridLines& columns)
{
	const int s = symbol.GetMatrixSize();
	collectLines(symbol, rows, columns);
	const CRect before = symbol.SymbolRect();
	ExtendSymbolRect(symbol, rows, columns);
	const CRect& after = symbol.SymbolRect();
	if (after.left != before.left || after.top != before.top || after.right != before.right ||
		after.bottom != before.bottom) {
		collectLines(symbol, rows, columns);
	}
	TrimGridLines(symbol, rows, columns);
	return rows.Size() == s + 1 && columns.Size() == s + 1;
}

void CAztecBodyRecognizer::ExtendSymbolRect(CAztecSymbolInfo& symbol, const CAztecGridLines& rows,
											const CAztecGridLines& columns)
{
	const int n = outerModules(symbol);
	const CRect& f = symbol.FinderRect();
	const int iT = FindNearestLineIndex(f.top, rows), iB = FindNearestLineIndex(f.bottom, rows);
	const int iL = FindNearestLineIndex(f.left, columns), iR = FindNearestLineIndex(f.right, columns);
	const int mL = std::max(n - iL, 0), mR = std::max(n + iR + 1 - columns.Size(), 0);
	const int mT = std::max(n - iT, 0), mB = std::max(n + iB + 1 - rows.Size(), 0);
	const int eL = round(ZObj::rational(mL) * symbol.BitWidth());
	const int eR = round(ZObj::rational(mR) * symbol.BitWidth());
	const int eT = round(ZObj::rational(mT) * symbol.BitHeight());
	const int eB = round(ZObj::rational(mB) * symbol.BitHeight());
	const CRect& s = symbol.SymbolRect();
	const int left = s.left - eL, top = s.top - eT;
	symbol.SetSymbolRect(CRect(left, top, std::max(s.right + eR, left), std::max(s.bottom + eB, top)));
}

void CAztecBodyRecognizer::TrimGridLines(const CAztecSymbolInfo& symbol, CAztecGridLines& rows,
										 CAztecGridLines& columns)
{
	const int n = outerModules(symbol);
	const CRect& f = symbol.FinderRect();
	const int iL = FindNearestLineIndex(f.left, columns), iR = FindNearestLineIndex(f.right, columns);
	keepRange(columns, iL - n, iR + n);
	const int iT = FindNearestLineIndex(f.top, rows), iB = FindNearestLineIndex(f.bottom, rows);
	keepRange(rows, iT - n, iB + n);
}

void CAztecBodyRecognizer::SampleModules(CAztecSymbolInfo& symbol, const CAztecGridLines& rows,
										 const CAztecGridLines& columns)
{
	const int s = symbol.GetMatrixSize();
	if (rows.Size() != s + 1 || columns.Size() != s + 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"Aztec grid lines do not fit the symbol", s);
	}
	CSquareBarcodeAztecRecResult& result = symbol.Result;
	result.IsFull = symbol.IsFull();
	result.LayerCount = symbol.LayerCount;
	result.SetMatrixSize(s);
	const CBitModuleRecognizer recognizer(symbol.Image());
	const int width = symbol.Image()->Width, height = symbol.Image()->LineCount;
	for (int i = 0; i < s; i++) {
		std::vector<int>& row = result.Matrix[static_cast<size_t>(i)];
		for (int j = 0; j < s; j++) {
			if (row[static_cast<size_t>(j)] == CSquareBarcodeAztecRecResult::FunctionModule) {
				continue;
			}
			const CRect cell(columns[j], rows[i], columns[j + 1], rows[i + 1]);
			const bool inside = cell.left >= 0 && cell.top >= 0 && cell.right < width && cell.bottom < height &&
								cell.left < cell.right && cell.top < cell.bottom;
			row[static_cast<size_t>(j)] =
				inside ? recognizer.Recognize(cell.left, cell.top, cell.right, cell.bottom) : 0;
		}
	}
}

} // namespace Barcodes_PAVO4
