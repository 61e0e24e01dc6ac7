#pragma once

// Set operations on sorted lists of half-open intervals [start, end) closed by a terminator entry, as the
// engine's band regions and the imaging library's regions keep one row band each. The interval record and
// its terminator differ between the two; `TTraits` gives:
//   using TInterval = ...;
//   static long long Start(const TInterval&), End(const TInterval&);
//   static TInterval Make(long long start, long long end);   // both within [MinusInfinity, PlusInfinity]
//   static TInterval Terminator();
//   static bool IsTerminator(const TInterval&);
//   static constexpr long long MinusInfinity, PlusInfinity;  // the ends of the row
// Lists read are canonical (ascending, neither overlapping nor touching); lists written are canonical too.
// Every function writes the terminator and returns the entries written including it.

#include <algorithm>

namespace ZObj {

template <class TTraits> struct CIntervalLists {
	using TInterval = typename TTraits::TInterval;

	// Appends [start, end) to a list being written, joining it to the last interval when they touch or
	// overlap; an empty interval is dropped. Returns the new count (terminator not written).
	static int Append(TInterval* out, int count, long long start, long long end)
	{
		if (start >= end) {
			return count;
		}
		if (count > 0 && TTraits::End(out[count - 1]) >= start) {
			out[count - 1] = TTraits::Make(TTraits::Start(out[count - 1]), std::max(TTraits::End(out[count - 1]), end));
			return count;
		}
		out[count] = TTraits::Make(start, end);
		return count + 1;
	}

	// One pass over both lists, always taking the smaller next boundary; `keep(inA, inB)` says from the
	// coverage of both lists whether a column belongs to the result. Boundaries of both lists at one column
	// flip together, so results that touch join.
	template <class TKeep> static int Sweep(const TInterval* a, const TInterval* b, TInterval* out, TKeep keep)
	{
		bool inA = false;
		bool inB = false;
		bool covered = keep(false, false);
		long long start = TTraits::MinusInfinity;
		int count = 0;
		const long long done = TTraits::PlusInfinity + 1;
		for (;;) {
			const long long pa =
				(!inA && TTraits::IsTerminator(*a)) ? done : (inA ? TTraits::End(*a) : TTraits::Start(*a));
			const long long pb =
				(!inB && TTraits::IsTerminator(*b)) ? done : (inB ? TTraits::End(*b) : TTraits::Start(*b));
			const long long x = std::min(pa, pb);
			if (x == done) {
				break;
			}
			if (pa == x) {
				a += inA ? 1 : 0;
				inA = !inA;
			}
			if (pb == x) {
				b += inB ? 1 : 0;
				inB = !inB;
			}
			const bool now = keep(inA, inB);
			if (now != covered) {
				if (now) {
					start = x;
				} else {
					count = Append(out, count, start, x);
				}
				covered = now;
			}
		}
		if (covered) {
			count = Append(out, count, start, TTraits::PlusInfinity);
		}
		out[count] = TTraits::Terminator();
		return count + 1;
	}

	static int Unite(const TInterval* a, const TInterval* b, TInterval* out)
	{
		return Sweep(a, b, out, [](bool x, bool y) { return x || y; });
	}
	static int Intersect(const TInterval* a, const TInterval* b, TInterval* out)
	{
		return Sweep(a, b, out, [](bool x, bool y) { return x && y; });
	}
	static int Subtract(const TInterval* a, const TInterval* b, TInterval* out)
	{
		return Sweep(a, b, out, [](bool x, bool y) { return x && !y; });
	}
	static int Xor(const TInterval* a, const TInterval* b, TInterval* out)
	{
		return Sweep(a, b, out, [](bool x, bool y) { return x != y; });
	}
	static int Complement(const TInterval* a, TInterval* out)
	{
		const TInterval none = TTraits::Terminator();
		return Sweep(a, &none, out, [](bool x, bool) { return !x; });
	}

	// Columns both lists cover.
	static long long Overlap(const TInterval* a, const TInterval* b)
	{
		long long total = 0;
		while (!TTraits::IsTerminator(*a) && !TTraits::IsTerminator(*b)) {
			const long long start = std::max(TTraits::Start(*a), TTraits::Start(*b));
			const long long end = std::min(TTraits::End(*a), TTraits::End(*b));
			if (start < end) {
				total += end - start;
			}
			if (TTraits::End(*a) < TTraits::End(*b)) {
				a++;
			} else {
				b++;
			}
		}
		return total;
	}

	// Writes every interval as mapped by `bounds(interval, start, end)` (long long bounds, within the row),
	// dropping empty results and joining touching ones. Each interval is read before anything is written, so
	// `out` may be `a`.
	template <class TBounds> static int Map(const TInterval* a, TInterval* out, TBounds bounds)
	{
		int count = 0;
		for (; !TTraits::IsTerminator(*a); a++) {
			long long start = 0;
			long long end = 0;
			bounds(*a, start, end);
			count = Append(out, count, start, end);
		}
		out[count] = TTraits::Terminator();
		return count + 1;
	}
};

} // namespace ZObj
