#pragma once
// Errors-and-erasures Reed-Solomon decoding over the integers modulo the prime 929, the field of the
// stacked symbology's code words. Residues are reduced after every product; no log or power tables.

#include <ZObj/Array.h>

namespace Barcodes_PAVO4 {

// The field's size: code words take the values 0 .. FieldPrime - 1.
const int FieldPrime = 929;
// The largest symbol holds this many code words, so the received word never grows beyond it.
const int MaxCodeWords = 928;
// The value that marks an unreadable code word in a received word.
const int ErasedCodeWord = -1;

// An integer in [0, 928] with the field's arithmetic.
class CResidue {
public:
	CResidue() : value(0) {}
	// Any integer, reduced into [0, 928].
	explicit CResidue(long long v) : value(static_cast<int>(((v % FieldPrime) + FieldPrime) % FieldPrime)) {}

	int Value() const { return value; }
	bool IsZero() const { return value == 0; }

	CResidue operator+(CResidue other) const { return CResidue(value + other.value); }
	CResidue operator-(CResidue other) const { return CResidue(value - other.value); }
	CResidue operator*(CResidue other) const { return CResidue(static_cast<long long>(value) * other.value); }
	CResidue operator-() const { return CResidue(FieldPrime - value); }
	bool operator==(CResidue other) const { return value == other.value; }
	bool operator!=(CResidue other) const { return value != other.value; }
	// The multiplicative inverse; zero has none and raises an internal error.
	CResidue Inverse() const;
	// This residue to a non-negative power, by square-and-multiply.
	CResidue Power(int exponent) const;

private:
	int value;
};

// A polynomial over the residues, lowest degree first. The zero polynomial is the single coefficient 0.
class CResiduePolynom {
public:
	CResiduePolynom() { coefficients.Add(0); }
	CResiduePolynom(const CResiduePolynom& other) { other.coefficients.CopyTo(coefficients); }
	CResiduePolynom& operator=(const CResiduePolynom& other);

	// Stores the first `count` values without the zero coefficients at the top.
	void SetCoefficients(const int* values, int count);
	// Grows with zero coefficients or shortens; keeps high zero coefficients.
	void SetSize(int size);
	int Size() const { return coefficients.Size(); }
	// 0 at or beyond the size; a negative index is an internal error.
	int Coefficient(int index) const;
	void SetCoefficient(int index, int value);
	bool IsZero() const { return coefficients.Size() == 1 && coefficients[0] == 0; }
	// Inserts `count` zero coefficients at the low end (count <= 0 does nothing).
	void MultiplyByPowerOfX(int count);
	// The value at x, by Horner's rule from the highest coefficient.
	CResidue Evaluate(CResidue x) const;

	CResiduePolynom operator*(const CResiduePolynom& other) const;
	CResiduePolynom operator*(CResidue factor) const;
	// Subtracts coefficient-wise; drops high zeros only when both had the same length.
	CResiduePolynom& operator-=(const CResiduePolynom& other);

private:
	ZObj::CArray<int> coefficients;

	void normalize();
};

// Corrects one received word of `Length` code words with 2t check symbols whose generator has the
// consecutive roots alpha^1 .. alpha^2t. Position j of the received array is the coefficient of x^j.
//
// Protocol: construct; fail when ErrorPositions holds more than 2t erasures; set ErasureCount to that
// number; FindErrorLocator (fail on false); ComputeErrorValues; subtract ErrorValues[k] from
// Values[ErrorPositions[k]] for k below LocatorDegree.
class CResidueReedSolomonDecoder {
public:
	// `received` holds exactly MaxCodeWords values, each ErasedCodeWord or 0..928 (positions at and beyond
	// `length` hold 0); it is read, never written. 0 <= length <= MaxCodeWords, t >= 0.
	CResidueReedSolomonDecoder(const int* received, int length, int t);

	// Finds the locator of the errors and erasures; true when they can be corrected.
	bool FindErrorLocator();
	// Fills ErrorValues; only after FindErrorLocator answered true. Turns Locator into its derivative.
	void ComputeErrorValues();

	const int* Received;
	CResidue Values[MaxCodeWords];
	int Length;
	CResidue PrimitiveElement;
	CResiduePolynom Locator;
	ZObj::CArray<CResidue> Syndromes;
	ZObj::CArray<CResidue> LocatorRoots;
	ZObj::CArray<int> ErrorPositions;
	ZObj::CArray<CResidue> ErrorValues;
	int CorrectableErrors;
	int ErasureCount;
	int LocatorDegree;

private:
	static CResidue findPrimitiveElement();
};

// Runs the whole protocol on `word` (MaxCodeWords values, erasures marked): true and the word corrected in
// place, or false and the word unchanged.
bool CorrectResidueCodeWord(int* word, int length, int t);

} // namespace Barcodes_PAVO4
