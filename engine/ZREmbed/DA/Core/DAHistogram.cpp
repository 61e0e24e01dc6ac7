#include "DAHistogram.h"

#include <ZObj/Exceptions.h>
#include <ZObj/Rational.h>

#include <algorithm>
#include <cmath>

namespace DAEmbed_PAVO4 {

namespace {

// The middle of a and b rounded half away from zero: the centre of a range without weight.
int32_t roundedMiddle(int32_t a, int32_t b)
{
	const int64_t s = static_cast<int64_t>(a) + b;
	return static_cast<int32_t>(s > 0 ? (s + 1) / 2 : (s - 1) / 2);
}

int32_t roundHalfAway(double value)
{
	return static_cast<int32_t>(value > 0 ? value + 0.5 : value - 0.5);
}

} // namespace

CDAHistogram::CDAHistogram(int32_t first, int32_t last) : first(first), last(last)
{
	if (first > last || static_cast<int64_t>(last) - first + 1 > 0x7FFFFFFF) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: first > last || static_cast<int64_t>(last) - first + 1 > 0x7FFFFFFF", 0);
	}
	counters.Add(0, last - first + 1);
}

CDAHistogram::CDAHistogram(const CDAHistogram& other) : first(other.first), last(other.last)
{
	counters.AddArray(other.counters);
}

CDAHistogram& CDAHistogram::operator=(const CDAHistogram& other)
{
	if (this != &other) {
		first = other.first;
		last = other.last;
		counters.SetSize(0);
		counters.AddArray(other.counters);
	}
	return *this;
}

void CDAHistogram::Clear()
{
	std::fill(counters.begin(), counters.end(), 0);
}

void CDAHistogram::Fill(int32_t a, int32_t b, int32_t value)
{
	for (int32_t x = std::max(a, first); x <= std::min(b, last); x++) {
		Counter(x) = value;
	}
}

void CDAHistogram::AddHistogram(const CDAHistogram& other)
{
	for (int32_t x = std::max(first, other.first); x <= std::min(last, other.last); x++) {
		Counter(x) += other.Counter(x);
	}
}

void CDAHistogram::Accumulate(int32_t a, int32_t b)
{
	for (int32_t x = std::max(a, first); x < std::min(b, last); x++) {
		Counter(x + 1) += Counter(x);
	}
}

void CDAHistogram::MedianFilter3()
{
	const int32_t n = Size();
	if (n < 3) {
		return;
	}
	int32_t* h = Data();
	int32_t before = h[0];
	for (int32_t i = 1; i + 1 < n; i++) {
		const int32_t current = h[i];
		const int32_t after = h[i + 1];
		h[i] = std::max(std::min(before, current), std::min(std::max(before, current), after));
		before = current;
	}
}

void CDAHistogram::Smooth121()
{
	const int32_t n = Size();
	if (n < 2) {
		return;
	}
	int32_t* h = Data();
	int32_t before = h[0];
	h[0] = (3 * h[0] + h[1]) / 4;
	for (int32_t i = 1; i + 1 < n; i++) {
		const int32_t current = h[i];
		h[i] = (before + 2 * current + h[i + 1]) / 4;
		before = current;
	}
}

void CDAHistogram::ScaleCounters(int32_t numerator, int32_t denominator)
{
	ZOBJ_ASSERT(denominator > 0);
	for (int32_t& c : counters) {
		int64_t product = static_cast<int64_t>(c) * numerator;
		int64_t divisor = denominator;
		if (product != static_cast<int32_t>(product)) {
			ZObj::rational::reduce(product, divisor);
		}
		const int64_t shifted = product + divisor / 2;
		int64_t q = shifted / divisor;
		if (shifted < 0 && q * divisor != shifted) {
			q--;
		}
		c = static_cast<int32_t>(q);
	}
}

int32_t CDAHistogram::SumInRange(int32_t a, int32_t b) const
{
	int32_t sum = 0;
	for (int32_t x = std::max(a, first); x <= std::min(b, last); x++) {
		sum += Counter(x);
	}
	return sum;
}

void CDAHistogram::FirstMoment(int32_t origin, int32_t a, int32_t b, int32_t& n, int32_t& m1) const
{
	int32_t m2 = 0;
	SecondMoment(origin, a, b, n, m1, m2);
}

void CDAHistogram::SecondMoment(int32_t origin, int32_t a, int32_t b, int32_t& n, int32_t& m1, int32_t& m2) const
{
	int64_t sn = 0;
	int64_t s1 = 0;
	int64_t s2 = 0;
	for (int32_t x = std::max(a, first); x <= std::min(b, last); x++) {
		const int64_t h = Counter(x);
		const int64_t d = static_cast<int64_t>(x) - origin;
		sn += h;
		s1 += d * h;
		s2 += d * d * h;
	}
	n = static_cast<int32_t>(sn);
	m1 = static_cast<int32_t>(s1);
	m2 = static_cast<int32_t>(s2);
}

double CDAHistogram::Mean(int32_t a, int32_t b) const
{
	int32_t n = 0;
	int64_t s = 0;
	for (int32_t x = std::max(a, first); x <= std::min(b, last); x++) {
		n += Counter(x);
		s += static_cast<int64_t>(x) * Counter(x);
	}
	if (a > b || n == 0) {
		return roundedMiddle(a, b);
	}
	return static_cast<double>(s) / n;
}

int32_t CDAHistogram::CenterOfMass(int32_t a, int32_t b) const
{
	int32_t n = 0;
	for (int32_t x = std::max(a, first); x <= std::min(b, last); x++) {
		n += Counter(x);
	}
	if (a > b || n == 0) {
		return roundedMiddle(a, b);
	}
	return roundHalfAway(Mean(a, b));
}

double CDAHistogram::VarianceExact(int32_t a, int32_t b) const
{
	int64_t n = 0;
	double s1 = 0;
	double s2 = 0;
	for (int32_t x = std::max(a, first); x <= std::min(b, last); x++) {
		const double h = Counter(x);
		n += Counter(x);
		s1 += x * h;
		s2 += static_cast<double>(x) * x * h;
	}
	if (a > b || n == 0) {
		return 0;
	}
	const double dn = static_cast<double>(n);
	return s2 / dn - (s1 * s1) / (dn * dn);
}

int32_t CDAHistogram::Variance(int32_t a, int32_t b) const
{
	return static_cast<int32_t>(std::ceil(VarianceExact(a, b)));
}

template <class TBetter> int32_t CDAHistogram::findExtreme(int32_t a, int32_t b, TBetter better) const
{
	const int32_t p = std::max(a, first);
	const int32_t e = std::min(b, last);
	if (e - p < 1) {
		return p;
	}
	int32_t best = p;
	for (int32_t x = p + 1; x <= e; x++) {
		if (better(Counter(x), Counter(best))) {
			best = x;
		}
	}
	return best;
}

int32_t CDAHistogram::FindMaximum(int32_t a, int32_t b) const
{
	return findExtreme(a, b, [](int32_t c, int32_t best) { return c > best; });
}

int32_t CDAHistogram::FindLastMaximum(int32_t a, int32_t b) const
{
	return findExtreme(a, b, [](int32_t c, int32_t best) { return c >= best; });
}

int32_t CDAHistogram::FindMinimum(int32_t a, int32_t b) const
{
	return findExtreme(a, b, [](int32_t c, int32_t best) { return c < best; });
}

int32_t CDAHistogram::FindLastMinimum(int32_t a, int32_t b) const
{
	return findExtreme(a, b, [](int32_t c, int32_t best) { return c <= best; });
}

int32_t CDAHistogram::FindMaximumPlateauCentre(int32_t a, int32_t b) const
{
	const int32_t p = std::max(a, first);
	const int32_t e = std::min(b, last);
	if (p > e) {
		return p;
	}
	int32_t m = p;
	for (int32_t x = p + 1; x <= e; x++) {
		if (Counter(x) > Counter(m)) {
			m = x;
		}
	}
	int32_t length = 1;
	while (m + length <= e && Counter(m + length) >= Counter(m)) {
		length++;
	}
	return m + length / 2;
}

int32_t CDAHistogram::FindMinimumPlateauCentre(int32_t a, int32_t b) const
{
	const int32_t p = std::max(a, first);
	const int32_t e = std::min(b, last);
	if (p > e) {
		return p;
	}
	int32_t smallest = Counter(p);
	for (int32_t x = p + 1; x <= e; x++) {
		smallest = std::min(smallest, Counter(x));
	}
	int32_t bestStart = p;
	int32_t bestLength = 0;
	for (int32_t x = p; x <= e;) {
		if (Counter(x) != smallest) {
			x++;
			continue;
		}
		int32_t length = 0;
		while (x + length <= e && Counter(x + length) == smallest) {
			length++;
		}
		if (length > bestLength) {
			bestStart = x;
			bestLength = length;
		}
		x += length;
	}
	return bestStart + bestLength / 2;
}

template <class TRising>
bool CDAHistogram::findFirstTurn(int32_t a, int32_t b, int32_t& start, int32_t& end, TRising rising) const
{
	const int32_t p = std::max(a, first);
	const int32_t e = std::min(b, last);
	int32_t x = p;
	while (x < e && !rising(Counter(x), Counter(x + 1))) {
		x++;
	}
	while (x < e && (rising(Counter(x), Counter(x + 1)) || Counter(x) == Counter(x + 1))) {
		x++;
	}
	start = x;
	end = x;
	if (x >= e) {
		return false;
	}
	while (start > p && Counter(start - 1) == Counter(end)) {
		start--;
	}
	return true;
}

bool CDAHistogram::FindFirstPeak(int32_t a, int32_t b, int32_t& start, int32_t& end) const
{
	return findFirstTurn(a, b, start, end, [](int32_t here, int32_t next) { return next > here; });
}

bool CDAHistogram::FindFirstValley(int32_t a, int32_t b, int32_t& start, int32_t& end) const
{
	return findFirstTurn(a, b, start, end, [](int32_t here, int32_t next) { return next < here; });
}

template <class TTest> int32_t CDAHistogram::findUp(int32_t a, int32_t b, TTest test) const
{
	if (a > b) {
		return a;
	}
	for (int32_t x = a; x <= b; x++) {
		if (test(At(x))) {
			return x;
		}
		if (x == INT32_MAX) {
			break;
		}
	}
	return b + 1;
}

template <class TTest> int32_t CDAHistogram::findDown(int32_t a, int32_t b, TTest test) const
{
	if (a > b) {
		return b;
	}
	for (int32_t x = b; x >= a; x--) {
		if (test(At(x))) {
			return x;
		}
		if (x == INT32_MIN) {
			break;
		}
	}
	return a - 1;
}

int32_t CDAHistogram::FindFirstNotEqual(int32_t a, int32_t b, int32_t v) const
{
	return findUp(a, b, [v](int32_t h) { return h != v; });
}

int32_t CDAHistogram::FindFirstAbove(int32_t a, int32_t b, int32_t v) const
{
	return findUp(a, b, [v](int32_t h) { return h > v; });
}

int32_t CDAHistogram::FindFirstBelow(int32_t a, int32_t b, int32_t v) const
{
	return findUp(a, b, [v](int32_t h) { return h < v; });
}

int32_t CDAHistogram::FindLastNotEqual(int32_t a, int32_t b, int32_t v) const
{
	return findDown(a, b, [v](int32_t h) { return h != v; });
}

int32_t CDAHistogram::FindLastAbove(int32_t a, int32_t b, int32_t v) const
{
	return findDown(a, b, [v](int32_t h) { return h > v; });
}

int32_t CDAHistogram::FindLastBelow(int32_t a, int32_t b, int32_t v) const
{
	return findDown(a, b, [v](int32_t h) { return h < v; });
}

int32_t CDAHistogram::FindRiseStart(int32_t a, int32_t b, int32_t v) const
{
	if (a >= b) {
		return a;
	}
	for (int32_t x = a; x < b; x++) {
		if (At(x + 1) - At(x) > v) {
			return x;
		}
	}
	return b;
}

int32_t CDAHistogram::FindRiseEnd(int32_t a, int32_t b, int32_t v) const
{
	if (a >= b) {
		return a;
	}
	for (int32_t x = a; x < b; x++) {
		if (At(x + 1) - At(x) < v) {
			return x;
		}
	}
	return b;
}

int32_t CDAHistogram::FindRiseStartBackward(int32_t a, int32_t x, int32_t v) const
{
	if (x <= a) {
		return x;
	}
	for (; x > a; x--) {
		if (At(x) - At(x - 1) > v) {
			return x;
		}
	}
	return a;
}

int32_t CDAHistogram::FindRiseEndBackward(int32_t a, int32_t x, int32_t v) const
{
	if (x <= a) {
		return x;
	}
	for (; x > a; x--) {
		if (At(x) - At(x - 1) < v) {
			return x;
		}
	}
	return a;
}

} // namespace DAEmbed_PAVO4
