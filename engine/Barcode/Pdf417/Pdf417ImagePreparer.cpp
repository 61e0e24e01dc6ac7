#include "Pdf417ImagePreparer.h"

#include "Pdf417Patterns.h"

#include <Barcode/Common/AreaBounds.h>
#include <Barcode/Common/BarMeasure.h>
#include <Barcode/Common/Histogram.h>
#include <Barcode/Matrix/BarcodeUtils2D.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace Barcodes_PAVO4 {

namespace {

// Orientation bits that search the unturned image, and those that search its quarter turn.
const int UnturnedMask = 0x1 | 0x4;
const int TurnedMask = 0x2 | 0x8;
// Bits that read the symbol forwards, and mirrored.
const int ForwardMask = 0x1 | 0x8;
const int MirroredMask = 0x2 | 0x4;
// Above this resolution thin runs and short gaps are noise.
const int NoiseFilterResolution = 300;
const int MaxNoiseFilter = 3;
// A pattern's element after it (start) or its own first element (stop) may differ from its measured width
// by this factor before the match is penalised.
const int RatioPenalty = 80;
const int StartModules = 17;
const int StopModules = 18;
const int StopHeadModules = 13;
// Start (8) and stop (9) elements and the two gaps around them.
const int MinPatternElements = 19;

[[noreturn]] void preparerError(const wchar_t* what)
{
	ZObj::GenerateInternalError(0, what, L"Barcode/Pdf417/Pdf417ImagePreparer", __FILE__, __LINE__, 0);
}

// The foundation's zero-divisor check error.
[[noreturn]] void divideByZero()
{
	int64 n = 1;
	int64 d = 0;
	ZObj::rational::reduce(n, d);
	preparerError(L"ERR_DIVIDE_ZERO");
}

ZObj::rational makeRational(int64 n, int64 d)
{
	if (d < 0) {
		n = -n;
		d = -d;
	}
	ZObj::rational::reduce(n, d);
	return ZObj::rational(n, d);
}

bool isProper(const CRect& r)
{
	return r.left < r.right && r.top < r.bottom;
}

// The horizontal shear by h, then the vertical shear by v.
void makeScaledCopy(CRLEImageHolder& image, const ZObj::rational& h, const ZObj::rational& v)
{
	int hOffset = 0;
	int vOffset = 0;
	CRLEImageData::Shear(image, h.Numerator(), h.Denominator(), v.Numerator(), v.Denominator(), hOffset, vOffset);
}

// Black pixels per column over the lines [top, bottom), for the columns of the histogram's range: the
// runs of those lines summed as steps, without turning the image.
void columnProfile(const CRLEImageData& image, int top, int bottom, CHistogram& profile)
{
	if (profile.Min() < 0 || profile.Max() >= image.Width) {
		preparerError(L"profile outside the image's columns");
	}
	const int first = std::max(top, 0);
	const int last = std::min(bottom, image.LineCount);
	std::vector<int> steps(static_cast<size_t>(image.Width) + 1, 0);
	if (first < last) {
		const TRunWord* word = image.Line(first);
		for (int y = first; y < last; y++, word++) {
			for (; *word != RleLineEnd; word++) {
				const int start = std::min(std::max(RunStart(*word), 0), image.Width);
				const int end = std::min(std::max(RunEnd(*word), 0), image.Width);
				if (start < end) {
					steps[static_cast<size_t>(start)]++;
					steps[static_cast<size_t>(end)]--;
				}
			}
		}
	}
	int count = 0;
	for (int x = 0; x <= profile.Max(); x++) {
		count += steps[static_cast<size_t>(x)];
		if (x >= profile.Min()) {
			profile.Set(x, count);
		}
	}
}

} // namespace

CPDF417ImagePreparer::CPDF417ImagePreparer(const CRLEImageHolder* sourceImage, int orientationMask, int resolution,
										   int rectGap)
	: CBarcodeImagePreparer(sourceImage, orientationMask, resolution, rectGap), DataRect(0, 0, 0, 0),
	  CodewordWidth(-1, 1)
{}

bool CPDF417ImagePreparer::FindOrientation(CRLEImageHolder& image, int& orientation, bool& inverted)
{
	bool mirrored = false;
	orientation = 0;
	if ((OrientationMask & UnturnedMask) != 0 && StraightenSymbol(image, inverted, mirrored)) {
		orientation = mirrored ? 2 : 1;
		return true;
	}
	if ((OrientationMask & TurnedMask) != 0) {
		// A quarter turn: every line mirrored, then transposed.
		CRLEImageHolder turned = image;
		CRLEImageData::MirrorHorizontally(turned);
		turned = CRLEImageData::Transpose(*turned);
		if (StraightenSymbol(turned, inverted, mirrored)) {
			image = turned;
			orientation = mirrored ? 4 : 3;
		}
	}
	return orientation != 0;
}

bool CPDF417ImagePreparer::StraightenSymbol(CRLEImageHolder& image, bool& inverted, bool& mirrored)
{
	// 1-2. A valid image; one copy is straightened, the other only measured.
	if (image.IsNull() || !image->IsValid()) {
		preparerError(L"invalid image");
	}
	CRLEImageHolder straightened = image;
	CRLEImageHolder measured = image;
	const int lines = image->LineCount;
	// 3. Above 300 dpi, thin runs and short gaps of the measuring copy are noise, in both directions.
	if (Resolution > NoiseFilterResolution) {
		const int n = std::min(Resolution / NoiseFilterResolution, MaxNoiseFilter);
		CRLEImageData::RemoveThinRuns(measured, n);
		CRLEImageData::CloseShortGaps(measured, n);
		measured = CRLEImageData::Transpose(*measured);
		CRLEImageData::RemoveThinRuns(measured, n);
		CRLEImageData::CloseShortGaps(measured, n);
		measured = CRLEImageData::Transpose(*measured);
	}
	// 4-5. The bars' slant, removed by a rotation made of two shears.
	const ZObj::rational s = EstimateSlope(*measured, CRect(0, 0, image->Width, lines), 1);
	if (lines == 0) {
		divideByZero();
	}
	ZObj::rational t(0, 1);
	if (std::abs(static_cast<int64>(s.Numerator())) * lines >= s.Denominator()) {
		t = makeRational(-static_cast<int64>(s.Numerator()), s.Denominator());
	}
	const int64 tn = t.Numerator();
	const int64 td = t.Denominator();
	const ZObj::rational u = makeRational(-tn * td, tn * tn + td * td);
	// 6. 45 degrees or more is not this orientation.
	if (!IsWithinAbsLimits(t.Numerator(), t.Denominator(), u.Numerator(), u.Denominator())) {
		return false;
	}
	// 7-9. The unfiltered copy rotated, then levelled by its start and stop patterns and by its rows.
	makeScaledCopy(straightened, t, u);
	if (!CorrectByPatterns(straightened, inverted, mirrored) || !CorrectByRows(straightened)) {
		return false;
	}
	// 10. The caller's image changes only once every correction has succeeded.
	image = straightened;
	return true;
}

bool CPDF417ImagePreparer::CorrectByPatterns(CRLEImageHolder& image, bool& inverted, bool& mirrored)
{
	// 1. The start and stop patterns, in the image or its negative, read forwards or mirrored.
	CRect start;
	CRect stop;
	if (!FindPatternsWithInversion(image, inverted, mirrored, start, stop)) {
		return false;
	}
	// 2. The remaining slant of the patterns' bars.
	const ZObj::rational a = SlantFromPatterns(image, start, stop);
	makeScaledCopy(image, a, ZObj::rational(0, 1));
	// 3. The patterns found again after the correction, still matching well.
	ZObj::rational width;
	if (FindStartStopPatterns(image, start, stop, width) > Pdf417MaxPatternPenalty) {
		return false;
	}
	// 4-6. The rows levelled.
	const ZObj::rational b = RowSlopeFromPatterns(image, start, stop);
	if (!IsWithinAbsLimits(a.Numerator(), a.Denominator(), b.Numerator(), b.Denominator())) {
		return false;
	}
	makeScaledCopy(image, ZObj::rational(0, 1), b);
	return true;
}

bool CPDF417ImagePreparer::CorrectByRows(CRLEImageHolder& image)
{
	CRect start;
	CRect stop;
	ZObj::rational width;
	if (FindStartStopPatterns(image, start, stop, width) > Pdf417MaxPatternPenalty) {
		return false;
	}
	const CRect data(start.right, std::min(start.top, stop.top), stop.left, std::max(start.bottom, stop.bottom));
	const ZObj::rational r =
		Barcode2D::EstimateGridSlope(*image, data, (stop.left - start.right) / 3, ZObj::rational(-1, 1), false);
	if (!IsWithinAbsLimits(0, 1, r.Numerator(), r.Denominator())) {
		return false;
	}
	makeScaledCopy(image, ZObj::rational(0, 1), r);
	return true;
}

bool CPDF417ImagePreparer::FindSymbolRect(CRLEImageHolder& image, int, CRect& rect)
{
	// 1. The start and stop patterns, and the codeword width they give.
	CRect start;
	CRect stop;
	if (FindStartStopPatterns(image, start, stop, CodewordWidth) > Pdf417MaxPatternPenalty) {
		return false;
	}
	// 2-4. The patterns' lines.
	rect = CRect(0, 0, image->Width, image->LineCount);
	TrimRectToCoveredRows(image, start, -1);
	TrimRectToCoveredRows(image, stop, -1);
	const int top = std::min(start.top, stop.top);
	const int bottom = std::max(start.bottom, stop.bottom);
	// 5. The data between the patterns and the symbol over both, when the patterns span any lines.
	if (top < bottom && image->Width > 0) {
		DataRect = CRect(start.right, top, stop.left, bottom);
		rect = CRect(start.left, top, stop.right, bottom);
		return true;
	}
	rect = CRect(0, top, image->Width, bottom);
	return false;
}

// Pattern search.

bool CPDF417ImagePreparer::FindPatternsWithInversion(CRLEImageHolder& image, bool& inverted, bool& mirrored,
													 CRect& start, CRect& stop)
{
	// 1-2. The image, then its negative.
	inverted = false;
	if (!FindPatternsBothDirections(image, mirrored, start, stop)) {
		InvertImage(image, true);
		if (!FindPatternsBothDirections(image, mirrored, start, stop)) {
			return false;
		}
		inverted = true;
	}
	// 3. A mirrored symbol reads left to right after a half turn.
	if (mirrored) {
		CRLEImageData::Rotate180(image);
	}
	return true;
}

bool CPDF417ImagePreparer::FindPatternsBothDirections(const CRLEImageHolder& image, bool& mirrored, CRect& start,
													  CRect& stop)
{
	// 1-2. The patterns read forwards and in a mirrored copy, as the orientation mask allows.
	CRect forwardStart;
	CRect forwardStop;
	CRect reverseStart;
	CRect reverseStop;
	ZObj::rational width;
	const int forward =
		(OrientationMask & ForwardMask) != 0 ? FindStartStopPatterns(image, forwardStart, forwardStop, width) : INT_MAX;
	int reverse = INT_MAX;
	if ((OrientationMask & MirroredMask) != 0) {
		CRLEImageHolder mirror = image;
		CRLEImageData::MirrorHorizontally(mirror);
		reverse = FindStartStopPatterns(mirror, reverseStart, reverseStop, width);
	}
	// 3. Ties read forwards.
	int penalty = forward;
	mirrored = forward > reverse;
	if (mirrored) {
		penalty = reverse;
		start = reverseStart;
		stop = reverseStop;
		MirrorRectHorizontally(start, image->Width);
		MirrorRectHorizontally(stop, image->Width);
	} else {
		start = forwardStart;
		stop = forwardStop;
	}
	// 4. Good enough and in reading order.
	const bool ordered = mirrored ? stop.right < start.left : start.right < stop.left;
	if (penalty > Pdf417MaxPatternPenalty || !ordered) {
		start = CRect(0, 0, 0, 0);
		stop = CRect(0, 0, 0, 0);
		return false;
	}
	return true;
}

int CPDF417ImagePreparer::FindStartStopPatterns(const CRLEImageHolder& image, CRect& start, CRect& stop,
												ZObj::rational& codewordWidth)
{
	// 1. The thresholds to try, from the column profile.
	ZObj::CFastArray<int32, 4> thresholds;
	if (!CollectThresholds(image, thresholds)) {
		return INT_MAX;
	}
	// 2. The best start and the best stop over all thresholds; ties keep the earlier one. The bars' area
	// does not depend on the threshold: it is found once.
	CPatternArea area(image->Width);
	FindPatternArea(image, area);
	if (area.Rect.IsEmpty()) {
		return INT_MAX;
	}
	int bestStart = INT_MAX;
	int bestStop = INT_MAX;
	bool bestHead = false;
	for (int i = 0; i < thresholds.Size(); i++) {
		CRect s;
		CRect p;
		int startPenalty = INT_MAX;
		int stopPenalty = INT_MAX;
		bool head = false;
		FindPatternsAtThreshold(image, area, thresholds[i], s, startPenalty, p, stopPenalty, head);
		if (startPenalty < bestStart) {
			bestStart = startPenalty;
			start = s;
		}
		if (stopPenalty < bestStop) {
			bestStop = stopPenalty;
			stop = p;
			bestHead = head;
		}
	}
	// 3-4. Both patterns are needed; the codeword width is interpolated between their estimates.
	if (bestStart == INT_MAX || bestStop == INT_MAX || bestStart > INT_MAX - bestStop) {
		return INT_MAX;
	}
	codewordWidth = InterpolateCodewordWidth(start, bestStart, stop, bestStop, bestHead);
	return bestStart + bestStop;
}

bool CPDF417ImagePreparer::CollectThresholds(const CRLEImageHolder& image, ZObj::CFastArray<int32, 4>& thresholds)
{
	// 1. The lines that carry the symbol.
	CRect rect(0, 0, image->Width, image->LineCount);
	FindRowExtent(rect, *image, false);
	if (rect.IsEmpty() || image->Width <= 0) {
		return false;
	}
	// 2-3. The column profile over those lines: its extremes, and its mean over the symbol's columns.
	CHistogram profile(0, image->Width - 1);
	columnProfile(*image, rect.top, rect.bottom, profile);
	const int min = profile.Get(profile.FindMinimum(0, image->Width - 1));
	const int max = profile.Get(profile.FindMaximum(0, image->Width - 1));
	const int d = max - min;
	const int average = profile.SumRange(rect.left, rect.right) / (rect.right - rect.left);
	// 4. Three quarters of the mean, then steps in from either extreme, so that faint and heavy print
	// both have a threshold that separates the bars.
	thresholds.DeleteAll();
	thresholds.Add(average * 3 / 4);
	thresholds.Add(max - d / 20);
	thresholds.Add(max - d / 10);
	thresholds.Add(max - d / 5);
	thresholds.Add(min + d / 5);
	thresholds.Add(min + d / 10);
	thresholds.Add(min + d / 20);
	return true;
}

void CPDF417ImagePreparer::FindPatternArea(const CRLEImageHolder& image, CPatternArea& area) const
{
	area.Rect = CRect(0, 0, 0, 0);
	FindBarcodeArea(area.Profile, area.Shifts, area.Rect, *image, false, Resolution, RectGap, false, true, false);
}

void CPDF417ImagePreparer::FindPatternsAtThreshold(const CRLEImageHolder& image, const CPatternArea& area,
												   int threshold, CRect& start, int& startPenalty, CRect& stop,
												   int& stopPenalty, bool& stopHead)
{
	startPenalty = INT_MAX;
	stopPenalty = INT_MAX;
	// 1-2. The bars' area, its aligned column profile and the line shifts.
	const CHistogram& profile = area.Profile;
	const ZObj::CArray<int32>& shifts = area.Shifts;
	const CRect& rect = area.Rect;
	if (rect.IsEmpty()) {
		return;
	}
	// 3-4. Elements at this threshold.
	CElementList centres;
	CElementList widths;
	FindBarsInProfile(profile, centres, rect.left, rect.right, threshold, widths, INT_MAX, false);
	if (centres.Size() < MinPatternElements) {
		return;
	}
	// 5. Their widths on the lines.
	CElementList measured;
	ZObj::rational scale(-1, 1);
	if (!MeasureElementWidths(*image, rect, shifts, measured, centres, scale)) {
		return;
	}
	// 6-7. The start and the stop pattern matched among the elements; each kept only where found.
	CRect s = rect;
	const int p = MatchStartPattern(measured, centres, widths, scale, s);
	if (p != INT_MAX) {
		start = s;
		startPenalty = p;
	}
	CRect q = rect;
	bool head = false;
	const int r = MatchStopPattern(measured, centres, widths, scale, q, head);
	if (r != INT_MAX) {
		stop = q;
		stopPenalty = r;
		stopHead = head;
	}
}

namespace {

// The profile width of element `element` against its measured width: off by more than 7/2 either way
// costs 80.
int addRatioPenalty(int penalty, const CPDF417ImagePreparer::CElementList& widths,
					const CPDF417ImagePreparer::CElementList& measured, const ZObj::rational& scale, int element)
{
	if (element >= widths.Size() || element - 1 >= measured.Size()) {
		return penalty;
	}
	const int64 n = static_cast<int64>(scale.Numerator()) * widths[element];
	const int64 d = static_cast<int64>(scale.Denominator()) * measured[element - 1];
	if (d == 0) {
		divideByZero();
	}
	// ratio < 2/7 or > 7/2, with the sign of d taken into the comparison.
	const int64 an = d < 0 ? -n : n;
	const int64 ad = d < 0 ? -d : d;
	if (7 * an < 2 * ad || 2 * an > 7 * ad) {
		return penalty > INT_MAX - RatioPenalty ? INT_MAX : penalty + RatioPenalty;
	}
	return penalty;
}

void patternEdges(const CPDF417ImagePreparer::CElementList& centres, const CPDF417ImagePreparer::CElementList& widths,
				  int first, int last, CRect& rect)
{
	rect.left = centres[first + 1] - widths[first + 1] / 2;
	rect.right = centres[last] + widths[last] / 2;
}

} // namespace

int CPDF417ImagePreparer::MatchStartPattern(const CElementList& measured, const CElementList& centres,
											const CElementList& widths, const ZObj::rational& scale, CRect& rect)
{
	int first = 0;
	int last = 0;
	int penalty = RecognizeStartPattern(measured.GetPtr(), measured.Size(), false, first, last);
	if (penalty == INT_MAX || last >= centres.Size()) {
		return INT_MAX;
	}
	// The first element after the pattern.
	penalty = addRatioPenalty(penalty, widths, measured, scale, last + 1);
	patternEdges(centres, widths, first, last, rect);
	return penalty;
}

int CPDF417ImagePreparer::MatchStopPattern(const CElementList& measured, const CElementList& centres,
										   const CElementList& widths, const ZObj::rational& scale, CRect& rect,
										   bool& stopHead)
{
	int first = 0;
	int last = 0;
	int penalty = RecognizeStopOrStopHead(measured.GetPtr(), measured.Size(), false, first, last, stopHead);
	if (penalty == INT_MAX || first < 0 || last >= centres.Size()) {
		return INT_MAX;
	}
	// The pattern's own first element.
	penalty = addRatioPenalty(penalty, widths, measured, scale, first + 1);
	patternEdges(centres, widths, first, last, rect);
	return penalty;
}

ZObj::rational CPDF417ImagePreparer::InterpolateCodewordWidth(const CRect& start, int startPenalty, const CRect& stop,
															  int stopPenalty, bool stopHead)
{
	// The estimate of the pattern with the lower penalty weighs more: (1 - r) s + r q, r = a / (a + b).
	const int64 a = startPenalty;
	const int64 b = stopPenalty;
	const int64 rn = a + b == 0 ? 1 : a;
	const int64 rd = a + b == 0 ? 2 : a + b;
	const int64 s = static_cast<int64>(start.right - start.left) * StartModules / StartModules;
	const int64 qn = static_cast<int64>(stop.right - stop.left) * StartModules;
	const int64 qd = stopHead ? StopHeadModules : StopModules;
	// ((rd - rn) s qd + rn qn) / (rd qd)
	return makeRational((rd - rn) * s * qd + rn * qn, rd * qd);
}

// Slant and skew.

ZObj::rational CPDF417ImagePreparer::SlantFromPatterns(const CRLEImageHolder& image, const CRect& start,
													   const CRect& stop)
{
	const ZObj::rational s1 = EstimateSlope(*image, start, 2);
	const ZObj::rational s2 = EstimateSlope(*image, stop, 2);
	// Patterns that disagree are left alone.
	if ((s1.Numerator() < 0 && s2.Numerator() > 0) || (s1.Numerator() > 0 && s2.Numerator() < 0)) {
		return ZObj::rational(0, 1);
	}
	const int64 n = -(static_cast<int64>(s1.Numerator()) * s2.Denominator() +
					  static_cast<int64>(s2.Numerator()) * s1.Denominator());
	const int64 d = 2 * static_cast<int64>(s1.Denominator()) * s2.Denominator();
	const ZObj::rational a = makeRational(n, d);
	// Less than a pixel over the image's height is no correction.
	if (std::abs(static_cast<int64>(a.Numerator())) * image->LineCount < a.Denominator()) {
		return ZObj::rational(0, 1);
	}
	return a;
}

ZObj::rational CPDF417ImagePreparer::RowSlopeFromPatterns(const CRLEImageHolder& image, const CRect& start,
														  const CRect& stop)
{
	const CRect a = FindBigBlackBar(image, start);
	const CRect b = FindBigBlackBar(image, stop);
	if (!isProper(a) || !isProper(b)) {
		return ZObj::rational(0, 1);
	}
	// Bars of different heights are not the full-height bars of one symbol.
	const int64 ha = a.bottom - a.top;
	const int64 hb = b.bottom - b.top;
	if (10 * ha > 11 * hb || 11 * ha < 10 * hb) {
		return ZObj::rational(0, 1);
	}
	int64 dy = static_cast<int64>(b.top + b.bottom) - (a.top + a.bottom);
	const int64 dx = static_cast<int64>(b.left + b.right) - (a.left + a.right);
	if (dx == 0) {
		divideByZero();
	}
	if (std::abs(dy) < 2) {
		dy = 0;
	}
	return makeRational(dy, dx);
}

CRect CPDF417ImagePreparer::FindBigBlackBar(const CRLEImageHolder& image, const CRect& rect)
{
	const CRect none(0, 0, 0, 0);
	// 1-2. The pattern's lines where at least a fifth of its columns are black, and their column profile.
	CRect r = rect;
	TrimRectToCoveredRows(image, r, (r.right - r.left) / 5);
	if (r.left >= r.right || r.left < 0 || r.right > image->Width) {
		return none;
	}
	const int h = r.bottom - r.top;
	CHistogram columns(r.left, r.right - 1);
	columnProfile(*image, r.top, r.bottom, columns);
	// 3-4. The widest bar, the first of equals.
	const int t = h > 0 ? (2 * h + 2) / 5 : (2 * h - 2) / 5;
	const int lastColumn = r.right - 1;
	int s = -1;
	int e = -1;
	for (int x = r.left;;) {
		const int barStart = columns.FindFirstAbove(x, lastColumn, t);
		if (barStart >= lastColumn) {
			break;
		}
		const int barEnd = columns.FindFirstBelow(barStart, lastColumn, t);
		if (barEnd - barStart > e - s) {
			s = barStart;
			e = barEnd;
		}
		if (barEnd >= lastColumn) {
			break;
		}
		x = barEnd;
	}
	if (s < 0) {
		return none;
	}
	// 5-6. The bar's lines, with a hysteresis between a quarter and two thirds of its width.
	const int m = h / 10;
	const int firstLine = std::max(r.top - m, 0);
	const int lastLine = std::min(r.bottom + m, image->LineCount - 1);
	if (firstLine > lastLine) {
		return none;
	}
	CHistogram rows(firstLine, lastLine);
	Barcode2D::CountBlackInCell(*image, s, e, rows);
	const int w = e - s;
	const int low = w / 4;
	const int high = 2 * w / 3;
	// 7-8. The bar's top and bottom lines, searched outwards from the pattern past the hysteresis; none
	// found is no bar.
	const int a = rows.FindLastBelow(firstLine, r.top, low);
	const int y1 = rows.FindFirstAbove(a, lastLine, high);
	if (y1 >= lastLine) {
		return none;
	}
	const int b = rows.FindFirstBelow(r.bottom, lastLine, low);
	const int y2 = rows.FindLastAbove(firstLine, b, high);
	if (y2 <= firstLine) {
		return none;
	}
	return CRect(s, y1, e, y2);
}

void CPDF417ImagePreparer::TrimRectToCoveredRows(const CRLEImageHolder& image, CRect& rect, int limit)
{
	if (rect.bottom > image->LineCount || rect.top < 0) {
		preparerError(L"rectangle below the image");
	}
	if (limit == -1) {
		limit = (rect.right - rect.left) / 2;
	}
	int first = -1;
	int last = -1;
	const TRunWord* line = rect.top < rect.bottom ? image->Line(rect.top) : nullptr;
	for (int y = rect.top; y < rect.bottom; y++) {
		const int count = CountBlackInColumns(line, 1, rect.left, rect.right);
		if (count >= limit) {
			if (first < 0) {
				first = y;
			}
			last = y;
		}
		line = SkipRleLines(line, image->Runs() + image->RunWords, 1);
	}
	if (first >= 0) {
		rect.top = first;
		rect.bottom = last + 1;
	}
}

} // namespace Barcodes_PAVO4
