#pragma once
// Measuring and undoing the skew of a run-length page without rendering it.
//
// The measurement cuts the page into vertical stripes, counts the black runs of every line per stripe and
// finds by how many lines the count pattern of each stripe is displaced against its right neighbour; the
// mean displacement per stripe width is the skew slope. It declines when too few stripes carry text, too
// few agree or the displacements scatter.
//
// The shear moves every line sideways by a whole number of pixels growing by one per 1/slope lines, and
// places each change of displacement on a nearby line where the fewest runs are cut.

#include <Lectra/PavoRecords.h>
#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/FastArray.h>
#include <ZObj/Rational.h>

namespace PAVO4 {

typedef ZObj::CFastArray<int, 32> CStepRows;

// Shears `image` (and the compact 8-bit `grey`, rows exactly ImageWidth bytes, when it has pixels) by
// `slope` (numerator at most the denominator). Returns false, changing nothing, when the result would be
// wider than 32511 pixels; true otherwise (also when there is nothing to do). `steps` receives the step
// lines used.
bool ShearRleImage(CStepRows& steps, CRleImage& image, CZeltImage* grey, const ZObj::rational& slope);
// Plain step lines of the slope, then moved to their cheapest nearby lines.
void ComputeStepLines(CStepRows& steps, const CRleImage& image, const ZObj::rational& slope);
void PlaceStepsSafely(CStepRows& steps, const CRleImage& image);
// The line of the window [nominal - before, nominal + after] whose neighbouring lines hold the fewest run
// entries, lines below the nominal one weighing more; the uppermost among equals.
int FindCheapestCut(const ZObj::CArray<const TRleRun*>& starts, int nominal, int before, int after);
// Moves line i by count - (steps <= i) when `positive`, by (steps <= i) otherwise. False when too wide.
bool ShiftLines(const CStepRows& steps, CRleImage& image, CZeltImage* grey, bool positive);
// The same displacements applied to the rows of a compact grey image (vacated pixels 128).
void ShiftGreyRows(const CStepRows& steps, CZeltImage& grey, bool positive);
// The same displacements applied to the columns of a compact grey image, each column moving down: what
// ShiftGreyRows does to the transposed image, without transposing.
void ShiftGreyColumns(const CStepRows& steps, CZeltImage& grey, bool positive);

// Widest run-length image a shear may produce.
const int MaxShearedWidth = 32511;

// One displacement estimate (x lines, weight w) and the sums over a group of them.
struct CShiftMoments {
	double SumWX = 0;
	double SumWX2 = 0;
	double SumW = 0;
	ZObj::CFastArray<double, 32> Pairs; // x, w, x, w, ...

	void Add(double x, double w);
	void AddAll(const CShiftMoments& other);
	int Count() const { return Pairs.Size() / 2; }
	double Mean() const { return SumW > 0 ? SumWX / SumW : 0.0; }
};

class CSafeHorizontalSkewCorrector {
public:
	static const int MaxStripes = 100;
	static const int MaxShiftLimit = 30;

	// Resolution at least 1; a stripe width of 0 raises the division-by-zero check.
	CSafeHorizontalSkewCorrector(const CRleImage& page, int resolution);

	void AddLines();
	// The slope (numerator / 2000) when the estimate is acceptable or `force`; false leaves `slope`.
	bool GetSkew(ZObj::rational& slope, bool force);
	// Mean slope, variance (in slope units) and the number of estimates behind them.
	void CalculateShift(double& mean, double& variance, int& count);

	int StripeWidth() const { return stripeWidth; }
	int StripeCount() const { return stripeCount; }
	int MaxShift() const { return maxShift; }
	int Width() const { return width; }

	// Exposed for the tests of the minimum search: the table entry of displacement s for pair j.
	long long& Difference(int s, int j) { return differences[maxShift + s][j]; }
	int& StripeTotal(int j) { return totals[j]; }
	bool FindShiftMinimum(int pair, int start, double& x, double& w) const;

private:
	const CRleImage& page;
	int width;
	int lineCount;
	int stripeWidth;
	int stripeCount;
	int maxShift;
	int profiles[MaxShiftLimit + 1][MaxStripes];
	long long differences[2 * MaxShiftLimit + 1][MaxStripes - 1];
	int totals[MaxStripes];

	void addLine(const TRleRun* runs);
	int populatedStripes() const;
	void collectShiftMinima(CShiftMoments& positive, CShiftMoments& negative) const;
};

} // namespace PAVO4
