#include <ZREmbed/Recognizer/Geometry/FixedPointConstants.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each constant against its value computed in double precision; the fractions 0.2 and 0.1 and the
// truncated pi are cut, the rest rounded.
TEST(FixedPointConstantsTest, MatchTheirRealValues)
{
	namespace G = PAVO4::Q15::Geometry;
	const double pi = std::acos(-1.0);
	const struct {
		int constant;
		double value;
		double (*round)(double);
	} cases[] = {
		{G::Degree, pi / 180 * 32768, std::round},
		{PAVO4::Q15::SceneText::Degree, pi / 180 * 32768, std::round},
		{G::Pi, pi * 32768, std::ceil},
		{G::PiTruncated, pi * 32768, std::floor},
		{G::TwoPi, 2 * pi * 32768, std::floor},
		{G::HalfPi, pi / 2 * 32768, std::round},
		{G::OneFifth, 0.2 * 32768, std::floor},
		{G::OneTenth, 0.1 * 32768, std::floor},
		{G::Half, 0.5 * 32768, std::floor},
		{G::SixthOfPi, pi / 6 * 32768, std::floor},
		{G::CosSixthOfPi, std::cos(pi / 6) * 32768, std::round},
		{PAVO4::Q15::SceneText::Five, 5.0 * 32768, std::floor},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.constant, static_cast<int>(c.round(c.value))) << c.value;
	}
}

} // namespace
