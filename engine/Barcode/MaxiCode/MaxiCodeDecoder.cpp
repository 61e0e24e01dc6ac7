#include "MaxiCodeDecoder.h"

#include "MaxiCodeTranslation.h"

#include <Barcode/Matrix/EciCodePages.h>
#include <Barcode/ReedSolomon/ReedSolomonDecoder.h>

#include <ZObj/Exceptions.h>

namespace Barcodes_PAVO4 {

namespace {

const int PrimaryCodewords = 20;
const int PrimaryDataWords = 10;
// The primary message corrects 4 errors; the remaining check words guard against misdecodes.
const int PrimaryCorrectable = 4;
const int SecondaryHalf = 62;
const int EnhancedMode = 5;
const int StructuredAppendWord = 33;
const char GroupSeparator = 29;
// The transportation header of structured carrier messages: "[)>" RS "01" GS and a two-digit year.
const char TransportHeader[] = "[)>\x1E"
							   "01\x1D";
const size_t TransportHeaderLength = 9;

} // namespace

CMaxiCodeDecoder::CMaxiCodeDecoder(const std::vector<int>& codeWords_, unsigned codePage_)
	: codeWords(codeWords_), mode(-1), structuredAppend(false), appendPosition(-1), appendCount(-1), codePage(codePage_)
{
	if (codeWords.size() != static_cast<size_t>(MaxiCodeCodewordCount)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"MaxiCode needs 144 code words", static_cast<int>(codeWords.size()));
	}
	for (int& word : codeWords) {
		word &= 0x3F;
	}
}

std::string CMaxiCodeDecoder::FormatNumber(int width, long long value)
{
	if (width < 0 || value < 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"negative number format", width);
	}
	std::string text = std::to_string(value);
	if (static_cast<int>(text.size()) < width) {
		text.insert(0, static_cast<size_t>(width) - text.size(), '0');
	}
	return text;
}

void CMaxiCodeDecoder::Flush()
{
	letters.AddCodePageString(pending, codePage);
	pending.clear();
}

void CMaxiCodeDecoder::AddNumber(int width, long long value)
{
	Flush();
	letters.AddAscii(FormatNumber(width, value).c_str());
}

bool CMaxiCodeDecoder::Decode()
{
	data.clear();
	letters.clear();
	pending.clear();
	if (!CorrectPrimaryMessage()) {
		return false;
	}
	// Modes 2 to 6 carry messages; 0 and 1 are obsolete and 7 and up unassigned.
	mode = data[0] & 15;
	if (mode < 2 || mode > 6) {
		return false;
	}
	if (!CorrectSecondaryMessage()) {
		return false;
	}
	const bool carrier = mode == 2 || mode == 3;
	const size_t header = carrier ? PrimaryDataWords : 1;
	structuredAppend = data.size() > header + 1 && data[header] == StructuredAppendWord;
	if (structuredAppend) {
		appendPosition = (data[header + 1] >> 3) & 7;
		appendCount = data[header + 1] & 7;
		data.erase(data.begin() + static_cast<long>(header), data.begin() + static_cast<long>(header) + 2);
	}
	if (!carrier) {
		return DecodeText(1);
	}
	// The carrier fields follow the transportation header when the text starts with one.
	CMatrixLetters primary;
	letters.swap(primary);
	if (!DecodeStructuredCarrierMessage()) {
		return false;
	}
	letters.swap(primary);
	if (!DecodeText(PrimaryDataWords)) {
		return false;
	}
	MoveTransportHeader(primary);
	return true;
}

void CMaxiCodeDecoder::MoveTransportHeader(const CMatrixLetters& primary)
{
	CMatrixLetters text;
	text.swap(letters);
	size_t prefix = 0;
	if (text.size() >= TransportHeaderLength) {
		prefix = TransportHeaderLength;
		for (size_t i = 0; i < TransportHeaderLength; i++) {
			const ZObj::uint32 code = text[i].Code;
			const bool digit = i >= TransportHeaderLength - 2;
			if (digit ? !(code >= '0' && code <= '9') : code != static_cast<unsigned char>(TransportHeader[i])) {
				prefix = 0;
				break;
			}
		}
	}
	letters.assign(text.begin(), text.begin() + static_cast<long>(prefix));
	letters.insert(letters.end(), primary.begin(), primary.end());
	letters.insert(letters.end(), text.begin() + static_cast<long>(prefix), text.end());
}

bool CMaxiCodeDecoder::CorrectPrimaryMessage()
{
	std::vector<int> words(codeWords.begin(), codeWords.begin() + PrimaryCodewords);
	if (CorrectCodewords<CGaloisField64>(words.data(), PrimaryCodewords, PrimaryCorrectable, false) < 0 ||
		!IsCodeword<CGaloisField64>(words.data(), PrimaryCodewords, PrimaryCodewords - PrimaryDataWords, false,
									2 * PrimaryCorrectable)) {
		return false;
	}
	data.assign(words.begin(), words.begin() + PrimaryDataWords);
	return true;
}

bool CMaxiCodeDecoder::CorrectSecondaryMessage()
{
	// The secondary message is dealt alternately into two halves, each a code word of its own.
	const int dataWords = mode == EnhancedMode ? 34 : 42;
	const int correctable = mode == EnhancedMode ? 13 : 9;
	std::vector<int> halves[2];
	for (int i = 0; i < MaxiCodeCodewordCount - PrimaryCodewords; i++) {
		halves[i % 2].push_back(codeWords[PrimaryCodewords + i]);
	}
	for (std::vector<int>& half : halves) {
		if (!CorrectSecondaryHalf(half, dataWords, correctable)) {
			return false;
		}
	}
	for (int i = 0; i < dataWords; i++) {
		data.push_back(halves[0][i]);
		data.push_back(halves[1][i]);
	}
	return true;
}

bool CMaxiCodeDecoder::CorrectSecondaryHalf(std::vector<int>& half, int dataWords, int correctable)
{
	if (half.size() != static_cast<size_t>(SecondaryHalf)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"MaxiCode secondary half of the wrong size", static_cast<int>(half.size()));
	}
	return CorrectCodewords<CGaloisField64>(half.data(), SecondaryHalf, correctable, false) >= 0 &&
		   IsCodeword<CGaloisField64>(half.data(), SecondaryHalf, SecondaryHalf - dataWords, false, 2 * correctable);
}

bool CMaxiCodeDecoder::DecodeStructuredCarrierMessage()
{
	const std::vector<int>& d = data;
	const unsigned fieldPage = DefaultByteCodePage();
	const unsigned textPage = codePage;
	codePage = fieldPage;
	if (mode == 2) {
		// Numeric postal code of up to 9 digits, written with the length the symbol gives.
		const long long postal = ((d[0] >> 4) & 3) + d[1] * 4LL + d[2] * 256LL + d[3] * (1LL << 14) +
								 d[4] * (1LL << 20) + (d[5] & 15) * (1LL << 26);
		const int length = ((d[5] >> 4) & 3) | ((d[6] & 15) << 2);
		if (postal >= 1000000000LL || length > 9 || static_cast<int>(FormatNumber(0, postal).size()) > length) {
			return false;
		}
		AddNumber(length, postal);
	} else {
		// Six characters of code set A, the first in the highest bits (the last data words).
		for (int k = 6; k >= 1; k--) {
			const int value = ((d[k] & 15) << 2) | ((d[k - 1] >> 4) & 3);
			const TMaxiCodeCodeSetEntry entry = GetCodeSetEntry(value, MCS_A);
			if (entry.IsCommand) {
				return false;
			}
			pending += static_cast<char>(entry.Character);
		}
	}
	pending += GroupSeparator;
	const int country = ((d[6] >> 4) & 3) + d[7] * 4 + (d[8] & 3) * 256;
	const int service = (d[9] << 4) + ((d[8] >> 2) & 15);
	if (country >= 1000 || service >= 1000) {
		return false;
	}
	AddNumber(3, country);
	pending += GroupSeparator;
	AddNumber(3, service);
	pending += GroupSeparator;
	Flush();
	codePage = textPage;
	return true;
}

bool CMaxiCodeDecoder::DecodeText(size_t start)
{
	int codeSet = MCS_A, savedSet = MCS_A, pendingShift = 0;
	size_t i = start;
	while (i < data.size()) {
		const TMaxiCodeCodeSetEntry entry = GetCodeSetEntry(data[i], codeSet);
		bool countsAsCharacter = true;
		if (!entry.IsCommand) {
			pending += static_cast<char>(entry.Character);
			i++;
		} else {
			switch (entry.Command) {
			case MCC_LatchA:
			case MCC_LatchB:
				codeSet = entry.Command == MCC_LatchA ? MCS_A : MCS_B;
				pendingShift = 0;
				countsAsCharacter = false;
				i++;
				break;
			case MCC_ShiftA:
			case MCC_ShiftB:
			case MCC_ShiftC:
			case MCC_ShiftD:
			case MCC_ShiftE:
			case MCC_ShiftA2:
			case MCC_ShiftA3:
				if (pendingShift == 0) {
					savedSet = codeSet;
				}
				codeSet =
					entry.Command == MCC_ShiftA2 || entry.Command == MCC_ShiftA3 ? MCS_A : entry.Command - MCC_ShiftA;
				pendingShift = entry.Command == MCC_ShiftA2 ? 2 : (entry.Command == MCC_ShiftA3 ? 3 : 1);
				countsAsCharacter = false;
				i++;
				break;
			case MCC_LockInC:
			case MCC_LockInD:
			case MCC_LockInE:
				// Only directly after the matching shift.
				if (pendingShift != 1 || codeSet != MCS_C + entry.Command - MCC_LockInC) {
					return false;
				}
				savedSet = codeSet;
				pendingShift = 0;
				countsAsCharacter = false;
				i++;
				break;
			case MCC_NumericShift:
				if (!DecodeNumericShift(i)) {
					return false;
				}
				break;
			case MCC_EciChange:
				if (!DecodeEciChange(i)) {
					return false;
				}
				break;
			case MCC_Pad:
				Flush();
				return true;
			default:
				return false;
			}
		}
		if (countsAsCharacter && pendingShift > 0 && --pendingShift == 0) {
			codeSet = savedSet;
		}
	}
	Flush();
	return true;
}

bool CMaxiCodeDecoder::DecodeNumericShift(size_t& i)
{
	// Nine digits in the five words after the command; all five must lie in the data.
	if (i + 5 >= data.size()) {
		return false;
	}
	long long n = 0;
	for (size_t k = 1; k <= 5; k++) {
		n = n * 64 + data[i + k];
	}
	if (n >= 1000000000LL) {
		return false;
	}
	AddNumber(9, n);
	i += 6;
	return true;
}

bool CMaxiCodeDecoder::DecodeEciChange(size_t& i)
{
	const size_t left = data.size() - i - 1;
	if (left < 1) {
		return false;
	}
	// The first designator word tells how many words the ECI number takes.
	const int b = data[i + 1];
	const size_t words = b < 32 ? 1 : (b < 48 ? 2 : (b < 56 ? 3 : (b < 60 ? 4 : 0)));
	if (words == 0 || left < words) {
		return false;
	}
	int eci = words == 1 ? b : (words == 2 ? b - 32 : (words == 3 ? b - 48 : b - 56));
	for (size_t k = 1; k < words; k++) {
		eci = eci * 64 + data[i + 1 + k];
	}
	const int page = EciToCodePage(eci);
	if (page == 0 || !IsSupportedCodePage(static_cast<unsigned>(page))) {
		return false;
	}
	Flush();
	codePage = static_cast<unsigned>(page);
	i += 1 + words;
	return true;
}

} // namespace Barcodes_PAVO4
