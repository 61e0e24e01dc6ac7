#include "DataMatrixImagePreparer.h"

#include <Barcode/Common/ApproximatingLine.h>
#include <Barcode/Common/Segments.h>
#include <Barcode/Matrix/BarcodeUtils2D.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <cmath>
#include <vector>

namespace Barcodes_PAVO4 {

namespace {

const double Pi = 3.14159265358979323846;
// A score no fitted edge reaches: the hypothesis is not taken.
const double NoFit = 2147483647.0;
// Two edges of one corner may disagree by this many degrees.
const double MaxEdgeDisagreement = 10;
// A quiet column holds fewer black pixels than this share of the mean column of the symbol's middle.
const double QuietColumnShare = 0.3;

[[noreturn]] void preparerError(const wchar_t* what, int code = 0)
{
	ZOBJ_INTERNAL_ERROR_TEXT(what, code);
}

int roundHalfAway(double value)
{
	return static_cast<int>(std::lround(value));
}

double degrees(double radians)
{
	return radians * 180 / Pi;
}

// Black pixels of every column.
std::vector<int> columnProfile(const CRLEImageData& image)
{
	std::vector<int> changes(static_cast<size_t>(image.Width) + 1, 0);
	const TRunWord* word = image.Runs();
	for (int line = 0; line < image.LineCount; line++, word++) {
		for (; *word != RleLineEnd; word++) {
			changes[static_cast<size_t>(RunStart(*word))]++;
			changes[static_cast<size_t>(RunEnd(*word))]--;
		}
	}
	std::vector<int> profile(static_cast<size_t>(image.Width));
	int count = 0;
	for (int x = 0; x < image.Width; x++) {
		count += changes[static_cast<size_t>(x)];
		profile[static_cast<size_t>(x)] = count;
	}
	return profile;
}

// Scans the columns from one end towards the middle and moves the cut past every stretch of low columns
// that is long, or nearly empty, or touches the cut already.
int findQuietCut(const std::vector<int>& profile, int low, int moduleSize, int from, int to, int step)
{
	const int longStretch = roundHalfAway(1.5 * moduleSize);
	int cut = step > 0 ? from : from + 1;
	int length = 0;
	int total = 0;
	for (int x = from; x != to; x += step) {
		const int count = profile[static_cast<size_t>(x)];
		if (count >= low) {
			length = 0;
			total = 0;
			continue;
		}
		length++;
		total += count;
		const int stretchStart = x - step * (length - 1);
		const bool touchesCut = step > 0 ? stretchStart <= cut : stretchStart >= cut - 1;
		if ((length >= moduleSize && total < moduleSize * moduleSize) || length >= longStretch || touchesCut) {
			cut = step > 0 ? x + 1 : x;
			length = 0;
			total = 0;
		}
	}
	return cut;
}

double distance(const CPoint& a, const CPoint& b)
{
	const double dx = a.x - b.x;
	const double dy = a.y - b.y;
	return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// Cuts the quiet columns at both sides; the columns kept come back. False when nothing was cut.
bool CDatamatrixImagePreparer::TrimQuietColumns(CRLEImageHolder& image, int moduleSize, int& left, int& right)
{
	const int width = image->Width;
	left = 0;
	right = width;
	const std::vector<int> profile = columnProfile(*image);
	int64 middle = 0;
	for (int x = width / 4; x < 3 * width / 4; x++) {
		middle += profile[static_cast<size_t>(x)];
	}
	const int low = roundHalfAway(QuietColumnShare * static_cast<double>(2 * middle / width));
	left = findQuietCut(profile, low, moduleSize, 0, width / 2, 1);
	right = findQuietCut(profile, low, moduleSize, width - 1, width / 2 - 1, -1);
	if (left >= right || image->LineCount == 0) {
		left = 0;
		right = width;
		return false;
	}
	if (left == 0 && right == width) {
		return false;
	}
	image = CRLEImageData::CopyRect(*image, CRect(left, 0, right, image->LineCount));
	return true;
}

// The points of the list whose distance across the edge from the mean is beyond the three-quarter mark
// are dropped: spurs of the clock tracks and noise.
void CDatamatrixImagePreparer::RemoveOutlierPoints(ZObj::CArray<CPoint>& points)
{
	const int n = points.Size();
	if (n == 0) {
		return;
	}
	double mean = 0;
	for (int i = 0; i < n; i++) {
		mean += points[i].x;
	}
	mean /= n;
	std::vector<double> deviations(static_cast<size_t>(n));
	for (int i = 0; i < n; i++) {
		deviations[static_cast<size_t>(i)] = std::fabs(points[i].x - mean);
	}
	std::vector<double> sorted = deviations;
	std::sort(sorted.begin(), sorted.end());
	const double limit = sorted[static_cast<size_t>(3 * n / 4)];
	ZObj::CArray<CPoint> kept;
	for (int i = 0; i < n; i++) {
		if (deviations[static_cast<size_t>(i)] <= limit) {
			kept.Add(points[i]);
		}
	}
	points = std::move(kept);
}

// How badly the points follow one straight edge: the sum of their distances to the fitted line over the
// squared length of the edge. The edge's end points come back.
double CDatamatrixImagePreparer::FitEdge(const ZObj::CArray<CPoint>& points, CPoint& start, CPoint& end)
{
	const int n = points.Size();
	if (n == 0) {
		return NoFit;
	}
	CApproximatingLine line(points, n / 10, n - n / 10 - 1);
	if (line.State == CApproximatingLine::S_Degenerate) {
		return NoFit;
	}
	int first = -1;
	for (int i = 0; i <= n / 10 && first < 0; i++) {
		if (line.DistanceToPoint(points[i]) < 2) {
			first = i;
		}
	}
	int last = -1;
	for (int i = n - 1; i >= n - 1 - n / 10 && last < 0; i--) {
		if (line.DistanceToPoint(points[i]) < 2) {
			last = i;
		}
	}
	if (first < 0 || last < 0) {
		return NoFit;
	}
	start = points[first];
	end = points[last];
	double sum = 0;
	for (int i = first; i < last; i++) {
		sum += line.DistanceToPoint(points[i]);
	}
	return sum / std::max(distance(start, end) * distance(start, end), 0.001);
}

// The same for the points first..last, whose end points are the fitted line's at their lines.
double CDatamatrixImagePreparer::FitEdgeSegment(const ZObj::CArray<CPoint>& points, int first, int last, CPoint& start,
												CPoint& end)
{
	if (last < first) {
		return NoFit;
	}
	CApproximatingLine line(points, first, last);
	if (line.State == CApproximatingLine::S_Degenerate) {
		return NoFit;
	}
	auto columnAt = [&line](int y) {
		if (line.IsSteep) {
			return roundHalfAway(line.K * y + line.B);
		}
		// Constant lines hold the column as their mean.
		if (line.State == CApproximatingLine::S_ZeroSpread) {
			return roundHalfAway(line.B);
		}
		return line.K == 0 ? 0 : roundHalfAway((y - line.B) / line.K);
	};
	start = CPoint(columnAt(points[first].y), points[first].y);
	end = CPoint(columnAt(points[last].y), points[last].y);
	double sum = 0;
	for (int i = first; i < last; i++) {
		sum += line.DistanceToPoint(points[i]);
	}
	const double length = distance(points[first], points[last]);
	return sum / std::max(length * length, 0.001);
}

// The L's corner between a vertical boundary and a horizontal one.
void CDatamatrixImagePreparer::TryCornerHypothesis(const TBoundaryList& vertical, const TBoundaryList& horizontal,
												   double offset, TAngleSearch& search)
{
	ZObj::CArray<CPoint> a;
	ZObj::CArray<CPoint> b;
	a.AddArray(vertical.Points);
	b.AddArray(horizontal.Points);
	RemoveOutlierPoints(a);
	RemoveOutlierPoints(b);
	CPoint startA, endA, startB, endB;
	const double scoreA = FitEdge(a, startA, endA);
	if (scoreA > search.BestScore) {
		return;
	}
	const double scoreB = FitEdge(b, startB, endB);
	if (scoreA + scoreB > search.BestScore) {
		return;
	}
	const double a1 = degrees(std::atan2(endA.x - startA.x, endA.y - startA.y));
	const double a2 = degrees(std::atan2(startB.x - endB.x, endB.y - startB.y));
	if (std::fabs(a1 - a2) > MaxEdgeDisagreement) {
		return;
	}
	// The longer edge measures its direction more precisely: a rectangular symbol's short side would
	// otherwise leave a residual turn that the filler cannot follow.
	const double lengthA = distance(startA, endA);
	const double lengthB = distance(startB, endB);
	double angle = (a1 * lengthA + a2 * lengthB) / std::max(lengthA + lengthB, 1.0) + offset;
	if (angle < 0) {
		angle += 360;
	}
	search.Angle = angle;
	search.BestScore = scoreA + scoreB;
}

// A symbol turned near 45 degrees: one boundary runs along two sides, which meet at its extreme point.
void CDatamatrixImagePreparer::TryFoldedEdgeHypothesis(const TBoundaryList& list, int e, int f, TAngleSearch& search)
{
	const int n = list.Points.Size();
	const int a = list.FirstExtreme;
	const int b = list.LastExtreme;
	if (a > b) {
		preparerError(L"boundary extremes out of order", a);
	}
	if (!(n / 10 < a && b <= 9 * n / 10)) {
		return;
	}
	CPoint start1, end1, start2, end2;
	const double score1 = FitEdgeSegment(list.Points, 0, a, start1, end1);
	if (score1 > search.BestScore) {
		return;
	}
	const double score2 = FitEdgeSegment(list.Points, b, n - 1, start2, end2);
	if (score1 + score2 > search.BestScore) {
		return;
	}
	const double g1 = degrees(std::atan2(start1.x - end1.x, start1.y - end1.y));
	const double g2 = degrees(std::atan2(start2.x - end2.x, start2.y - end2.y));
	const double w1 = e == 0 ? g1 - 90 : g1 + 180;
	const double w2 = e == 0 ? g2 + 180 : g2 - 90;
	if (std::fabs(w1 - w2) > MaxEdgeDisagreement) {
		return;
	}
	const double mean = (w1 + w2) / 2;
	// Two sides that agree within the limit but point elsewhere are not the corner of a square.
	if (mean < 0 || mean > 90) {
		return;
	}
	double angle = 0;
	if (e == 0) {
		angle = f == 0 ? mean + 270 : 270 - mean;
	} else {
		angle = f == 1 ? 90 - mean : mean + 90;
	}
	if (angle < 0 || angle >= 360) {
		return;
	}
	search.Angle = angle;
	search.BestScore = score1 + score2;
}

// The average step of the boundary from line to line, leaving the ends and jumps of 3 or more aside.
ZObj::rational CDatamatrixImagePreparer::MeasureEdgeSlope(const CRLEImageData& image, bool rightSide)
{
	TBoundaryList left, right;
	CollectBoundaryPoints(image, left, right);
	const ZObj::CArray<CPoint>& points = rightSide ? right.Points : left.Points;
	const int n = points.Size();
	const int first = n / 10;
	const int last = n - 1 - n / 10;
	int sum = 0;
	int count = 0;
	for (int i = first; i < last && n > 0; i++) {
		const int d = points[i + 1].x - points[i].x;
		if (std::abs(d) < 3) {
			sum += d;
			count++;
		}
	}
	if (count == 0) {
		return ZObj::rational(0, 1);
	}
	return ZObj::rational(sum, count);
}

// Shears the image line by line so that its black pixels span the fewest columns, trying shifts of the
// last line around the one the slope asks for.
void CDatamatrixImagePreparer::ShearToNarrowest(CRLEImageHolder& image, const ZObj::rational& slope)
{
	const int height = image->LineCount;
	const int width = image->Width;
	if (height == 0) {
		preparerError(L"shear of an image without lines");
	}
	std::vector<int> starts(static_cast<size_t>(height), INT_MAX);
	std::vector<int> ends(static_cast<size_t>(height), INT_MIN);
	const TRunWord* word = image->Runs();
	for (int y = 0; y < height; y++, word++) {
		if (*word != RleLineEnd) {
			starts[static_cast<size_t>(y)] = RunStart(*word);
		}
		for (; *word != RleLineEnd; word++) {
			ends[static_cast<size_t>(y)] = RunEnd(*word);
		}
	}
	const double expected = static_cast<double>(height) * slope.Numerator() / slope.Denominator();
	const int from = roundHalfAway(expected - width / 5);
	const int to = roundHalfAway(expected + width / 5);
	int best = 0;
	int64 bestWidth = INT64_MAX;
	for (int k = from; k <= to; k++) {
		int64 minStart = INT64_MAX;
		int64 maxEnd = INT64_MIN;
		for (int y = 0; y < height; y++) {
			if (starts[static_cast<size_t>(y)] == INT_MAX) {
				continue;
			}
			const int shift = -RoundHalfUp(static_cast<int64>(y) * k, height);
			minStart = std::min<int64>(minStart, starts[static_cast<size_t>(y)] + shift);
			maxEnd = std::max<int64>(maxEnd, ends[static_cast<size_t>(y)] + shift);
		}
		const int64 spanned = maxEnd - minStart;
		if (spanned < bestWidth || (spanned == bestWidth && std::abs(k) < std::abs(best))) {
			bestWidth = spanned;
			best = k;
		}
	}
	int offset = 0;
	CRLEImageData::ShearLines(image, best, height, offset);
}

void CollectBoundaryPoints(const CRLEImageData& image, TBoundaryList& left, TBoundaryList& right)
{
	left = TBoundaryList();
	right = TBoundaryList();
	int minStart = INT_MAX;
	int maxEnd = INT_MIN;
	const TRunWord* word = image.Runs();
	for (int y = 0; y < image.LineCount; y++, word++) {
		if (*word == RleLineEnd) {
			continue;
		}
		const int start = RunStart(*word);
		int end = start;
		for (; *word != RleLineEnd; word++) {
			end = RunEnd(*word);
		}
		if (start < minStart) {
			minStart = start;
			left.FirstExtreme = left.Points.Size();
		}
		if (start == minStart) {
			left.LastExtreme = left.Points.Size();
		}
		if (end > maxEnd) {
			maxEnd = end;
			right.FirstExtreme = right.Points.Size();
		}
		if (end == maxEnd) {
			right.LastExtreme = right.Points.Size();
		}
		left.Points.Add(CPoint(start, y));
		right.Points.Add(CPoint(end, y));
	}
}

CDatamatrixImagePreparer::CDatamatrixImagePreparer(const CRLEImageHolder* sourceImage, int orientationMask,
												   int resolution)
	: CBarcodeImagePreparer(sourceImage, orientationMask, resolution, 7), initialModuleSize(-1)
{
	if (sourceImage != nullptr && !sourceImage->IsNull()) {
		const int typical = Barcode2D::GetTypicalRunLength(**sourceImage);
		initialModuleSize = std::min(std::max(typical, 1), (*sourceImage)->Width / 10);
	}
}

bool CDatamatrixImagePreparer::TrimToSymbol(CRLEImageHolder& image, int moduleSize, CRect& rect)
{
	int left = 0, right = 0, top = 0, bottom = 0;
	const bool columnsCut = TrimQuietColumns(image, moduleSize, left, right);
	CRLEImageHolder transposed = CRLEImageData::Transpose(*image);
	const bool linesCut = TrimQuietColumns(transposed, moduleSize, top, bottom);
	image = CRLEImageData::Transpose(*transposed);
	rect = CRect(left, top, right, bottom);
	return columnsCut || linesCut;
}

double CDatamatrixImagePreparer::EstimateFinderAngle(const CRLEImageData& image)
{
	// Left and right boundaries of the lines; top and bottom ones from the columns.
	TBoundaryList left, right, top, bottom;
	CollectBoundaryPoints(image, left, right);
	const CRLEImageHolder transposed = CRLEImageData::Transpose(image);
	CollectBoundaryPoints(*transposed, top, bottom);

	TAngleSearch search;
	TryCornerHypothesis(left, bottom, 0, search);
	TryCornerHypothesis(right, bottom, 90, search);
	TryCornerHypothesis(left, top, 270, search);
	TryCornerHypothesis(right, top, 180, search);
	TryFoldedEdgeHypothesis(left, 0, 0, search);
	TryFoldedEdgeHypothesis(bottom, 1, 1, search);
	TryFoldedEdgeHypothesis(top, 0, 1, search);
	TryFoldedEdgeHypothesis(right, 1, 0, search);
	return search.Angle;
}

int CDatamatrixImagePreparer::EstimateModuleSizeFromRuns(const CRLEImageData& image, int typicalRun)
{
	const TRunWord* word = image.Runs();
	int y = 0;
	while (y < image.LineCount && *word == RleLineEnd) {
		word++;
		y++;
	}
	const int lines = std::min(std::max(typicalRun / 2, 2), image.LineCount - y);
	std::vector<int> lengths;
	for (int i = 0; i < lines; i++, word++) {
		for (; *word != RleLineEnd; word++) {
			lengths.push_back(RunEnd(*word) - RunStart(*word));
		}
	}
	if (lengths.empty()) {
		preparerError(L"no runs to measure the module size on");
	}
	std::sort(lengths.begin(), lengths.end());
	return lengths[2 * lengths.size() / 3];
}

bool CDatamatrixImagePreparer::FindOrientation(CRLEImageHolder& image, int& orientation, bool& inverted)
{
	inverted = false;
	const int moduleSize = std::max(roundHalfAway(initialModuleSize), 1);
	CRLEImageHolder trimmed = image;
	CRect rect;
	if (!TrimToSymbol(trimmed, moduleSize, rect) || trimmed.IsNull()) {
		return false;
	}
	const double angle = EstimateFinderAngle(*trimmed);
	const int quarter = static_cast<int>(std::floor((angle + 45) / 90));
	static const int codes[] = {1, 4, 2, 3, 1};
	if (quarter < 0 || quarter > 4) {
		preparerError(L"finder angle outside the circle", quarter);
	}
	orientation = codes[quarter];
	RotateRleImage(image, angle);
	return !image.IsNull();
}

bool CDatamatrixImagePreparer::FindSymbolRect(CRLEImageHolder& image, int, CRect& rect)
{
	const int moduleSize = std::max(roundHalfAway(initialModuleSize), 1);
	CRLEImageHolder trimmed = image;
	if (!TrimToSymbol(trimmed, moduleSize, rect)) {
		// The turn crops the image to its black content: a symbol that fills it has nothing to cut.
		rect = CRect(0, 0, image->Width, image->LineCount);
	}
	return !rect.IsEmpty();
}

ZObj::CUnicodeString CDatamatrixImagePreparer::GetClassName() const
{
	return ZObj::CUnicodeString(L"DataMatrixImagePreparer");
}

int CDatamatrixImagePreparer::GetModuleSize() const
{
	const CRLEImageHolder symbol = CRLEImageData::CopyRect(*WorkImage, SymbolRect);
	if (symbol.IsNull()) {
		return INT_MAX;
	}
	return EstimateModuleSizeFromRuns(*symbol, Barcode2D::GetTypicalRunLength(*symbol));
}

CRLEImageHolder CDatamatrixImagePreparer::MakeDeskewedSymbolImage() const
{
	// The bottom finder edge is the right boundary of the transposed symbol.
	CRLEImageHolder transposed = CRLEImageData::Transpose(*CRLEImageData::CopyRect(*WorkImage, SymbolRect));
	ZObj::rational slope = MeasureEdgeSlope(*transposed, true);
	if (-slope.Denominator() <= slope.Numerator() && slope.Numerator() <= slope.Denominator()) {
		ShearToNarrowest(transposed, slope);
	}
	CRLEImageHolder symbol = CRLEImageData::Transpose(*transposed);
	slope = MeasureEdgeSlope(*symbol, false);
	if (-slope.Denominator() <= slope.Numerator() && slope.Numerator() <= slope.Denominator()) {
		ShearToNarrowest(symbol, slope);
	}
	// The shears leave white wedges at the sides; the clock tracks must start the image for the filler.
	int top = 0;
	int left = 0;
	CRLEImageData::TrimToContent(symbol, top, left);
	return symbol;
}

} // namespace Barcodes_PAVO4
