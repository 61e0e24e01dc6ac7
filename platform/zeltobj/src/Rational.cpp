#include <ZObj/Rational.h>

#include <ZObj/Exceptions.h>
#include <ZObj/Message.h>

#include <cmath>

namespace ZObj {

namespace {

// Both parts of a stored fraction stay within +-(2^31 - 1): the most negative 32-bit value is excluded
// so that negation never overflows.
const int64 PartLimit = 2147483647;
// A continued-fraction term at least this large makes the next denominator leave 32 bits.
const double TermLimit = 2147483648.0;

typedef __int128 int128;

uint64 magnitude(int64 value)
{
	return value < 0 ? 0 - static_cast<uint64>(value) : static_cast<uint64>(value);
}

uint64 greatestCommonDivisor(uint64 a, uint64 b)
{
	while (b != 0) {
		const uint64 t = a % b;
		a = b;
		b = t;
	}
	return a;
}

// |h/k - p/q| scaled by k*q (exact, q and k positive).
int128 scaledDistance(uint64 h, uint64 k, uint64 p, uint64 q)
{
	const int128 difference = static_cast<int128>(h) * q - static_cast<int128>(p) * k;
	return difference < 0 ? -difference : difference;
}

// The fraction nearest to p/q (lowest terms, value at most `limit`) with both parts at most `limit`.
// The answer is the last convergent that fits or the largest semiconvergent after it that fits,
// whichever is nearer.
void bestApproximation(uint64& p, uint64& q, uint64 limit)
{
	uint64 h1 = 1, k1 = 0; // convergent n-1
	uint64 h2 = 0, k2 = 1; // convergent n-2
	uint64 num = p, den = q;
	for (;;) {
		const uint64 term = num / den;
		const uint64 rest = num % den;
		const unsigned __int128 h = static_cast<unsigned __int128>(term) * h1 + h2;
		const unsigned __int128 k = static_cast<unsigned __int128>(term) * k1 + k2;
		if (h > limit || k > limit) {
			// Largest t with t*h1 + h2 and t*k1 + k2 within the limit. k1 > 0 here: the first convergent
			// term/1 always fits because the value does not exceed the limit; h1 is 0 for values below 1,
			// and then only the denominator bounds t.
			const uint64 tH = h1 == 0 ? ~static_cast<uint64>(0) : (limit - h2) / h1;
			const uint64 tK = (limit - k2) / k1;
			const uint64 t = tH < tK ? tH : tK;
			uint64 bestH = h1, bestK = k1;
			if (t >= 1) {
				const uint64 sH = t * h1 + h2;
				const uint64 sK = t * k1 + k2;
				// Compare |s - p/q| with |c - p/q| without division: scale each by the other's denominator.
				const int128 semiDistance = scaledDistance(sH, sK, p, q) * static_cast<int128>(k1);
				const int128 convergentDistance = scaledDistance(h1, k1, p, q) * static_cast<int128>(sK);
				if (semiDistance < convergentDistance || (semiDistance == convergentDistance && sK < k1)) {
					bestH = sH;
					bestK = sK;
				}
			}
			p = bestH;
			q = bestK;
			return;
		}
		h2 = h1;
		k2 = k1;
		h1 = static_cast<uint64>(h);
		k1 = static_cast<uint64>(k);
		if (rest == 0) {
			// Exact: only reached when the lowest terms fit, which the caller has ruled out; kept for safety.
			p = h1;
			q = k1;
			return;
		}
		num = den;
		den = rest;
	}
}

[[noreturn]] void raiseDivideByZero()
{
	GenerateCheck(MsgDivideZero(), L"Division by zero.");
}

int64 floorDivide(int64 a, int64 b)
{
	const int64 quotient = a / b;
	return (a % b != 0 && ((a < 0) != (b < 0))) ? quotient - 1 : quotient;
}

} // namespace

void rational::reduce(int64& num, int64& den)
{
	if (den == 0) {
		raiseDivideByZero();
	}
	const bool negative = (num < 0) != (den < 0);
	uint64 p = magnitude(num);
	uint64 q = magnitude(den);
	if (p == 0) {
		num = 0;
		den = 1;
		return;
	}
	const uint64 divisor = greatestCommonDivisor(p, q);
	p /= divisor;
	q /= divisor;
	const uint64 limit = static_cast<uint64>(PartLimit);
	if (static_cast<unsigned __int128>(p) > static_cast<unsigned __int128>(q) * limit) {
		// Beyond the largest representable value: saturate.
		p = limit;
		q = 1;
	} else if (p > limit || q > limit) {
		bestApproximation(p, q, limit);
	}
	num = negative ? -static_cast<int64>(p) : static_cast<int64>(p);
	den = static_cast<int64>(q);
}

void rational::assign(int64 num, int64 den)
{
	if (den == 0) {
		raiseDivideByZero();
	}
	if (den > 0 && den <= PartLimit && num >= -PartLimit && num <= PartLimit) {
		numerator = static_cast<int32>(num);
		denominator = static_cast<int32>(den);
		return;
	}
	if (den < 0 && den >= -PartLimit && num >= -PartLimit && num <= PartLimit) {
		numerator = static_cast<int32>(-num);
		denominator = static_cast<int32>(-den);
		return;
	}
	reduce(num, den);
	numerator = static_cast<int32>(num);
	denominator = static_cast<int32>(den);
}

rational::rational(double value) : rational(value, CRationalApproximation()) {}

rational::rational(double value, const CRationalApproximation& rules)
{
	// The negated comparison also rejects a value that is not a number.
	if (!(value >= -static_cast<double>(PartLimit) && value <= static_cast<double>(PartLimit))) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"rational: value out of the 32-bit range", 0);
	}
	double x = std::fabs(value);
	int64 term = static_cast<int64>(std::floor(x));
	int64 h = term, k = 1;
	int64 hPrevious = 1, kPrevious = 0;
	for (int step = 0; step < rules.MaxSteps; ++step) {
		const double remainder = x - static_cast<double>(term);
		if (remainder <= rules.Precision) {
			break;
		}
		x = 1.0 / remainder;
		if (!(x < TermLimit)) {
			break;
		}
		term = static_cast<int64>(std::floor(x));
		const int64 hNext = term * h + hPrevious;
		const int64 kNext = term * k + kPrevious;
		if (kNext > PartLimit || hNext > PartLimit) {
			break;
		}
		if (kNext > rules.MaxDenominator) {
			if (rules.KeepFirstBeyondMaxDenominator) {
				h = hNext;
				k = kNext;
			}
			break;
		}
		hPrevious = h;
		kPrevious = k;
		h = hNext;
		k = kNext;
	}
	numerator = static_cast<int32>(value < 0 ? -h : h);
	denominator = static_cast<int32>(k);
}

int32 rational::Floor() const
{
	return static_cast<int32>(floorDivide(numerator, denominator));
}

int32 rational::Ceil() const
{
	return static_cast<int32>(-floorDivide(-static_cast<int64>(numerator), denominator));
}

rational rational::Reduced() const
{
	const uint64 divisor = greatestCommonDivisor(magnitude(numerator), static_cast<uint64>(denominator));
	return divisor <= 1 ? *this
						: rational(numerator / static_cast<int64>(divisor), denominator / static_cast<int64>(divisor));
}

rational rational::operator-() const
{
	rational result;
	result.numerator = -numerator;
	result.denominator = denominator;
	return result;
}

// The cross products below stay within 2^62 each (both parts are at most 2^31 - 1 in magnitude), so the
// sums of two of them fit 64 bits.
rational& rational::operator+=(const rational& other)
{
	assign(static_cast<int64>(numerator) * other.denominator + static_cast<int64>(other.numerator) * denominator,
		   static_cast<int64>(denominator) * other.denominator);
	return *this;
}

rational& rational::operator-=(const rational& other)
{
	assign(static_cast<int64>(numerator) * other.denominator - static_cast<int64>(other.numerator) * denominator,
		   static_cast<int64>(denominator) * other.denominator);
	return *this;
}

rational& rational::operator*=(const rational& other)
{
	assign(static_cast<int64>(numerator) * other.numerator, static_cast<int64>(denominator) * other.denominator);
	return *this;
}

rational& rational::operator/=(const rational& other)
{
	if (other.numerator == 0) {
		raiseDivideByZero();
	}
	assign(static_cast<int64>(numerator) * other.denominator, static_cast<int64>(denominator) * other.numerator);
	return *this;
}

} // namespace ZObj
