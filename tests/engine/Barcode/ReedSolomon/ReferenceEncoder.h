#pragma once
// A reference Reed-Solomon encoder for the decoders' tests: field arithmetic by shift and add, independent of
// the tables under test, and systematic encoding by polynomial division.

#include <cstddef>
#include <vector>

namespace ReedSolomonTest {

// Reference field arithmetic by shift-and-add, independent of the tables under test.
inline int slowMultiply(int a, int b, int bits, int polynomial)
{
	int product = 0;
	for (int i = bits - 1; i >= 0; i--) {
		product <<= 1;
		if (product >> bits) {
			product ^= polynomial;
		}
		if ((b >> i) & 1) {
			product ^= a;
		}
	}
	return product;
}

inline int slowPower(int i, int bits, int polynomial)
{
	int value = 1;
	for (int k = 0; k < i; k++) {
		value = slowMultiply(value, 2, bits, polynomial);
	}
	return value;
}

// Systematic encoder: message words first, then the remainder of message * x^(checks) by the generator
// prod (x - alpha^(j + j0)), j = 0 .. checks - 1.
inline std::vector<int> encode(const std::vector<int>& message, int checks, int j0, int bits, int polynomial)
{
	std::vector<int> generator{1};
	for (int j = 0; j < checks; j++) {
		const int root = slowPower(j + j0, bits, polynomial);
		std::vector<int> next(generator.size() + 1, 0);
		for (std::size_t i = 0; i < generator.size(); i++) {
			next[i] ^= generator[i];
			next[i + 1] ^= slowMultiply(generator[i], root, bits, polynomial);
		}
		generator = next;
	}
	std::vector<int> remainder(checks, 0);
	for (int m : message) {
		const int factor = m ^ remainder[0];
		remainder.erase(remainder.begin());
		remainder.push_back(0);
		for (int j = 0; j < checks; j++) {
			remainder[j] ^= slowMultiply(generator[j + 1], factor, bits, polynomial);
		}
	}
	std::vector<int> codeword = message;
	codeword.insert(codeword.end(), remainder.begin(), remainder.end());
	return codeword;
}

} // namespace ReedSolomonTest
