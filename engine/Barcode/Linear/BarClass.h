#pragma once
// Bar classes: how far a set of measured element widths lies from a clean print of an assumed shape, as an
// integer weight (0 a perfect print, larger worse). CBarClass serves the width-coded symbologies, where
// every element has an expected width in modules; CTwoLevelBarClass serves the two-width symbologies,
// where every element is narrow or wide. Both are plain value records, copied with the variants that hold
// them.

namespace Barcodes_PAVO4 {

// The weight of a ratio or spread that no print can have; also what elements thinner than a pixel per
// module get, so that such a candidate loses to every plausible one instead of ending the call.
const int ImplausibleWeight = 64;

class CBarClass {
public:
	CBarClass() = default;

	// modules >= 1, width >= 0. `odd`: the element stands at an odd index (a space).
	void Add(int modules, int width, bool odd);
	void Merge(const CBarClass& other);

	int OddDispersion() const { return dispersion(Odd.Modules, Odd.Width, Odd.WeightedSquares); }
	int EvenDispersion() const { return dispersion(Even.Modules, Even.Width, Even.WeightedSquares); }
	// Over bars and spaces together.
	int TotalDispersion() const;
	// Compares the module widths of bars and spaces in steps: 0 below 4/3, 64 above 6.
	int GroupRatioWeight() const;
	// The same comparison along a smooth curve: 0 at 1, 32 at 3.5, 64 at 6 and above.
	int Code128RatioWeight() const;
	// The two classes weighed as one, without changing either.
	int CombinedWeight(const CBarClass& other) const;

	struct CGroup {
		int Modules = 0;
		int Width = 0;
		double WeightedSquares = 0; // sum of width^2 / modules
	};
	CGroup Odd;
	CGroup Even;

private:
	static int dispersion(int modules, int width, double weightedSquares);
	// The pixel widths of a module of spaces and of bars, or false when either group is empty.
	bool moduleWidths(int& larger, int& smaller) const;
};

class CTwoLevelBarClass {
public:
	CTwoLevelBarClass() { Reset(); }

	void Reset();
	void Add(bool wide, bool even, int width);
	void Merge(const CTwoLevelBarClass& other);
	// The spread inside the classes and the wide-to-narrow ratios against the bounds [minRatio, maxRatio].
	int Weight(int minRatio, int maxRatio) const;
	int MergedWeight(const CTwoLevelBarClass& other, int minRatio, int maxRatio) const;

	struct CGroup {
		int Count = 0;
		int Sum = 0;
		int Min = 2147483647;
		int Max = 0;
		int Mean() const { return (Sum + Count / 2) / Count; }
	};
	CGroup WideOdd;
	CGroup NarrowOdd;
	CGroup WideEven;
	CGroup NarrowEven;
};

} // namespace Barcodes_PAVO4
