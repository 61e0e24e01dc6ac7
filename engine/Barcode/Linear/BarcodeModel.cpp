#include "BarcodeModel.h"

#include <Barcode/FrontEnd/BarcodeModule.h>
#include <ZObj/Exceptions.h>

namespace Barcodes_PAVO4 {

namespace {

// A path whose merged module statistics weigh this much or more is too irregular to be a print.
const int MaxPathIrregularity = 35;
// The transition weight of a list without candidates.
const int NoTransition = 32767;

// Inserts the node after every entry of equal or lower cost.
template <class TList> void insertByCost(TList& list, const CBarcodeModel::CPathNode& node)
{
	int position = list.Size();
	while (position > 0 && list[position - 1].Cost > node.Cost)
		position--;
	list.InsertAt(position, node);
}

} // namespace

int CBarcodeTextArray::ErrorSum() const
{
	int sum = ExtraWeight;
	for (const CBarcodeTextElement& letter : Letters)
		sum += letter.Weight;
	return sum;
}

CBarcodeModel::CBarcodeModel(const CBarcodeLayoutRow* layout, bool checkCharacter)
	: CheckCharacter(checkCharacter), PathLimit(64), Splitter(layout)
{}

void CBarcodeModel::GetRatioBounds(int&, int&) const
{
	// Only two-width models weigh two-level transitions, and they all override this.
	ZOBJ_INTERNAL_ERROR_TEXT(
		L"unreachable: only two-width models weigh two-level transitions, and they all override this", 0);
}

int CBarcodeModel::Recognize(CBarcodeTextArray& letters, const CElementArray& widths, const CElementArray& coordinates)
{
	ZOBJ_ASSERT(widths.Size() >= 2 && coordinates.Size() == widths.Size() + 2);
	if (!Splitter.Split(Ranges, 0, widths.Size() - 1))
		return MA_LayoutMismatch;
	return recognizeRanges(letters, widths, coordinates);
}

bool CBarcodeModel::RecognizeWithCorrection(CBarcodeTextArray& letters, const CElementArray& widths,
											const CElementArray& coordinates)
{
	ZOBJ_ASSERT(widths.Size() >= 2 && coordinates.Size() == widths.Size() + 2);
	ZObj::CArray<int> ownWidths, ownCoordinates;
	widths.CopyTo(ownWidths);
	coordinates.CopyTo(ownCoordinates);
	if (!Splitter.SplitWithCorrection(Ranges, ownWidths, ownCoordinates))
		return false;
	return recognizeRanges(letters, ownWidths, ownCoordinates) == MA_Recognized;
}

int CBarcodeModel::recognizeRanges(CBarcodeTextArray& letters, const CElementArray& widths,
								   const CElementArray& coordinates)
{
	for (int i = 0; i < Ranges.Size(); i++)
		Symbols.Add(ZObj::CPtr<CBarcodeSymbolVariants>());
	if (!RecognizeSymbols(widths, coordinates) || !CheckSymbolWidths())
		return MA_NotRecognized;

	// The cheapest path whose check character holds; only that one is judged for regularity.
	const int first = buildPaths();
	int chosen = -1;
	for (int node = first; node < Nodes.Size() && chosen < 0; node++)
		if (!CheckCharacter || VerifyCheckCharacter(node))
			chosen = node;
	if (chosen < 0 || pathIrregularity(chosen) >= MaxPathIrregularity)
		return MA_NotRecognized;

	letters.Clear();
	BuildText(letters, chosen);
	gradeConfidences(letters);
	return MA_Recognized;
}

int CBarcodeModel::transitionWeight(const CBarcodeRecVariant& left, const CBarcodeRecVariant& right) const
{
	ZOBJ_ASSERT(left.ModuleBased == right.ModuleBased);
	if (left.ModuleBased)
		return left.Modules.CombinedWeight(right.Modules);
	int low, high;
	GetRatioBounds(low, high);
	return left.TwoLevel.MergedWeight(right.TwoLevel, low, high);
}

int CBarcodeModel::buildPaths()
{
	const int limit = CheckCharacter ? PathLimit : 1;
	Nodes.DeleteAll();
	ZOBJ_ASSERT(Symbols.Size() >= 1);
	const CBarcodeRecVariants& firstVariants = Symbols[0]->Variants;
	for (int k = 0; k < firstVariants.Size(); k++)
		Nodes.Add(CPathNode{0, -1, 0, k});

	int previousStart = 0;
	for (int p = 1; p < Symbols.Size(); p++) {
		const CBarcodeRecVariants& before = Symbols[p - 1]->Variants;
		const CBarcodeRecVariants& here = Symbols[p]->Variants;
		const int previousEnd = Nodes.Size();

		// Transition weights between every pair of candidates.
		int transitions[MaxVariants][MaxVariants];
		int minTransition = NoTransition;
		for (int i = 0; i < before.Size(); i++) {
			for (int j = 0; j < here.Size(); j++) {
				transitions[i][j] = transitionWeight(before[i], here[j]);
				if (transitions[i][j] < minTransition)
					minTransition = transitions[i][j];
			}
		}

		ZObj::CFastArray<CPathNode, 256> level;
		for (int d = 0; d < here.Size(); d++) {
			ZObj::CFastArray<CPathNode, 256> local;
			// The previous nodes are sorted by cost: once K are known, no cheaper one can follow.
			for (int n = previousStart; n < previousEnd; n++) {
				const CPathNode& node = Nodes[n];
				if (local.Size() >= limit && node.Cost + minTransition > local[limit - 1].Cost)
					break;
				const int transition = transitions[node.Variant][d];
				if (transition > MaxVariantWeight)
					continue;
				insertByCost(local, CPathNode{node.Cost + transition + here[d].Weight, n, p, d});
			}
			if (local.Size() > limit)
				local.SetSize(limit);
			for (const CPathNode& node : local)
				insertByCost(level, node);
		}
		previousStart = previousEnd;
		for (const CPathNode& node : level)
			Nodes.Add(node);
	}
	if (Nodes.Size() > previousStart + limit)
		Nodes.SetSize(previousStart + limit);
	return previousStart;
}

int CBarcodeModel::pathIrregularity(int node) const
{
	CBarClass merged;
	for (int n = node; n >= 0; n = Nodes[n].Previous)
		merged.Merge(NodeVariant(n).Modules);
	return merged.OddDispersion() + merged.EvenDispersion() + merged.GroupRatioWeight();
}

void CBarcodeModel::gradeConfidences(CBarcodeTextArray& letters) const
{
	for (CBarcodeTextElement& letter : letters.Letters) {
		const int bound = CheckCharacter ? 100 - letter.Weight : 100 - 2 * letter.Weight;
		if (bound < letter.Confidence)
			letter.Confidence = bound;
		// Without a check character a doubtful letter is shown as the request's unknown letter rather
		// than guessed.
		if (!CheckCharacter && letter.Confidence < 20) {
			letter.Confidence = 0;
			const wchar_t unknown = static_cast<wchar_t>(GetBarcodeContext().UnknownLetter);
			letter.Text = ZObj::CUnicodeString(&unknown, 1);
		}
	}
}

bool CBarcodeModel::RecognizeSymbolAt(const CBarcodeSymbolRecognizer& recognizer, const CElementArray& widths,
									  const CElementArray& coordinates, const CBarcodeElementRange& range,
									  CBarcodeSymbolVariants& symbol)
{
	recognizer.Recognize(symbol.Variants, widths.GetPtr(), widths.Size(), range);
	const int endIndex = range.End - range.Step + 2;
	// A range that lies outside the line (an unusable boundary hint) finds nothing.
	if (range.Begin < 0 || range.Begin >= coordinates.Size() || endIndex < 0 || endIndex >= coordinates.Size()) {
		symbol.Variants.DeleteAll();
		return false;
	}
	symbol.StartPosition = coordinates[range.Begin];
	symbol.EndPosition = coordinates[endIndex];
	return !symbol.Variants.IsEmpty();
}

CBarcodeSymbolVariants& CBarcodeModel::NewSymbol(int position)
{
	CBarcodeSymbolVariants* symbol = new CBarcodeSymbolVariants;
	Symbols[position] = symbol;
	return *symbol;
}

int CBarcodeModel::FindPathNode(int node, int position) const
{
	for (int n = node; n >= 0; n = Nodes[n].Previous)
		if (Nodes[n].Position == position)
			return n;
	ZOBJ_INTERNAL_ERROR_TEXT(L"no node of the path at the position", 0);
}

const CBarcodeRecVariant& CBarcodeModel::NodeVariant(int node) const
{
	const CPathNode& n = Nodes[node];
	ZOBJ_ASSERT(!Symbols[n.Position].IsNull());
	return Symbols[n.Position]->Variants[n.Variant];
}

int CBarcodeModel::GetTransitionWeight(int node) const
{
	const CPathNode& n = Nodes[node];
	if (n.Previous < 0)
		return 0;
	return n.Cost - NodeVariant(node).Weight - Nodes[n.Previous].Cost;
}

ZObj::CUnicodeString CBarcodeModel::PatternText(const CBarcodeSymbolPattern& pattern)
{
	wchar_t text[3];
	int length = 0;
	while (length < 3 && pattern.Text[length] != 0) {
		text[length] = static_cast<wchar_t>(pattern.Text[length]);
		length++;
	}
	return ZObj::CUnicodeString(text, length);
}

void CBarcodeModel::BuildPathText(CBarcodeTextArray& letters, int node) const
{
	const int last = Symbols.Size() - 1;
	const bool omit = OmitStartStop();
	int following = 0;
	for (int n = node; n >= 0; n = Nodes[n].Previous) {
		const int position = Nodes[n].Position;
		const int transition = GetTransitionWeight(n);
		// The mean of the transitions on both sides of the symbol.
		const int around = (following + transition) / 2;
		following = transition;
		const CBarcodeSymbolVariants& symbol = *Symbols[position];
		const CBarcodeRecVariant& variant = symbol.Variants[Nodes[n].Variant];
		if (GivesNoLetter(position)) {
			letters.ExtraWeight += around + variant.Weight;
			continue;
		}
		CBarcodeTextElement letter;
		InitLetterFromVariant(letter, symbol, Nodes[n].Variant);
		letter.Weight += around;
		if ((position == 0 || position == last) && IsStartStopLetter(letter))
			letter.IsStartStop = true;
		letters.Letters.Add(letter);
	}
	// Reading order.
	ZObj::CArray<CBarcodeTextElement>& list = letters.Letters;
	for (int i = 0, j = list.Size() - 1; i < j; i++, j--) {
		CBarcodeTextElement keep = list[i];
		list[i] = list[j];
		list[j] = keep;
	}
	ZOBJ_ASSERT(list.Size() == last - 1 + (omit ? 0 : 2) - (CheckCharacter ? 1 : 0));
}

bool CBarcodeModel::GivesNoLetter(int position) const
{
	const int last = Symbols.Size() - 1;
	const bool omit = OmitStartStop();
	return ((position == 0 || position == last) && omit) || (position == last - 1 && CheckCharacter && omit) ||
		   (position == last && CheckCharacter && !omit);
}

bool CBarcodeModel::HasUniformSymbolWidths() const
{
	if (Symbols.Size() < 3)
		return true;
	int smallest = 0, largest = 0;
	for (int p = 1; p <= Symbols.Size() - 2; p++) {
		const CBarcodeSymbolVariants& symbol = *Symbols[p];
		const int width = symbol.EndPosition > symbol.StartPosition ? symbol.EndPosition - symbol.StartPosition
																	: symbol.StartPosition - symbol.EndPosition;
		if (p == 1 || width < smallest)
			smallest = width;
		if (p == 1 || width > largest)
			largest = width;
	}
	// A symbol without width is no print: not uniform, rather than a division by zero.
	if (smallest == 0)
		return false;
	return 10 * largest <= 14 * smallest;
}

bool CBarcodeModel::IsUniformWidthSet(const int* widths, int count)
{
	if (count < 3)
		return true;
	int sum = 0;
	for (int i = 0; i < count; i++)
		sum += widths[i];
	const int mean = sum > 0 ? (sum + count / 2) / count : (sum - count / 2) / count;
	const int high = mean > 0 ? (4 * mean + 1) / 3 : (4 * mean - 1) / 3;
	const int low = mean > 0 ? (2 * mean + 1) / 3 : (2 * mean - 1) / 3;
	int outliers = 0, deviation = 0;
	for (int i = 0; i < count; i++) {
		if (widths[i] > high || widths[i] < low)
			outliers++;
		deviation += widths[i] > mean ? widths[i] - mean : mean - widths[i];
	}
	if (sum <= 3 * deviation)
		return false;
	return 3 * outliers < count;
}

void CBarcodeModel::InitLetter(CBarcodeTextElement& letter, const ZObj::CUnicodeString& text, int left, int right)
{
	letter.Text = text;
	letter.Weight = 0;
	letter.Left = left;
	letter.Right = right;
	letter.Confidence = 100;
	letter.IsStartStop = false;
}

void CBarcodeModel::InitLetterFromVariant(CBarcodeTextElement& letter, const CBarcodeSymbolVariants& symbol, int k)
{
	const CBarcodeRecVariant& variant = symbol.Variants[k];
	InitLetter(letter, PatternText(*variant.Pattern), symbol.StartPosition, symbol.EndPosition);
	letter.Weight = variant.Weight;
	letter.Confidence = k == 0 ? 100 : 50 - 10 * k;
}

void CBarcodeModel::ClearLetter(CBarcodeTextElement& letter)
{
	letter.Text = ZObj::CUnicodeString();
	letter.Weight = 0;
	letter.Left = 0;
	letter.Right = 0;
	letter.Confidence = 0;
	letter.IsStartStop = false;
}

} // namespace Barcodes_PAVO4
