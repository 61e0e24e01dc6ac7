#include <Image/Services/Transforms/src/MinMaxKernels.h>

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Image;

namespace {

typedef std::vector<std::vector<unsigned char>> TRows;

// The plain definition: the extreme of the 2h + 1 pixels around each pixel, positions clamped to the
// image, along lines (`alongLines`) or down columns.
TRows plainExtreme(const TRows& rows, int h, bool maximum, bool alongLines)
{
	const int height = static_cast<int>(rows.size());
	const int width = static_cast<int>(rows[0].size());
	TRows result = rows;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			int value = rows[y][x];
			const int reach = std::min(h, alongLines ? width : height);
			for (int d = -reach; d <= reach; d++) {
				const int other =
					alongLines ? rows[y][std::clamp(x + d, 0, width - 1)] : rows[std::clamp(y + d, 0, height - 1)][x];
				value = maximum ? std::max(value, other) : std::min(value, other);
			}
			result[y][x] = static_cast<unsigned char>(value);
		}
	}
	return result;
}

} // namespace

// Both passes, apart and in one pass over the rectangle, and a closing or opening in one pass, give the
// plain definition's bytes with every instruction set, for windows from 3 pixels to wider than the image
// (a half window near the int range neither overflows nor allocates), on odd sizes, and on a wide image
// whose column passes run in bands.
TEST(MinMaxKernelsTest, MatchPlainDefinition)
{
	struct CCase {
		int Width;
		int Height;
		int HalfWindow;
	};
	const CCase cases[] = {{1, 1, 1},	 {1, 9, 2},	   {13, 1, 3},	  {37, 23, 1},			{37, 23, 10},
						   {65, 31, 16}, {50, 40, 33}, {29, 17, 200}, {17, 29, 2000000000}, {6600, 25, 20},
						   {150, 3, 2},	 {131, 4, 3}};
	std::mt19937 random(27);
	std::vector<unsigned char> scratch;
	std::vector<unsigned char> lineScratch;
	for (const CCase& c : cases) {
		TRows rows(c.Height, std::vector<unsigned char>(c.Width));
		for (std::vector<unsigned char>& row : rows) {
			for (unsigned char& byte : row) {
				byte = static_cast<unsigned char>(random());
			}
		}
		for (bool maximum : {true, false}) {
			const TRows alongLines = plainExtreme(rows, c.HalfWindow, maximum, true);
			const TRows downColumns = plainExtreme(rows, c.HalfWindow, maximum, false);
			const TRows rectangle = plainExtreme(alongLines, c.HalfWindow, maximum, false);
			// The closing (after a maximum) or opening (after a minimum), down columns and over the rectangle.
			const TRows columnPair = plainExtreme(downColumns, c.HalfWindow, !maximum, false);
			const TRows rectanglePair =
				plainExtreme(plainExtreme(rectangle, c.HalfWindow, !maximum, true), c.HalfWindow, !maximum, false);
			for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
				hwy::SetSupportedTargetsForTest(target);
				hwy::GetChosenTarget().Update(hwy::SupportedTargets());
				// Along the lines in place, and into other lines.
				TRows lines = rows;
				TRows linesApart = rows;
				for (std::size_t y = 0; y < rows.size(); y++) {
					RunningExtremeAlongLine(lines[y].data(), lines[y].data(), c.Width, c.HalfWindow, maximum, scratch);
					RunningExtremeAlongLine(rows[y].data(), linesApart[y].data(), c.Width, c.HalfWindow, maximum,
											scratch);
				}
				ASSERT_EQ(alongLines, lines)
					<< hwy::TargetName(target) << " lines " << c.Width << "x" << c.Height << " h " << c.HalfWindow;
				ASSERT_EQ(alongLines, linesApart) << hwy::TargetName(target) << " lines apart " << c.Width << "x"
												  << c.Height << " h " << c.HalfWindow;
				TRows columns = rows;
				std::vector<unsigned char*> pointers;
				for (std::vector<unsigned char>& row : columns) {
					pointers.push_back(row.data());
				}
				RunningExtremeDownColumns(pointers.data(), pointers.data(), c.Width, c.Height, c.HalfWindow, 0, maximum,
										  scratch, lineScratch);
				ASSERT_EQ(downColumns, columns)
					<< hwy::TargetName(target) << " columns " << c.Width << "x" << c.Height << " h " << c.HalfWindow;
				// Both directions in one pass, in place, and into other rows.
				TRows both = rows;
				std::vector<unsigned char*> bothRows;
				for (std::vector<unsigned char>& row : both) {
					bothRows.push_back(row.data());
				}
				TRows separate(c.Height, std::vector<unsigned char>(c.Width, 0xA5));
				std::vector<unsigned char*> separateRows;
				for (std::vector<unsigned char>& row : separate) {
					separateRows.push_back(row.data());
				}
				RunningExtremeDownColumns(bothRows.data(), separateRows.data(), c.Width, c.Height, c.HalfWindow,
										  c.HalfWindow, maximum, scratch, lineScratch);
				RunningExtremeDownColumns(bothRows.data(), bothRows.data(), c.Width, c.Height, c.HalfWindow,
										  c.HalfWindow, maximum, scratch, lineScratch);
				ASSERT_EQ(rectangle, both)
					<< hwy::TargetName(target) << " rectangle " << c.Width << "x" << c.Height << " h " << c.HalfWindow;
				ASSERT_EQ(rectangle, separate) << hwy::TargetName(target);
				// In place down columns, into other rows over the rectangle.
				for (const int lineHalfWindow : {0, c.HalfWindow}) {
					const TRows& expected = lineHalfWindow > 0 ? rectanglePair : columnPair;
					TRows pair = rows;
					TRows pairTarget(c.Height, std::vector<unsigned char>(c.Width, 0x5A));
					std::vector<unsigned char*> pairRows;
					std::vector<unsigned char*> targetRows;
					for (int y = 0; y < c.Height; y++) {
						pairRows.push_back(pair[y].data());
						targetRows.push_back(lineHalfWindow > 0 ? pairTarget[y].data() : pair[y].data());
					}
					RunningExtremePairDownColumns(pairRows.data(), targetRows.data(), c.Width, c.Height, c.HalfWindow,
												  lineHalfWindow, maximum, scratch, lineScratch);
					ASSERT_EQ(expected, lineHalfWindow > 0 ? pairTarget : pair)
						<< hwy::TargetName(target) << " pair " << c.Width << "x" << c.Height << " h " << c.HalfWindow
						<< " lines " << lineHalfWindow;
				}
			}
		}
	}
	hwy::SetSupportedTargetsForTest(0);
	hwy::GetChosenTarget().Update(hwy::SupportedTargets());
}
