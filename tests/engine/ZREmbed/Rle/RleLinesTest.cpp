#include "RleTestSupport.h"

#include "../ModelTestSupport.h"

#include <ZREmbed/Rle/PackedBits.h>

#include <gtest/gtest.h>

using namespace PAVO4;
using namespace RleTest;

namespace {

typedef std::vector<std::pair<int, int>> TRuns;

std::vector<TRleRun> rowOf(const TRuns& runs)
{
	std::vector<TRleRun> row;
	for (const auto& r : runs) {
		row.push_back(TRleRun{static_cast<int16_t>(r.first), static_cast<int16_t>(r.second)});
	}
	row.push_back(RleTerminator());
	return row;
}

TEST(RleLinesTest, RowAlgebraMatchesPixels)
{
	std::mt19937 random(7);
	const int width = 70;
	for (int round = 0; round < 300; round++) {
		const TBitmap bitmap = RandomBitmap(random, width, 2, round % 100);
		const std::vector<TRleRun> a = RowsOf(TBitmap{bitmap[0]});
		const std::vector<TRleRun> b = RowsOf(TBitmap{bitmap[1]});
		std::vector<TRleRun> out(2 * width + 2);
		struct TOp {
			TRleRun* (*Function)(const TRleRun*, const TRleRun*, TRleRun*);
			bool (*Pixel)(bool, bool);
		};
		const TOp ops[] = {
			{RleLinesUnion, [](bool x, bool y) { return x || y; }},
			{RleLinesIntersection, [](bool x, bool y) { return x && y; }},
			{RleLinesXor, [](bool x, bool y) { return x != y; }},
		};
		for (const TOp& op : ops) {
			op.Function(a.data(), b.data(), out.data());
			std::vector<bool> expected(width);
			for (int x = 0; x < width; x++) {
				expected[x] = op.Pixel(bitmap[0][x], bitmap[1][x]);
			}
			EXPECT_EQ(RunsOf(out.data()), RunsOf(RowsOf(TBitmap{expected}).data()));
		}
		std::vector<TRleRun> complement(width + 2);
		RleLinesComplement(a.data(), 1, width, complement.data());
		std::vector<bool> inverted(width);
		for (int x = 0; x < width; x++) {
			inverted[x] = !bitmap[0][x];
		}
		EXPECT_EQ(RunsOf(complement.data()), RunsOf(RowsOf(TBitmap{inverted}).data()));
	}
}

TEST(RleLinesTest, EdgeCases)
{
	std::vector<TRleRun> out(16);
	RleLinesXor(rowOf({{0, 10}}).data(), rowOf({{10, 12}}).data(), out.data());
	EXPECT_EQ(RunsOf(out.data()), (TRuns{{0, 12}}));
	RleLinesXor(rowOf({{0, 10}, {20, 30}}).data(), rowOf({{5, 25}}).data(), out.data());
	EXPECT_EQ(RunsOf(out.data()), (TRuns{{0, 5}, {10, 20}, {25, 30}}));
	RleLinesComplement(rowOf({}).data(), 1, 8, out.data());
	EXPECT_EQ(RunsOf(out.data()), (TRuns{{0, 8}}));
	RleLinesComplement(rowOf({{0, 8}}).data(), 1, 8, out.data());
	EXPECT_EQ(RunsOf(out.data()), TRuns{});
	RleLinesHalve(rowOf({{1, 2}, {3, 4}}).data(), 1, out.data());
	EXPECT_EQ(RunsOf(out.data()), (TRuns{{0, 2}}));
	RleLinesUnionHalved(rowOf({{1, 2}}).data(), rowOf({{3, 5}}).data(), out.data());
	EXPECT_EQ(RunsOf(out.data()), (TRuns{{0, 3}}));
	RleLinesSplice(rowOf({{0, 10}, {20, 30}}).data(), rowOf({{12, 14}}).data(), 5, 25, out.data());
	EXPECT_EQ(RunsOf(out.data()), (TRuns{{0, 5}, {12, 14}, {25, 30}}));
	RleLinesCloseGaps(rowOf({{0, 2}, {4, 6}, {10, 12}}).data(), 1, 2, out.data());
	EXPECT_EQ(RunsOf(out.data()), (TRuns{{0, 6}, {10, 12}}));
	RleLinesMirror(rowOf({{0, 2}, {5, 6}}).data(), 1, 10, out.data());
	EXPECT_EQ(RunsOf(out.data()), (TRuns{{4, 5}, {8, 10}}));

	int table[4];
	BuildRoundingTable(2, 3, table, 1);
	EXPECT_EQ(std::vector<int>(table, table + 4), (std::vector<int>{0, 1, 1, 2}));
	for (int oldSize = 1; oldSize < 20; oldSize++) {
		for (int newSize = 1; newSize < 40; newSize++) {
			std::vector<int> t(oldSize + 1);
			BuildRoundingTable(newSize, oldSize, t.data(), oldSize / 2);
			for (int x = 0; x <= oldSize; x++) {
				EXPECT_EQ(t[x], (x * newSize + oldSize / 2) / oldSize);
			}
		}
	}
}

TEST(RleLinesTest, ProfileMedianAndValidity)
{
	std::vector<TRleRun> rows = rowOf({{0, 1}});
	const std::vector<TRleRun> five = rowOf({{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}});
	rows.insert(rows.end(), five.begin(), five.end());
	const std::vector<TRleRun> last = rowOf({{3, 4}});
	rows.insert(rows.end(), last.begin(), last.end());
	TRleLineProfile records[3];
	RleLinesProfile(rows.data(), 3, 10, records, false, false);
	EXPECT_EQ(records[0].RunCount, 1);
	EXPECT_EQ(records[1].RunCount, 1);
	EXPECT_EQ(records[2].RunCount, 1);
	EXPECT_EQ(records[1].BlackLength, 5);
	EXPECT_EQ(records[1].SquaredRunLengths, 5u);
	EXPECT_EQ(records[2].LeftMargin, 3);
	EXPECT_EQ(records[2].RightMargin, 6);
	EXPECT_TRUE(RleLinesIsValid(rows.data(), 3, 10));
	EXPECT_FALSE(RleLinesIsValid(rows.data(), 3, 8));
	EXPECT_FALSE(RleLinesIsValid(rowOf({{0, 2}, {2, 4}}).data(), 1, 10));
}

TEST(PackedBitsTest, RoundTripAgainstPixels)
{
	std::mt19937 random(11);
	for (int width : {1, 7, 8, 9, 31, 32, 33, 100}) {
		for (int alignment : {1, 4}) {
			const int height = 5;
			const TBitmap bitmap = RandomBitmap(random, width, height, 40);
			const int stride = PackedRowStride(width, alignment);
			for (int foreground : {0, 1}) {
				// Packed rows straight from the pixels, padding bits set to catch any that leak in.
				std::vector<unsigned char> packed(stride * height, 0);
				for (int y = 0; y < height; y++) {
					for (int x = 0; x < stride * 8; x++) {
						const bool bit = x < width ? (bitmap[y][x] == (foreground == 1)) : true;
						if (bit) {
							packed[y * stride + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
						}
					}
				}
				std::vector<TRleRun> runs(height * (width + 2));
				TRleRun* end = PackedBitsToRleLines(packed.data(), width, runs.data(), foreground, alignment, height);
				const std::vector<TRleRun> expected = RowsOf(bitmap);
				ASSERT_EQ(end - runs.data(), static_cast<long>(expected.size()));
				for (size_t i = 0; i < expected.size(); i++) {
					EXPECT_EQ(runs[i].Start, expected[i].Start);
					EXPECT_EQ(runs[i].End, expected[i].End);
				}
				std::vector<unsigned char> back(stride * height, 0x5A);
				const TRleRun* read =
					RleLinesToPackedBits(runs.data(), back.data(), width, foreground, alignment, height);
				EXPECT_EQ(read, end);
				for (int y = 0; y < height; y++) {
					for (int x = 0; x < stride * 8; x++) {
						const bool bit = (back[y * stride + x / 8] & (0x80 >> (x % 8))) != 0;
						const bool black = x < width && bitmap[y][x];
						// Runs are set bits for foreground 1, clear bits for 0; padding is background.
						EXPECT_EQ(bit, foreground == 1 ? black : !black) << width << " " << x;
					}
				}
			}
		}
	}
}

TEST(PackedBitsTest, Cases)
{
	struct TCase {
		unsigned char Byte;
		int Width;
		int Foreground;
		TRuns Runs;
	};
	const TCase cases[] = {
		{0x0F, 8, 0, {{0, 4}}}, {0x0F, 8, 1, {{4, 8}}}, {0x81, 8, 1, {{0, 1}, {7, 8}}},
		{0xFF, 8, 1, {{0, 8}}}, {0x00, 8, 1, {}},		{0x3F, 4, 1, {{2, 4}}},
	};
	for (const TCase& c : cases) {
		std::vector<TRleRun> out(8);
		PackedBitsToRleLines(&c.Byte, c.Width, out.data(), c.Foreground, 1, 1);
		EXPECT_EQ(RunsOf(out.data()), c.Runs);
	}
	std::vector<TRleRun> out(4);
	const unsigned char byte = 0xFF;
	TRleRun* end = PackedBitsToRleLines(&byte, 0, out.data(), 1, 1, 2);
	EXPECT_EQ(end - out.data(), 2);
	EXPECT_TRUE(IsRleTerminator(out[0]) && IsRleTerminator(out[1]));
}

} // namespace
