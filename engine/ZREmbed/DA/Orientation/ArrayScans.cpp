#include "ArrayScans.h"

namespace DAEmbed_PAVO4 {

namespace {

template <class TKeep> int ScanForward(const int32_t* a, int from, int to, TKeep keep)
{
	int i = from;
	while (i < to && keep(a[i])) {
		i++;
	}
	return i;
}

template <class TKeep> int ScanBackward(const int32_t* a, int from, int to, TKeep keep)
{
	int i = to - 1;
	while (i >= from && keep(a[i])) {
		i--;
	}
	return i;
}

template <class TKeep> int StepForward(const int32_t* a, int from, int to, TKeep keep)
{
	if (from >= to) {
		return from;
	}
	int i = from + 1;
	while (i < to && keep(static_cast<int64_t>(a[i]) - a[i - 1])) {
		i++;
	}
	return i;
}

template <class TKeep> int StepBackward(const int32_t* a, int from, int to, TKeep keep)
{
	int i = to - 1;
	while (i > from && keep(static_cast<int64_t>(a[i]) - a[i - 1])) {
		i--;
	}
	return i < from ? from : i;
}

// The first index from `from` on that ends a run of elements that keep the order (does not rise for a
// minimum, does not fall for a maximum); -1 when the run reaches `to`.
int RunEnd(const int32_t* a, int from, int to, bool maximum)
{
	for (int i = from + 1; i < to; i++) {
		const bool continues = maximum ? a[i] >= a[i - 1] : a[i] <= a[i - 1];
		if (!continues) {
			return i - 1;
		}
	}
	return -1;
}

} // namespace

int SkipEqual(const int32_t* a, int from, int to, int32_t v)
{
	return ScanForward(a, from, to, [v](int32_t x) { return x == v; });
}
int SkipNotEqual(const int32_t* a, int from, int to, int32_t v)
{
	return ScanForward(a, from, to, [v](int32_t x) { return x != v; });
}
int SkipLess(const int32_t* a, int from, int to, int32_t v)
{
	return ScanForward(a, from, to, [v](int32_t x) { return x < v; });
}
int SkipGreater(const int32_t* a, int from, int to, int32_t v)
{
	return ScanForward(a, from, to, [v](int32_t x) { return x > v; });
}
int SkipEqualBackward(const int32_t* a, int from, int to, int32_t v)
{
	return ScanBackward(a, from, to, [v](int32_t x) { return x == v; });
}
int SkipNotEqualBackward(const int32_t* a, int from, int to, int32_t v)
{
	return ScanBackward(a, from, to, [v](int32_t x) { return x != v; });
}
int SkipLessBackward(const int32_t* a, int from, int to, int32_t v)
{
	return ScanBackward(a, from, to, [v](int32_t x) { return x < v; });
}
int SkipGreaterBackward(const int32_t* a, int from, int to, int32_t v)
{
	return ScanBackward(a, from, to, [v](int32_t x) { return x > v; });
}

int SkipStepEqual(const int32_t* a, int from, int to, int32_t v)
{
	return StepForward(a, from, to, [v](int64_t d) { return d == v; });
}
int SkipStepNotEqual(const int32_t* a, int from, int to, int32_t v)
{
	return StepForward(a, from, to, [v](int64_t d) { return d != v; });
}
int SkipStepLess(const int32_t* a, int from, int to, int32_t v)
{
	return StepForward(a, from, to, [v](int64_t d) { return d < v; });
}
int SkipStepGreater(const int32_t* a, int from, int to, int32_t v)
{
	return StepForward(a, from, to, [v](int64_t d) { return d > v; });
}
int SkipStepEqualBackward(const int32_t* a, int from, int to, int32_t v)
{
	return StepBackward(a, from, to, [v](int64_t d) { return d == v; });
}
int SkipStepNotEqualBackward(const int32_t* a, int from, int to, int32_t v)
{
	return StepBackward(a, from, to, [v](int64_t d) { return d != v; });
}
int SkipStepLessBackward(const int32_t* a, int from, int to, int32_t v)
{
	return StepBackward(a, from, to, [v](int64_t d) { return d < v; });
}
int SkipStepGreaterBackward(const int32_t* a, int from, int to, int32_t v)
{
	return StepBackward(a, from, to, [v](int64_t d) { return d > v; });
}

int FindFirstMinIndex(const int32_t* a, int from, int to)
{
	int best = from;
	for (int i = from + 1; i < to; i++) {
		if (a[i] < a[best]) {
			best = i;
		}
	}
	return best;
}

int FindFirstMaxIndex(const int32_t* a, int from, int to)
{
	int best = from;
	for (int i = from + 1; i < to; i++) {
		if (a[i] > a[best]) {
			best = i;
		}
	}
	return best;
}

int FindLastMinIndex(const int32_t* a, int from, int to)
{
	int best = to - 1;
	for (int i = to - 2; i >= from; i--) {
		if (a[i] < a[best]) {
			best = i;
		}
	}
	return best;
}

int FindLastMaxIndex(const int32_t* a, int from, int to)
{
	int best = to - 1;
	for (int i = to - 2; i >= from; i--) {
		if (a[i] > a[best]) {
			best = i;
		}
	}
	return best;
}

void FindAlternatingExtrema(const int32_t* a, int from, int to, bool startWithMaximum, bool endWithMaximum,
							ZObj::CArray<TExtremum>& extrema)
{
	extrema.DeleteAll();
	bool maximum = startWithMaximum;
	for (int start = from;;) {
		const int end = RunEnd(a, start, to, maximum);
		if (end < 0) {
			break;
		}
		extrema.Add(TExtremum{end, maximum});
		maximum = !maximum;
		start = end + 1;
	}
	if (extrema.IsEmpty() || extrema.Last().IsMaximum == endWithMaximum) {
		return;
	}
	const TExtremum last = extrema.Last();
	const bool beyond = endWithMaximum ? a[to - 1] > a[last.Index] : a[to - 1] < a[last.Index];
	if (last.Index != to - 1 && beyond) {
		extrema.Add(TExtremum{to - 1, endWithMaximum});
	} else {
		extrema.DeleteLast();
	}
}

} // namespace DAEmbed_PAVO4
