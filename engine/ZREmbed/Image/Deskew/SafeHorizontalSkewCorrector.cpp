#include "SafeHorizontalSkewCorrector.h"

#include <ZObj/Exceptions.h>

#include <cstring>

namespace PAVO4 {

namespace {

// Grey value of pixels uncovered by a row shift.
const unsigned char VacatedGrey = 128;

int roundHalfUp(int a, int b)
{
	return (a + b / 2) / b;
}

int ceilDivide(int a, int b)
{
	return (a + b - 1) / b;
}

// Displacement of line i: `positive` moves the first line by count and the last by 0.
int displacementOf(const CStepRows& steps, int line, int& nextStep, int& passed, bool positive)
{
	while (nextStep < steps.Size() && steps[nextStep] <= line) {
		nextStep++;
		passed++;
	}
	return positive ? steps.Size() - passed : passed;
}

} // namespace

// --- Shear ---------------------------------------------------------------------------------------------

bool ShearRleImage(CStepRows& steps, CRleImage& image, CZeltImage* grey, const ZObj::rational& slope)
{
	steps.SetSize(0);
	if (slope.Numerator() == 0 || image.IsNull() || image.Height() == 0) {
		return true;
	}
	ComputeStepLines(steps, image, slope);
	return ShiftLines(steps, image, grey, slope.Numerator() > 0);
}

void ComputeStepLines(CStepRows& steps, const CRleImage& image, const ZObj::rational& slope)
{
	const long long n = slope.Numerator();
	const long long d = slope.Denominator();
	ZOBJ_ASSERT(n <= d);
	steps.SetSize(0);
	const int height = image.Height();
	long long previous = 0;
	for (int i = 0; i < height; i++) {
		const long long p = n * i;
		const long long f = (p + (p <= 0 ? -(d / 2) : d / 2)) / d;
		if (f != previous) {
			steps.Add(i);
		}
		previous = f;
	}
	PlaceStepsSafely(steps, image);
}

void PlaceStepsSafely(CStepRows& steps, const CRleImage& image)
{
	if (steps.Size() == 0) {
		return;
	}
	const int height = image.Height();
	ZOBJ_ASSERT(height >= 1);
	ZObj::CArray<const TRleRun*> starts;
	CollectRleLineStarts(image, starts);
	CStepRows placed;
	placed.SetSize(steps.Size());
	for (int k = 0; k < steps.Size(); k++) {
		const int c = steps[k];
		const int p = k > 0 ? steps[k - 1] : 0;
		const int q = k + 1 < steps.Size() ? steps[k + 1] : height;
		ZOBJ_ASSERT(c > p && q > c);
		const int before = (c - p) / 4;
		const int after = (q - c) / 4;
		ZOBJ_ASSERT(c + after < height);
		placed[k] = FindCheapestCut(starts, c, before, after);
	}
	for (int k = 0; k < steps.Size(); k++) {
		steps[k] = placed[k];
	}
}

int FindCheapestCut(const ZObj::CArray<const TRleRun*>& starts, int nominal, int before, int after)
{
	ZOBJ_ASSERT(before >= 0 && after >= 0);
	if (before == 0 && after == 0) {
		return nominal;
	}
	// Cost (1 + (i - nominal) / W) * entries = (W + i - nominal) * entries / W; W is common to the window.
	const long long window = before + after;
	auto entries = [&starts](int line) { return static_cast<long long>(starts[line + 1] - starts[line]); };
	int best = nominal - before;
	long long bestCost = -1;
	for (int i = nominal - before; i <= nominal + after; i++) {
		const long long cut = (i >= 1 ? entries(i - 1) : 0) + entries(i);
		const long long cost = (window + i - nominal) * cut;
		if (bestCost < 0 || cost < bestCost) {
			best = i;
			bestCost = cost;
		}
	}
	return best;
}

bool ShiftLines(const CStepRows& steps, CRleImage& image, CZeltImage* grey, bool positive)
{
	const int count = steps.Size();
	if (count == 0) {
		return true;
	}
	if (static_cast<long long>(image.Width()) + count > MaxShearedWidth) {
		return false;
	}
	CRleImageBody* body = image.MakePrivate();
	body->Width += count;
	TRleRun* run = body->Rows();
	int nextStep = 0;
	int passed = 0;
	for (int line = 0; line < body->Height; line++) {
		const int s = displacementOf(steps, line, nextStep, passed, positive);
		for (; !IsRleTerminator(*run); run++) {
			run->Start = static_cast<int16_t>(run->Start + s);
			run->End = static_cast<int16_t>(run->End + s);
		}
		run++;
	}
	if (grey != nullptr && grey->Image != nullptr) {
		ShiftGreyRows(steps, *grey, positive);
	}
	return true;
}

void ShiftGreyRows(const CStepRows& steps, CZeltImage& grey, bool positive)
{
	ZOBJ_ASSERT(grey.BitsPerPixel == 8);
	int nextStep = 0;
	int passed = 0;
	for (int line = 0; line < grey.ImageHeight; line++) {
		const int s = displacementOf(steps, line, nextStep, passed, positive);
		unsigned char* row = static_cast<unsigned char*>(grey.Image) + static_cast<long long>(line) * grey.ImageWidth;
		// Displacements are never negative: the row moves right as a block.
		const int n = grey.ImageWidth;
		const int shift = s < n ? s : n;
		if (shift > 0) {
			std::memmove(row + shift, row, static_cast<size_t>(n - shift));
			std::memset(row, VacatedGrey, static_cast<size_t>(shift));
		}
	}
}

void ShiftGreyColumns(const CStepRows& steps, CZeltImage& grey, bool positive)
{
	ZOBJ_ASSERT(grey.BitsPerPixel == 8);
	const int width = grey.ImageWidth;
	const int height = grey.ImageHeight;
	unsigned char* pixels = static_cast<unsigned char*>(grey.Image);
	// Columns between two steps move together: each such span is copied a row at a time, from the bottom
	// up so that every source row is read before it is overwritten (displacements are never negative).
	int nextStep = 0;
	int passed = 0;
	int x0 = 0;
	while (x0 < width) {
		const int s = displacementOf(steps, x0, nextStep, passed, positive);
		const int x1 = nextStep < steps.Size() && steps[nextStep] < width ? steps[nextStep] : width;
		if (s != 0) {
			const size_t span = static_cast<size_t>(x1 - x0);
			for (int y = height - 1; y >= 0; y--) {
				unsigned char* target = pixels + static_cast<long long>(y) * width + x0;
				if (y - s >= 0) {
					std::memcpy(target, pixels + static_cast<long long>(y - s) * width + x0, span);
				} else {
					std::memset(target, VacatedGrey, span);
				}
			}
		}
		x0 = x1;
	}
}

// --- Stripe run-count estimate ---------------------------------------------------------------------------

void CShiftMoments::Add(double x, double w)
{
	SumWX += w * x;
	SumWX2 += w * x * x;
	SumW += w;
	Pairs.Add(x);
	Pairs.Add(w);
}

void CShiftMoments::AddAll(const CShiftMoments& other)
{
	SumWX += other.SumWX;
	SumWX2 += other.SumWX2;
	SumW += other.SumW;
	for (int i = 0; i < other.Pairs.Size(); i++) {
		Pairs.Add(other.Pairs[i]);
	}
}

CSafeHorizontalSkewCorrector::CSafeHorizontalSkewCorrector(const CRleImage& page_, int resolution)
	: page(page_), lineCount(0)
{
	ZOBJ_ASSERT(resolution >= 1);
	const int pageWidth = page.IsNull() ? 0 : page.Width();
	const int pageHeight = page.IsNull() ? 0 : page.Height();
	const int minimumWidth = ceilDivide(resolution, 6);
	width = pageWidth > minimumWidth ? pageWidth : minimumWidth;
	long long candidate = static_cast<long long>(width) * pageHeight / resolution / 200 + 1;
	if (candidate > resolution) {
		candidate = resolution;
	}
	const int minimumStripe = roundHalfUp(resolution, 6);
	if (candidate < minimumStripe) {
		candidate = minimumStripe;
	}
	if (candidate == 0) {
		ZObj::GenerateCheck(ZObj::MsgDivideZero());
	}
	int stripes = ceilDivide(width, static_cast<int>(candidate));
	stripes = stripes < 3 ? 3 : (stripes > MaxStripes ? MaxStripes : stripes);
	stripeCount = stripes;
	stripeWidth = width / stripeCount;
	const int shift = roundHalfUp(stripeWidth, 5);
	maxShift = shift < MaxShiftLimit ? shift : MaxShiftLimit;
	std::memset(profiles, 0, sizeof(profiles));
	std::memset(differences, 0, sizeof(differences));
	std::memset(totals, 0, sizeof(totals));
}

void CSafeHorizontalSkewCorrector::AddLines()
{
	if (stripeWidth <= 0 || page.IsNull()) {
		return;
	}
	const int height = page.Height();
	int first = 0;
	int last = height - 1;
	if (!(4LL * height < page.Width())) {
		first = height / 5;
		last = height - height / 5 - 1;
	}
	const TRleRun* row = page.Rows();
	for (int y = 0; y < first && y < height; y++) {
		row = RleNextRow(row);
	}
	for (int y = first; y <= last; y++) {
		addLine(row);
		row = RleNextRow(row);
	}
}

void CSafeHorizontalSkewCorrector::addLine(const TRleRun* runs)
{
	const int n = stripeCount;
	const int s = stripeWidth;
	int* profile = profiles[lineCount % (maxShift + 1)];
	std::memset(profile, 0, sizeof(int) * n);
	int boundary = s;
	int j = 0;
	const TRleRun* run = runs;
	while (!IsRleTerminator(*run) && j < n) {
		const int start = run->Start;
		const int end = run->End;
		if (end <= boundary) {
			if (end - start > 1) {
				profile[j]++;
			}
			run++;
		} else if (start < boundary) {
			if (boundary - start > 1) {
				profile[j]++;
			}
			if (end - boundary > 1 && j + 1 < n) {
				profile[j + 1]++;
			}
			run++;
			j++;
			boundary += s;
		} else {
			j++;
			boundary += s;
		}
	}
	for (int k = 0; k < n; k++) {
		totals[k] += profile[k];
	}
	const int reach = lineCount < maxShift ? lineCount : maxShift;
	for (int k = 0; k + 1 < n; k++) {
		const int d = profile[k] - profile[k + 1];
		differences[maxShift][k] += d < 0 ? -d : d;
	}
	for (int shift = 1; shift <= reach; shift++) {
		const int* earlier = profiles[(lineCount - shift) % (maxShift + 1)];
		for (int k = 0; k + 1 < n; k++) {
			const int down = profile[k] - earlier[k + 1];
			const int up = earlier[k] - profile[k + 1];
			differences[maxShift - shift][k] += down < 0 ? -down : down;
			differences[maxShift + shift][k] += up < 0 ? -up : up;
		}
	}
	lineCount++;
}

} // namespace PAVO4
