#pragma once
// A score between 0 and 1 kept as a fraction of two 32-bit integers, so that scores compare exactly; the
// pair (-1, 1) marks a score not set yet.

#include <ZObj/Exceptions.h>
#include <ZObj/Rational.h>

namespace Image {

class CQuality {
public:
	CQuality() : numerator(-1), denominator(1) {}
	CQuality(ZObj::int32 num, ZObj::int32 den) : numerator(num), denominator(den) { check(); }
	// The continued-fraction fraction of the value (denominators up to about 1000).
	explicit CQuality(double value)
	{
		const ZObj::rational r(value);
		numerator = r.Numerator();
		denominator = r.Denominator();
		check();
	}

	ZObj::int32 Numerator() const { return numerator; }
	ZObj::int32 Denominator() const { return denominator; }
	bool IsSet() const { return !(numerator == -1 && denominator == 1); }
	double Value() const
	{
		if (static_cast<ZObj::int64>(numerator) + denominator == 0) {
			ZObj::GenerateInternalError(0, L"value of an unset quality", L"", "Image/Libraries/Toolset/inc/Quality",
										__LINE__, 0);
		}
		return static_cast<double>(numerator) / denominator;
	}
	// Product as fractions, brought back into 32 bits when it leaves them.
	CQuality operator*(const CQuality& other) const
	{
		ZObj::int64 n = static_cast<ZObj::int64>(numerator) * other.numerator;
		ZObj::int64 d = static_cast<ZObj::int64>(denominator) * other.denominator;
		if (n > 0x7FFFFFFF || d > 0x7FFFFFFF || n < -0x7FFFFFFF) {
			ZObj::rational::reduce(n, d);
		}
		return CQuality(static_cast<ZObj::int32>(n), static_cast<ZObj::int32>(d));
	}
	// Exact comparisons by 64-bit cross products.
	static int Compare(const CQuality& a, const CQuality& b)
	{
		const ZObj::int64 left = static_cast<ZObj::int64>(a.numerator) * b.denominator;
		const ZObj::int64 right = static_cast<ZObj::int64>(b.numerator) * a.denominator;
		return left < right ? -1 : left > right ? 1 : 0;
	}

private:
	ZObj::int32 numerator;
	ZObj::int32 denominator;

	void check() const
	{
		if (numerator < 0 || numerator > denominator) {
			ZObj::GenerateInternalError(0, L"quality outside 0 to 1", L"", "Image/Libraries/Toolset/inc/Quality",
										__LINE__, 0);
		}
	}
};

} // namespace Image
