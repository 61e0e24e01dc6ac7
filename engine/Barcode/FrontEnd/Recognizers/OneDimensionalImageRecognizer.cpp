// The linear-code recognizer: orientation and deskew, bar zones, zone decoding in both reading
// directions, EAN/UPC supplements, and the result.

#include "ImageRecognizers.h"

#include <Barcode/Common/AreaBounds.h>
#include <Barcode/Common/BarMeasure.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Barcodes_PAVO4 {

namespace {

[[noreturn]] void linearError(const wchar_t* what)
{
	ZObj::GenerateInternalError(0, what, L"Barcode/FrontEnd/OneDimensionalImageRecognizer", __FILE__, __LINE__, 0);
}

// Symbologies that need two uniform halves: the two-width codes and Patch code.
const int TwoWidthTypes = 0x4742;
// A resolution the bar-zone search assumes when the caller gave none.
const int AssumedResolution = 300;

int R(int64 n, int64 m)
{
	return RoundHalfUp(n, m);
}

int countRunsOfTwoOrMore(const CRLEImageData& image)
{
	int count = 0;
	const TRunWord* word = image.Runs();
	for (int y = 0; y < image.LineCount; y++) {
		for (; *word != RleLineEnd; word++) {
			count += RunEnd(*word) - RunStart(*word) > 1;
		}
		word++;
	}
	return count;
}

ZObj::rational makeRational(int64 numerator, int64 denominator)
{
	if (denominator == 0) {
		ZObj::GenerateInternalError(0, L"ERR_DIVIDE_ZERO", L"Barcode/FrontEnd/OneDimensionalImageRecognizer", __FILE__,
									__LINE__, 0);
	}
	if (denominator < 0) {
		numerator = -numerator;
		denominator = -denominator;
	}
	ZObj::rational::reduce(numerator, denominator);
	return ZObj::rational(numerator, denominator);
}

bool isSingle(const CBarcodeTextElement& letter, wchar_t ch)
{
	return letter.Text.Length() == 1 && letter.Text[0] == ch;
}

bool framedBy(const CBarcodeTextArray& symbols, wchar_t ch)
{
	return symbols.Letters.Size() > 0 && isSingle(symbols.Letters[0], ch) && isSingle(symbols.Letters.Last(), ch);
}

CRect normalized(CRect rect)
{
	if (rect.left > rect.right) {
		std::swap(rect.left, rect.right);
	}
	if (rect.top > rect.bottom) {
		std::swap(rect.top, rect.bottom);
	}
	return rect;
}

CRect transposedRect(const CRect& rect)
{
	return CRect(rect.top, rect.left, rect.bottom, rect.right);
}

// Line counts per row of the zone, and the value most rows share.
int findTypicalRowValue(const CHistogram& rows)
{
	const int count = rows.Max() - rows.Min() + 1;
	const int64 sum = rows.SumRange(rows.Min(), rows.Max());
	const int mean = static_cast<int>((sum + (sum >= 0 ? count / 2 : -(count / 2))) / count);
	const int w = std::max(1, (mean + (mean >= 0 ? 10 : -10)) / 20);
	int largest = 0;
	for (int y = rows.Min(); y <= rows.Max(); y++) {
		largest = std::max(largest, rows.Get(y));
	}
	CHistogram windows(0, largest + w);
	for (int y = rows.Min(); y <= rows.Max(); y++) {
		const int value = rows.Get(y);
		const int from = std::min(std::max(value - w, 0), windows.Max());
		const int to = std::min(std::max(value + w + 1, 0), windows.Max());
		windows.Increment(from, 1);
		windows.Increment(to, -1);
	}
	windows.Accumulate(windows.Min(), windows.Max());
	return (windows.FindMaximum(windows.Min(), windows.Max()) + windows.FindLastMaximum(windows.Min(), windows.Max())) /
		   2;
}

// A threshold between the levels inside one segment of the profile: (found, value, isBar).
bool estimateLocalThreshold(const CHistogram& histogram, int from, int to, int t, int& value, bool& isBar)
{
	int above = 0;
	for (int x = from; x <= to; x++) {
		above += histogram.Get(x) > t;
	}
	isBar = 2 * above > to - from;
	if (isBar) {
		while (from <= to && histogram.Get(from) <= t) {
			from++;
		}
		while (to >= from && histogram.Get(to) <= t) {
			to--;
		}
	} else {
		while (from <= to && histogram.Get(from) > t) {
			from++;
		}
		while (to >= from && histogram.Get(to) > t) {
			to--;
		}
	}
	if (from > to) {
		return false;
	}
	int largest = INT_MIN;
	int smallest = INT_MAX;
	bool found = false;
	for (int x = from; x <= to; x++) {
		const int v = histogram.Get(x);
		if (isBar) {
			largest = std::max(largest, v);
		} else {
			smallest = std::min(smallest, v);
		}
		if (x <= from || x >= to) {
			continue;
		}
		if (isBar && v <= histogram.Get(x - 1) && v <= histogram.Get(x + 1) &&
			histogram.FindLastAbove(from + 1, x - 1, v) >= from + 1 &&
			histogram.FindFirstAbove(x + 1, to - 1, v) <= to - 1) {
			smallest = std::min(smallest, v);
			found = true;
		}
		if (!isBar && v > histogram.Get(x - 1) && v > histogram.Get(x + 1) &&
			histogram.FindLastBelow(from + 1, x - 1, v) >= from + 1 &&
			histogram.FindFirstBelow(x + 1, to - 1, v) <= to - 1) {
			largest = std::max(largest, v);
			found = true;
		}
	}
	if (!found) {
		return false;
	}
	if (isBar) {
		if (largest == INT_MIN) {
			largest = smallest;
		}
	} else if (smallest == INT_MAX) {
		smallest = largest;
	}
	value = (largest + smallest) / 2;
	if (isBar) {
		value = std::min(std::max(value, smallest + 1), largest - 1);
	} else {
		value = std::max(std::min(value, largest - 1), smallest + 1);
	}
	return true;
}

} // namespace

void CLinearCodeResult::CopyFrom(const CLinearCodeResult& other)
{
	Types = other.Types;
	Zone = other.Zone;
	OffsetX = other.OffsetX;
	OffsetY = other.OffsetY;
	Symbols.Letters.DeleteAll();
	for (const CBarcodeTextElement& letter : other.Symbols.Letters) {
		Symbols.Letters.Add(letter);
	}
	Symbols.ExtraWeight = 0;
}

bool ChooseOrientation(CRLEImageHolder& image, int orientationMask)
{
	if ((orientationMask & AllOrientations) == 0) {
		linearError(L"no orientation allowed");
	}
	if ((orientationMask & (OrientationTransposedBackward | OrientationTransposedForward)) == 0) {
		return false;
	}
	if ((orientationMask & (OrientationForward | OrientationBackward)) == 0) {
		image = CRLEImageData::Transpose(*image);
		return true;
	}
	// Bars crossing the lines give many short runs per line.
	CRLEImageHolder transposed = CRLEImageData::Transpose(*image);
	if (countRunsOfTwoOrMore(*image) < countRunsOfTwoOrMore(*transposed)) {
		image = transposed;
		return true;
	}
	return false;
}

void LocateBarZone(CHistogram& histogram, ZObj::CArray<int32>& lineOffsets, CRect& zone, const CRLEImageData& image,
				   int resolution, int mode, bool secondSetting, bool resetZone)
{
	if (resetZone) {
		zone = CRect(0, 0, image.Width, image.LineCount);
	}
	if (zone.IsEmpty()) {
		return;
	}
	const int scale = resolution > 0 ? resolution : AssumedResolution;
	FindBarcodeArea(histogram, lineOffsets, zone, image, true, scale, mode, secondSetting, resetZone, true);
}

COneDimensionalImageRecognizer::COneDimensionalImageRecognizer(IBarcodeText& text, CRLEImageHolder& image,
															   ZObj::IMemoryManager* outerManager, bool bankStampMode,
															   bool supplementMode)
	: CBarcodeImageRecognizer(text, image, outerManager), supplementMode(supplementMode), widthScale(0, 1),
	  bankStampMode(bankStampMode)
{
	if (bankStampMode && supplementMode) {
		linearError(L"bank-stamp and supplement mode together");
	}
}

COneDimensionalImageRecognizer::~COneDimensionalImageRecognizer() {}

bool COneDimensionalImageRecognizer::CanRecognize() const
{
	if ((OrientationMask & AllOrientations) == 0) {
		return false;
	}
	if (supplementMode) {
		return (TypeMask & SupplementCarrierTypes) != 0 && (LinearModes & (LinearModeAddOn2 | LinearModeAddOn5)) != 0;
	}
	const bool types = (TypeMask & PlainLinearTypes) != 0 || (TypeMask == BankStampTypeMask && bankStampMode);
	return types && (LinearModes & LinearModeMain) != 0;
}

int COneDimensionalImageRecognizer::GetSearchedTypes() const
{
	return supplementMode ? (TypeMask & SupplementCarrierTypes) : (TypeMask & ~BT_Postnet);
}

bool COneDimensionalImageRecognizer::Recognize()
{
	// A reference of our own: transpositions and shears never reach the block's image.
	CRLEImageHolder image = Image;
	// Nothing to read without the recognizer's data or an image.
	if (!CanRecognize() || image.IsNull()) {
		return false;
	}
	// Bars upright, then straightened.
	bool transposed = false;
	CLinearCodeResult first;
	CLinearCodeResult second;
	ZObj::rational k1;
	ZObj::rational k2;
	prepareImage(image, transposed, k1, k2, first.OffsetX, first.OffsetY);
	// The directions the mask allows for the chosen orientation.
	bool forward = (OrientationMask & (transposed ? OrientationTransposedForward : OrientationForward)) != 0;
	bool backward = (OrientationMask & (transposed ? OrientationTransposedBackward : OrientationBackward)) != 0;
	first.Types = GetSearchedTypes();
	second.CopyFrom(first);
	// The main code in both allowed directions.
	if (!recognizeMainCode(image, forward, backward, first, second)) {
		return false;
	}
	// Add-ons when the modes ask for them.
	CLinearCodeResult firstSupplement;
	CLinearCodeResult secondSupplement;
	firstSupplement.Types = LinearModes & (LinearModeAddOn2 | LinearModeAddOn5);
	secondSupplement.CopyFrom(firstSupplement);
	if (!supplementMode) {
		// Ties go to the forward reading.
		int errorForward = forward ? first.Symbols.ErrorSum() : INT_MAX;
		int errorBackward = backward ? second.Symbols.ErrorSum() : INT_MAX;
		resolveCode39Direction(first, second, errorForward, errorBackward);
		if (errorForward <= errorBackward) {
			setResult(transposed, false, k1, k2, first, firstSupplement);
		} else {
			setResult(transposed, true, k1, k2, second, secondSupplement);
		}
		return true;
	}
	// The add-ons right of the main code; the direction with fewer errors over both wins.
	if (!recognizeSupplements(image, first.Zone, forward, backward, firstSupplement, secondSupplement)) {
		return false;
	}
	const int errorForward = forward ? first.Symbols.ErrorSum() + firstSupplement.Symbols.ErrorSum() : INT_MAX;
	if (backward && second.Symbols.ErrorSum() + secondSupplement.Symbols.ErrorSum() < errorForward) {
		setResult(transposed, true, k1, k2, second, secondSupplement);
	} else {
		setResult(transposed, false, k1, k2, first, firstSupplement);
	}
	return true;
}

void COneDimensionalImageRecognizer::prepareImage(CRLEImageHolder& image, bool& transposed, ZObj::rational& k1,
												  ZObj::rational& k2, int& offsetX, int& offsetY)
{
	if (shared != nullptr && shared->Ready) {
		image = shared->Image;
		transposed = shared->Transposed;
		k1 = shared->K1;
		k2 = shared->K2;
		offsetX = shared->OffsetX;
		offsetY = shared->OffsetY;
		return;
	}
	transposed = ChooseOrientation(image, OrientationMask);
	Deskew(image, k1, k2, offsetX, offsetY);
	if (shared != nullptr) {
		shared->Image = image;
		shared->Transposed = transposed;
		shared->K1 = k1;
		shared->K2 = k2;
		shared->OffsetX = offsetX;
		shared->OffsetY = offsetY;
		shared->Ready = true;
	}
}

void COneDimensionalImageRecognizer::locateZone(CHistogram& histogram, ZObj::CArray<int32>& lineOffsets, CRect& zone,
												const CRLEImageData& image, bool secondSetting)
{
	CLinearPreparation::CZone* cached = shared != nullptr ? &shared->Zones[secondSetting ? 1 : 0] : nullptr;
	if (cached != nullptr && cached->Found) {
		histogram = cached->Histogram;
		lineOffsets.DeleteAll();
		for (int32 offset : cached->LineOffsets) {
			lineOffsets.Add(offset);
		}
		zone = cached->Zone;
		return;
	}
	LocateBarZone(histogram, lineOffsets, zone, image, Resolution, 7, secondSetting, true);
	if (cached != nullptr) {
		cached->Histogram = histogram;
		cached->LineOffsets.DeleteAll();
		for (int32 offset : lineOffsets) {
			cached->LineOffsets.Add(offset);
		}
		cached->Zone = zone;
		cached->Found = true;
	}
}

void COneDimensionalImageRecognizer::Deskew(CRLEImageHolder& image, ZObj::rational& k1, ZObj::rational& k2,
											int& offsetX, int& offsetY)
{
	// No shift yet; the drift of the bars over the whole image.
	const int width = image->Width;
	const int height = image->LineCount;
	offsetX = 0;
	offsetY = 0;
	const ZObj::rational drift = EstimateSlope(*image, CRect(0, 0, width, height), 1);
	// Remove 110 percent of a drift of a tenth of a pixel per line or more.
	const int64 a = drift.Numerator();
	const int64 b = drift.Denominator();
	int64 n = 0;
	int64 d = 1;
	if (10 * (a < 0 ? -a : a) >= b) {
		n = -a;
		d = b;
	}
	k1 = makeRational(n * 11, d * 10);
	// k2 = -k1 / (1 + k1^2).
	n = k1.Numerator();
	d = k1.Denominator();
	k2 = makeRational(-n * d * d, (n * n + d * d) * d);
	// Shear by both factors; the image grew, so the offsets follow the side it grew on.
	int hOffset = 0;
	int vOffset = 0;
	CRLEImageData::Shear(image, static_cast<int>(k1.Numerator()), static_cast<int>(k1.Denominator()),
						 static_cast<int>(k2.Numerator()), static_cast<int>(k2.Denominator()), hOffset, vOffset);
	if (k1.Numerator() > 0) {
		offsetX += image->Width - width;
	}
	if (k2.Numerator() > 0) {
		offsetY += image->LineCount - height;
	}
}

bool COneDimensionalImageRecognizer::recognizeMainCode(CRLEImageHolder& image, bool& forward, bool& backward,
													   CLinearCodeResult& first, CLinearCodeResult& second)
{
	CHistogram histogram(0, image->Width);
	ZObj::CArray<int32> lineOffsets;
	const bool entryForward = forward;
	const bool entryBackward = backward;
	CRect zone;
	locateZone(histogram, lineOffsets, zone, *image, false);
	bool found =
		!zone.IsEmpty() && RecognizeZone(*image, zone, false, forward, backward, histogram, lineOffsets, first, second);
	if (!found) {
		forward = entryForward;
		backward = entryBackward;
		locateZone(histogram, lineOffsets, zone, *image, true);
		found = !zone.IsEmpty() &&
				RecognizeZone(*image, zone, false, forward, backward, histogram, lineOffsets, first, second);
	}
	if (!found) {
		return false;
	}
	first.Zone = zone;
	second.Zone = zone;
	return true;
}

bool COneDimensionalImageRecognizer::findSupplementZone(const CRect& mainZone, const CRLEImageData& image,
														CHistogram& histogram, ZObj::CArray<int32>& lineOffsets,
														CLinearCodeResult& supplement, bool toTheLeft,
														bool secondSetting)
{
	const CRect whole(0, 0, image.Width, image.LineCount);
	if (!whole.Contains(mainZone)) {
		linearError(L"main zone outside the image");
	}
	supplement.Zone = whole;
	supplement.OffsetX = 0;
	supplement.OffsetY = 0;
	if (toTheLeft) {
		supplement.Zone.right = mainZone.left;
	} else {
		supplement.Zone.left = mainZone.right;
	}
	histogram.Reset(0, image.Width);
	LocateBarZone(histogram, lineOffsets, supplement.Zone, image, Resolution, 7, secondSetting, false);
	return !supplement.Zone.IsEmpty();
}

bool COneDimensionalImageRecognizer::recognizeSupplements(CRLEImageHolder& image, const CRect& mainZone, bool& forward,
														  bool& backward, CLinearCodeResult& firstSupplement,
														  CLinearCodeResult& secondSupplement)
{
	CHistogram histogram(0, image->Width);
	ZObj::CArray<int32> lineOffsets;
	CLinearCodeResult scratch;
	if (forward) {
		bool ok = false;
		for (bool secondSetting : {false, true}) {
			bool f = true;
			bool none = false;
			ok = findSupplementZone(mainZone, *image, histogram, lineOffsets, firstSupplement, false, secondSetting) &&
				 RecognizeZone(*image, firstSupplement.Zone, true, f, none, histogram, lineOffsets, firstSupplement,
							   scratch);
			if (ok) {
				break;
			}
		}
		forward = ok;
	}
	if (backward) {
		bool ok = false;
		for (bool secondSetting : {false, true}) {
			bool none = false;
			bool b = true;
			ok = findSupplementZone(mainZone, *image, histogram, lineOffsets, secondSupplement, true, secondSetting) &&
				 RecognizeZone(*image, secondSupplement.Zone, true, none, b, histogram, lineOffsets, scratch,
							   secondSupplement);
			if (ok) {
				break;
			}
		}
		backward = ok;
	}
	return forward || backward;
}

void COneDimensionalImageRecognizer::resolveCode39Direction(const CLinearCodeResult& first,
															const CLinearCodeResult& second, int& errorForward,
															int& errorBackward) const
{
	if (errorForward == INT_MAX || errorBackward == INT_MAX || !Parameters().GetCode39StartStop() ||
		first.Types != BT_Code39) {
		return;
	}
	if (first.Symbols.Letters.Size() != second.Symbols.Letters.Size()) {
		linearError(L"Code 39 readings of different lengths");
	}
	// The reading framed by the start and stop character wins.
	if (framedBy(first.Symbols, L'*') && framedBy(second.Symbols, L'P')) {
		errorBackward = errorForward + 1;
	} else if (framedBy(first.Symbols, L'P') && framedBy(second.Symbols, L'*')) {
		errorForward = errorBackward + 1;
	}
}

void COneDimensionalImageRecognizer::setResult(bool transposed, bool backward, const ZObj::rational& k1,
											   const ZObj::rational& k2, const CLinearCodeResult& main,
											   const CLinearCodeResult& supplement)
{
	SetResultAttributes(transposed, backward, main.Types, supplementMode ? supplement.Types : 1);
	const CRect mainRect =
		addLetters(k1, k2, main.OffsetX, main.OffsetY, transposed, main.Zone, main.Symbols, backward);
	if (!supplementMode) {
		return;
	}
	addLetters(k1, k2, 0, 0, transposed, supplement.Zone, supplement.Symbols, backward);
	CRect both;
	both.UnionRect(normalized(ShearRect(k1, k2, main.OffsetX, main.OffsetY, main.Zone)),
				   normalized(ShearRect(k1, k2, 0, 0, supplement.Zone)));
	if (both.IsEmpty()) {
		linearError(L"empty result rectangle");
	}
	(void)mainRect;
	SetResultRect(transposed ? transposedRect(both) : both, false);
}

CRect COneDimensionalImageRecognizer::addLetters(const ZObj::rational& k1, const ZObj::rational& k2, int offsetX,
												 int offsetY, bool transposed, const CRect& zone,
												 const CBarcodeTextArray& symbols, bool backward)
{
	CRect rect = ShearRect(k1, k2, offsetX, offsetY, zone);
	if (transposed) {
		rect = transposedRect(rect);
	}
	SetResultRect(rect, false);
	CBarcodeLetterArray letters;
	for (const CBarcodeTextElement& symbol : symbols.Letters) {
		const int a = backward ? symbol.Right : symbol.Left;
		const int b = backward ? symbol.Left : symbol.Right;
		CRect letterRect = normalized(ShearRect(k1, k2, offsetX, offsetY, CRect(a, zone.top, b, zone.bottom)));
		if (transposed) {
			letterRect = transposedRect(letterRect);
		}
		CRect clipped;
		clipped.IntersectRect(letterRect, normalized(rect));
		for (int i = 0; i < symbol.Text.Length(); i++) {
			CBarcodeLetter letter = {};
			letter.Code = static_cast<ZObj::uint32>(symbol.Text[i]);
			letter.Attribute = static_cast<ZObj::int16>(symbol.Confidence);
			letter.Reserved[0] = static_cast<ZObj::uint32>(clipped.left);
			letter.Reserved[1] = static_cast<ZObj::uint32>(clipped.top);
			letter.Reserved[2] = static_cast<ZObj::uint32>(clipped.right);
			letter.Reserved[3] = static_cast<ZObj::uint32>(clipped.bottom);
			letter.Flags = symbol.IsStartStop ? 4 : 0;
			letters.Add(letter);
		}
	}
	AddResultLetters(letters);
	return rect;
}

bool COneDimensionalImageRecognizer::RecognizeZone(const CRLEImageData& image, const CRect& zone, bool supplement,
												   bool& forward, bool& backward, const CHistogram& histogram,
												   const ZObj::CArray<int32>& lineOffsets, CLinearCodeResult& first,
												   CLinearCodeResult& second)
{
	// No direction or no two grey levels: nothing to read.
	if (!forward && !backward) {
		return false;
	}
	if (!HasTwoLevels(histogram, zone)) {
		return false;
	}
	// Two-width codes need uniform halves.
	const int mid = (zone.left + zone.right) / 2;
	bool uniform = false;
	if (zone.left < mid && mid < zone.right && zone.top < zone.bottom) {
		uniform = IsZoneUniform(CRect(zone.left, zone.top, mid, zone.bottom), image) &&
				  IsZoneUniform(CRect(mid, zone.top, zone.right, zone.bottom), image);
	}
	if (!uniform) {
		first.Types &= ~TwoWidthTypes;
		second.Types &= ~TwoWidthTypes;
	}
	// A short wide zone with uneven halves is not a barcode.
	const int width = zone.Width();
	const int height = zone.Height();
	if (height < 20 && width > 3 * height && !uniform) {
		return false;
	}
	// Bar centres and widths from the profile; fewer than four bars is no code.
	CElementList centers;
	CElementList widths;
	ExtractElements(histogram, zone, centers, widths);
	if (centers.Size() < 4) {
		return false;
	}
	// Widths measured on the lines themselves.
	ZObj::CArray<int32> boundaries;
	boundaries.AddArray(centers);
	ZObj::CArray<int32> measured;
	ZObj::rational factor(-1, 1);
	if (!MeasureElementWidths(image, zone, lineOffsets, measured, boundaries, factor)) {
		return false;
	}
	widthScale = factor;
	CElementList lineWidths;
	lineWidths.AddArray(measured);
	// Both measurements must agree.
	if (!areWidthsConsistent(histogram, zone, lineWidths, centers, widths)) {
		return false;
	}
	// Patch code only at its printed size.
	if (((first.Types | second.Types) & BT_PatchCode) != 0) {
		const int resolution = Resolution > 0 ? Resolution : AssumedResolution;
		if (!(height > R(5 * resolution, 3) && std::abs(width - R(8 * resolution, 10)) <= R(resolution, 4) + 14)) {
			first.Types &= ~BT_PatchCode;
			second.Types &= ~BT_PatchCode;
		}
	}
	// Both directions.
	CLinearDecodingLoop forwardLoop(&guideList, bankStampMode, widthScale, supplement);
	CLinearDecodingLoop backwardLoop(&guideList, bankStampMode, widthScale, supplement);
	CElementList reversedCenters;
	CElementList reversedLineWidths;
	bool resultForward = false;
	bool resultBackward = false;
	auto decode = [&]() {
		if (forward && !resultForward) {
			resultForward =
				RecognizeLinearSymbol(forwardLoop, Parameters(), first.Types, first.Symbols, lineWidths, centers);
		}
		if (backward && !resultBackward) {
			CopyReversed(centers, reversedCenters);
			CopyReversed(lineWidths, reversedLineWidths);
			resultBackward = RecognizeLinearSymbol(backwardLoop, Parameters(), second.Types, second.Symbols,
												   reversedLineWidths, reversedCenters);
		}
	};
	decode();
	// One retry after merging hair-thin elements.
	if ((!resultForward || !resultBackward) && MergeThinElements(centers, widths, lineWidths) &&
		lineWidths.Size() >= 2) {
		decode();
	}
	// Keep only the directions that decoded.
	forward = forward && resultForward;
	backward = backward && resultBackward;
	if (!forward && !backward) {
		return false;
	}
	if (forward) {
		first.Types = forwardLoop.RecognizedType;
	}
	if (backward) {
		second.Types = backwardLoop.RecognizedType;
	}
	return true;
}

bool COneDimensionalImageRecognizer::HasTwoLevels(const CHistogram& histogram, const CRect& zone)
{
	const int c = histogram.Get(histogram.FindMaximum(zone.left, zone.right - 1));
	const int k = c > 0 ? 2 : -2;
	const int low = (c + k) / 4;
	const int high = (3 * c + k) / 4;
	int clear = 0;
	for (int x = zone.left; x < zone.right; x++) {
		const int v = histogram.Get(x);
		clear += v < low || v >= high;
	}
	return clear * 10 >= 7 * zone.Width();
}

bool COneDimensionalImageRecognizer::IsZoneUniform(const CRect& zone, const CRLEImageData& image)
{
	if (zone.IsEmpty()) {
		linearError(L"empty zone");
	}
	CHistogram rows(zone.top, zone.bottom - 1);
	const TRunWord* line = image.Line(zone.top);
	for (int y = zone.top; y < zone.bottom; y++) {
		rows.Set(y, CountBlackInColumns(line, 1, zone.left, zone.right));
		line = SkipRleLines(line, image.Runs() + image.RunWords, 1);
	}
	const int c = findTypicalRowValue(rows);
	const int d = std::max(1, c > 0 ? (c + 2) / 5 : (c - 2) / 5);
	const int height = zone.Height();
	const int q = height / 5;
	int outliers = 0;
	for (int y = zone.top; y < zone.bottom; y++) {
		const int v = rows.Get(y);
		outliers += v > c + d || (zone.top + q < y && y < zone.bottom - q && v < c - d);
	}
	return outliers * 100 < 13 * height;
}

void COneDimensionalImageRecognizer::ExtractElements(const CHistogram& histogram, const CRect& zone,
													 CElementList& centers, CElementList& widths) const
{
	const int t = histogram.SumRange(zone.left, zone.right) / std::max(1, zone.Width());
	ZObj::CArray<int32> c;
	ZObj::CArray<int32> w;
	FindBarsInProfile(histogram, c, zone.left, zone.right, t, w, INT_MAX, !bankStampMode);
	if (!bankStampMode) {
		CElementList cl;
		CElementList wl;
		cl.AddArray(c);
		wl.AddArray(w);
		const int t2 = AdjustThreshold(histogram, cl, t, wl);
		if (t2 != t) {
			FindBarsInProfile(histogram, c, zone.left, zone.right, t2, w, INT_MAX, true);
		}
	}
	centers.DeleteAll();
	widths.DeleteAll();
	centers.AddArray(c);
	widths.AddArray(w);
}

int COneDimensionalImageRecognizer::AdjustThreshold(const CHistogram& histogram, const CElementList& centers,
													int threshold, const CElementList& widths)
{
	const int n = centers.Size();
	if (n < 3) {
		return threshold;
	}
	const int64 span = centers[n - 1] - centers[0];
	const int64 e = span > 0 ? (n - 1) / 2 : -((n - 1) / 2);
	const int64 lim5 = (5 * span + e) / (n - 1);
	const int64 lim3 = (3 * span + e) / (n - 1);
	int lo = INT_MAX;
	int hi = 0;
	bool foundLo = false;
	bool foundHi = false;
	for (int i = 0; i <= n - 3; i++) {
		int from = centers[i];
		int to = centers[i + 2];
		if (centers[i + 2] - centers[i] < lim5) {
			if (widths[i] < lim3) {
				continue;
			}
			from = centers[i] - widths[i] / 2;
			to = centers[i] + widths[i] / 2;
		}
		if (from == -1 || to == -1) {
			continue;
		}
		int value = 0;
		bool isBar = false;
		if (estimateLocalThreshold(histogram, from, to, threshold, value, isBar)) {
			if (isBar) {
				hi = std::max(hi, value);
				foundHi = true;
			} else {
				lo = std::min(lo, value);
				foundLo = true;
			}
		}
		if (foundLo && foundHi && lo < hi) {
			return threshold;
		}
	}
	if (!foundLo && !foundHi) {
		return threshold;
	}
	if (!foundHi) {
		return lo;
	}
	if (!foundLo) {
		return hi;
	}
	return (lo + hi) / 2;
}

bool COneDimensionalImageRecognizer::areWidthsConsistent(const CHistogram& histogram, const CRect& zone,
														 const CElementList& lineWidths, const CElementList& centers,
														 const CElementList& widths) const
{
	const int n = centers.Size();
	const int64 height = zone.Height();
	int64 barDeviation = 0;
	int64 barTotal = 0;
	int64 spaceDeviation = 0;
	int64 spaceTotal = 0;
	for (int i = 1; i <= n - 2 && i - 1 < lineWidths.Size(); i++) {
		const int from = centers[i] - widths[i] / 2;
		const int64 s = histogram.SumRange(from, from + widths[i] - 1);
		const int64 line = height * lineWidths[i - 1];
		if (i % 2 == 1) {
			const int64 measured = R(s * widthScale.Numerator(), widthScale.Denominator());
			barDeviation += std::llabs(measured - line);
			barTotal += measured;
		} else {
			const int64 measured = R((height * widths[i] - s) * widthScale.Numerator(), widthScale.Denominator());
			spaceDeviation += std::llabs(measured - line);
			spaceTotal += measured;
		}
	}
	return barTotal > 3 * barDeviation && spaceTotal > 2 * spaceDeviation;
}

bool COneDimensionalImageRecognizer::MergeThinElements(CElementList& centers, CElementList& widths,
													   CElementList& lineWidths)
{
	if (widths.IsEmpty()) {
		linearError(L"no elements");
	}
	int largest = widths[0];
	int smallest = widths[0];
	double mean = 0;
	int atMostOne = 0;
	int atMostTwo = 0;
	for (int w : widths) {
		largest = std::max(largest, w);
		smallest = std::min(smallest, w);
		mean += w;
		atMostOne += w <= 1;
		atMostTwo += w <= 2;
	}
	mean /= widths.Size();
	if (smallest > 2 || atMostOne >= 4) {
		return false;
	}
	const int k = atMostTwo >= 4 ? 1 : 2;
	if (k > static_cast<int>(mean * 0.5)) {
		return false;
	}
	const int limit = std::min(largest, RoundHalfAway(3 * mean));
	bool merged = false;
	if (widths.Size() < 5) {
		return false;
	}
	for (int j = 2; j < widths.Size() - 3; j++) {
		if (widths[j] <= k && widths[j - 1] + widths[j] + widths[j + 1] < limit && j < lineWidths.Size()) {
			widths[j - 1] += widths[j] + widths[j + 1];
			centers[j - 1] = (centers[j - 1] + centers[j] + centers[j + 1]) / 3;
			lineWidths[j - 2] += lineWidths[j - 1] + lineWidths[j];
			widths.DeleteAt(j, 2);
			centers.DeleteAt(j, 2);
			lineWidths.DeleteAt(j - 1, 2);
			merged = true;
		}
	}
	return merged;
}

bool COneDimensionalImageRecognizer::measureRowElements(CElementList& centers, CElementList& lineWidths,
														ZObj::rational& factor)
{
	if (!bankStampMode) {
		linearError(L"bank-stamp service outside bank-stamp mode");
	}
	CHistogram histogram(0, Image->Width);
	ZObj::CArray<int32> lineOffsets;
	CRect zone;
	LocateBarZone(histogram, lineOffsets, zone, *Image, Resolution, 7, false, true);
	if (zone.IsEmpty()) {
		return false;
	}
	CElementList widths;
	ExtractElements(histogram, zone, centers, widths);
	if (centers.Size() < 4) {
		return false;
	}
	ZObj::CArray<int32> boundaries;
	boundaries.AddArray(centers);
	ZObj::CArray<int32> measured;
	factor = ZObj::rational(-1, 1);
	if (!MeasureElementWidths(*Image, zone, lineOffsets, measured, boundaries, factor)) {
		return false;
	}
	if (measured.Size() != centers.Size() - 2 || factor.Numerator() <= 0) {
		linearError(L"line widths do not match the centers");
	}
	lineWidths.AddArray(measured);
	return true;
}

void COneDimensionalImageRecognizer::GetCharacterBoundaries(CElementList& list)
{
	CElementList centers;
	CElementList lineWidths;
	ZObj::rational factor;
	if (!measureRowElements(centers, lineWidths, factor)) {
		return;
	}
	// Half the width of element i in pixels.
	auto half = [&](int i) {
		return R(static_cast<int64>(lineWidths[i - 1]) * factor.Denominator(),
				 2 * static_cast<int64>(factor.Numerator()));
	};
	list.Add(centers[1] - half(1));
	for (int i = 6; i < lineWidths.Size(); i += 6) {
		list.Add(centers[i] + half(i));
	}
}

int COneDimensionalImageRecognizer::GetElementEdges(CElementList& list)
{
	CElementList centers;
	CElementList lineWidths;
	ZObj::rational factor;
	if (!measureRowElements(centers, lineWidths, factor)) {
		return -1;
	}
	auto half = [&](int i) {
		return R(static_cast<int64>(lineWidths[i - 1]) * factor.Denominator(),
				 2 * static_cast<int64>(factor.Numerator()));
	};
	const int n = lineWidths.Size();
	list.Add(centers[1] - half(1));
	for (int i = 1; i < n; i++) {
		list.Add(i % 2 != 0 ? centers[i] - half(i) : centers[i] + half(i));
	}
	list.Add(centers[n + 1] + half(n));
	// The dominant width of six consecutive elements.
	int largest = 0;
	for (int i = 0; i < n; i++) {
		largest = std::max(largest, static_cast<int>(lineWidths[i]));
	}
	CHistogram sums(0, 6 * largest);
	for (int i = 6; i < n; i += 2) {
		int sum = 0;
		for (int k = i - 5; k <= i; k++) {
			sum += lineWidths[k];
		}
		if (sum > 0) {
			sums.Increment(sum);
		}
	}
	int p = -1;
	int best = 0;
	for (int x = 1; x <= sums.Max(); x++) {
		const int pair = sums.Get(x - 1) + sums.Get(x);
		if (pair > best) {
			best = pair;
			p = x;
		}
	}
	return p < 0 ? -1 : R(static_cast<int64>(p) * factor.Denominator(), factor.Numerator());
}

void COneDimensionalImageRecognizer::SetGuideList(const CElementList& list)
{
	if (&list != &guideList) {
		guideList.DeleteAll();
		guideList.AddArray(list);
	}
}

} // namespace Barcodes_PAVO4
