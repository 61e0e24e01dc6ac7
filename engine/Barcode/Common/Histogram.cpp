#include "Histogram.h"

#include <ZObj/Exceptions.h>
#include <ZObj/FastArray.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Barcodes_PAVO4 {

namespace {

[[noreturn]] void histogramError(const wchar_t* what)
{
	ZObj::GenerateInternalError(0, what, L"Barcode/Common/Histogram", __FILE__, __LINE__, 0);
}

} // namespace

int RoundHalfAway(double value)
{
	return static_cast<int>(value > 0 ? value + 0.5 : value - 0.5);
}

CHistogram::CHistogram(int minPosition, int maxPosition) : min(0), max(-1), values(nullptr)
{
	allocate(minPosition, maxPosition);
}

CHistogram::CHistogram(const CHistogram& other) : min(0), max(-1), values(nullptr)
{
	allocate(other.min, other.max);
	std::memcpy(values, other.values, sizeof(int) * static_cast<std::size_t>(max - min + 1));
}

CHistogram& CHistogram::operator=(const CHistogram& other)
{
	if (this != &other) {
		if (other.min != min || other.max != max) {
			allocate(other.min, other.max);
		}
		std::memcpy(values, other.values, sizeof(int) * static_cast<std::size_t>(max - min + 1));
	}
	return *this;
}

CHistogram::~CHistogram()
{
	delete[] values;
}

void CHistogram::allocate(int newMin, int newMax)
{
	if (static_cast<ZObj::int64>(newMax) - newMin + 1 <= 0) {
		histogramError(L"empty histogram range");
	}
	int* fresh = new int[static_cast<std::size_t>(static_cast<ZObj::int64>(newMax) - newMin + 1)]();
	delete[] values;
	values = fresh;
	min = newMin;
	max = newMax;
}

void CHistogram::Reset(int newMin, int newMax)
{
	allocate(newMin, newMax);
}

void CHistogram::Clear()
{
	std::fill(values, values + (max - min + 1), 0);
}

int& CHistogram::operator[](int position)
{
	if (position < min || position > max) {
		histogramError(L"histogram position out of range");
	}
	return values[position - min];
}

bool CHistogram::clip(int& from, int& to) const
{
	from = std::max(from, min);
	to = std::min(to, max);
	return from <= to;
}

void CHistogram::Add(const CHistogram& other)
{
	int from = other.min;
	int to = other.max;
	if (!clip(from, to)) {
		return;
	}
	for (int p = from; p <= to; p++) {
		values[p - min] += other.values[p - other.min];
	}
}

void CHistogram::AddRange(int from, int to, int amount)
{
	if (clip(from, to)) {
		for (int p = from; p <= to; p++) {
			values[p - min] += amount;
		}
	}
}

void CHistogram::Fill(int from, int to, int value)
{
	if (clip(from, to)) {
		std::fill(values + (from - min), values + (to - min) + 1, value);
	}
}

void CHistogram::Accumulate(int from, int to)
{
	if (clip(from, to)) {
		for (int p = from + 1; p <= to; p++) {
			values[p - min] += values[p - 1 - min];
		}
	}
}

void CHistogram::Differentiate(int from, int to)
{
	if (clip(from, to)) {
		for (int p = to; p > from; p--) {
			values[p - min] -= values[p - 1 - min];
		}
	}
}

void CHistogram::MedianFilter3()
{
	const int count = max - min + 1;
	if (count < 3) {
		return;
	}
	int before = values[0];
	for (int i = 1; i < count - 1; i++) {
		const int a = before;
		const int b = values[i];
		const int c = values[i + 1];
		before = b;
		values[i] = std::max(std::min(a, b), std::min(std::max(a, b), c));
	}
}

void CHistogram::SmoothInto(CHistogram& destination, int radius) const
{
	if (destination.min != min || destination.max != max) {
		histogramError(L"smoothing into a histogram of another range");
	}
	for (int p = min; p < max; p++) {
		const int r = std::min(std::min(radius, p - min), max - p);
		ZObj::int64 sum = 0;
		for (int k = -r; k <= r; k++) {
			sum += static_cast<ZObj::int64>(Get(p + k)) << (r - std::abs(k));
		}
		const double weight = 3.0 * (1 << r) - 2;
		destination.values[p - min] = RoundHalfAway(static_cast<double>(sum) / weight);
	}
}

void CHistogram::Smooth121()
{
	const int count = max - min + 1;
	if (count < 2) {
		return;
	}
	int before = values[0];
	values[0] = (3 * values[0] + values[1]) / 4;
	for (int i = 1; i < count - 1; i++) {
		const int current = values[i];
		values[i] = (before + 2 * current + values[i + 1]) / 4;
		before = current;
	}
}

int CHistogram::SumRange(int from, int to) const
{
	if (!clip(from, to)) {
		return 0;
	}
	int sum = 0;
	for (int p = from; p <= to; p++) {
		sum += values[p - min];
	}
	return sum;
}

int CHistogram::SumAbsRange(int from, int to) const
{
	if (!clip(from, to)) {
		return 0;
	}
	int sum = 0;
	for (int p = from; p <= to; p++) {
		sum += std::abs(values[p - min]);
	}
	return sum;
}

double CHistogram::MeanPosition(int from, int to) const
{
	ZObj::int64 count = 0;
	ZObj::int64 first = 0;
	Moments(0, from, to, count, first);
	if (count == 0) {
		return RoundHalfAway((static_cast<double>(from) + to) / 2);
	}
	return static_cast<double>(first) / static_cast<double>(count);
}

int CHistogram::RoundedMeanPosition(int from, int to) const
{
	return RoundHalfAway(MeanPosition(from, to));
}

double CHistogram::PositionVariance(int from, int to) const
{
	ZObj::int64 count = 0;
	ZObj::int64 first = 0;
	ZObj::int64 second = 0;
	Moments(0, from, to, count, first, second);
	if (count == 0) {
		return 0;
	}
	const double mean = static_cast<double>(first) / static_cast<double>(count);
	double variance = static_cast<double>(second) / static_cast<double>(count) - mean * mean;
	if (variance < 0 && variance > -1e-9 * (1 + std::fabs(mean * mean))) {
		variance = 0; // rounding of a zero spread
	}
	if (!(variance >= 0)) {
		histogramError(L"negative variance");
	}
	return variance;
}

int CHistogram::RoundedUpVariance(int from, int to) const
{
	return static_cast<int>(std::ceil(PositionVariance(from, to)));
}

void CHistogram::Moments(int origin, int from, int to, ZObj::int64& count, ZObj::int64& first) const
{
	ZObj::int64 second = 0;
	Moments(origin, from, to, count, first, second);
}

void CHistogram::Moments(int origin, int from, int to, ZObj::int64& count, ZObj::int64& first,
						 ZObj::int64& second) const
{
	count = 0;
	first = 0;
	second = 0;
	if (!clip(from, to)) {
		return;
	}
	for (int p = from; p <= to; p++) {
		const ZObj::int64 h = values[p - min];
		const ZObj::int64 d = static_cast<ZObj::int64>(p) - origin;
		count += h;
		first += d * h;
		second += d * d * h;
	}
}

double CHistogram::MeanValue(int from, int to) const
{
	if (from > to) {
		return 0;
	}
	return static_cast<double>(SumRange(from, to)) / (static_cast<double>(to) - from + 1);
}

double CHistogram::MeanAbsDeviation(int from, int to) const
{
	if (from > to) {
		return 0;
	}
	const double mean = MeanValue(from, to);
	double sum = 0;
	for (int p = from; p <= to; p++) {
		sum += std::fabs(Get(p) - mean);
	}
	return sum / (static_cast<double>(to) - from + 1);
}

double CHistogram::ValueVariance(int from, int to) const
{
	if (from > to) {
		return 0;
	}
	const double mean = MeanValue(from, to);
	double sum = 0;
	for (int p = from; p <= to; p++) {
		sum += (Get(p) - mean) * (Get(p) - mean);
	}
	return sum / (static_cast<double>(to) - from + 1);
}

double CHistogram::NegativeEntropy() const
{
	double total = 0;
	for (int i = 0; i <= max - min; i++) {
		total += values[i];
	}
	double sum = 0;
	for (int i = 0; i <= max - min; i++) {
		if (values[i] > 0) {
			const double p = values[i] / total;
			sum += p * std::log2(p);
		}
	}
	return sum;
}

double CHistogram::ValueEntropy(int from, int to) const
{
	if (from > to) {
		return 0;
	}
	const int n = to - from + 1;
	ZObj::CFastArray<int, 512> sorted;
	sorted.SetSize(n);
	for (int i = 0; i < n; i++) {
		sorted[i] = Get(from + i);
	}
	std::sort(sorted.begin(), sorted.end());
	double sum = 0;
	for (int i = 0; i < n;) {
		int j = i;
		while (j < n && sorted[j] == sorted[i]) {
			j++;
		}
		const double share = static_cast<double>(j - i) / n;
		sum -= share * std::log(share);
		i = j;
	}
	return sum / std::log(2.0);
}

// The position whose counter wins against the best so far: `Better` decides ties, so that the first or the
// last extreme position of the range is kept. An empty range answers its clipped start.
template <typename Better> int CHistogram::findExtreme(int from, int to, Better better) const
{
	const int start = std::max(from, min);
	if (!clip(from, to)) {
		return start;
	}
	int best = from;
	for (int p = from + 1; p <= to; p++) {
		if (better(values[p - min], values[best - min])) {
			best = p;
		}
	}
	return best;
}

int CHistogram::FindMinimum(int from, int to) const
{
	return findExtreme(from, to, [](int value, int best) { return value < best; });
}

int CHistogram::FindMaximum(int from, int to) const
{
	return findExtreme(from, to, [](int value, int best) { return value > best; });
}

int CHistogram::FindLastMinimum(int from, int to) const
{
	return findExtreme(from, to, [](int value, int best) { return value <= best; });
}

int CHistogram::FindLastMaximum(int from, int to) const
{
	return findExtreme(from, to, [](int value, int best) { return value >= best; });
}

int CHistogram::FindFirstAbove(int from, int to, int threshold) const
{
	for (int p = from; p <= to; p++) {
		if (Get(p) > threshold) {
			return p;
		}
	}
	return to + 1;
}

int CHistogram::FindFirstBelow(int from, int to, int threshold) const
{
	for (int p = from; p <= to; p++) {
		if (Get(p) < threshold) {
			return p;
		}
	}
	return to + 1;
}

int CHistogram::FindFirstNotEqual(int from, int to, int threshold) const
{
	for (int p = from; p <= to; p++) {
		if (Get(p) != threshold) {
			return p;
		}
	}
	return to + 1;
}

int CHistogram::FindLastAbove(int from, int to, int threshold) const
{
	for (int p = to; p >= from; p--) {
		if (Get(p) > threshold) {
			return p;
		}
	}
	return from - 1;
}

int CHistogram::FindLastBelow(int from, int to, int threshold) const
{
	for (int p = to; p >= from; p--) {
		if (Get(p) < threshold) {
			return p;
		}
	}
	return from - 1;
}

int CHistogram::FindLastNotEqual(int from, int to, int threshold) const
{
	for (int p = to; p >= from; p--) {
		if (Get(p) != threshold) {
			return p;
		}
	}
	return from - 1;
}

int CHistogram::FindFirstRiseAbove(int from, int to, int delta) const
{
	for (int p = from; p < to; p++) {
		if (Get(p + 1) - Get(p) > delta) {
			return p;
		}
	}
	return to;
}

int CHistogram::FindFirstRiseBelow(int from, int to, int delta) const
{
	for (int p = from; p < to; p++) {
		if (Get(p + 1) - Get(p) < delta) {
			return p;
		}
	}
	return to;
}

int CHistogram::FindLastRiseAbove(int from, int to, int delta) const
{
	for (int p = to; p > from; p--) {
		if (Get(p) - Get(p - 1) > delta) {
			return p;
		}
	}
	return from;
}

int CHistogram::FindLastRiseBelow(int from, int to, int delta) const
{
	for (int p = to; p > from; p--) {
		if (Get(p) - Get(p - 1) < delta) {
			return p;
		}
	}
	return from;
}

int CHistogram::FindMaximumPlateauCentre(int from, int to) const
{
	const int first = FindMaximum(from, to);
	clip(from, to);
	int length = 1;
	while (first + length <= to && Get(first + length) == Get(first)) {
		length++;
	}
	return first + length / 2;
}

int CHistogram::FindLongestMinimumPlateauCentre(int from, int to) const
{
	const int start = std::max(from, min);
	if (!clip(from, to)) {
		return start;
	}
	const int lowest = Get(FindMinimum(from, to));
	int bestStart = from;
	int bestLength = 0;
	for (int p = from; p <= to;) {
		if (Get(p) != lowest) {
			p++;
			continue;
		}
		int q = p;
		while (q <= to && Get(q) == lowest) {
			q++;
		}
		if (q - p > bestLength) {
			bestLength = q - p;
			bestStart = p;
		}
		p = q;
	}
	return bestStart + bestLength / 2;
}

bool CHistogram::FindPeakAfterValley(int from, int to, int& plateauStart, int& plateauEnd) const
{
	int p = from;
	while (p < to && Get(p + 1) <= Get(p)) {
		p++;
	}
	while (p < to && Get(p + 1) >= Get(p)) {
		p++;
	}
	if (p >= to) {
		return false;
	}
	plateauEnd = p;
	int s = p;
	while (s > from && Get(s - 1) == Get(p)) {
		s--;
	}
	plateauStart = s;
	return true;
}

bool CHistogram::FindValleyAfterPeak(int from, int to, int& plateauStart, int& plateauEnd) const
{
	int p = from;
	while (p < to && Get(p + 1) >= Get(p)) {
		p++;
	}
	while (p < to && Get(p + 1) <= Get(p)) {
		p++;
	}
	if (p >= to) {
		return false;
	}
	plateauEnd = p;
	int s = p;
	while (s > from && Get(s - 1) == Get(p)) {
		s--;
	}
	plateauStart = s;
	return true;
}

} // namespace Barcodes_PAVO4
