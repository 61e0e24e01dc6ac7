#include <Barcode/Linear/BarClass.h>

#include <gtest/gtest.h>

#include <vector>

using namespace Barcodes_PAVO4;

namespace {

struct CElement {
	int Modules;
	int Width;
};

// Elements alternate bar, space, bar, ...
CBarClass classOf(const std::vector<CElement>& elements)
{
	CBarClass bars;
	for (size_t i = 0; i < elements.size(); i++)
		bars.Add(elements[i].Modules, elements[i].Width, i % 2 == 1);
	return bars;
}

} // namespace

TEST(BarClass, ModuleWeights)
{
	struct CCase {
		const char* Name;
		std::vector<CElement> Elements;
		int Odd, Even, Group, Code128;
	};
	const CCase cases[] = {
		// Bars only (every other element a space of a consistent width).
		{"perfect print", {{2, 20}, {1, 10}, {1, 10}, {3, 30}}, 0, 0, 0, 0},
		{"bars 2 px, spaces 3 px per module", {{1, 2}, {1, 3}, {2, 4}, {2, 6}}, 0, 0, 0, -3},
		{"bars 1 px, spaces 7 px per module", {{1, 1}, {1, 7}, {1, 1}, {1, 7}}, 0, 0, 64, 64},
		{"spread bars", {{1, 10}, {1, 10}, {1, 20}, {1, 10}}, 0, 28, 0, -3},
		// Thinner than a pixel per module: an implausible print, not an error.
		{"sub-pixel modules", {{3, 1}, {3, 1}, {3, 2}, {3, 2}}, 28, 28, 64, 64},
	};
	for (const CCase& c : cases) {
		const CBarClass bars = classOf(c.Elements);
		EXPECT_EQ(bars.OddDispersion(), c.Odd) << c.Name;
		EXPECT_EQ(bars.EvenDispersion(), c.Even) << c.Name;
		EXPECT_EQ(bars.GroupRatioWeight(), c.Group) << c.Name;
		EXPECT_EQ(bars.Code128RatioWeight(), c.Code128) << c.Name;
	}

	// The Code 128 curve at its anchors: 1 -> 0, 3.5 -> 32, 6 -> 64, beyond 6 -> 64.
	const int ratios[][3] = {{10, 10, 0}, {35, 10, 32}, {60, 10, 64}, {61, 10, 64}};
	for (const auto& r : ratios) {
		const CBarClass bars = classOf({{1, r[0]}, {1, r[1]}});
		EXPECT_EQ(bars.Code128RatioWeight(), r[2]) << r[0] << "/" << r[1];
	}

	// Steps of the group ratio weight at 7/3, 10/3, 13/3, 16/3.
	const int steps[][2] = {{13, 0}, {23, 0}, {24, 13}, {34, 26}, {44, 39}, {54, 52}, {60, 52}, {61, 64}};
	for (const auto& s : steps)
		EXPECT_EQ(classOf({{1, s[0]}, {1, 10}}).GroupRatioWeight(), s[1]) << s[0];

	// Combined weight of two symbols, and the total dispersion across bars and spaces.
	const CBarClass a = classOf({{1, 10}, {2, 20}});
	const CBarClass b = classOf({{1, 10}, {1, 10}});
	EXPECT_EQ(a.CombinedWeight(b), 0);
	EXPECT_EQ(a.TotalDispersion(), 0);
	const CBarClass c = classOf({{1, 10}, {1, 30}});
	EXPECT_EQ(c.TotalDispersion(), 64);
	// Spaces 20 px over 2 modules and 30 px over 1: odd dispersion 82 over the union, a quarter of it.
	EXPECT_EQ(a.CombinedWeight(c), 20);
}

TEST(BarClass, TwoLevelWeights)
{
	struct CBar {
		bool Wide;
		bool Even;
		int Width;
	};
	struct CCase {
		const char* Name;
		std::vector<CBar> Bars;
		int Min, Max;
		int Weight;
	};
	const CCase cases[] = {
		{"clean bars 3:1", {{true, true, 30}, {true, true, 30}, {false, true, 10}, {false, true, 10}, {false, true, 10}},
			2, 3, 0},
		{"wide spread 30, 45", {{true, true, 30}, {true, true, 45}, {false, true, 10}, {false, true, 10}}, 2, 3,
			// wide spread 0 + 4; closest 30/10 = 48 in bounds; mean 38/10 = 61 -> 61/64 = 0; farthest 45/10 =
			// 72 -> 72/64 = 1.
			4 + 0 + 0 + 1},
		{"ratio too small", {{true, true, 15}, {false, true, 10}}, 2, 3, 32 / 24 * 3},
		{"narrow wider than wide", {{true, true, 10}, {false, true, 20}}, 2, 3, 0 + 16 * 0 + 32 * 3},
		{"cross parities in bounds", {{true, true, 30}, {false, false, 10}}, 2, 3, 0},
		{"cross parities too wide", {{true, true, 80}, {false, false, 10}}, 2, 3, 128 / 80},
		{"zero-width narrow", {{true, true, 30}, {false, true, 0}}, 2, 3, 32 * 3},
	};
	for (const CCase& c : cases) {
		CTwoLevelBarClass bars;
		for (const CBar& bar : c.Bars)
			bars.Add(bar.Wide, bar.Even, bar.Width);
		EXPECT_EQ(bars.Weight(c.Min, c.Max), c.Weight) << c.Name;
	}

	// A merged weight leaves both operands unchanged.
	CTwoLevelBarClass first, second;
	first.Add(true, true, 30);
	first.Add(false, true, 10);
	second.Add(true, true, 45);
	second.Add(false, true, 10);
	EXPECT_EQ(first.MergedWeight(second, 2, 3), 4 + 1);
	EXPECT_EQ(first.WideEven.Count, 1);
	EXPECT_EQ(first.Weight(2, 3), 0);
}
