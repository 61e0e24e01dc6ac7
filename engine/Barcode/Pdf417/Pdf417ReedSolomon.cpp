#include "Pdf417ReedSolomon.h"

#include <ZObj/Exceptions.h>

namespace Barcodes_PAVO4 {

CResidue CResidue::Inverse() const
{
	// Extended Euclid on (929, v): the final remainder is 1 for every non-zero residue.
	int r0 = FieldPrime, r1 = value;
	long long s0 = 0, s1 = 1;
	while (r1 != 0) {
		const int q = r0 / r1;
		const int r = r0 - q * r1;
		r0 = r1;
		r1 = r;
		const long long s = s0 - q * s1;
		s0 = s1;
		s1 = s;
	}
	if (r0 != 1)
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: r0 != 1", 0);
	return CResidue(s0);
}

CResidue CResidue::Power(int exponent) const
{
	ZOBJ_ASSERT(exponent >= 0);
	CResidue result(1);
	for (int bit = 30; bit >= 0; bit--) {
		result = result * result;
		if ((exponent >> bit) & 1)
			result = result * *this;
	}
	return result;
}

CResiduePolynom& CResiduePolynom::operator=(const CResiduePolynom& other)
{
	if (this != &other) {
		coefficients.DeleteAll();
		other.coefficients.CopyTo(coefficients);
	}
	return *this;
}

void CResiduePolynom::SetCoefficients(const int* values, int count)
{
	while (count > 0 && values[count - 1] == 0)
		count--;
	coefficients.DeleteAll();
	for (int i = 0; i < count; i++)
		coefficients.Add(values[i]);
	if (coefficients.IsEmpty())
		coefficients.Add(0);
}

void CResiduePolynom::SetSize(int size)
{
	const int old = coefficients.Size();
	coefficients.SetSize(size);
	for (int i = old; i < size; i++)
		coefficients[i] = 0;
}

int CResiduePolynom::Coefficient(int index) const
{
	ZOBJ_ASSERT(index >= 0);
	return index < coefficients.Size() ? coefficients[index] : 0;
}

void CResiduePolynom::SetCoefficient(int index, int value)
{
	ZOBJ_ASSERT(index >= 0 && value >= 0 && value < FieldPrime);
	if (index >= coefficients.Size())
		SetSize(index + 1);
	coefficients[index] = value;
}

void CResiduePolynom::MultiplyByPowerOfX(int count)
{
	if (count > 0)
		coefficients.InsertAt(0, 0, count);
}

CResidue CResiduePolynom::Evaluate(CResidue x) const
{
	CResidue result;
	for (int i = coefficients.Size() - 1; i >= 0; i--)
		result = result * x + CResidue(coefficients[i]);
	return result;
}

CResiduePolynom CResiduePolynom::operator*(const CResiduePolynom& other) const
{
	CResiduePolynom product;
	if (IsZero() || other.IsZero())
		return product;
	const int sizeA = coefficients.Size();
	const int sizeB = other.coefficients.Size();
	product.SetSize(sizeA + sizeB - 1);
	for (int i = 0; i < sizeA; i++) {
		const CResidue a(coefficients[i]);
		for (int j = 0; j < sizeB; j++)
			product.coefficients[i + j] =
				(CResidue(product.coefficients[i + j]) + a * CResidue(other.coefficients[j])).Value();
	}
	product.normalize();
	return product;
}

CResiduePolynom CResiduePolynom::operator*(CResidue factor) const
{
	CResiduePolynom product;
	product.SetSize(coefficients.Size());
	for (int i = 0; i < coefficients.Size(); i++)
		product.coefficients[i] = (CResidue(coefficients[i]) * factor).Value();
	product.normalize();
	return product;
}

CResiduePolynom& CResiduePolynom::operator-=(const CResiduePolynom& other)
{
	const int size = coefficients.Size();
	const int otherSize = other.coefficients.Size();
	for (int i = 0; i < otherSize; i++) {
		const CResidue difference = CResidue(Coefficient(i)) - CResidue(other.coefficients[i]);
		if (i < size)
			coefficients[i] = difference.Value();
		else
			coefficients.Add(difference.Value());
	}
	if (size == otherSize)
		normalize();
	return *this;
}

void CResiduePolynom::normalize()
{
	int size = coefficients.Size();
	while (size > 1 && coefficients[size - 1] == 0)
		size--;
	coefficients.SetSize(size);
}

CResidue CResidueReedSolomonDecoder::findPrimitiveElement()
{
	// The first g whose powers g^1 .. g^927 all differ from 1 has order 928 and generates the field.
	for (int g = 2; g < FieldPrime; g++) {
		CResidue power(g);
		bool generates = true;
		for (int k = 2; k < FieldPrime - 1 && generates; k++) {
			power = power * CResidue(g);
			generates = power.Value() != 1;
		}
		if (generates)
			return CResidue(g);
	}
	ZOBJ_INTERNAL_ERROR_TEXT(L"no generator of the field found", 0);
}

CResidueReedSolomonDecoder::CResidueReedSolomonDecoder(const int* received, int length, int t)
	: Received(received), Length(length), CorrectableErrors(t), ErasureCount(0), LocatorDegree(0)
{
	ZOBJ_ASSERT(length >= 0 && length <= MaxCodeWords && t >= 0);
	Locator.SetCoefficient(0, 1);

	// Received values: erasures become 0 and are listed in increasing order.
	int working[MaxCodeWords];
	for (int i = 0; i < MaxCodeWords; i++) {
		const int v = received[i];
		if (v == ErasedCodeWord) {
			working[i] = 0;
			ErrorPositions.Add(i);
		} else {
			if (v < 0 || v >= FieldPrime)
				ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: v < 0 || v >= FieldPrime", 0);
			working[i] = v;
		}
		Values[i] = CResidue(working[i]);
	}

	PrimitiveElement = findPrimitiveElement();

	// Syndromes S(i) = R(alpha^(i+1)).
	CResiduePolynom receivedPolynom;
	receivedPolynom.SetCoefficients(working, MaxCodeWords);
	CResidue point = PrimitiveElement;
	for (int i = 0; i < 2 * t; i++) {
		Syndromes.Add(receivedPolynom.Evaluate(point));
		point = point * PrimitiveElement;
	}
}

bool CResidueReedSolomonDecoder::FindErrorLocator()
{
	const int e = ErasureCount;
	const int checkCount = 2 * CorrectableErrors;

	// Erasure locator: the product of (1 - alpha^p x) over the erased positions.
	for (int k = 0; k < ErrorPositions.Size(); k++) {
		CResiduePolynom factor;
		factor.SetCoefficient(0, 1);
		factor.SetCoefficient(1, (-PrimitiveElement.Power(ErrorPositions[k])).Value());
		Locator = Locator * factor;
	}
	CResiduePolynom correction(Locator);
	LocatorDegree = e;

	// Berlekamp-Massey, started after the erasures.
	for (int r = e; r < checkCount; r++) {
		CResidue discrepancy;
		for (int i = 0; i <= LocatorDegree && i <= r; i++)
			discrepancy = discrepancy + CResidue(Locator.Coefficient(i)) * Syndromes[r - i];
		correction.MultiplyByPowerOfX(1);
		if (discrepancy.IsZero())
			continue;
		CResiduePolynom next(Locator);
		next -= correction * discrepancy;
		if (2 * LocatorDegree <= r + e) {
			LocatorDegree = r + 1 + e - LocatorDegree;
			correction = Locator * discrepancy.Inverse();
		}
		Locator = next;
	}

	// Chien search over every position of the largest symbol; a root outside the word is an error that
	// this word cannot have.
	ErrorPositions.DeleteAll();
	LocatorRoots.DeleteAll();
	const CResidue inverseAlpha = PrimitiveElement.Inverse();
	CResidue x(1);
	for (int j = 0; j < MaxCodeWords; j++) {
		if (Locator.Evaluate(x).IsZero()) {
			LocatorRoots.Add(x);
			if (j >= Length)
				return false;
			ErrorPositions.Add(j);
		}
		x = x * inverseAlpha;
	}

	const int roots = LocatorRoots.Size();
	return roots == LocatorDegree && 2 * roots - e <= checkCount;
}

void CResidueReedSolomonDecoder::ComputeErrorValues()
{
	const int checkCount = 2 * CorrectableErrors;
	// Evaluator Omega = Lambda * S mod x^2t.
	int omegaValues[2 * MaxCodeWords];
	for (int k = 0; k < checkCount; k++) {
		CResidue sum;
		for (int j = 0; j <= k; j++)
			sum = sum + CResidue(Locator.Coefficient(k - j)) * Syndromes[j];
		omegaValues[k] = sum.Value();
	}
	CResiduePolynom omega;
	omega.SetCoefficients(omegaValues, checkCount);

	// Formal derivative; in a prime field every term keeps its factor.
	const int size = Locator.Size();
	CResiduePolynom derivative;
	for (int i = 1; i < size; i++)
		derivative.SetCoefficient(i - 1, (CResidue(Locator.Coefficient(i)) * CResidue(i)).Value());
	Locator = derivative;

	ErrorValues.DeleteAll();
	for (int k = 0; k < LocatorRoots.Size(); k++) {
		const CResidue x = LocatorRoots[k];
		ErrorValues.Add(-(omega.Evaluate(x) * Locator.Evaluate(x).Inverse()));
	}
}

bool CorrectResidueCodeWord(int* word, int length, int t)
{
	CResidueReedSolomonDecoder decoder(word, length, t);
	if (decoder.ErrorPositions.Size() > 2 * t)
		return false;
	decoder.ErasureCount = decoder.ErrorPositions.Size();
	if (!decoder.FindErrorLocator())
		return false;
	decoder.ComputeErrorValues();
	for (int k = 0; k < decoder.LocatorDegree; k++) {
		const int position = decoder.ErrorPositions[k];
		decoder.Values[position] = decoder.Values[position] - decoder.ErrorValues[k];
	}
	for (int i = 0; i < MaxCodeWords; i++)
		word[i] = decoder.Values[i].Value();
	return true;
}

} // namespace Barcodes_PAVO4
