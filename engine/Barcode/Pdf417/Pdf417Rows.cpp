#include "Pdf417Rows.h"

#include "Pdf417ReedSolomon.h"

#include <ZObj/Exceptions.h>

#include <new>
#include <utility>

namespace Barcodes_PAVO4 {

namespace {

// What a candidate offered by only one of the width and sampled readings pays.
const int SingleReadingPenalty = 6;
// Values of a row indicator below 30 carry the dimension; the quotient is the row's group of three.
const int IndicatorGroup = 30;
const int MaxErrorCorrectionLevel = 8;

// Both readings' lists of one kind: their merge when both have candidates, else the one that has.
void combineReadings(const CBarcodeSymbolVariants& full, const CBarcodeSymbolVariants& narrow,
					 CBarcodeSymbolVariants& out)
{
	if (!full.Variants.IsEmpty() && !narrow.Variants.IsEmpty())
		full.Merge(narrow, out);
	else
		(full.Variants.IsEmpty() ? narrow : full).CopyTo(out);
}

} // namespace

CBarcodeSymbolVariants& CBarcodePDF417Symbol::Variants(int cluster, bool narrow, bool sampled)
{
	ZOBJ_ASSERT(cluster >= 0 && cluster < Pdf417ClusterCount);
	CPDF417SymbolVariantsSet& reading = narrow ? Narrow : Full;
	return sampled ? reading.SampledVariants[cluster] : reading.WidthVariants[cluster];
}

const CBarcodeSymbolVariants& CBarcodePDF417Symbol::Variants(int cluster, bool narrow, bool sampled) const
{
	return const_cast<CBarcodePDF417Symbol*>(this)->Variants(cluster, narrow, sampled);
}

void CBarcodePDF417Symbol::SetVariants(const CBarcodeSymbolVariants& variants, int cluster, bool narrow, bool sampled)
{
	variants.CopyTo(Variants(cluster, narrow, sampled));
}

void CBarcodePDF417Symbol::GetVariants(int cluster, CBarcodeSymbolVariants& out) const
{
	out.Variants.DeleteAll();
	CBarcodeSymbolVariants widths;
	combineReadings(Variants(cluster, false, false), Variants(cluster, true, false), widths);
	const CBarcodeSymbolVariants& fullSampled = Variants(cluster, false, true);
	const CBarcodeSymbolVariants& narrowSampled = Variants(cluster, true, true);
	if (fullSampled.Variants.IsEmpty() && narrowSampled.Variants.IsEmpty()) {
		widths.CopyTo(out);
		return;
	}
	CBarcodeSymbolVariants sampled;
	combineReadings(fullSampled, narrowSampled, sampled);
	out.Variants.MergeWithPenalty(widths.Variants, sampled.Variants, SingleReadingPenalty, true);
	out.StartPosition = widths.StartPosition;
	out.EndPosition = widths.EndPosition;
}

void CBarcodePDF417Symbol::MoveSymbols(CBarcodePDF417Symbol* destination, CBarcodePDF417Symbol* source, int count)
{
	if (destination == source || count <= 0) {
		return;
	}
	auto move = [&](int i) {
		new (destination + i) CBarcodePDF417Symbol(std::move(source[i]));
		source[i].~CBarcodePDF417Symbol();
	};
	// Every slot written is either outside the source or a symbol already moved away.
	if (destination > source) {
		for (int i = count - 1; i >= 0; i--) {
			move(i);
		}
	} else {
		for (int i = 0; i < count; i++) {
			move(i);
		}
	}
}

CBarcodePDF417Row::CBarcodePDF417Row(int top, int bottom, int symbolCount)
	: Top(top), Bottom(bottom), InnerTop(top), InnerBottom(bottom), RowNumber(-1), Cluster(-1), LeftIndicator(-1),
	  RightIndicator(-1)
{
	ZOBJ_ASSERT(symbolCount >= 0);
	Symbols.SetSize(symbolCount);
}

void CBarcodePDF417Row::DetectCluster()
{
	Cluster = -1;
	int votes[Pdf417ClusterCount] = {};
	for (const CBarcodePDF417Symbol& symbol : Symbols) {
		int best[Pdf417ClusterCount];
		int smallest = -1;
		for (int k = 0; k < Pdf417ClusterCount; k++) {
			CBarcodeSymbolVariants merged;
			symbol.GetVariants(k, merged);
			best[k] = merged.Variants.IsEmpty() ? -1 : merged.Variants[0].Weight;
			if (best[k] >= 0 && (smallest < 0 || best[k] < smallest))
				smallest = best[k];
		}
		// Ties vote for every tied cluster.
		for (int k = 0; k < Pdf417ClusterCount; k++)
			if (smallest >= 0 && best[k] == smallest)
				votes[k]++;
	}
	const int p = votes[0], q = votes[1], r = votes[2];
	if (p > 0 || q > p)
		Cluster = q > p ? 1 : 0;
	if (r > p && r > q && r > 0)
		Cluster = 2;
}

void CBarcodePDF417Row::CheckLeftIndicator(int rowsValue, int levelValue, int columnsValue)
{
	if (LeftIndicator < 0)
		return;
	ZOBJ_ASSERT(Cluster >= 0 && Cluster < Pdf417ClusterCount);
	const int expected[] = {rowsValue, levelValue, columnsValue};
	if (!agrees(LeftIndicator, expected[Cluster]))
		LeftIndicator = -1;
}

void CBarcodePDF417Row::CheckRightIndicator(int rowsValue, int levelValue, int columnsValue)
{
	if (RightIndicator < 0)
		return;
	ZOBJ_ASSERT(Cluster >= 0 && Cluster < Pdf417ClusterCount);
	const int expected[] = {columnsValue, rowsValue, levelValue};
	if (!agrees(RightIndicator, expected[Cluster]))
		RightIndicator = -1;
}

void CBarcodePDF417Row::CheckIndicators(int rowsValue, int levelValue, int columnsValue)
{
	CheckLeftIndicator(rowsValue, levelValue, columnsValue);
	CheckRightIndicator(rowsValue, levelValue, columnsValue);
	if (LeftIndicator < 0 || RightIndicator < 0)
		RowNumber = -1;
}

void CBarcodePDF417Row::ReadIndicators()
{
	LeftIndicator = RightIndicator = RowNumber = -1;
	if (Cluster < 0 || Symbols.Size() < 2)
		return;
	CBarcodeSymbolVariants left, right;
	Symbols.First().GetVariants(Cluster, left);
	Symbols.Last().GetVariants(Cluster, right);
	// The cheapest pair that agrees on the row's group of three; the earlier pair on ties.
	int bestWeight = -1;
	for (int i = 0; i < left.Variants.Size(); i++) {
		for (int j = 0; j < right.Variants.Size(); j++) {
			const int l = left.Variants[i].Pattern->Value;
			const int r = right.Variants[j].Pattern->Value;
			const int weight = left.Variants[i].Weight + right.Variants[j].Weight;
			if (l / IndicatorGroup == r / IndicatorGroup && (bestWeight < 0 || weight < bestWeight)) {
				bestWeight = weight;
				LeftIndicator = l;
				RightIndicator = r;
			}
		}
	}
	if (bestWeight >= 0)
		RowNumber = 3 * (LeftIndicator / IndicatorGroup) + Cluster;
}

int CPdf417Dimensions::MajorityValue(const ZObj::CArray<int>& values)
{
	int counts[31] = {};
	int leader = -1, leaderCount = 0;
	for (int v : values) {
		ZOBJ_ASSERT(v >= 0 && v <= 30);
		if (++counts[v] > leaderCount) {
			leader = v;
			leaderCount = counts[v];
		}
	}
	return values.IsEmpty() || leaderCount < (values.Size() + 1) / 2 ? -1 : leader;
}

void CPdf417Dimensions::collectIndicatorValues(bool right, ZObj::CArray<int>& levels, ZObj::CArray<int>& columns,
											   ZObj::CArray<int>& rowTriples, ZObj::CArray<int>& rowRemainders) const
{
	for (const CBarcodePDF417Row* row : Rows) {
		const int indicator = right ? row->RightIndicator : row->LeftIndicator;
		if (indicator < 0)
			continue;
		// Indicators are read only on rows with a cluster; one without is skipped.
		if (row->Cluster < 0 || row->Cluster >= Pdf417ClusterCount)
			continue;
		const int v = indicator % IndicatorGroup;
		// Which dimension an indicator carries depends on the row's cluster and side.
		const int kind = (row->Cluster + (right ? 2 : 0)) % 3;
		if (kind == 0) {
			rowTriples.Add(v);
		} else if (kind == 1) {
			rowRemainders.Add(v % 3);
			levels.Add(v / 3);
		} else {
			columns.Add(v + 1);
		}
	}
}

void CPdf417Dimensions::CollectLeftIndicatorValues(ZObj::CArray<int>& levels, ZObj::CArray<int>& columns,
												   ZObj::CArray<int>& rowTriples,
												   ZObj::CArray<int>& rowRemainders) const
{
	collectIndicatorValues(false, levels, columns, rowTriples, rowRemainders);
}

void CPdf417Dimensions::CollectRightIndicatorValues(ZObj::CArray<int>& levels, ZObj::CArray<int>& columns,
													ZObj::CArray<int>& rowTriples,
													ZObj::CArray<int>& rowRemainders) const
{
	collectIndicatorValues(true, levels, columns, rowTriples, rowRemainders);
}

void CPdf417Dimensions::ReadRowIndicators()
{
	for (CBarcodePDF417Row* row : Rows)
		row->ReadIndicators();
}

bool CPdf417Dimensions::CalculateDimensions()
{
	ZObj::CArray<int> levels, columns, rowTriples, rowRemainders;
	CollectLeftIndicatorValues(levels, columns, rowTriples, rowRemainders);
	CollectRightIndicatorValues(levels, columns, rowTriples, rowRemainders);
	if (columns.IsEmpty() || levels.IsEmpty() || rowTriples.IsEmpty())
		return false;
	ColumnCount = MajorityValue(columns);
	const int remainder = MajorityValue(rowRemainders);
	const int triples = MajorityValue(rowTriples);
	if (remainder < 0 || triples < 0)
		return false;
	RowCount = 3 * triples + remainder + 1;
	ErrorCorrectionLevel = MajorityValue(levels);
	if (ErrorCorrectionLevel > MaxErrorCorrectionLevel ||
		(ErrorCorrectionLevel >= 0 && (2 << ErrorCorrectionLevel) >= ColumnCount * RowCount))
		ErrorCorrectionLevel = -1;
	return true;
}

void CPdf417Dimensions::CheckRowIndicators()
{
	const int rowsValue = RowCount >= 1 ? (RowCount - 1) / 3 : -1;
	const int levelValue =
		RowCount >= 1 && ErrorCorrectionLevel >= 0 ? (RowCount - 1) % 3 + 3 * ErrorCorrectionLevel : -1;
	const int columnsValue = ColumnCount >= 1 ? ColumnCount - 1 : -1;
	for (CBarcodePDF417Row* row : Rows)
		row->CheckIndicators(rowsValue, levelValue, columnsValue);
}

bool CPdf417Dimensions::AnalyzeRowIndicators()
{
	if (Rows.Size() < 2 || SeparatorCount <= 3)
		return false;
	ReadRowIndicators();
	if (!CalculateDimensions())
		return false;
	CheckRowIndicators();
	return RowCount == Rows.Size() && SeparatorCount == ColumnCount + 3 && ErrorCorrectionLevel >= 0;
}

bool CPdf417Dimensions::CalculateAverageRowHeight()
{
	int sum = 0, count = 0;
	for (const CBarcodePDF417Row* row : Rows) {
		if (row->RowNumber >= 0) {
			sum += row->Bottom - row->Top;
			count++;
		}
	}
	AverageRowHeight = count > 0 ? ZObj::rational(sum, count) : ZObj::rational(-1, 1);
	return count > 0;
}

void ReadCodeWordMatrix(const ZObj::CArray<CBarcodePDF417Row*>& rows, int errorCorrectionLevel,
						CPDF417CodeWordMatrix& matrix)
{
	matrix.CodeWords.DeleteAll();
	matrix.RowCount = rows.Size();
	matrix.DataColumns = rows.IsEmpty() ? 0 : rows[0]->Symbols.Size() - 2;
	matrix.ErrorCorrectionLevel = errorCorrectionLevel;
	if (matrix.DataColumns <= 0)
		return;
	for (const CBarcodePDF417Row* row : rows) {
		// Every row has the model's column count; a shorter one is read as erasures where it lacks symbols.
		for (int c = 0; c < matrix.DataColumns; c++) {
			int value = ErasedCodeWord;
			if (row->Cluster >= 0 && c + 1 < row->Symbols.Size() - 1) {
				CBarcodeSymbolVariants variants;
				row->Symbols[c + 1].GetVariants(row->Cluster, variants);
				if (!variants.Variants.IsEmpty())
					value = variants.Variants[0].Pattern->Value;
			}
			matrix.CodeWords.Add(value);
		}
	}
}

} // namespace Barcodes_PAVO4
