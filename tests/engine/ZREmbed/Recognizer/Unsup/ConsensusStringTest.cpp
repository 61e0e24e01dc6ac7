#include <ZREmbed/Recognizer/Unsup/ConsensusString.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ZObj::CArray<ZObj::CUnicodeString> Strings(const std::vector<const wchar_t*>& texts)
{
	ZObj::CArray<ZObj::CUnicodeString> strings;
	for (const wchar_t* text : texts) {
		strings.Add(ZObj::CUnicodeString(text));
	}
	return strings;
}

TEST(ConsensusStringTest, ChoosesTheLeastDistantCandidate)
{
	const struct {
		std::vector<const wchar_t*> strings;
		std::vector<bool> marks;
		int chosen;
	} cases[] = {
		{{L"abc", L"abd", L"xyz"}, {false, false, false}, 0}, // sums 4, 4, 6: the lower index wins
		{{L"abc", L"abd", L"xyz"}, {false, false, true}, 2},  // only the marked one is a candidate
		{{L"abc", L"abd", L"xyz"}, {false, true, true}, 1},
		{{L"alone"}, {false}, 0},
		{{L"Word", L"word", L"word"}, {false, false, false}, 1}, // case matters
		{{L"", L"kitten", L"sitting", L"sitten"}, {false, false, false, false}, 3},
	};
	for (const auto& c : cases) {
		ZObj::CArray<bool> marks;
		for (bool mark : c.marks) {
			marks.Add(mark);
		}
		const ZObj::CArray<ZObj::CUnicodeString> strings = Strings(c.strings);
		int chosen = -1;
		const ZObj::CUnicodeString result = SelectConsensusString(strings, marks, chosen);
		EXPECT_EQ(c.chosen, chosen);
		EXPECT_TRUE(result == strings[c.chosen]);
		if (!marks.Has(true)) {
			int median = -1;
			SelectMedianString(strings, median);
			EXPECT_EQ(c.chosen, median);
		}
	}
}

TEST(ConsensusStringTest, ScoresPenaliseEmptyReadings)
{
	const ZObj::CArray<ZObj::CUnicodeString> strings = Strings({L"", L"", L"a"});
	CMedianStringScores scores;
	scores.Examined = 2;
	EXPECT_TRUE(SelectMedianStringWithScores(strings, scores, 5) == L"a");
	EXPECT_EQ(2, scores.Chosen);
	EXPECT_EQ(3, scores.Examined) << "one non-empty string, added to what the record held";
	EXPECT_EQ((std::vector<int>{100, 100, 10}), std::vector<int>(scores.Sums.begin(), scores.Sums.end()));
	EXPECT_EQ((std::vector<int>{5, 5, 0}), std::vector<int>(scores.Distances.begin(), scores.Distances.end()));

	const ZObj::CArray<ZObj::CUnicodeString> readings = Strings({L"cat", L"cart", L"cat"});
	CMedianStringScores second;
	EXPECT_TRUE(SelectMedianStringWithScores(readings, second, 3) == L"cat");
	EXPECT_EQ((std::vector<int>{1, 2, 1}), std::vector<int>(second.Sums.begin(), second.Sums.end()));
	EXPECT_EQ(3, second.Examined);
}

} // namespace
