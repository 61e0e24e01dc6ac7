#include <ZREmbed/DA/Orientation/ArrayScans.h>

#include <gtest/gtest.h>

#include <vector>

using namespace DAEmbed_PAVO4;

namespace {

typedef int (*TScan)(const int32_t*, int, int, int32_t);

TEST(ArrayScansTest, ScansStopWhereTheConditionFails)
{
	const std::vector<int32_t> rising{1, 2, 3, 5, 7, 7, 6};
	const struct {
		const char* name;
		TScan scan;
		std::vector<int32_t> a;
		int from, to;
		int32_t v;
		int expected;
	} cases[] = {
		{"SkipEqual", SkipEqual, {2, 2, 5}, 0, 3, 2, 2},
		{"SkipEqual empty", SkipEqual, {2, 2, 5}, 2, 1, 2, 2},
		{"SkipEqual whole", SkipEqual, {2, 2, 5}, 0, 2, 2, 2},
		{"SkipNotEqual", SkipNotEqual, {1, 4, 2}, 0, 3, 2, 2},
		{"SkipLess", SkipLess, {1, 4, 2}, 0, 3, 3, 1},
		{"SkipGreater", SkipGreater, {5, 4, 2}, 0, 3, 3, 2},
		{"SkipEqualBackward", SkipEqualBackward, {5, 2, 2}, 0, 3, 2, 0},
		{"SkipEqualBackward whole", SkipEqualBackward, {5, 2, 2}, 1, 3, 2, 0},
		{"SkipNotEqualBackward", SkipNotEqualBackward, {2, 5, 6}, 0, 3, 2, 0},
		{"SkipLessBackward", SkipLessBackward, {9, 1, 2}, 0, 3, 3, 0},
		{"SkipGreaterBackward", SkipGreaterBackward, {1, 9, 8}, 0, 3, 3, 0},
		{"SkipStepEqual", SkipStepEqual, rising, 0, 7, 1, 3},
		{"SkipStepNotEqual", SkipStepNotEqual, rising, 0, 7, 0, 5},
		{"SkipStepLess", SkipStepLess, rising, 0, 7, 2, 3},
		{"SkipStepGreater", SkipStepGreater, rising, 0, 7, 0, 5},
		{"SkipStepGreater whole", SkipStepGreater, rising, 0, 5, 0, 5},
		{"SkipStepGreater one", SkipStepGreater, rising, 4, 5, 0, 5},
		{"SkipStepEqualBackward", SkipStepEqualBackward, rising, 0, 7, -1, 5},
		{"SkipStepNotEqualBackward", SkipStepNotEqualBackward, rising, 0, 7, 2, 4},
		{"SkipStepLessBackward", SkipStepLessBackward, rising, 0, 7, 1, 4},
		{"SkipStepGreaterBackward", SkipStepGreaterBackward, rising, 0, 5, 0, 0},
		{"SkipStepGreaterBackward one", SkipStepGreaterBackward, rising, 3, 4, 0, 3},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.expected, c.scan(c.a.data(), c.from, c.to, c.v)) << c.name;
	}
}

TEST(ArrayScansTest, ExtremeElementsKeepTheirTieRule)
{
	const std::vector<int32_t> a{4, 1, 7, 1, 7, 3};
	EXPECT_EQ(1, FindFirstMinIndex(a.data(), 0, 6));
	EXPECT_EQ(2, FindFirstMaxIndex(a.data(), 0, 6));
	EXPECT_EQ(3, FindLastMinIndex(a.data(), 0, 6));
	EXPECT_EQ(4, FindLastMaxIndex(a.data(), 0, 6));
	EXPECT_EQ(5, FindFirstMinIndex(a.data(), 5, 6));
	EXPECT_EQ(5, FindLastMaxIndex(a.data(), 5, 6));
	EXPECT_EQ(2, FindFirstMaxIndex(a.data(), 2, 2));
	EXPECT_EQ(1, FindLastMinIndex(a.data(), 2, 2));
}

TEST(ArrayScansTest, AlternatingExtremaEndWithTheAskedKind)
{
	typedef std::vector<std::pair<int, bool>> TList;
	const struct {
		std::vector<int32_t> a;
		bool startMax, endMax;
		TList expected;
	} cases[] = {
		{{3, 1, 4, 2, 5}, false, false, {{1, false}, {2, true}, {3, false}}},
		// Ending with a maximum: the final rise to 5 replaces nothing, it is appended after the minimum 3.
		{{3, 1, 4, 2, 5}, false, true, {{1, false}, {2, true}, {3, false}, {4, true}}},
		{{3, 1, 4, 2, 5}, true, true, {{0, true}, {1, false}, {2, true}, {3, false}, {4, true}}},
		{{1, 3, 2}, false, false, {{0, false}, {1, true}, {2, false}}},
		{{1, 2, 3}, false, false, {{0, false}}},
		{{1, 2, 3}, true, true, {}},
	};
	for (const auto& c : cases) {
		ZObj::CArray<TExtremum> extrema;
		FindAlternatingExtrema(c.a.data(), 0, static_cast<int>(c.a.size()), c.startMax, c.endMax, extrema);
		TList got;
		for (const TExtremum& e : extrema) {
			got.emplace_back(e.Index, e.IsMaximum);
		}
		EXPECT_EQ(c.expected, got);
	}
}

} // namespace
