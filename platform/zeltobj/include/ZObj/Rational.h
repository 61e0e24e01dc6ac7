#pragma once
// Exact fractions of two 32-bit integers.
//
// The denominator is always positive and the numerator never the most negative 32-bit value, so negation
// and the 64-bit cross products below cannot overflow. Values are not reduced to lowest terms on their
// own: 4/8 and 1/2 are both stored forms of one half. Only when a result would leave 32 bits is it brought
// back by `reduce`. A zero denominator raises the check error "ERR_DIVIDE_ZERO".

#include "Types.h"

#include <type_traits>

namespace ZObj {

// Stop rules of the continued-fraction approximation of a double. The defaults are the ones most callers
// use; callers with other needs (skew angles use 1e-8 and 9999) pass their own.
struct CRationalApproximation {
	// Stop once the fractional remainder of the current term is at most this.
	double Precision = 0.000001;
	// Stop at the first convergent whose denominator exceeds this.
	int64 MaxDenominator = 999;
	// Whether that first convergent beyond MaxDenominator is kept (true) or dropped in favour of the one
	// before it (false).
	bool KeepFirstBeyondMaxDenominator = true;
	// Upper bound of continued-fraction terms after the integer part.
	int MaxSteps = 64;

	CRationalApproximation() {}
	CRationalApproximation(double precision, int64 maxDenominator)
		: Precision(precision), MaxDenominator(maxDenominator)
	{}
};

class ZOBJ_API rational {
public:
	rational() : numerator(0), denominator(1) {}
	template <class I, class = typename std::enable_if<std::is_integral<I>::value>::type> rational(I value)
	{
		assign(static_cast<int64>(value), 1);
	}
	// Normalises the sign into the numerator; a pair that does not fit 32 bits goes through `reduce`.
	template <class N, class D,
			  class = typename std::enable_if<std::is_integral<N>::value && std::is_integral<D>::value>::type>
	rational(N num, D den)
	{
		assign(static_cast<int64>(num), static_cast<int64>(den));
	}
	// Continued-fraction approximation of a double with |value| <= 2147483647 (internal error otherwise,
	// or for a value that is not a number). From h/k = floor(|value|)/1 (the convergent before it taken
	// as 1/0), each step takes the next term a = floor(1 / remainder) while the remainder exceeds the
	// precision, and forms h' = a*h + h_prev, k' = a*k + k_prev in 64 bits. A step whose h' or k' would
	// not fit 32 bits is not taken; a convergent whose denominator exceeds the maximum ends the loop. The
	// sign of the value goes to the numerator (-0.0 gives 0/1). So 0.5 -> 1/2, 2.54 -> 127/50 and
	// pi -> 103993/33102 (the convergent after 355/113) with the default rules.
	explicit rational(double value);
	rational(double value, const CRationalApproximation& rules);

	int32 Numerator() const { return numerator; }
	int32 Denominator() const { return denominator; }
	double ToDouble() const { return static_cast<double>(numerator) / denominator; }
	explicit operator double() const { return ToDouble(); }

	// Largest integer not above / smallest integer not below the value.
	int32 Floor() const;
	int32 Ceil() const;

	// The same value in lowest terms (4/8 -> 1/2).
	rational Reduced() const;

	// Rewrites numerator / denominator in place as a fraction of the same value in lowest terms whose
	// numerator lies in [-(2^31 - 1), 2^31 - 1] and whose denominator lies in [1, 2^31 - 1]. A negative
	// denominator moves its sign to the numerator. When even the lowest terms do not fit, the result is the
	// fraction within those bounds nearest to the exact value (the best rational approximation, found among
	// the convergents and semiconvergents of its continued fraction; of two equally near candidates the
	// one with the smaller denominator); a value beyond the bounds becomes +-(2^31 - 1)/1. A zero
	// denominator raises "ERR_DIVIDE_ZERO".
	static void reduce(int64& numerator, int64& denominator);

	rational operator-() const;
	rational& operator+=(const rational& other);
	rational& operator-=(const rational& other);
	rational& operator*=(const rational& other);
	rational& operator/=(const rational& other);
	friend rational operator+(rational a, const rational& b) { return a += b; }
	friend rational operator-(rational a, const rational& b) { return a -= b; }
	friend rational operator*(rational a, const rational& b) { return a *= b; }
	friend rational operator/(rational a, const rational& b) { return a /= b; }

	// Exact comparison of the values: a/b against c/d through a*d and c*b (so 1/2 == 2/4).
	friend bool operator==(const rational& a, const rational& b) { return a.compare(b) == 0; }
	friend bool operator!=(const rational& a, const rational& b) { return a.compare(b) != 0; }
	friend bool operator<(const rational& a, const rational& b) { return a.compare(b) < 0; }
	friend bool operator<=(const rational& a, const rational& b) { return a.compare(b) <= 0; }
	friend bool operator>(const rational& a, const rational& b) { return a.compare(b) > 0; }
	friend bool operator>=(const rational& a, const rational& b) { return a.compare(b) >= 0; }
	// Negative, zero or positive as this value is below, equal to or above the other.
	int compare(const rational& other) const
	{
		const int64 lhs = static_cast<int64>(numerator) * other.denominator;
		const int64 rhs = static_cast<int64>(other.numerator) * denominator;
		return lhs < rhs ? -1 : (lhs > rhs ? 1 : 0);
	}
	// The stored pair is the same (4/8 differs from 1/2 here).
	bool IsSameRepresentation(const rational& other) const
	{
		return numerator == other.numerator && denominator == other.denominator;
	}

private:
	int32 numerator;
	int32 denominator;

	void assign(int64 num, int64 den);
};

} // namespace ZObj
