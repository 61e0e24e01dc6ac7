#pragma once
// Scans over a range [from, to) of a 32-bit integer array, used by the line builders: skip elements (or
// steps between neighbours) while a simple condition holds, find extreme elements, and list alternating
// local minima and maxima. The caller keeps the range inside the array.
//
// Forward scans give the first index where the condition stops holding, or `to` (`from` when the range
// is empty). Backward scans start at to - 1 and give the highest such index, or from - 1. Step scans test
// d = a[i] - a[i - 1]: forward from i = from + 1 (giving `to` when it holds throughout), backward from
// i = to - 1 down to from + 1 (giving `from`).

#include <ZObj/Array.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

int SkipEqual(const int32_t* a, int from, int to, int32_t v);
int SkipNotEqual(const int32_t* a, int from, int to, int32_t v);
int SkipLess(const int32_t* a, int from, int to, int32_t v);
int SkipGreater(const int32_t* a, int from, int to, int32_t v);
int SkipEqualBackward(const int32_t* a, int from, int to, int32_t v);
int SkipNotEqualBackward(const int32_t* a, int from, int to, int32_t v);
int SkipLessBackward(const int32_t* a, int from, int to, int32_t v);
int SkipGreaterBackward(const int32_t* a, int from, int to, int32_t v);

int SkipStepEqual(const int32_t* a, int from, int to, int32_t v);
int SkipStepNotEqual(const int32_t* a, int from, int to, int32_t v);
int SkipStepLess(const int32_t* a, int from, int to, int32_t v);
int SkipStepGreater(const int32_t* a, int from, int to, int32_t v);
int SkipStepEqualBackward(const int32_t* a, int from, int to, int32_t v);
int SkipStepNotEqualBackward(const int32_t* a, int from, int to, int32_t v);
int SkipStepLessBackward(const int32_t* a, int from, int to, int32_t v);
int SkipStepGreaterBackward(const int32_t* a, int from, int to, int32_t v);

// Index of a smallest (largest) element: the first one scanning forward, the last one scanning backward.
// A range of one element or none gives `from` (forward) or to - 1 (backward).
int FindFirstMinIndex(const int32_t* a, int from, int to);
int FindFirstMaxIndex(const int32_t* a, int from, int to);
int FindLastMinIndex(const int32_t* a, int from, int to);
int FindLastMaxIndex(const int32_t* a, int from, int to);

struct TExtremum {
	int Index;
	bool IsMaximum;
};

// Alternating local minima (last element of a run that does not rise) and maxima (last element of a run
// that does not fall) from `from` on, the first of the kind `startWithMaximum` asks for. The list ends with
// the kind `endWithMaximum` asks for: a wrong last entry is replaced by to - 1 when that element lies
// beyond it in the asked direction, and dropped otherwise.
void FindAlternatingExtrema(const int32_t* a, int from, int to, bool startWithMaximum, bool endWithMaximum,
							ZObj::CArray<TExtremum>& extrema);

} // namespace DAEmbed_PAVO4
