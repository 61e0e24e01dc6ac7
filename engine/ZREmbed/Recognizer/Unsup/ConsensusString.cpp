#include "ConsensusString.h"

#include <PrivateAPI/StringAlignment.h>
#include <ZObj/Exceptions.h>

#include <climits>

namespace {

// Distance of an empty string to a non-empty one in the scored variant.
const int EmptyToTextDistance = 100;

int EditDistance(const ZObj::CUnicodeString& a, const ZObj::CUnicodeString& b, CEditDistanceTable& table)
{
	CalculateEditDistanceTable(a, b, table);
	return table.Cell(a.Length(), b.Length());
}

} // namespace

ZObj::CUnicodeString SelectConsensusString(const ZObj::CArray<ZObj::CUnicodeString>& strings,
										   const ZObj::CArray<bool>& marks, int& chosenIndex)
{
	const int count = strings.Size();
	ZOBJ_ASSERT(count >= 1);
	ZOBJ_ASSERT(marks.Size() == count);
	const bool anyMarked = marks.Has(true);
	CEditDistanceTable table;
	ZObj::CUnicodeString result;
	int bestSum = INT_MAX;
	for (int i = 0; i < count; i++) {
		if (anyMarked && !marks[i]) {
			continue;
		}
		int sum = 0;
		for (int j = 0; j < count; j++) {
			if (j != i) {
				sum += EditDistance(strings[i], strings[j], table);
			}
		}
		if (sum < bestSum) {
			bestSum = sum;
			result = strings[i];
			chosenIndex = i;
		}
	}
	return result;
}

ZObj::CUnicodeString SelectMedianString(const ZObj::CArray<ZObj::CUnicodeString>& strings, int& chosenIndex)
{
	ZObj::CArray<bool> marks;
	marks.Add(false, strings.Size());
	return SelectConsensusString(strings, marks, chosenIndex);
}

ZObj::CUnicodeString SelectMedianStringWithScores(const ZObj::CArray<ZObj::CUnicodeString>& strings,
												  CMedianStringScores& scores, int emptyPenalty)
{
	const int count = strings.Size();
	ZOBJ_ASSERT(count >= 1);
	ZOBJ_ASSERT(emptyPenalty >= 1);
	scores.Distances.SetSize(count);
	scores.Sums.SetSize(count);
	ZObj::CArray<int> row;
	row.SetSize(count);
	CEditDistanceTable table;
	ZObj::CUnicodeString result;
	int bestSum = INT_MAX;
	for (int i = 0; i < count; i++) {
		const bool empty = strings[i].IsEmpty();
		int sum = 0;
		for (int j = 0; j < count; j++) {
			int distance = 0;
			if (j == i) {
				distance = 0;
			} else if (empty) {
				distance = strings[j].IsEmpty() ? 0 : EmptyToTextDistance;
			} else if (strings[j].IsEmpty()) {
				distance = emptyPenalty;
			} else if (!(strings[i] == strings[j])) {
				distance = EditDistance(strings[i], strings[j], table);
			}
			row[j] = distance;
			sum += distance;
		}
		if (!empty) {
			scores.Examined++;
		}
		scores.Sums[i] = sum;
		if (sum < bestSum) {
			bestSum = sum;
			scores.Chosen = i;
			row.CopyTo(scores.Distances);
			result = strings[i];
		}
	}
	return result;
}
