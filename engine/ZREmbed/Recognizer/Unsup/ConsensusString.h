#pragma once
// Choosing one reading among several readings of the same text: the string whose edit distances to all
// the others sum up least (a median string). Distances are Levenshtein distances with unit costs over
// exact 32-bit character codes. Each selection computes n * (n - 1) distances with one reused table.

#include <ZObj/Array.h>
#include <ZObj/UnicodeString.h>

// The record of SelectMedianStringWithScores.
struct CMedianStringScores {
	// Index of the selected string.
	int Chosen = 0;
	// Non-empty strings whose distances were computed; added to what the record held.
	int Examined = 0;
	// The selected string's distance to every string, by index.
	ZObj::CArray<int> Distances;
	// Each string's summed distance, by index.
	ZObj::CArray<int> Sums;
};

// Among the marked strings (all of them when none is marked) the one with the least summed distance to
// every other string; the lower index wins ties. At least one string, one mark per string (internal
// errors otherwise).
ZObj::CUnicodeString SelectConsensusString(const ZObj::CArray<ZObj::CUnicodeString>& strings,
										   const ZObj::CArray<bool>& marks, int& chosenIndex);
// SelectConsensusString with every string a candidate.
ZObj::CUnicodeString SelectMedianString(const ZObj::CArray<ZObj::CUnicodeString>& strings, int& chosenIndex);
// The median with a distance of `emptyPenalty` (at least 1) from a non-empty string to an empty one and 100
// from an empty string to a non-empty one; fills the score record.
ZObj::CUnicodeString SelectMedianStringWithScores(const ZObj::CArray<ZObj::CUnicodeString>& strings,
												  CMedianStringScores& scores, int emptyPenalty);
