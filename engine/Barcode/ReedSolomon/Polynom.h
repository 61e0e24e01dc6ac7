#pragma once
// Polynomials over one Galois field, coefficient i being that of x^i (lowest degree first). A normalised
// polynomial has a non-zero highest coefficient, except the zero polynomial, which is the single
// coefficient 0.

#include "GaloisField.h"

#include <ZObj/Exceptions.h>

#include <vector>

namespace Barcodes_PAVO4 {

template <class TField> class CPolynom {
public:
	CPolynom() : coefficients(1, 0) {}
	explicit CPolynom(int constant) : coefficients(1, constant) {}

	int Size() const { return static_cast<int>(coefficients.size()); }
	int Degree() const { return Size() - 1; }
	bool IsZero() const { return coefficients.size() == 1 && coefficients[0] == 0; }

	// Takes c[0..count-1] up to its highest non-zero value; all zero (or count <= 0) gives the zero polynomial.
	void SetCoefficients(const int* c, int count)
	{
		int k = count;
		while (k > 0 && c[k - 1] == 0) {
			k--;
		}
		if (k == 0) {
			coefficients.assign(1, 0);
		} else {
			coefficients.assign(c, c + k);
		}
	}

	// Coefficient of x^i; 0 beyond the highest.
	int GetCoefficient(int i) const
	{
		if (i < 0) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"negative coefficient index", i);
		}
		return i < Size() ? coefficients[i] : 0;
	}

	void MultiplyByXPower(int k)
	{
		if (k > 0) {
			coefficients.insert(coefficients.begin(), k, 0);
		}
	}

	void MultiplyByScalar(int s)
	{
		for (int& c : coefficients) {
			c = TField::GaloisMultiply(c, s);
		}
		Normalise();
	}

	static CPolynom Multiply(const CPolynom& a, const CPolynom& b)
	{
		CPolynom product;
		if (a.IsZero() || b.IsZero()) {
			return product;
		}
		std::vector<int> c(a.coefficients.size() + b.coefficients.size() - 1, 0);
		for (size_t i = 0; i < a.coefficients.size(); i++) {
			if (a.coefficients[i] == 0) {
				continue;
			}
			for (size_t j = 0; j < b.coefficients.size(); j++) {
				c[i + j] ^= TField::GaloisMultiply(a.coefficients[i], b.coefficients[j]);
			}
		}
		product.SetCoefficients(c.data(), static_cast<int>(c.size()));
		return product;
	}

	// this := this + b.
	void Add(const CPolynom& b)
	{
		if (b.coefficients.size() > coefficients.size()) {
			coefficients.resize(b.coefficients.size(), 0);
		}
		for (size_t i = 0; i < b.coefficients.size(); i++) {
			coefficients[i] ^= b.coefficients[i];
		}
		Normalise();
	}

	// Horner's rule.
	int Evaluate(int x) const
	{
		int value = 0;
		for (size_t i = coefficients.size(); i-- > 0;) {
			value = TField::GaloisMultiply(value, x) ^ coefficients[i];
		}
		return value;
	}

	// The formal derivative in characteristic 2: odd powers keep their coefficient, even ones vanish.
	void Differentiate()
	{
		std::vector<int> d(coefficients.size() > 1 ? coefficients.size() - 1 : 1, 0);
		for (size_t i = 1; i < coefficients.size(); i++) {
			d[i - 1] = (i % 2 == 1) ? coefficients[i] : 0;
		}
		SetCoefficients(d.data(), static_cast<int>(d.size()));
	}

private:
	void Normalise()
	{
		while (coefficients.size() > 1 && coefficients.back() == 0) {
			coefficients.pop_back();
		}
	}

	std::vector<int> coefficients;
};

} // namespace Barcodes_PAVO4
