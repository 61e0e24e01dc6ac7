#include <Barcode/Pdf417/Pdf417ReedSolomon.h>

#include "Pdf417TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Barcodes_PAVO4;

namespace {

// A reference encoder in plain integers: the generator has the roots 3^1 .. 3^2t, the data occupies the
// high positions and the check symbols the 2t low ones, the way the stacked symbology stores its word.
int mulMod(long long a, long long b) { return static_cast<int>(a * b % 929); }

std::vector<int> generator(int checkCount)
{
	std::vector<int> g{1};
	int root = 1;
	for (int i = 1; i <= checkCount; i++) {
		root = mulMod(root, 3);
		std::vector<int> next(g.size() + 1, 0);
		for (size_t k = 0; k < g.size(); k++) {
			next[k + 1] = (next[k + 1] + g[k]) % 929;
			next[k] = (next[k] + 929 - mulMod(g[k], root)) % 929;
		}
		g = next;
	}
	return g;
}

// Returns the full word of MaxCodeWords values (zeros past the data and checks).
std::vector<int> encode(const std::vector<int>& data, int checkCount)
{
	const int n = static_cast<int>(data.size()) + checkCount;
	std::vector<int> word(MaxCodeWords, 0);
	for (size_t i = 0; i < data.size(); i++)
		word[n - 1 - i] = data[i];
	// Remainder of data(x) * x^2t by the monic generator.
	const std::vector<int> g = generator(checkCount);
	std::vector<int> rest(word.begin(), word.begin() + n);
	for (int d = n - 1; d >= checkCount; d--) {
		const int lead = rest[d];
		if (lead == 0)
			continue;
		for (int k = 0; k <= checkCount; k++)
			rest[d - checkCount + k] = (rest[d - checkCount + k] + 929 - mulMod(lead, g[k])) % 929;
	}
	for (int k = 0; k < checkCount; k++)
		word[k] = (929 - rest[k]) % 929;
	return word;
}

bool isCodeWord(const std::vector<int>& word, int checkCount)
{
	int point = 1;
	for (int i = 1; i <= checkCount; i++) {
		point = mulMod(point, 3);
		long long value = 0;
		for (int k = MaxCodeWords - 1; k >= 0; k--)
			value = (value * point + word[k]) % 929;
		if (value != 0)
			return false;
	}
	return true;
}

} // namespace

TEST(Pdf417ReedSolomon, ResidueArithmetic)
{
	EXPECT_EQ(CResidue(-1).Value(), 928);
	EXPECT_EQ((-CResidue(0)).Value(), 0);
	EXPECT_EQ((-CResidue(5)).Value(), 924);
	EXPECT_EQ((CResidue(3) * CResidue(310)).Value(), 1);
	for (int v = 1; v < 929; v++)
		ASSERT_EQ((CResidue(v) * CResidue(v).Inverse()).Value(), 1) << v;
	EXPECT_TRUE(Pdf417Test::RaisesInternalError([&] { CResidue(0).Inverse(); }));
	EXPECT_EQ(CResidue(2).Power(464).Value(), 1);
	EXPECT_EQ(CResidue(3).Power(0).Value(), 1);
}

TEST(Pdf417ReedSolomon, PolynomRules)
{
	const int values[] = {4, 0, 7, 0, 0};
	CResiduePolynom a;
	a.SetCoefficients(values, 5);
	EXPECT_EQ(a.Size(), 3);
	a.SetCoefficients(values, 0);
	EXPECT_TRUE(a.IsZero());
	EXPECT_TRUE(Pdf417Test::RaisesInternalError([&] { a.Coefficient(-1); }));

	// (1 + x)(928 + x) = 928 + 0x + x^2 ... i.e. x^2 - 1.
	const int p[] = {1, 1}, q[] = {928, 1};
	CResiduePolynom pp, qq;
	pp.SetCoefficients(p, 2);
	qq.SetCoefficients(q, 2);
	const CResiduePolynom r = pp * qq;
	ASSERT_EQ(r.Size(), 3);
	EXPECT_EQ(r.Coefficient(0), 928);
	EXPECT_EQ(r.Coefficient(1), 0);
	EXPECT_EQ(r.Coefficient(2), 1);
	EXPECT_TRUE((pp * CResiduePolynom()).IsZero());

	// Equal lengths drop the high zeros; a longer subtrahend extends the result negated.
	CResiduePolynom s(pp);
	s -= pp;
	EXPECT_TRUE(s.IsZero());
	const int one[] = {1};
	CResiduePolynom u;
	u.SetCoefficients(one, 1);
	u -= qq;
	EXPECT_EQ(u.Size(), 2);
	EXPECT_EQ(u.Coefficient(0), 2);
	EXPECT_EQ(u.Coefficient(1), 928);
}

TEST(Pdf417ReedSolomon, CleanWordAndPrimitiveElement)
{
	const std::vector<int> clean = encode({5, 453, 178, 121, 239}, 8);
	ASSERT_TRUE(isCodeWord(clean, 8));
	CResidueReedSolomonDecoder decoder(clean.data(), 13, 4);
	EXPECT_EQ(decoder.PrimitiveElement.Value(), 3);
	for (int i = 0; i < decoder.Syndromes.Size(); i++)
		EXPECT_TRUE(decoder.Syndromes[i].IsZero());
	ASSERT_TRUE(decoder.FindErrorLocator());
	EXPECT_EQ(decoder.LocatorDegree, 0);
	EXPECT_TRUE(decoder.ErrorPositions.IsEmpty());
}

// Random words at every error-correction level: every mix of erasures and errors within 2v + e <= 2t is
// corrected exactly; beyond it the decoder refuses or lands on another valid word, never on garbage.
TEST(Pdf417ReedSolomon, CorrectsUpToTheLimitAndRefusesBeyond)
{
	std::mt19937 random(929);
	for (int level = 0; level <= 8; level++) {
		const int t = 1 << level;
		const int checkCount = 2 * t;
		const int maxData = std::min(60, MaxCodeWords - checkCount);
		const int trials = level >= 7 ? 3 : 12;
		for (int trial = 0; trial < trials; trial++) {
			const int dataCount = 1 + static_cast<int>(random() % maxData);
			const int n = dataCount + checkCount;
			std::vector<int> data(dataCount);
			for (int& d : data)
				d = static_cast<int>(random() % 929);
			const std::vector<int> clean = encode(data, checkCount);
			ASSERT_TRUE(isCodeWord(clean, checkCount));

			const bool beyond = trial % 3 == 2;
			int erasures, errors;
			if (!beyond) {
				erasures = static_cast<int>(random() % (checkCount + 1));
				errors = (checkCount - erasures) / 2;
			} else {
				erasures = static_cast<int>(random() % (checkCount + 1));
				errors = (checkCount - erasures) / 2 + 1;
			}
			if (erasures + errors > n)
				continue;
			std::vector<int> positions(n);
			for (int i = 0; i < n; i++)
				positions[i] = i;
			std::shuffle(positions.begin(), positions.end(), random);
			std::vector<int> word = clean;
			for (int k = 0; k < erasures; k++)
				word[positions[k]] = ErasedCodeWord;
			for (int k = erasures; k < erasures + errors; k++)
				word[positions[k]] = (word[positions[k]] + 1 + static_cast<int>(random() % 928)) % 929;

			const bool corrected = CorrectResidueCodeWord(word.data(), n, t);
			if (!beyond) {
				ASSERT_TRUE(corrected) << "level " << level << " e " << erasures << " v " << errors;
				ASSERT_EQ(word, clean) << "level " << level;
			} else if (corrected) {
				EXPECT_TRUE(isCodeWord(word, checkCount));
				EXPECT_NE(word, clean);
			}
		}
	}
}

TEST(Pdf417ReedSolomon, EdgeCases)
{
	// Exactly 2t erasures: restored without Berlekamp-Massey.
	std::vector<int> clean = encode({3, 1, 4, 1, 5, 9}, 4);
	std::vector<int> word = clean;
	word[0] = word[3] = word[5] = word[9] = ErasedCodeWord;
	ASSERT_TRUE(CorrectResidueCodeWord(word.data(), 10, 2));
	EXPECT_EQ(word, clean);

	// More than 2t erasures are refused and leave the word alone.
	word = clean;
	for (int i = 0; i < 5; i++)
		word[i] = ErasedCodeWord;
	const std::vector<int> before = word;
	EXPECT_FALSE(CorrectResidueCodeWord(word.data(), 10, 2));
	EXPECT_EQ(word, before);

	// t = 1: a single error at every position is corrected.
	clean = encode({7, 8, 9}, 2);
	for (int p = 0; p < 5; p++) {
		word = clean;
		word[p] = (word[p] + 100) % 929;
		ASSERT_TRUE(CorrectResidueCodeWord(word.data(), 5, 1)) << p;
		EXPECT_EQ(word, clean) << p;
	}

	// A locator root beyond the word: the syndromes of an error at position 500 point outside a word of
	// ten code words.
	clean = encode({1, 2, 3, 4, 5, 6}, 4);
	word = clean;
	word[500] = 1;
	EXPECT_FALSE(CorrectResidueCodeWord(word.data(), 10, 2));

	// Values at or beyond 929 are a broken invariant.
	word = clean;
	word[2] = 929;
	EXPECT_TRUE(Pdf417Test::RaisesInternalError([&] { CResidueReedSolomonDecoder(word.data(), 10, 2); }));
}
