#pragma once
// Reed-Solomon decoding of one block over GF(2^m): errors and erasures, Berlekamp-Massey started from the
// erasure locator, Chien search and Forney's formula.
//
// Block convention: the block holds q-1 entries; entry i is the coefficient of x^i of the received
// polynomial, so the last transmitted code word sits at entry 0 and the first at entry n-1; entries n and
// above are padding (0). An entry of -1 marks an erasure. The code's first consecutive root is alpha^0 or
// alpha^1, as the symbology chooses.

#include "Polynom.h"

#include <algorithm>
#include <vector>

namespace Barcodes_PAVO4 {

// S_j = sum over i of c_i * alpha^(i * (j + j0)) for j = 0 .. count - 1, where c_i is entry i of the block.
template <class TField> void ComputeSyndromes(const int* block, int length, int j0, std::vector<int>& syndromes)
{
	const int order = TField::Size - 1;
	const int* powers = TField::TTables::Instance().Powers();
	const int* logarithms = TField::TTables::Instance().Logarithms();
	const int count = static_cast<int>(syndromes.size());
	std::fill(syndromes.begin(), syndromes.end(), 0);
	for (int i = 0; i < length; i++) {
		if (block[i] == 0) {
			continue;
		}
		const int step = i % order;
		int exponent = (logarithms[block[i]] + step * j0) % order;
		for (int j = 0; j < count; j++) {
			syndromes[j] ^= powers[exponent];
			exponent += step;
			if (exponent >= order) {
				exponent -= order;
			}
		}
	}
}

template <class TField> class CReedSolomonDecoder {
public:
	static constexpr int BlockSize = TField::Size - 1;
	typedef CPolynom<TField> TPolynom;

	// `words` holds BlockSize entries; n of them belong to the code word; 2t syndromes are used.
	CReedSolomonDecoder(int* words, int n, int t, bool firstRootIsOne);

	// Corrects the block. On success the corrected block is in `out` (BlockSize entries, may be null) and in
	// the caller's words, and `corrected` holds the number of corrected symbols, erasures included. On
	// failure nothing is changed.
	bool Correct(int* out, int& corrected);

	// The located positions (entry indexes) after a successful Correct.
	const std::vector<int>& Positions() const { return positions; }

private:
	bool LocateErrors();
	void ComputeErrorValues();

	int* const words;
	std::vector<int> buffer;
	const int wordCount;
	TPolynom locator;
	std::vector<int> syndromes;
	std::vector<int> roots;
	std::vector<int> positions;
	std::vector<int> errorValues;
	const int errorCapacity;
	int erasureCount;
	int locatorLength;
	const bool firstRootIsOne;
};

template <class TField>
CReedSolomonDecoder<TField>::CReedSolomonDecoder(int* words_, int n, int t, bool firstRootIsOne_)
	: words(words_), buffer(BlockSize, 0), wordCount(n), locator(1), syndromes(t > 0 ? 2 * t : 0, 0),
	  errorCapacity(t > 0 ? t : 0), erasureCount(0), locatorLength(0), firstRootIsOne(firstRootIsOne_)
{
	if (n < 0 || n > BlockSize) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"Reed-Solomon word count out of range", n);
	}
	// Copy the block, noting erasures.
	for (int i = 0; i < BlockSize; i++) {
		const int w = words[i];
		if (w == -1) {
			positions.push_back(i);
		} else if (static_cast<unsigned>(w) >= static_cast<unsigned>(TField::Size)) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"Reed-Solomon word out of field", w);
		} else {
			buffer[i] = w;
		}
	}
	// Syndromes S_j = R(alpha^(j + j0)), summed term by term in the logarithm domain.
	ComputeSyndromes<TField>(buffer.data(), BlockSize, firstRootIsOne ? 0 : 1, syndromes);
}

template <class TField> bool CReedSolomonDecoder<TField>::Correct(int* out, int& corrected)
{
	erasureCount = static_cast<int>(positions.size());
	if (erasureCount > 2 * errorCapacity) {
		return false;
	}
	if (!LocateErrors()) {
		return false;
	}
	ComputeErrorValues();
	for (size_t h = 0; h < positions.size(); h++) {
		buffer[positions[h]] ^= errorValues[h];
	}
	for (int i = 0; i < BlockSize; i++) {
		words[i] = buffer[i];
		if (out != nullptr) {
			out[i] = buffer[i];
		}
	}
	corrected = locatorLength;
	return true;
}

template <class TField> bool CReedSolomonDecoder<TField>::LocateErrors()
{
	// Erasure locator: the product of (1 + alpha^p x) over the erasures.
	locator = TPolynom(1);
	for (int p : positions) {
		const int factor[2] = {1, TField::GaloisPower(p)};
		TPolynom f;
		f.SetCoefficients(factor, 2);
		locator = TPolynom::Multiply(locator, f);
	}
	TPolynom b = locator;
	locatorLength = erasureCount;

	// Berlekamp-Massey over the remaining syndromes.
	const int e = erasureCount;
	for (int r = e; r < 2 * errorCapacity; r++) {
		int delta = 0;
		for (int j = 0; j <= locatorLength && j <= r; j++) {
			delta ^= TField::GaloisMultiply(locator.GetCoefficient(j), syndromes[r - j]);
		}
		b.MultiplyByXPower(1);
		if (delta != 0) {
			TPolynom t = b;
			t.MultiplyByScalar(delta);
			t.Add(locator);
			if (2 * locatorLength <= e + r) {
				locatorLength = r + 1 - locatorLength + e;
				b = locator;
				b.MultiplyByScalar(TField::GaloisDivide(1, delta));
			}
			locator = t;
		}
	}

	// Chien search: a root alpha^(-i) locates entry i. Each term Lambda_k alpha^(-ik) is kept as its
	// logarithm and stepped by -k per position.
	positions.clear();
	roots.clear();
	const int order = TField::Size - 1;
	const int* powers = TField::TTables::Instance().Powers();
	const int* logarithms = TField::TTables::Instance().Logarithms();
	std::vector<int> termLogs, termSteps;
	int constant = locator.GetCoefficient(0);
	for (int k = 1; k <= locator.Degree(); k++) {
		const int c = locator.GetCoefficient(k);
		if (c != 0) {
			termLogs.push_back(logarithms[c]);
			termSteps.push_back(order - k % order);
		}
	}
	for (int i = 0; i < BlockSize; i++) {
		int value = constant;
		for (size_t k = 0; k < termLogs.size(); k++) {
			value ^= powers[termLogs[k]];
			termLogs[k] += termSteps[k];
			if (termLogs[k] >= order) {
				termLogs[k] -= order;
			}
		}
		if (value == 0) {
			roots.push_back(powers[(order - i % order) % order]);
			if (i >= wordCount) {
				return false;
			}
			positions.push_back(i);
		}
	}
	const int rootCount = static_cast<int>(roots.size());
	return rootCount == locatorLength && locator.Degree() == locatorLength && 2 * rootCount - e <= 2 * errorCapacity;
}

template <class TField> void CReedSolomonDecoder<TField>::ComputeErrorValues()
{
	// Error evaluator Omega = S * Lambda mod x^2t.
	const int count = 2 * errorCapacity;
	std::vector<int> omega(count > 0 ? count : 1, 0);
	for (int g = 0; g < count; g++) {
		int sum = 0;
		for (int u = 0; u <= g; u++) {
			sum ^= TField::GaloisMultiply(syndromes[u], locator.GetCoefficient(g - u));
		}
		omega[g] = sum;
	}
	TPolynom evaluator;
	evaluator.SetCoefficients(omega.data(), count);
	TPolynom derivative = locator;
	derivative.Differentiate();

	// Forney: e = X^(1 - j0) * Omega(Y) / Lambda'(Y) with Y = X^-1.
	errorValues.assign(roots.size(), 0);
	for (size_t h = 0; h < roots.size(); h++) {
		const int y = roots[h];
		int v = TField::GaloisDivide(evaluator.Evaluate(y), derivative.Evaluate(y));
		if (firstRootIsOne) {
			v = TField::GaloisDivide(v, y);
		}
		errorValues[h] = v;
	}
}

// Corrects n code words given in transmission order (first transmitted first), of which `checkWords` are
// check words, with 2t syndromes. Erasures are -1. Returns the number of corrected symbols, or -1 when the
// block cannot be corrected (the words are then unchanged).
template <class TField> int CorrectCodewords(int* codewords, int n, int t, bool firstRootIsOne)
{
	if (n <= 0 || n > CReedSolomonDecoder<TField>::BlockSize) {
		return -1;
	}
	std::vector<int> block(CReedSolomonDecoder<TField>::BlockSize, 0);
	for (int i = 0; i < n; i++) {
		block[n - 1 - i] = codewords[i];
	}
	CReedSolomonDecoder<TField> decoder(block.data(), n, t, firstRootIsOne);
	int corrected = 0;
	if (!decoder.Correct(nullptr, corrected)) {
		return -1;
	}
	for (int i = 0; i < n; i++) {
		codewords[i] = block[n - 1 - i];
	}
	return corrected;
}

// True when the n words (transmission order) have zero syndromes at the roots `firstCheck` .. `checkWords` - 1
// (a block that the decoder corrected with 2t syndromes needs only the roots from 2t on checked).
template <class TField>
bool IsCodeword(const int* codewords, int n, int checkWords, bool firstRootIsOne, int firstCheck = 0)
{
	if (checkWords <= firstCheck || n <= 0) {
		return true;
	}
	// The block convention puts the last word at entry 0.
	std::vector<int> block(codewords, codewords + n);
	std::reverse(block.begin(), block.end());
	std::vector<int> syndromes(static_cast<size_t>(checkWords - firstCheck));
	ComputeSyndromes<TField>(block.data(), n, (firstRootIsOne ? 0 : 1) + firstCheck, syndromes);
	for (int s : syndromes) {
		if (s != 0) {
			return false;
		}
	}
	return true;
}

} // namespace Barcodes_PAVO4
