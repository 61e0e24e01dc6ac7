#include "BankStampDecoder.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Barcodes_PAVO4 {

namespace {

// Check values per code word at the correction levels 0, 1 and 2.
const int CheckValuesOfLevel[3] = {8, 16, 32};
// Votes outside 0..14 are not counted.
const int VoteCounters = 15;
// Rows are read by units of two digits, so a row needs room for both indicators.
const int MinRowLength = 4;

[[noreturn]] void stampError(const wchar_t* what, const wchar_t* source, int value)
{
	ZObj::GenerateInternalError(0, what, source, __FILE__, __LINE__, value);
}

bool isDigit(wchar_t c)
{
	return c >= L'0' && c <= L'9';
}

// An indicator unit read from two characters: its value (-1 unknown) and how many characters it takes.
int readIndicatorUnit(wchar_t c0, wchar_t c1, wchar_t unknownLetter, int& consumed)
{
	if (c0 == StampSpecialCharacter) {
		consumed = 1;
		return StampSpecialValue;
	}
	if (c0 == unknownLetter || c1 == unknownLetter) {
		consumed = 1;
		return -1;
	}
	consumed = 2;
	return isDigit(c0) && isDigit(c1) ? 10 * (c0 - L'0') + (c1 - L'0') : -1;
}

void addVote(std::vector<int>& list, int value)
{
	// A right indicator read as the special value gives -1; it is no vote.
	if (value >= 0 && value < VoteCounters) {
		list.push_back(value);
	}
}

} // namespace

// Residues.

int StampResidue(long long value)
{
	const long long r = value % StampFieldSize;
	return static_cast<int>(r < 0 ? r + StampFieldSize : r);
}

int StampInverse(int value)
{
	// Extended Euclid over the residue and the modulus.
	int a = StampResidue(value);
	if (a == 0) {
		stampError(L"no inverse of zero", L"Residue", value);
	}
	int m = StampFieldSize;
	int x0 = 0;
	int x1 = 1;
	while (a > 1) {
		const int q = a / m;
		int t = m;
		m = a % m;
		a = t;
		t = x0;
		x0 = x1 - q * x0;
		x1 = t;
	}
	return StampResidue(x1);
}

int StampPower(int base, int exponent)
{
	long long result = 1;
	long long b = StampResidue(base);
	for (int e = exponent; e > 0; e >>= 1) {
		if (e & 1) {
			result = result * b % StampFieldSize;
		}
		b = b * b % StampFieldSize;
	}
	return static_cast<int>(result);
}

// Polynomials.

CPolynom CPolynom::FromCoefficients(const std::vector<int>& coefficients)
{
	CPolynom p;
	p.coefficients = coefficients;
	if (p.coefficients.empty()) {
		p.coefficients.push_back(0);
	}
	for (int& c : p.coefficients) {
		c = StampResidue(c);
	}
	p.trim();
	return p;
}

void CPolynom::trim()
{
	while (coefficients.size() > 1 && coefficients.back() == 0) {
		coefficients.pop_back();
	}
}

int CPolynom::Coefficient(int i) const
{
	return i >= 0 && i < static_cast<int>(coefficients.size()) ? coefficients[i] : 0;
}

int CPolynom::Evaluate(int x) const
{
	long long result = 0;
	for (int i = Degree(); i >= 0; i--) {
		result = (result * x + coefficients[i]) % StampFieldSize;
	}
	return static_cast<int>(result);
}

CPolynom CPolynom::MultiplyByPowerOfX(int k) const
{
	if (IsZero()) {
		return *this;
	}
	CPolynom p;
	p.coefficients.assign(static_cast<size_t>(k), 0);
	p.coefficients.insert(p.coefficients.end(), coefficients.begin(), coefficients.end());
	return p;
}

CPolynom CPolynom::Multiply(const CPolynom& other) const
{
	if (IsZero() || other.IsZero()) {
		return CPolynom();
	}
	std::vector<int> product(coefficients.size() + other.coefficients.size() - 1, 0);
	for (size_t i = 0; i < coefficients.size(); i++) {
		for (size_t j = 0; j < other.coefficients.size(); j++) {
			product[i + j] = (product[i + j] + coefficients[i] * other.coefficients[j]) % StampFieldSize;
		}
	}
	return FromCoefficients(product);
}

CPolynom CPolynom::MultiplyByScalar(int factor) const
{
	std::vector<int> product(coefficients);
	for (int& c : product) {
		c = StampResidue(static_cast<long long>(c) * factor);
	}
	return FromCoefficients(product);
}

CPolynom CPolynom::Subtract(const CPolynom& other) const
{
	std::vector<int> difference(std::max(coefficients.size(), other.coefficients.size()), 0);
	for (size_t i = 0; i < difference.size(); i++) {
		difference[i] = StampResidue(Coefficient(static_cast<int>(i)) - other.Coefficient(static_cast<int>(i)));
	}
	return FromCoefficients(difference);
}

CPolynom CPolynom::Derivative() const
{
	std::vector<int> derivative(coefficients.size() > 1 ? coefficients.size() - 1 : 1, 0);
	for (size_t i = 1; i < coefficients.size(); i++) {
		derivative[i - 1] = StampResidue(static_cast<long long>(i) * coefficients[i]);
	}
	return FromCoefficients(derivative);
}

// Code-word decoder.

CStampReedSolomonDecoder::CStampReedSolomonDecoder(const int* received_, int length_, int maxErrors_,
												   bool firstRootIsOne_)
	: length(length_), alpha(2), maxErrors(maxErrors_), erasures(0), errata(0), firstRootIsOne(firstRootIsOne_)
{
	received.resize(static_cast<size_t>(length));
	for (int i = 0; i < length; i++) {
		const int v = received_[i];
		if (v < -1 || v >= StampFieldSize) {
			stampError(L"received value out of range", L"ReedSolomonDecoder", v);
		}
		if (v == -1) {
			received[i] = 0;
			positions.push_back(i);
			erasures++;
		} else {
			received[i] = v;
		}
	}
	// The smallest primitive element.
	for (int g = 2; g < StampFieldSize; g++) {
		bool primitive = true;
		for (int k = 2; k < StampFieldSize - 1 && primitive; k++) {
			primitive = StampPower(g, k) != 1;
		}
		if (primitive) {
			alpha = g;
			break;
		}
	}
	const CPolynom r = CPolynom::FromCoefficients(received);
	const int t = 2 * maxErrors;
	for (int j = 0; j < t; j++) {
		syndromes.push_back(r.Evaluate(StampPower(alpha, firstRootIsOne ? j : j + 1)));
	}
}

bool CStampReedSolomonDecoder::LocateErrata()
{
	const int t = 2 * maxErrors;
	const int f = erasures;
	// Erasure locator: the product of (1 - alpha^p x).
	CPolynom gamma = CPolynom::FromCoefficients({1});
	for (const int p : positions) {
		gamma = gamma.Multiply(CPolynom::FromCoefficients({1, StampResidue(-StampPower(alpha, p))}));
	}
	CPolynom sigma = gamma;
	CPolynom b = gamma;
	int l = f;
	for (int r = f; r < t; r++) {
		long long delta = 0;
		for (int i = 0; i <= l && i <= r; i++) {
			delta += static_cast<long long>(sigma.Coefficient(i)) * syndromes[r - i];
		}
		const int d = StampResidue(delta);
		b = b.MultiplyByPowerOfX(1);
		if (d != 0) {
			const CPolynom next = sigma.Subtract(b.MultiplyByScalar(d));
			if (2 * l <= r + f) {
				l = r + 1 - l + f;
				b = sigma.MultiplyByScalar(StampInverse(d));
			}
			sigma = next;
		}
	}
	locator = sigma;
	// Chien search over x_i = alpha^-i.
	roots.clear();
	positions.clear();
	const int inverseAlpha = StampInverse(alpha);
	int x = 1;
	for (int i = 0; i < length; i++) {
		if (locator.Evaluate(x) == 0) {
			roots.push_back(x);
			positions.push_back(i);
		}
		x = x * inverseAlpha % StampFieldSize;
	}
	errata = static_cast<int>(roots.size());
	return errata == l && 2 * errata - f <= t;
}

void CStampReedSolomonDecoder::ComputeErrataValues()
{
	const int t = 2 * maxErrors;
	std::vector<int> omega(static_cast<size_t>(t > 0 ? t : 1), 0);
	for (int k = 0; k < t; k++) {
		long long sum = 0;
		for (int j = 0; j <= k; j++) {
			sum += static_cast<long long>(locator.Coefficient(j)) * syndromes[k - j];
		}
		omega[k] = StampResidue(sum);
	}
	const CPolynom omegaPolynom = CPolynom::FromCoefficients(omega);
	const CPolynom derivative = locator.Derivative();
	values.clear();
	for (const int x : roots) {
		const int denominator = derivative.Evaluate(x);
		values.push_back(StampResidue(-static_cast<long long>(omegaPolynom.Evaluate(x)) * StampInverse(denominator)));
	}
}

std::vector<int> CStampReedSolomonDecoder::Corrected() const
{
	std::vector<int> corrected(received);
	for (size_t k = 0; k < positions.size() && k < values.size(); k++) {
		corrected[positions[k]] = StampResidue(corrected[positions[k]] - values[k]);
	}
	return corrected;
}

// Votes and indicators.

int VoteStampValue(const std::vector<int>& votes)
{
	int counts[VoteCounters] = {};
	int winner = -1;
	int best = 0;
	for (const int v : votes) {
		if (v < 0 || v >= VoteCounters) {
			continue;
		}
		if (++counts[v] > best) {
			best = counts[v];
			winner = v;
		}
	}
	const int n = static_cast<int>(votes.size());
	return winner >= 0 && best >= (2 * n + 1) / 3 ? winner : -1;
}

bool ReadStampRowIndicators(CStampRowReadings& rows, wchar_t unknownLetter, int& level, int& codeWords)
{
	const int rowCount = static_cast<int>(rows.size());
	for (const ZObj::CUnicodeString& row : rows) {
		if (row.Length() < MinRowLength) {
			return false;
		}
	}
	std::vector<int> left(static_cast<size_t>(rowCount));
	std::vector<int> right(static_cast<size_t>(rowCount));
	for (int r = 0; r < rowCount; r++) {
		int consumed = 0;
		left[r] = readIndicatorUnit(rows[r][0], rows[r][1], unknownLetter, consumed);
		rows[r].Delete(0, consumed);
	}
	for (int r = 0; r < rowCount; r++) {
		ZObj::CUnicodeString& row = rows[r];
		const int n = row.Length();
		int consumed = 0;
		// A row shortened to one character by its left indicator has no pair left; its last character is read
		// alone.
		right[r] = n >= 2 ? readIndicatorUnit(row[n - 2], row[n - 1], unknownLetter, consumed)
						  : readIndicatorUnit(n == 1 ? row[0] : unknownLetter, unknownLetter, unknownLetter, consumed);
		row.Delete(n - std::min(consumed, n), std::min(consumed, n));
	}
	std::vector<int> codeWordVotes;
	std::vector<int> levelVotes;
	std::vector<int> rowVotes;
	const int rowRemainder = (rowCount - 1) % 3;
	for (int r = 0; r < rowCount; r++) {
		const int v = left[r];
		if (v == -1 || v / 10 != r / 3) {
			continue;
		}
		const int u = v % 10;
		switch (r % 3) {
		case 0:
			addVote(codeWordVotes, u + 5);
			break;
		case 1:
			addVote(rowVotes, u);
			break;
		default:
			if (u % 3 == rowRemainder) {
				addVote(levelVotes, u / 3);
			}
			break;
		}
	}
	for (int r = 0; r < rowCount; r++) {
		if (right[r] == -1) {
			continue;
		}
		const int w = 99 - right[r];
		if (w / 10 != r / 3) {
			continue;
		}
		const int u = w - 10 * (w / 10);
		switch (r % 3) {
		case 0:
			if (u % 3 == rowRemainder) {
				addVote(levelVotes, u / 3);
			}
			break;
		case 1:
			addVote(codeWordVotes, u + 5);
			break;
		default:
			addVote(rowVotes, u);
			break;
		}
	}
	if (codeWordVotes.empty() || levelVotes.empty() || rowVotes.empty()) {
		return false;
	}
	const int rowGroups = VoteStampValue(rowVotes);
	if (rowGroups == -1 || rowGroups != (rowCount - 1) / 3) {
		return false;
	}
	level = VoteStampValue(levelVotes);
	if (level < 0 || level > 2) {
		return false;
	}
	codeWords = VoteStampValue(codeWordVotes);
	return codeWords != -1;
}

// Correction.

bool LongSequenceDecode(std::vector<int>& stream, int maxErrors, int dataLength, std::vector<int>& data,
						int& corrections)
{
	const int total = static_cast<int>(stream.size());
	if (total % StampCodeWordLength != 0) {
		stampError(L"stream not a multiple of the code-word length", L"LongSequenceReedSolomonDecoder", total);
	}
	const int blocks = total / StampCodeWordLength;
	const int checkLength = StampCodeWordLength - dataLength;
	data.assign(static_cast<size_t>(blocks) * dataLength, 0);
	corrections = 0;
	int word[StampCodeWordLength];
	for (int j = 0; j < blocks; j++) {
		// Gather code word j: its data values, then its check values, each every `blocks` values.
		for (int i = 0; i < dataLength; i++) {
			word[i] = stream[j + i * blocks];
		}
		for (int k = 0; k < checkLength; k++) {
			word[dataLength + k] = stream[blocks * dataLength + j + k * blocks];
		}
		CStampReedSolomonDecoder decoder(word, StampCodeWordLength, maxErrors, false);
		if (decoder.ErasureCount() > 2 * maxErrors || !decoder.LocateErrata()) {
			return false;
		}
		decoder.ComputeErrataValues();
		corrections += decoder.ErrataCount();
		const std::vector<int> corrected = decoder.Corrected();
		for (int i = 0; i < dataLength; i++) {
			data[j + i * blocks] = corrected[i];
			stream[j + i * blocks] = corrected[i];
		}
		for (int k = 0; k < checkLength; k++) {
			stream[blocks * dataLength + j + k * blocks] = corrected[dataLength + k];
		}
	}
	while (!data.empty() && data.back() == StampSpecialValue) {
		data.pop_back();
	}
	return true;
}

bool DecodeStampRows(CStampRowReadings& rows, wchar_t unknownLetter, ZObj::CUnicodeString& digits)
{
	// 1. Header from the indicators.
	int level = -1;
	int codeWords = -1;
	if (!ReadStampRowIndicators(rows, unknownLetter, level, codeWords)) {
		return false;
	}
	const int t = CheckValuesOfLevel[level];
	// 2. The value stream, row by row.
	std::vector<int> stream;
	for (const ZObj::CUnicodeString& row : rows) {
		const int n = row.Length();
		for (int p = 0; p < std::max(n, 1);) {
			if (p >= n - 1) {
				// A last character alone, or an empty row, pads.
				stream.push_back(StampSpecialValue);
				p++;
			} else if (row[p] == StampSpecialCharacter) {
				stream.push_back(StampSpecialValue);
				p++;
			} else if (row[p] == unknownLetter || row[p + 1] == unknownLetter) {
				stream.push_back(-1);
				p++;
			} else if (isDigit(row[p]) && isDigit(row[p + 1])) {
				stream.push_back(10 * (row[p] - L'0') + (row[p + 1] - L'0'));
				p += 2;
			} else {
				stream.push_back(-1);
				p += 2;
			}
		}
	}
	// 3. Exactly 100 values per code word: padding before the check part, or surplus after the data part.
	const int expected = StampCodeWordLength * codeWords;
	const int count = static_cast<int>(stream.size());
	if (count < expected) {
		const int at = count - codeWords * t;
		if (at < 0) {
			return false;
		}
		stream.insert(stream.begin() + at, static_cast<size_t>(expected - count), StampSpecialValue);
	} else if (count > expected) {
		const int at = (StampCodeWordLength - t) * codeWords;
		stream.erase(stream.begin() + at, stream.begin() + at + (count - expected));
	}
	// 4. Correction.
	std::vector<int> data;
	int corrections = 0;
	if (!LongSequenceDecode(stream, t / 2, StampCodeWordLength - t, data, corrections)) {
		return false;
	}
	// 5. Two digits per value.
	digits.Empty();
	for (const int v : data) {
		digits += static_cast<wchar_t>(L'0' + v / 10);
		digits += static_cast<wchar_t>(L'0' + v % 10);
	}
	return true;
}

} // namespace Barcodes_PAVO4
