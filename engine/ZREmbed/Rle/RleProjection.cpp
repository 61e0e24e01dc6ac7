#include "RleProjection.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace PAVO4 {

void RleLineToProjection(const TRleRun* rows, uint16_t* profile, int width, int rowCount)
{
	ZOBJ_ASSERT(rows != nullptr && profile != nullptr && width >= 0 && rowCount >= 0);
	std::fill(profile, profile + width, static_cast<uint16_t>(0));
	const TRleRun whiteRow = RleTerminator();
	const TRleRun* above = &whiteRow;
	const TRleRun* row = rows;
	for (int r = 0; r < rowCount; r++) {
		// A column starts a new vertical run where the row is black and the row above is not.
		RleForEachKeptRange(
			row, above, [](bool inRow, bool inAbove) { return inRow && !inAbove; }, TRleSameColumns(),
			[&](int start, int end) {
				for (int x = std::max(start, 0); x < end && x < width; x++) {
					profile[x]++;
				}
			});
		above = row;
		row = RleNextRow(row);
	}
	ZOBJ_ASSERT(profile[width] == 0);
}

} // namespace PAVO4
