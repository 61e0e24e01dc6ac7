#include <ZREmbed/DA/PageObjects/RowFilters.h>

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace DAEmbed_PAVO4;
using PAVO4::TRleRun;

namespace {

typedef std::vector<std::pair<int, int>> TRuns;

std::vector<TRleRun> row(const TRuns& runs)
{
	std::vector<TRleRun> result;
	for (const auto& r : runs) {
		result.push_back(TRleRun{static_cast<int16_t>(r.first), static_cast<int16_t>(r.second)});
	}
	result.push_back(PAVO4::RleTerminator());
	return result;
}

TRuns runsOf(const std::vector<TRleRun>& out, const TRleRun* end)
{
	TRuns runs;
	const TRleRun* p = out.data();
	for (; !PAVO4::IsRleTerminator(*p); p++) {
		runs.emplace_back(p->Start, p->End);
	}
	EXPECT_EQ(end, p + 1) << "the writer returns the position behind the terminator";
	return runs;
}

} // namespace

TEST(RowFiltersTest, SinglePixelRunsNeedANeighbourWithinOneColumn)
{
	const struct {
		TRuns input;
		bool hasNeighbour;
		TRuns neighbour;
		TRuns expected;
	} cases[] = {
		{{{2, 3}, {5, 9}, {12, 13}}, false, {}, {{5, 9}}},
		{{{2, 3}, {5, 9}, {12, 13}}, true, {}, {{5, 9}}},
		{{{2, 3}, {5, 9}, {12, 13}}, true, {{10, 11}}, {{5, 9}}},
		{{{2, 3}}, true, {{3, 4}}, {{2, 3}}},
		{{{5, 6}}, true, {{3, 4}}, {}},
		{{{5, 6}}, true, {{7, 9}}, {}},
		{{{5, 6}}, true, {{6, 9}}, {{5, 6}}},
		{{{0, 1}, {4, 5}}, true, {{0, 2}, {30, 31}}, {{0, 1}}},
	};
	for (const auto& c : cases) {
		const std::vector<TRleRun> input = row(c.input);
		const std::vector<TRleRun> neighbour = row(c.neighbour);
		std::vector<TRleRun> out(input.size());
		const TRleRun* end =
			FilterSinglePixelRuns(input.data(), c.hasNeighbour ? neighbour.data() : nullptr, out.data());
		EXPECT_EQ(c.expected, runsOf(out, end));
	}
}

TEST(RowFiltersTest, EdgesSmoothedOnlyBetweenTheColumnsAgainstBothNeighbours)
{
	const struct {
		TRuns input;
		int from, to;
		int neighbours; // 1 above only, 2 below only, 3 both
		TRuns above, below;
		TRuns expected;
	} cases[] = {
		{{{10, 20}}, 0, 100, 3, {{11, 19}}, {{11, 19}}, {{11, 19}}},
		{{{10, 20}}, 0, 100, 3, {{11, 19}}, {{10, 19}}, {{10, 19}}},
		{{{5, 6}}, 0, 100, 3, {{3, 8}}, {{9, 12}}, {}},
		{{{5, 6}}, 0, 100, 3, {{3, 8}}, {{6, 8}}, {{5, 6}}},
		{{{5, 6}}, 0, 100, 1, {{3, 8}}, {}, {}},
		{{{5, 6}}, 0, 100, 2, {}, {{5, 8}}, {{5, 6}}},
		{{{0, 1}, {5, 6}, {30, 31}}, 2, 20, 1, {{3, 8}}, {}, {{0, 1}, {30, 31}}},
		{{{5, 6}, {20, 21}}, 0, 100, 1, {{1, 2}}, {}, {{5, 6}, {20, 21}}},
		{{{5, 6}}, 0, 100, 0, {}, {}, {{5, 6}}},
	};
	for (const auto& c : cases) {
		const std::vector<TRleRun> input = row(c.input);
		const std::vector<TRleRun> above = row(c.above);
		const std::vector<TRleRun> below = row(c.below);
		std::vector<TRleRun> out(input.size());
		const TRleRun* end = SmoothRowEdges(input.data(), c.from, c.to, (c.neighbours & 1) ? above.data() : nullptr,
											(c.neighbours & 2) ? below.data() : nullptr, out.data());
		EXPECT_EQ(c.expected, runsOf(out, end));
	}
}

TEST(RowFiltersTest, MissingRowIsInternalError)
{
	TRleRun out[2];
	try {
		FilterSinglePixelRuns(nullptr, nullptr, out);
		FAIL() << "no error";
	} catch (ZObj::CException* e) {
		EXPECT_EQ(ZObj::EK_Internal, e->Kind());
		e->Delete();
	}
}
