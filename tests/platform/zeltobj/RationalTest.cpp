#include <ZObj/Rational.h>

#include <ZObj/Exceptions.h>
#include <ZObj/Message.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ZObj;

namespace {

// Runs the action and answers whether it raised the divide-by-zero check error.
bool RaisesDivideByZero(const std::function<void()>& action)
{
	try {
		action();
	} catch (CException* exception) {
		bool matches = exception->Kind() == EK_Check &&
					   static_cast<CCheckException*>(exception)->Message() == CMessage("ERR_DIVIDE_ZERO");
		exception->Delete();
		return matches;
	}
	return false;
}

bool RaisesInternalError(const std::function<void()>& action)
{
	try {
		action();
	} catch (CException* exception) {
		bool matches = exception->Kind() == EK_Internal;
		exception->Delete();
		return matches;
	}
	return false;
}

} // namespace

TEST(RationalTest, ReduceBringsPairsIntoThirtyTwoBits)
{
	struct TCase {
		int64 n, d, expectedN, expectedD;
	};
	// Lowest terms that fit are exact; the last rows do not fit even in lowest terms, and their expected
	// values are python3's Fraction.limit_denominator(2**31 - 1) of the exact value.
	const TCase cases[] = {
		{4, 8, 1, 2},
		{-6, 4, -3, 2},
		{6, -4, -3, 2},
		{-6, -4, 3, 2},
		{0, -17, 0, 1},
		{4294967296LL, 8589934592LL, 1, 2},
		{6442450941LL, 3, 2147483647, 1},
		{-2147483648LL, 2, -1073741824, 1},
		{4294967294LL, 4294967296LL, 2147483646, 2147483647},
		{1LL, 1099511627776LL, 0, 1},
		{10000000000000LL, 1, 2147483647, 1},
		{-10000000000000LL, 3, -2147483647, 1},
		{INT64_MIN, INT64_MIN, 1, 1},
		{-123456789012345LL, 987654321098765LL, -178326374, 1426611005},
		{1820801989368220984LL, 4371258530886759480LL, 399864081, 959966699},
		{-434098205243707436LL, 3787460255375109939LL, -123785945, 1080019086},
		{146258393548610965LL, 267473922699663453LL, 707418787, 1293710900},
		{241059834533996379LL, 396362766469386456LL, 281839396, 463414583},
		{244718653253185231LL, 418341042708551460LL, 1044949715, 1786318074},
		{-285288344804199850LL, 2607696007272371375LL, -116821855, 1067817492},
	};
	for (const TCase& c : cases) {
		int64 n = c.n, d = c.d;
		rational::reduce(n, d);
		EXPECT_EQ(n, c.expectedN) << c.n << "/" << c.d;
		EXPECT_EQ(d, c.expectedD) << c.n << "/" << c.d;
	}
}

TEST(RationalTest, ReducedValuesAboveOneStayNearTheExactValue)
{
	// Numerator-bound cases: the result must fit and be as near as any fraction with denominator at most
	// 2^31 - 1 can be to within 1 / (d * d).
	const int64 pairs[][2] = {{9000000000001LL, 3000000000007LL},
							  {4611686018427387903LL, 2147483648LL},
							  {-987654321098765LL, 123456789012LL}};
	for (const auto& pair : pairs) {
		int64 n = pair[0], d = pair[1];
		rational::reduce(n, d);
		EXPECT_LE(std::llabs(n), 2147483647LL);
		EXPECT_GE(d, 1);
		EXPECT_LE(d, 2147483647LL);
		const long double exact = static_cast<long double>(pair[0]) / pair[1];
		const long double got = static_cast<long double>(n) / d;
		EXPECT_LE(std::fabs(static_cast<double>(exact - got)), std::fabs(static_cast<double>(exact)) * 1e-9)
			<< pair[0] << "/" << pair[1];
	}
}

TEST(RationalTest, ConstructionFromDoubleFollowsTheContinuedFraction)
{
	struct TCase {
		double value;
		int32 n, d;
	};
	const TCase cases[] = {
		{0.5, 1, 2},
		{2.54, 127, 50},
		{3.14159265358979, 103993, 33102},
		{-3.14159265358979, -103993, 33102},
		{0.0, 0, 1},
		{-0.0, 0, 1},
		{1.0, 1, 1},
		{1.0 / 3.0, 1, 3},
		{0.0005, 1, 2000},
		{0.0010005, 1, 1000},
		{std::exp(-0.5), 743, 1225},
		{0.7, 7, 10},
		{0.4, 2, 5},
		{-0.75, -3, 4},
		{1.0000001, 1, 1},
		{1.00001, 100000, 99999},
		{2147483647.0, 2147483647, 1},
		{-2147483647.0, -2147483647, 1},
	};
	for (const TCase& c : cases) {
		const rational r(c.value);
		EXPECT_EQ(r.Numerator(), c.n) << c.value;
		EXPECT_EQ(r.Denominator(), c.d) << c.value;
	}
}

TEST(RationalTest, StopRulesCanBeChosen)
{
	// Skew angles: precision 1e-8 and denominators up to 9999 (the first beyond is kept).
	const CRationalApproximation skew(1e-8, 9999);
	const rational pi(3.14159265358979, skew);
	EXPECT_EQ(pi.Numerator(), 103993);
	EXPECT_EQ(pi.Denominator(), 33102);

	CRationalApproximation strict;
	strict.KeepFirstBeyondMaxDenominator = false;
	const rational piStrict(3.14159265358979, strict);
	EXPECT_EQ(piStrict.Numerator(), 355);
	EXPECT_EQ(piStrict.Denominator(), 113);

	CRationalApproximation oneStep;
	oneStep.MaxSteps = 1;
	const rational piOneStep(3.14159265358979, oneStep);
	EXPECT_EQ(piOneStep.Numerator(), 22);
	EXPECT_EQ(piOneStep.Denominator(), 7);
}

TEST(RationalTest, OutOfRangeDoublesAreInternalErrors)
{
	EXPECT_TRUE(RaisesInternalError([] { rational r(3e9); }));
	EXPECT_TRUE(RaisesInternalError([] { rational r(-3e9); }));
	EXPECT_TRUE(RaisesInternalError([] { rational r(std::nan("")); }));
	EXPECT_TRUE(RaisesInternalError([] { rational r(HUGE_VAL); }));
}

TEST(RationalTest, ArithmeticIsExactAndKeepsUnreducedForms)
{
	const rational half(1, 2);
	const rational twoFifths(2, 5);
	const rational product = half * twoFifths;
	EXPECT_EQ(product.Numerator(), 2);
	EXPECT_EQ(product.Denominator(), 10);
	EXPECT_TRUE(product == rational(1, 5));
	EXPECT_FALSE(product.IsSameRepresentation(rational(1, 5)));

	const rational sum = half + twoFifths;
	EXPECT_TRUE(sum == rational(9, 10));
	EXPECT_TRUE(half - twoFifths == rational(1, 10));
	EXPECT_TRUE(half / twoFifths == rational(5, 4));
	EXPECT_TRUE(-half == rational(-1, 2));
	EXPECT_TRUE(rational(3, -4) == rational(-3, 4));
	EXPECT_EQ(rational(3, -4).Denominator(), 4);

	// Denominators near 10^7: the product leaves 32 bits and is reduced.
	const rational a(9999991, 10000019);
	const rational b(9999973, 10000079);
	const rational big = a * b;
	const double exact = (9999991.0 / 10000019.0) * (9999973.0 / 10000079.0);
	EXPECT_NEAR(big.ToDouble(), exact, 1e-15);
	EXPECT_LE(big.Denominator(), 2147483647);
}

TEST(RationalTest, ComparisonUsesCrossProducts)
{
	struct TCase {
		rational a, b;
		int expected;
	};
	const TCase cases[] = {
		{rational(1, 2), rational(2, 4), 0},
		{rational(1, 3), rational(2, 5), -1},
		{rational(-1, 3), rational(-2, 5), 1},
		{rational(2147483647, 2147483646), rational(2147483646, 2147483645), -1},
		{rational(-2147483647, 1), rational(2147483647, 1), -1},
		{rational(0, 5), rational(0, 7), 0},
	};
	for (const TCase& c : cases) {
		EXPECT_EQ(c.a.compare(c.b), c.expected) << c.a.Numerator() << "/" << c.a.Denominator();
		EXPECT_EQ(c.a < c.b, c.expected < 0);
		EXPECT_EQ(c.a == c.b, c.expected == 0);
		EXPECT_EQ(c.a >= c.b, c.expected >= 0);
	}
	EXPECT_EQ(rational(7, 2).Floor(), 3);
	EXPECT_EQ(rational(-7, 2).Floor(), -4);
	EXPECT_EQ(rational(-7, 2).Ceil(), -3);
	EXPECT_EQ(rational(8, 2).Ceil(), 4);
	EXPECT_TRUE(rational(4, 8).Reduced().IsSameRepresentation(rational(1, 2)));
}

TEST(RationalTest, ZeroDenominatorRaisesDivideByZero)
{
	EXPECT_TRUE(RaisesDivideByZero([] { rational r(1, 0); }));
	EXPECT_TRUE(RaisesDivideByZero([] { rational(1, 2) / rational(0, 3); }));
	EXPECT_TRUE(RaisesDivideByZero([] {
		int64 n = 5, d = 0;
		rational::reduce(n, d);
	}));
	EXPECT_FALSE(RaisesDivideByZero([] { rational(0, 3) / rational(1, 3); }));
}
