#include "AztecImagePreparer.h"

#include <Barcode/Matrix/BarcodeUtils2D.h>
#include <Barcode/Matrix/BitModuleRecognizer.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Barcodes_PAVO4 {

namespace {

// Corner codes of the orientation patterns: three dark, light-dark-dark, dark-light-light, three light;
// a mirrored symbol shows 6 and 1 in place of 3 and 4; 2 and 5 never occur.
const int ThreeDark = 7, LightDarkDark = 3, DarkLightLight = 4, ThreeLight = 0;
const int MirroredThree = 6, MirroredFour = 1;
const int ImpossibleCodes[] = {2, 5};

// Slopes beyond one pixel per line are no skew the corrections can mend.
bool isSmallSkew(const ZObj::rational& a, const ZObj::rational& b)
{
	return IsWithinAbsLimits(a.Numerator(), a.Denominator(), b.Numerator(), b.Denominator());
}

void shear(CRLEImageHolder& image, const ZObj::rational& a, const ZObj::rational& b)
{
	int shiftX = 0, shiftY = 0;
	CRLEImageData::Shear(image, a.Numerator(), a.Denominator(), b.Numerator(), b.Denominator(), shiftX, shiftY);
}

// After the bull's-eye and reference-grid corrections the rows drift by less than a module over the
// symbol; a larger slope comes from grid lines matched a whole module apart (small modules), and is no
// measurement.
ZObj::rational withinOneModule(const ZObj::rational& slope, int extent, const ZObj::rational& moduleSize)
{
	const ZObj::rational drift = slope * ZObj::rational(extent);
	const ZObj::rational limit = moduleSize;
	return drift > limit || drift < -limit ? ZObj::rational(0) : slope;
}

int firstIndex(const int codes[4], int code)
{
	for (int i = 0; i < 4; i++) {
		if (codes[i] == code) {
			return i;
		}
	}
	return -1;
}

// Steps a cell by its own size: 0 left, 1 down, 2 right, 3 up.
CRect stepCell(const CRect& cell, int direction)
{
	const int w = cell.right - cell.left, h = cell.bottom - cell.top;
	switch (direction) {
	case 0:
		return CRect(cell.left - w, cell.top, cell.right - w, cell.bottom);
	case 1:
		return CRect(cell.left, cell.top + h, cell.right, cell.bottom + h);
	case 2:
		return CRect(cell.left + w, cell.top, cell.right + w, cell.bottom);
	case 3:
		return CRect(cell.left, cell.top - h, cell.right, cell.bottom - h);
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"corner step direction out of range", direction);
	}
	return cell;
}

// The three modules around one corner of the bull's-eye: the cell, then the cell one step in the first
// direction, then one more in the second; the first gives 4, the second 2, the third 1 when dark.
int ReadCornerPattern(const CBitModuleRecognizer& recognizer, CRect cell, int first, int second, int width, int height)
{
	int code = 0;
	for (int k = 0; k < 3; k++) {
		if (k == 1) {
			cell = stepCell(cell, first);
		} else if (k == 2) {
			cell = stepCell(cell, second);
		}
		const bool inside = cell.left >= 0 && cell.top >= 0 && cell.right < width && cell.bottom < height;
		if (inside && recognizer.Recognize(cell.left, cell.top, cell.right, cell.bottom) > 0) {
			code |= 4 >> k;
		}
	}
	return code;
}

} // namespace

CAztecImagePreparer::CAztecImagePreparer(const CRLEImageHolder* sourceImage, int orientationMask, int resolution)
	: CBarcodeImagePreparer(sourceImage, orientationMask, resolution, 7)
{}

ZObj::CUnicodeString CAztecImagePreparer::GetClassName() const
{
	return ZObj::CUnicodeString(L"AztecImagePreparer");
}

bool CAztecImagePreparer::FindOrientation(CRLEImageHolder& image, int& orientation, bool& inverted)
{
	CRLEImageHolder work = image;
	if (!CorrectSkew(work, inverted)) {
		return false;
	}
	if (!NormalizeOrientation(work, orientation)) {
		return false;
	}
	image = work;
	return true;
}

bool CAztecImagePreparer::FindSymbolRect(CRLEImageHolder& image, int, CRect& rect)
{
	if (!FindFinder(image, finder) || !MeasureFinderModules(image, finder)) {
		return false;
	}
	rect = FindSymbolBounds(*image);
	return rect.left < rect.right && rect.top < rect.bottom;
}

CRect CAztecImagePreparer::FindSymbolBounds(const CRLEImageData& image)
{
	const int w = image.Width, h = image.LineCount;
	CHistogram rows(0, h - 1), columns(0, w - 1);
	Barcode2D::CountBlackInCell(image, 0, w, rows);
	const CRLEImageHolder transposed = CRLEImageData::Transpose(image);
	Barcode2D::CountBlackInCell(*transposed, 0, h, columns);
	CRect rect(0, 0, w, h);
	// A line is empty when it holds fewer black pixels than 2/151 of the middle half's average.
	auto threshold = [](const CHistogram& histogram, int size) {
		const long long sum = histogram.SumRange(size / 4, 3 * size / 4);
		const long long average = 2 * sum / size;
		return static_cast<int>((2 * average + 75) / 151);
	};
	auto edges = [](const CHistogram& histogram, int size, int t, int& low, int& high) {
		for (int y = 0; y < size / 2; y++) {
			if (histogram.Get(y) < t) {
				low = y + 1;
			}
		}
		for (int y = size - 2; y >= size / 2; y--) {
			if (histogram.Get(y) < t) {
				high = y;
			}
		}
	};
	edges(rows, h, threshold(rows, h), rect.top, rect.bottom);
	edges(columns, w, threshold(columns, w), rect.left, rect.right);
	return rect;
}

bool CAztecImagePreparer::ReadOrientationPatterns(const CRLEImageHolder& image, int codes[4])
{
	CAztecFinderInfo info;
	if (!FindFinder(image, info) || !MeasureFinderModules(image, info)) {
		return false;
	}
	const CRect& f = info.FinderRect;
	const CBitModuleRecognizer recognizer(image);
	const int w = RoundRational(info.BitWidth), h = RoundRational(info.BitHeight);
	const int width = image->Width, height = image->LineCount;
	// Each corner clockwise: the cell beside the bull's-eye's edge, the corner cell, the cell on the other
	// side.
	codes[0] = ReadCornerPattern(recognizer, CRect(f.left - w, f.top, f.left, f.top + h), 3, 2, width, height);
	codes[1] = ReadCornerPattern(recognizer, CRect(f.right - w, f.top - h, f.right, f.top), 2, 1, width, height);
	codes[2] = ReadCornerPattern(recognizer, CRect(f.right, f.bottom - h, f.right + w, f.bottom), 1, 0, width, height);
	codes[3] = ReadCornerPattern(recognizer, CRect(f.left, f.bottom, f.left + w, f.bottom + h), 0, 3, width, height);
	for (int i = 0; i < 4; i++) {
		for (int impossible : ImpossibleCodes) {
			if (codes[i] == impossible) {
				return false;
			}
		}
	}
	return true;
}

bool CAztecImagePreparer::FindOrientationPatterns(CRLEImageHolder& image, int codes[4])
{
	if (!ReadOrientationPatterns(image, codes)) {
		return false;
	}
	// A mirrored symbol shows both mirrored codes; mirror it back and read again.
	if (firstIndex(codes, MirroredThree) >= 0) {
		if (firstIndex(codes, MirroredFour) < 0) {
			return false;
		}
		CRLEImageData::MirrorHorizontally(image);
		if (!ReadOrientationPatterns(image, codes)) {
			return false;
		}
	}
	const int i7 = firstIndex(codes, ThreeDark), i3 = firstIndex(codes, LightDarkDark);
	const int i4 = firstIndex(codes, DarkLightLight);
	if (firstIndex(codes, ThreeLight) < 0 || i7 < 0 || i3 < 0 || i4 < 0) {
		return false;
	}
	// Clockwise: three dark, then light-dark-dark, dark-light-light and three light.
	return std::abs(i7 - i4) == 2 && (i3 - i7 == 1 || i3 - i7 == -3);
}

bool CAztecImagePreparer::NormalizeOrientation(CRLEImageHolder& image, int& orientation)
{
	int codes[4];
	if (!FindOrientationPatterns(image, codes)) {
		return false;
	}
	// Turn the three-dark corner to the top left.
	switch (codes[0]) {
	case ThreeDark:
		orientation = 1;
		break;
	case DarkLightLight:
		orientation = 2;
		CRLEImageData::Rotate180(image);
		break;
	case ThreeLight:
		orientation = 3;
		CRLEImageData::MirrorHorizontally(image);
		image = CRLEImageData::Transpose(*image);
		break;
	case LightDarkDark:
		orientation = 4;
		image = CRLEImageData::Transpose(*image);
		CRLEImageData::MirrorHorizontally(image);
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected Aztec corner code", codes[0]);
	}
	return true;
}

bool CAztecImagePreparer::CorrectSkew(CRLEImageHolder& image, bool& inverted)
{
	// From the bull's-eye's outline, found in either polarity.
	ZObj::rational a(0), b(0);
	if (!MeasureSkew(image, a, b, inverted) || !isSmallSkew(a, b)) {
		return false;
	}
	InvertImage(image, inverted);
	if (image.IsNull()) {
		return false;
	}
	shear(image, a, b);
	// From the central reference grid lines of a full symbol.
	if (!MeasureSkewByReferenceGrid(image, a, b) || !isSmallSkew(a, b)) {
		return false;
	}
	shear(image, a, b);
	// From the module rows along the symbol's sides.
	if (!MeasureSkewByRows(image, a, b) || !isSmallSkew(a, b)) {
		return false;
	}
	shear(image, a, b);
	return true;
}

bool CAztecImagePreparer::MeasureSkewByReferenceGrid(const CRLEImageHolder& image, ZObj::rational& a, ZObj::rational& b)
{
	CRLEImageHolder copy = image;
	CAztecFinderInfo info;
	if (!FindFinder(copy, info)) {
		return false;
	}
	if (!info.IsFull) {
		a = ZObj::rational(0);
		b = ZObj::rational(0);
		return true;
	}
	CRect s = FindSymbolBounds(*copy);
	if (s.left >= s.right || s.top >= s.bottom) {
		return false;
	}
	// The vertical reference line, traced on the transposed copy, gives the lean of the columns.
	const CRLEImageHolder transposed = CRLEImageData::Transpose(*copy);
	a = TraceReferenceLine(transposed, CRect(s.top, s.left, s.bottom, s.right), info.GetTransposed());
	shear(copy, a, ZObj::rational(0));
	if (!FindFinder(copy, info) || !info.IsFull) {
		return false;
	}
	s = FindSymbolBounds(*copy);
	if (s.left >= s.right || s.top >= s.bottom) {
		return false;
	}
	b = TraceReferenceLine(copy, s, info);
	return true;
}

bool CAztecImagePreparer::MeasureSkewByRows(const CRLEImageHolder& image, ZObj::rational& a, ZObj::rational& b)
{
	CRLEImageHolder copy = image;
	CAztecFinderInfo info;
	if (!FindFinder(copy, info)) {
		return false;
	}
	CRect s = FindSymbolBounds(*copy);
	if (s.left >= s.right || s.bottom - s.top <= 0) {
		return false;
	}
	int band = RoundRational(ZObj::rational(2 * (s.bottom - s.top), 5));
	const CRLEImageHolder transposed = CRLEImageData::Transpose(*copy);
	a = Barcode2D::EstimateGridSlope(*transposed, CRect(s.top, s.left, s.bottom, s.right), band, info.BitWidth, true);
	a = withinOneModule(a, s.bottom - s.top, info.BitWidth);
	shear(copy, a, ZObj::rational(0));
	if (!FindFinder(copy, info)) {
		return false;
	}
	s = FindSymbolBounds(*copy);
	if (s.right - s.left <= 0 || s.top >= s.bottom) {
		return false;
	}
	band = RoundRational(ZObj::rational(2 * (s.right - s.left), 5));
	b = Barcode2D::EstimateGridSlope(*copy, s, band, info.BitHeight, true);
	b = withinOneModule(b, s.right - s.left, info.BitHeight);
	return true;
}

ZObj::rational CAztecImagePreparer::TraceReferenceLine(const CRLEImageHolder& image, const CRect& s,
													   const CAztecFinderInfo& info)
{
	const CRect& f = info.FinderRect;
	const int m4 = RoundRational(info.BitHeight * ZObj::rational(4));
	// The bull's-eye without 4 modules at the top and the bottom: 5 module rows around the centre row.
	const CRect w0(f.left, f.top + m4, std::max(f.right, f.left), std::max(f.bottom - m4, f.top + m4));
	CRLEImageHolder cleaned = image;
	const int half = std::max(RoundRational(info.BitWidth / ZObj::rational(2)), 0);
	CRLEImageData::RemoveThinRuns(cleaned, half);
	CRLEImageData::CloseShortGaps(cleaned, half);
	const int cy = (w0.top + w0.bottom) / 2;
	std::vector<CPoint> points;
	points.push_back(CPoint(w0.left, cy));
	// Sweep a window half its width at a time to the symbol's edge, each time centred on the line found.
	for (int sign = -1; sign <= 1; sign += 2) {
		if (sign > 0) {
			points.push_back(CPoint(w0.right, cy));
		}
		const int dx = sign * ((w0.right - w0.left) / 2);
		CRect window = w0;
		while (dx != 0 && (sign < 0 ? window.left > s.left : window.right < s.right)) {
			const int dy = points.back().y - (window.top + window.bottom) / 2;
			window.left += dx;
			window.right += dx;
			window.top += dy;
			window.bottom += dy;
			const int overshoot = sign < 0 ? s.left - window.left : window.right - s.right;
			if (overshoot > 0) {
				window.left -= sign * overshoot;
				window.right -= sign * overshoot;
			}
			const int y = FindReferenceLinePosition(*cleaned, window);
			points.push_back(CPoint(sign < 0 ? window.right : window.left, y));
			points.push_back(CPoint(sign < 0 ? window.left : window.right, y));
		}
	}
	FilterLinePoints(image->LineCount, points);
	const ZObj::rational slope = FitLineSlope(points);
	// On small modules the busiest line of a window may be a data row a module or two away; points that
	// stray from their line by more than a module give no measurement.
	double sumX = 0, sumY = 0;
	for (const CPoint& p : points) {
		sumX += p.x;
		sumY += p.y;
	}
	const double k = static_cast<double>(slope), n = static_cast<double>(points.size());
	const double intercept = (sumY - k * sumX) / n;
	for (const CPoint& p : points) {
		if (std::fabs(p.y - (k * p.x + intercept)) > static_cast<double>(info.BitHeight)) {
			return ZObj::rational(0);
		}
	}
	return slope;
}

int CAztecImagePreparer::FindReferenceLinePosition(const CRLEImageData& image, const CRect& window)
{
	const int l = window.left, r = window.right;
	if (window.bottom <= window.top) {
		return window.top;
	}
	// Colour changes of every line inside the window; the alternating reference line has the most.
	CHistogram changes(window.top, window.bottom - 1);
	for (int y = std::max(window.top, 0); y < std::min(window.bottom, image.LineCount); y++) {
		const TRunWord* word = image.Line(y);
		while (*word != RleLineEnd && RunEnd(*word) < l) {
			word++;
		}
		if (*word == RleLineEnd) {
			continue;
		}
		int k = 0, s = 0;
		for (const TRunWord* run = word; *run != RleLineEnd && RunStart(*run) < r; run++) {
			k++;
		}
		for (const TRunWord* run = word; *run != RleLineEnd; run++) {
			if (RunStart(*run) > l) {
				s++;
			}
			if (RunEnd(*run) >= r) {
				break;
			}
		}
		changes.Set(y, k + s - 1);
	}
	CHistogram smoothed(window.top, window.bottom - 1);
	changes.SmoothInto(smoothed, 2);
	const int best = smoothed.Get(smoothed.FindMaximum(window.top, window.bottom - 1));
	long long sum = 0, count = 0;
	for (int y = window.top; y < window.bottom; y++) {
		if (smoothed.Get(y) == best) {
			sum += y;
			count++;
		}
	}
	return RoundHalfAway(static_cast<double>(sum) / static_cast<double>(count));
}

void CAztecImagePreparer::FilterLinePoints(int height, std::vector<CPoint>& points)
{
	if (points.empty() || height < 0) {
		return;
	}
	// Votes of every point for its line and the 4 lines on either side, weighted 4 down to 1.
	CHistogram votes(0, height);
	long long sumY = 0;
	for (const CPoint& p : points) {
		for (int d = -5; d <= 5; d++) {
			if (p.y + d >= 0 && p.y + d <= height) {
				votes.Increment(p.y + d, 5 - std::abs(d));
			}
		}
		sumY += p.y;
	}
	const long long n = static_cast<long long>(points.size());
	const int m = votes.FindMaximum(0, height);
	const int t = votes.Get(m) / 4;
	const int c = RoundHalfUp(sumY, n);
	const int above = votes.FindFirstAbove(std::max(c, 0), height, t);
	const int below = votes.FindLastAbove(0, std::min(c, height), t);
	const bool hasAbove = above <= height, hasBelow = below >= 0;
	int seed;
	if (!hasBelow) {
		seed = above;
	} else if (!hasAbove) {
		seed = below;
	} else {
		// The one nearer to the mean, below on a tie (compared in units of 1/n).
		seed = std::llabs(above * n - sumY) < std::llabs(below * n - sumY) ? above : below;
	}
	if (seed < 0 || seed > height) {
		return;
	}
	// The cluster of lines with votes around the seed.
	const int e1 = votes.FindFirstBelow(seed, height, 1);
	const int e0 = votes.FindLastBelow(0, seed, 1);
	points.erase(
		std::remove_if(points.begin(), points.end(), [e0, e1](const CPoint& p) { return p.y < e0 || p.y > e1; }),
		points.end());
}

ZObj::rational CAztecImagePreparer::FitLineSlope(const std::vector<CPoint>& points)
{
	// Sums in 32 bits that wrap, as the points are few and near each other.
	uint32 sx = 0, sy = 0, sxy = 0, sxx = 0;
	for (const CPoint& p : points) {
		const uint32 x = static_cast<uint32>(p.x), y = static_cast<uint32>(p.y);
		sx += x;
		sy += y;
		sxy += x * y;
		sxx += x * x;
	}
	const uint32 n = static_cast<uint32>(points.size());
	const int32 denominator = static_cast<int32>(n * sxx - sx * sx);
	const int32 numerator = static_cast<int32>(n * sxy - sx * sy);
	// A zero denominator (all points on one vertical) raises the division check.
	return ZObj::rational(numerator, denominator);
}

} // namespace Barcodes_PAVO4
