#include "../BarcodeTestSupport.h"

#include <Barcode/Matrix/SquareSmallRotation.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

namespace {

// A filled square of the given side, centred in a size x size image and turned by `degrees` (clockwise on
// the screen), with the corner regions listed in `cleared` left white.
CRLEImageHolder turnedSquare(int size, int side, double degrees, const std::vector<int>& cleared = {})
{
	const double a = degrees * 3.14159265358979323846 / 180;
	std::vector<std::string> rows(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '.'));
	const double c = (size - 1) / 2.0;
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < size; x++) {
			const double u = std::cos(a) * (x - c) + std::sin(a) * (y - c);
			const double v = -std::sin(a) * (x - c) + std::cos(a) * (y - c);
			bool inside = std::fabs(u) <= side / 2.0 && std::fabs(v) <= side / 2.0;
			for (int corner : cleared) {
				const bool right = corner == 1 || corner == 2, bottom = corner == 2 || corner == 3;
				if ((right ? x >= size / 2 : x < size / 2) && (bottom ? y >= size / 2 : y < size / 2)) {
					inside = false;
				}
			}
			rows[y][x] = inside ? '#' : '.';
		}
	}
	return ImageFromRows(rows);
}

} // namespace

TEST(SquareSmallRotation, ResidualAngles)
{
	struct TCase {
		double Degrees;
		std::vector<int> Cleared;
	} cases[] = {{0, {}}, {3, {}}, {-3, {}}, {7, {}}, {-10, {}}, {3, {2}}, {-4, {0}}};
	for (const TCase& c : cases) {
		const CRLEImageHolder image = turnedSquare(160, 110, c.Degrees, c.Cleared);
		CSquareSmallRotationCalculator calculator(image);
		ASSERT_TRUE(calculator.Calculate()) << c.Degrees;
		// The corner edges overstate a turn somewhat; the sign and the size are what the preparer needs.
		EXPECT_NEAR(calculator.Angle(), c.Degrees, 0.5 + 0.35 * std::fabs(c.Degrees)) << c.Degrees;
	}
	// A symbol that fills its image to the border is still measured.
	CSquareSmallRotationCalculator full(turnedSquare(100, 100, 0));
	ASSERT_TRUE(full.Calculate());
	EXPECT_NEAR(full.Angle(), 0, 1.0);
	// Black content in one corner only gives no direction.
	std::vector<std::string> rows(80, std::string(80, '.'));
	for (int y = 2; y < 12; y++) {
		rows[y].replace(2, 10, std::string(10, '#'));
	}
	CSquareSmallRotationCalculator corner(ImageFromRows(rows));
	EXPECT_FALSE(corner.Calculate());
}
