#include "RobertsFilter.h"
#include "SkewAngleFinder.h"

#include <ZObj/Exceptions.h>

#include <cmath>
#include <cstring>

namespace PAVO4 {

namespace {

const double DegreesPerRadian = 57.29577951308232;
// The page is halved until its resolution falls below this.
const int WorkingResolutionLimit = 192;
const int LinesPerStripe = 8;
const int TrialAngleCount = 11;
const double TrialAngleRange = 25.0;
// Content bands and edge images need more pixel variance than this.
const double MinimumVariance = 10.0;
const double MaxRobustVariance = 4.0;

int roundHalfAway(double value)
{
	return static_cast<int>(value >= 0 ? value + 0.5 : value - 0.5);
}

int minimumSize(int resolution)
{
	const int rounded = (resolution + 7) / 8 * 8;
	return rounded > 96 ? rounded : 96;
}

// Sums of 255 and 65025 per black pixel of one line.
void lineSums(const TRleRun* run, double& sum, double& sumOfSquares)
{
	long long black = 0;
	for (; !IsRleTerminator(*run); run++) {
		black += run->End - run->Start;
	}
	sum = black * 255.0;
	sumOfSquares = black * 65025.0;
}

} // namespace

// --- Stripe profiles -------------------------------------------------------------------------------------

void CStripesProfiles::Init(int count, int profileLength, const unsigned char* profileValues,
							ZObj::CArray<int>& shiftValues)
{
	ZOBJ_ASSERT(count >= 1 && profileLength >= 1 && profileValues != nullptr);
	ZOBJ_ASSERT(shiftValues.Size() == count);
	stripeCount = count;
	length = profileLength;
	profiles = profileValues;
	shiftValues.MoveTo(shifts);
	initialised = true;
}

const unsigned char* CStripesProfiles::GetProfile(int stripe) const
{
	ZOBJ_ASSERT(initialised && stripe >= 0 && stripe < stripeCount);
	return profiles + static_cast<long long>(stripe) * length;
}

int CStripesProfiles::GetShift(int stripe) const
{
	ZOBJ_ASSERT(initialised && stripe >= 0 && stripe < stripeCount);
	return shifts[stripe];
}

const int* CStripesProfiles::ShiftsFrom(int stripe) const
{
	ZOBJ_ASSERT(initialised && stripe >= 0 && stripe < stripeCount);
	return shifts.GetPtr() + stripe;
}

// --- Finder ------------------------------------------------------------------------------------------

CSkewAngleFinder::CSkewAngleFinder(const CRleImage& page_, int resolution_, int mode_)
	: page(page_), resolution(resolution_), mode(mode_), workingResolution(0), contrast(-1.0),
	  resultFromTurnedImage(true)
{
	ZOBJ_ASSERT((mode & 3) != 0);
	const int width = page.IsNull() ? 0 : page.Width();
	const double fromWidth = width > 0 ? 4.0 / width * DegreesPerRadian : 0.2;
	minAngle = fromWidth < 0.2 ? fromWidth : 0.2;
}

void CSkewAngleFinder::ComputeLineShifts(double angle, int n, int* shifts)
{
	ZOBJ_ASSERT(std::fabs(angle) <= 85.0);
	const long long t = TangentQ15(angle);
	const int base = std::abs(RoundQ15((1LL - n) * t));
	for (int u = 0; u < n; u++) {
		shifts[u] = RoundQ15((2LL * u + 1 - n) * t) + base;
	}
}

bool CSkewAngleFinder::CheckImageSize(int width, int height, int r)
{
	const int size = minimumSize(r);
	return width >= size && height >= size;
}

bool CSkewAngleFinder::FindContentRange(const CRleImage& image, int& first, int& last)
{
	const int h = image.Height();
	ZOBJ_ASSERT(h >= 8);
	const int nb = h / 8;
	const int off = (h - 8 * nb) / 2;
	const double pixels = 8.0 * image.Width();
	ZObj::CArray<const TRleRun*> starts;
	CollectRleLineStarts(image, starts);
	auto variance = [&](int band) {
		double sum = 0;
		double squares = 0;
		for (int y = off + 8 * band; y < off + 8 * band + 8; y++) {
			double s = 0;
			double q = 0;
			lineSums(starts[y], s, q);
			sum += s;
			squares += q;
		}
		const double mean = sum / pixels;
		const double v = squares / pixels - mean * mean;
		return v > 0 ? v : 0.0;
	};
	int f = -1;
	for (int b = 0; b < nb && f < 0; b++) {
		if (variance(b) > MinimumVariance) {
			f = b;
		}
	}
	if (f < 0) {
		first = h;
		last = -1;
		return true;
	}
	int l = nb - 1;
	while (l > f && !(variance(l) > MinimumVariance)) {
		l--;
	}
	first = off + 8 * f;
	last = off + 8 * l + 8;
	ZOBJ_ASSERT(first < last);
	return f > 0 || l < nb - 1;
}

bool CSkewAngleFinder::PrepareWorkingImages()
{
	CRleImage image = page;
	int r = resolution;
	if (image.IsNull() || image.Height() == 0) {
		return false;
	}
	while (r >= WorkingResolutionLimit) {
		image = image.DownscaleByTwo();
		r /= 2;
		if (image.IsNull() || image.Height() == 0) {
			return false;
		}
	}
	if (!CheckImageSize(image.Width(), image.Height(), r)) {
		return false;
	}
	CRobertsFilter filter(image);
	filter.Apply();
	edgeImage = BitImageToRle(filter.Bits());
	// Turned as bits: a quarter turn of the dense outlines costs far less there than on their runs.
	{
		CBitImage turnedBits(filter.Bits().Width(), filter.Bits().Height());
		TurnBitImageRight(filter.Bits(), turnedBits);
		turnedEdgeImage = BitImageToRle(turnedBits);
	}
	const int height = edgeImage.Height();
	int top = 0;
	int bottom = 0;
	int left = 0;
	int right = 0;
	const bool rowMargin = FindContentRange(edgeImage, top, bottom);
	const bool columnMargin = FindContentRange(turnedEdgeImage, left, right);
	if (bottom <= top || right <= left) {
		return false;
	}
	if (!CheckImageSize(right - left, bottom - top, r)) {
		return false;
	}
	if (rowMargin || columnMargin) {
		edgeImage = edgeImage.CropToRect(ZObj::CRect(left, top, right, bottom));
		turnedEdgeImage = turnedEdgeImage.CropToRect(ZObj::CRect(height - bottom, left, height - top, right));
	}
	workingResolution = r;
	return true;
}

void CSkewAngleFinder::FindSkew()
{
	angles.SetSize(0);
	weights.SetSize(0);
	if (!PrepareWorkingImages()) {
		return;
	}
	// Pixel variance of the edge image.
	{
		double sum = 0;
		double squares = 0;
		const TRleRun* row = edgeImage.Rows();
		const double width = edgeImage.Width();
		for (int y = 0; y < edgeImage.Height(); y++) {
			double s = 0;
			double q = 0;
			lineSums(row, s, q);
			sum += s / width;
			squares += q / width;
			row = RleNextRow(row);
		}
		const double mean = sum / edgeImage.Height();
		const double v = squares / edgeImage.Height() - mean * mean;
		contrast = v > 0 ? v : 0.0;
	}
	if (contrast <= MinimumVariance) {
		return;
	}
	ZObj::CArray<double> anglesA;
	ZObj::CArray<double> weightsA;
	ZObj::CArray<double> anglesB;
	ZObj::CArray<double> weightsB;
	if ((mode & 2) != 0) {
		FindAngles(edgeImage, anglesA, weightsA);
	}
	if ((mode & 1) != 0) {
		FindAngles(turnedEdgeImage, anglesB, weightsB);
	}
	auto largest = [](const ZObj::CArray<double>& w) {
		double m = -1.0;
		for (int i = 0; i < w.Size(); i++) {
			ZOBJ_ASSERT(w[i] > 0);
			m = w[i] > m ? w[i] : m;
		}
		return m;
	};
	if (largest(weightsA) <= largest(weightsB)) {
		anglesB.CopyTo(angles);
		weightsB.CopyTo(weights);
		resultFromTurnedImage = true;
	} else {
		anglesA.CopyTo(angles);
		weightsA.CopyTo(weights);
		resultFromTurnedImage = false;
	}
	if (angles.Size() == 1 && std::fabs(angles[0]) < minAngle) {
		angles[0] = 0;
	}
}

void CSkewAngleFinder::FindAngles(const CRleImage& image, ZObj::CArray<double>& outAngles,
								  ZObj::CArray<double>& outWeights)
{
	outAngles.SetSize(0);
	outWeights.SetSize(0);
	const int h = image.Height();
	const int w = image.Width();
	const int r = workingResolution;
	ZOBJ_ASSERT(h >= 8);
	const int nb = h / 8;
	const int off = (h - 8 * nb) / 2;
	const int n = 8 * nb;
	// Band length.
	const int size = minimumSize(r);
	int kPrime = roundHalfAway(1.5 * r);
	kPrime = kPrime > size ? kPrime : size;
	const int f = h / 8 * 8;
	const int bands = f / kPrime;
	const int bandLength = bands > 0 ? (f / bands + 7) / 8 * 8 : size;
	// Band analyzers over overlapping bands of stripes.
	const int k = bandLength / 8;
	ZOBJ_ASSERT(bandLength % 8 == 0 && bandLength >= 16);
	if (nb < k) {
		return;
	}
	ZObj::CArray<const TRleRun*> starts;
	CollectRleLineStarts(image, starts);
	// The line shifts of every trial angle over the whole image place each band's stripes in the image's
	// common frame.
	ZObj::CArray<int> shifts;
	shifts.SetSize(TrialAngleCount * n);
	for (int a = 0; a < TrialAngleCount; a++) {
		const double angle = (a - 5) * TrialAngleRange / 5.0;
		ComputeLineShifts(angle, n, shifts.GetPtr() + static_cast<long long>(a) * n);
	}
	const int m = (nb + k - 1) / k;
	const int count = 2 * m - 1;
	const double step = count > 1 ? static_cast<double>(nb - k) / (2 * m - 2) : 0.0;
	ZObj::CArray<double> bandAngles;
	ZObj::CArray<double> bandWeights;
	CBandSkewAnalyzer analyzer;
	// One line's black pixels as bytes of 1.
	ZObj::CArray<unsigned char> linePixels;
	linePixels.SetSize(w);
	for (int i = 0; i < count; i++) {
		const int start = i == count - 1 ? nb - k : roundHalfAway(i * step);
		ZOBJ_ASSERT(start + k <= nb);
		// The band's stripes of every trial angle are built into one buffer that every band reuses. A
		// stripe's row spans only the columns the band's lines reach: its profile beyond them would be zeros,
		// which add nothing to a band's sums.
		int lowest[TrialAngleCount];
		int lengths[TrialAngleCount];
		long long offsets[TrialAngleCount + 1];
		offsets[0] = 0;
		for (int a = 0; a < TrialAngleCount; a++) {
			const int* lineShifts = shifts.GetPtr() + static_cast<long long>(a) * n + 8 * start;
			int lo = lineShifts[0];
			int hi = lineShifts[0];
			for (int u = 1; u < 8 * k; u++) {
				lo = lineShifts[u] < lo ? lineShifts[u] : lo;
				hi = lineShifts[u] > hi ? lineShifts[u] : hi;
			}
			lowest[a] = lo;
			lengths[a] = hi - lo + w;
			offsets[a + 1] = offsets[a] + static_cast<long long>(k) * lengths[a];
		}
		if (offsets[TrialAngleCount] > 0x7FFFFFFF) {
			ZObj::ThrowMemoryException();
		}
		const int used = static_cast<int>(offsets[TrialAngleCount]);
		if (bandValues.Size() < used) {
			bandValues.SetSize(used);
		}
		std::memset(bandValues.GetPtr(), 0, static_cast<std::size_t>(used));
		// Each line is spread into a byte per pixel once and added to its row of every trial angle whole: the
		// image's runs are short, and eleven walks over them cost more than eleven vector additions.
		unsigned char* pixels = linePixels.GetPtr();
		for (int u = 0; u < 8 * k; u++) {
			int from = w;
			int to = 0;
			for (const TRleRun* run = starts[off + 8 * start + u]; !IsRleTerminator(*run); run++) {
				from = run->Start < from ? run->Start : from;
				to = run->End;
				for (int x = run->Start; x < run->End; x++) {
					pixels[x] = 1;
				}
			}
			if (to <= from) {
				continue;
			}
			for (int a = 0; a < TrialAngleCount; a++) {
				const int shift = shifts[static_cast<long long>(a) * n + 8 * start + u] - lowest[a];
				unsigned char* row =
					bandValues.GetPtr() + offsets[a] + static_cast<long long>(u / 8) * lengths[a] + shift;
				for (int x = from; x < to; x++) {
					row[x] += pixels[x];
				}
			}
			std::memset(pixels + from, 0, static_cast<std::size_t>(to - from));
		}
		CStripesProfiles profiles[TrialAngleCount];
		ZObj::CArray<const unsigned char*> rows;
		ZObj::CArray<const int*> stripeShifts;
		ZObj::CArray<int> profileLengths;
		for (int a = 0; a < TrialAngleCount; a++) {
			const int l = lengths[a];
			const int* lineShifts = shifts.GetPtr() + static_cast<long long>(a) * n + 8 * start;
			unsigned char* angleValues = bandValues.GetPtr() + offsets[a];
			ZObj::CArray<int> bandShifts;
			bandShifts.SetSize(k);
			for (int j = 0; j < k; j++) {
				bandShifts[j] = lineShifts[8 * j] - lowest[a];
			}
			profiles[a].Init(k, l, angleValues, bandShifts);
			rows.Add(profiles[a].GetProfile(0));
			stripeShifts.Add(profiles[a].ShiftsFrom(0));
			profileLengths.Add(profiles[a].Length());
		}
		analyzer.Init(k, LinesPerStripe, 16 * start - 8 * nb + 1, 8 * nb, w, rows, stripeShifts, profileLengths,
					  contrast);
		double angle = 0;
		double weight = 0;
		if (analyzer.FindSkew(-25.0, 25.0, 21, 11, 21, angle, weight)) {
			ZOBJ_ASSERT(weight > 0);
			bandAngles.Add(angle);
			bandWeights.Add(weight);
		}
	}
	combineBandAngles(bandAngles, bandWeights, count, outAngles, outWeights);
	ZOBJ_ASSERT(outAngles.Size() == outWeights.Size());
	double largest = 0;
	for (int i = 0; i < outWeights.Size(); i++) {
		largest = outWeights[i] > largest ? outWeights[i] : largest;
	}
	for (int i = outAngles.Size() - 1; i >= 0; i--) {
		const bool weak = outAngles.Size() > 1 && outWeights[i] / largest < 0.25;
		if (weak || outWeights[i] < 0.1) {
			outAngles.DeleteAt(i);
			outWeights.DeleteAt(i);
		}
	}
}

void CSkewAngleFinder::combineBandAngles(const ZObj::CArray<double>& bandAngles,
										 const ZObj::CArray<double>& bandWeights, int bands,
										 ZObj::CArray<double>& outAngles, ZObj::CArray<double>& outWeights)
{
	ZOBJ_ASSERT(bands > 0 && bandAngles.Size() == bandWeights.Size());
	ZObj::CArray<double> values;
	ZObj::CArray<double> weightsFound;
	bandAngles.CopyTo(values);
	bandWeights.CopyTo(weightsFound);
	double largest = 0;
	for (int i = 0; i < weightsFound.Size(); i++) {
		largest = weightsFound[i] > largest ? weightsFound[i] : largest;
	}
	for (int i = values.Size() - 1; i >= 0; i--) {
		if (weightsFound[i] < 0.25 * largest) {
			values.DeleteAt(i);
			weightsFound.DeleteAt(i);
		}
	}
	const int n = values.Size();
	if (n == 0) {
		return;
	}
	auto emit = [&](int from, int count) {
		double mean = 0;
		double variance = 0;
		double meanWeight = 0;
		if (RobustMean(values.GetPtr() + from, weightsFound.GetPtr() + from, count, mean, variance, meanWeight) &&
			variance <= MaxRobustVariance) {
			ZOBJ_ASSERT(meanWeight > 0);
			outAngles.Add(mean);
			outWeights.Add(meanWeight / (1 + variance * 3 * 0.25));
		}
	};
	int split = -1;
	double bestCost = 0;
	for (int s = 1; s < n; s++) {
		double mA = 0;
		double qA = 0;
		double mB = 0;
		double qB = 0;
		WeightedMeanAndVariance(values.GetPtr(), weightsFound.GetPtr(), s, mA, qA);
		WeightedMeanAndVariance(values.GetPtr() + s, weightsFound.GetPtr() + s, n - s, mB, qB);
		if (std::fabs(mA - mB) > 1.0 && (split < 0 || qA + qB < bestCost)) {
			split = s;
			bestCost = qA + qB;
		}
	}
	if (split < 0) {
		if (n >= static_cast<int>(bands * 0.3)) {
			emit(0, n);
		}
		return;
	}
	const int q = static_cast<int>(bands * 0.3 * 0.5);
	if (split >= q) {
		emit(0, split);
	}
	if (n - split >= q) {
		emit(split, n - split);
	}
}

void CSkewAngleFinder::WeightedMeanAndVariance(const double* values, const double* w, int count, double& mean,
											   double& variance)
{
	ZOBJ_ASSERT(values != nullptr && w != nullptr && count >= 1);
	double sw = 0;
	double swx = 0;
	for (int i = 0; i < count; i++) {
		ZOBJ_ASSERT(w[i] > 0);
		sw += w[i];
		swx += w[i] * values[i];
	}
	ZOBJ_ASSERT(sw > 0);
	mean = swx / sw;
	double sq = 0;
	for (int i = 0; i < count; i++) {
		sq += w[i] * (values[i] - mean) * (values[i] - mean);
	}
	variance = sq / sw;
}

bool CSkewAngleFinder::RobustMean(const double* values, const double* w, int count, double& mean, double& variance,
								  double& meanWeight)
{
	ZOBJ_ASSERT(values != nullptr && w != nullptr && count >= 1);
	double m = 0;
	double v = 0;
	WeightedMeanAndVariance(values, w, count, m, v);
	ZObj::CArray<double> keptValues;
	ZObj::CArray<double> keptWeights;
	for (int i = 0; i < count; i++) {
		if ((values[i] - m) * (values[i] - m) <= 3 * v) {
			keptValues.Add(values[i]);
			keptWeights.Add(w[i]);
		}
	}
	if (!(keptValues.Size() > static_cast<int>(count * 0.30000000000000004))) {
		return false;
	}
	WeightedMeanAndVariance(keptValues.GetPtr(), keptWeights.GetPtr(), keptValues.Size(), mean, variance);
	double total = 0;
	for (int i = 0; i < keptWeights.Size(); i++) {
		total += keptWeights[i];
	}
	meanWeight = total / keptWeights.Size();
	return true;
}

double CSkewAngleFinder::GetAngle() const
{
	if (angles.Size() == 2) {
		ZOBJ_ASSERT(weights.Size() == 2 && weights[0] > 0 && weights[1] > 0);
		const double small = weights[0] < weights[1] ? weights[0] : weights[1];
		const double large = weights[0] < weights[1] ? weights[1] : weights[0];
		double angle =
			small / large >= 0.75 ? (angles[0] + angles[1]) / 2 : (weights[0] >= weights[1] ? angles[0] : angles[1]);
		if (std::fabs(angle) < minAngle) {
			angle = 0;
		}
		return angle;
	}
	if (angles.Size() == 1) {
		return angles[0];
	}
	return 0;
}

} // namespace PAVO4
