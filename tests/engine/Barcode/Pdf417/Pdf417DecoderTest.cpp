#include <Barcode/Pdf417/Pdf417Decoder.h>
#include <Barcode/Matrix/EciCodePages.h>
#include <Barcode/Pdf417/Pdf417ReedSolomon.h>
#include <LangInfo/inc/CodePages.h>

#include "../Linear/LinearTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Barcodes_PAVO4;

namespace {

// Letters as a wide string; '?' for the unknown letter, hexadecimal digits for raw bytes. Each letter
// remembers the code page it was decoded in.
class CTestWriter : public IPDF417LetterWriter {
public:
	std::wstring Text;
	std::vector<int> CodePages;

	int LetterCount() const override { return static_cast<int>(Text.size()); }
	void AddCodePageChar(unsigned char byte, int codePage) override { AddCodePageString(&byte, 1, codePage); }
	void AddCodePageString(const unsigned char* bytes, int count, int codePage) override
	{
		const ZObj::CUnicodeString text = DecodeBytes(ZObj::CString(reinterpret_cast<const char*>(bytes), count),
													  static_cast<ZObj::uint32>(codePage));
		for (int i = 0; i < text.Length(); i++) {
			Text += text[i] == 0 ? L'?' : text[i];
			CodePages.push_back(codePage);
		}
	}
	void AddHexBytes(const unsigned char* bytes, int count) override
	{
		static const wchar_t Digits[] = L"0123456789ABCDEF";
		for (int i = 0; i < count; i++) {
			Text += Digits[bytes[i] >> 4];
			Text += Digits[bytes[i] & 15];
			CodePages.push_back(0);
			CodePages.push_back(0);
		}
	}
};

struct CDecoded {
	bool Ok;
	std::wstring Text;
	std::vector<std::vector<int>> Spans; // {first code word, end code word, first letter, end letter}
	std::vector<int> CodePages;
};

CDecoded decodeData(const std::vector<int>& data, bool convertBytes = true, int codePage = 28591)
{
	CPDF417CodeWordMatrix matrix;
	CBarcodePDF417Recognizer recognizer(matrix, codePage, convertBytes);
	for (int v : data)
		recognizer.CodeWords.Add(v);
	CTestWriter writer;
	CPDF417LetterSpans spans;
	CDecoded result;
	result.Ok = recognizer.DecodeCodeWords(writer, spans, codePage);
	result.Text = writer.Text;
	result.CodePages = writer.CodePages;
	for (const CPDF417LetterSpan& span : spans)
		result.Spans.push_back({span.FirstCodeWord(), span.EndCodeWord(), span.FirstLetter(), span.EndLetter()});
	return result;
}

// A reference encoder of the check code words (generator roots 3^1 .. 3^2t), as the symbol carries them.
std::vector<int> appendChecks(const std::vector<int>& data, int level)
{
	const int checkCount = 2 << level;
	std::vector<long long> g{1};
	long long root = 1;
	for (int i = 1; i <= checkCount; i++) {
		root = root * 3 % 929;
		std::vector<long long> next(g.size() + 1, 0);
		for (size_t k = 0; k < g.size(); k++) {
			next[k + 1] = (next[k + 1] + g[k]) % 929;
			next[k] = (next[k] + 929 - g[k] * root % 929) % 929;
		}
		g = next;
	}
	// Long division of data(x) x^2t by g, highest coefficient first.
	std::vector<long long> rest(data.begin(), data.end());
	rest.resize(data.size() + checkCount, 0);
	for (size_t d = 0; d < data.size(); d++) {
		const long long lead = rest[d];
		for (int k = 0; k <= checkCount; k++)
			rest[d + k] = (rest[d + k] + 929 - lead * g[checkCount - k] % 929) % 929;
	}
	std::vector<int> word = data;
	for (int k = 0; k < checkCount; k++)
		word.push_back(static_cast<int>((929 - rest[data.size() + k]) % 929));
	return word;
}

} // namespace

TEST(Pdf417Decoder, CompactionModes)
{
	struct CCase {
		const char* Name;
		std::vector<int> Data;
		bool ConvertBytes;
		bool Ok;
		std::wstring Text;
		std::vector<std::vector<int>> Spans;
	};
	const CCase cases[] = {
		{"text with latch and pending shift",
		 {5, 453, 178, 121, 239},
		 true,
		 true,
		 L"PDF417",
		 {{1, 2, 0, 2}, {2, 3, 2, 3}, {3, 4, 3, 5}, {4, 5, 5, 6}}},
		{"numeric group", {5, 902, 1, 348, 256}, true, true, L"123456", {{2, 5, 0, 6}}},
		{"six bytes after 924", {7, 924, 109, 326, 368, 127, 330}, true, true, L"ABCDEF", {{2, 7, 0, 6}}},
		{"six bytes as hexadecimal", {7, 924, 109, 326, 368, 127, 330}, false, true, L"414243444546", {{2, 7, 0, 12}}},
		{"last five after 901 are single bytes", {7, 901, 109, 326, 368, 127, 330}, true, false, L"", {}},
		{"single bytes after 901", {4, 901, 65, 66}, true, true, L"AB", {{2, 4, 0, 2}}},
		{"byte shift keeps the latched sub-mode",
		 {5, 27 * 30 + 0, 913, 65, 1 * 30 + 2},
		 true,
		 true,
		 L"aAbc",
		 {{1, 2, 0, 1}, {3, 4, 1, 2}, {4, 5, 2, 4}}},
		{"byte shift drops a pending punctuation shift",
		 {4, 29, 913, 66},
		 true,
		 true,
		 L"AB",
		 {{1, 2, 0, 1}, {3, 4, 1, 2}}},
		{"descriptor alone", {1}, true, true, L"", {}},
		{"descriptor mismatch", {3, 1}, true, false, L"", {}},
		{"empty descriptor", {0}, true, false, L"", {}},
		{"900 in text resets to alpha", {4, 27 * 30 + 0, 900, 1}, true, true, L"aAB", {{1, 2, 0, 1}, {3, 4, 1, 3}}},
		{"900 after numeric", {5, 902, 1, 900, 1}, true, true, L"AB", {{2, 3, 0, 0}, {4, 5, 0, 2}}},
		{"numeric without marker", {3, 902, 5}, true, false, L"", {}},
		{"reader initialisation", {3, 921, 1}, true, false, L"", {}},
		{"922 outside a macro", {3, 922, 1}, true, false, L"", {}},
		{"byte code word over 255", {4, 901, 65, 300}, true, false, L"", {}},
		{"macro block",
		 {6, 928, 111, 101, 5, 922},
		 true,
		 true,
		 L"\\928"
		 L"00001\\005\\922",
		 {{1, 2, 0, 4}, {2, 4, 4, 9}, {4, 5, 9, 13}, {5, 6, 13, 17}}},
		{"macro optional field skipped",
		 {9, 928, 111, 101, 5, 923, 1, 17, 922},
		 true,
		 true,
		 L"\\928"
		 L"00001\\005\\922",
		 {{1, 2, 0, 4}, {2, 4, 4, 9}, {4, 5, 9, 13}, {8, 9, 13, 17}}},
		{"code word after macro terminator", {7, 928, 111, 101, 5, 922, 1}, true, false, L"", {}},
		{"macro without segment index", {3, 928, 111}, true, false, L"", {}},
		{"optional field designator too big", {8, 928, 111, 101, 923, 7, 17, 922}, true, false, L"", {}},
	};
	for (const CCase& c : cases) {
		const CDecoded result = decodeData(c.Data, c.ConvertBytes);
		EXPECT_EQ(result.Ok, c.Ok) << c.Name;
		if (c.Ok) {
			EXPECT_EQ(result.Text, c.Text) << c.Name;
			EXPECT_EQ(result.Spans, c.Spans) << c.Name;
		}
	}
}

TEST(Pdf417Decoder, CharacterSetSwitches)
{
	// 927 23 switches to 1252 for what follows; 12 names no code page and changes nothing.
	CDecoded result = decodeData({5, 1, 927, 23, 1}, true, 437);
	ASSERT_TRUE(result.Ok);
	EXPECT_EQ(result.Text, L"ABAB");
	EXPECT_EQ(result.CodePages, (std::vector<int>{437, 437, 1252, 1252}));
	result = decodeData({5, 1, 927, 12, 1}, true, 437);
	ASSERT_TRUE(result.Ok);
	EXPECT_EQ(result.CodePages, (std::vector<int>{437, 437, 437, 437}));
	EXPECT_FALSE(decodeData({3, 1, 927}).Ok);
	EXPECT_FALSE(decodeData({4, 1, 926, 0}).Ok);

	const int numbers[] = {0, 1, 2, 3, 4, 11, 12, 19, 20, 21, 22, 23, 24, 25, 810900};
	const int pages[] = {437, 28591, 437, 28591, 28592, 28599, 0, 0, 932, 1250, 1251, 1252, 1256, 0, 0};
	for (int i = 0; i < 15; i++)
		EXPECT_EQ(Pdf417EciToCodePage(numbers[i]), pages[i]) << numbers[i];
}

TEST(Pdf417Decoder, BigNumbers)
{
	ZObj::CFastArray<int, 8> bytes;
	const int group[] = {109, 326, 368, 127, 330};
	ASSERT_TRUE(CBarcodePDF417Recognizer::Base900ToBase256(group, 5, bytes));
	ASSERT_EQ(bytes.Size(), 6);
	for (int i = 0; i < 6; i++)
		EXPECT_EQ(bytes[i], 'A' + i);
	const int tooBig[] = {899, 899, 899, 899, 899};
	EXPECT_FALSE(CBarcodePDF417Recognizer::Base900ToBase256(tooBig, 5, bytes));

	// Fifteen code words of 899 are 900^15 - 1, a number of 45 digits.
	ZObj::CFastArray<int, 48> digits;
	std::vector<int> nines(15, 899);
	CBarcodePDF417Recognizer::Base900ToBase10(nines.data(), 15, digits);
	EXPECT_EQ(digits.Size(), 45);
	const int zero[] = {0};
	CBarcodePDF417Recognizer::Base900ToBase10(zero, 1, digits);
	EXPECT_TRUE(digits.IsEmpty());
}

// The whole road from a matrix: every error-correction level, damage up to the limit decodes, beyond it
// fails.
TEST(Pdf417Decoder, MatrixAtEveryLevel)
{
	const std::vector<int> data = {5, 453, 178, 121, 239};
	for (int level = 0; level <= 8; level++) {
		const int checkCount = 2 << level;
		const int dataColumns = level >= 6 ? 30 : 4;
		std::vector<int> word = data;
		const int rows = (static_cast<int>(data.size()) + checkCount + dataColumns - 1) / dataColumns;
		// Padding code words (900) fill the last row; the descriptor counts them.
		word.resize(rows * dataColumns - checkCount, 900);
		word[0] = static_cast<int>(word.size());
		word = appendChecks(word, level);

		for (int damage : {0, checkCount / 2, checkCount / 2 + 1}) {
			CPDF417CodeWordMatrix matrix;
			matrix.RowCount = rows;
			matrix.DataColumns = dataColumns;
			matrix.ErrorCorrectionLevel = level;
			for (int v : word)
				matrix.CodeWords.Add(v);
			// Errors spread over the matrix, one code word in every few.
			for (int k = 0; k < damage; k++) {
				const int position = k * 7 % matrix.CodeWords.Size();
				matrix.CodeWords[position] = (matrix.CodeWords[position] + 1) % 929;
			}
			CBarcodePDF417Recognizer recognizer(matrix, 28591, true);
			CTestWriter writer;
			CPDF417LetterSpans spans;
			const bool ok = recognizer.Recognize(writer, spans);
			if (damage <= checkCount / 2) {
				ASSERT_TRUE(ok) << "level " << level << " damage " << damage;
				EXPECT_EQ(writer.Text, L"PDF417");
			} else {
				EXPECT_TRUE(!ok || writer.Text != L"PDF417") << "level " << level;
			}
		}
	}

	// A whole unreadable row is erasures: within 2t it is restored.
	std::vector<int> word = appendChecks({4, 453, 178, 121}, 2);
	CPDF417CodeWordMatrix matrix;
	matrix.RowCount = 3;
	matrix.DataColumns = 4;
	matrix.ErrorCorrectionLevel = 2;
	for (int v : word)
		matrix.CodeWords.Add(v);
	for (int c = 0; c < 4; c++)
		matrix.CodeWords[c] = ErasedCodeWord;
	CBarcodePDF417Recognizer recognizer(matrix, 28591, true);
	CTestWriter writer;
	CPDF417LetterSpans spans;
	ASSERT_TRUE(recognizer.Recognize(writer, spans));
	EXPECT_EQ(writer.Text, L"PDF41");

	// Fewer check words than the level asks for, more erasures than checks, and bad shapes fail.
	matrix.ErrorCorrectionLevel = 3;
	EXPECT_FALSE(CBarcodePDF417Recognizer(matrix, 28591, true).Recognize(writer, spans));
	matrix.ErrorCorrectionLevel = 2;
	for (int c = 4; c < 9; c++)
		matrix.CodeWords[c] = ErasedCodeWord;
	EXPECT_FALSE(CBarcodePDF417Recognizer(matrix, 28591, true).Recognize(writer, spans));
	matrix.RowCount = 0;
	EXPECT_FALSE(CBarcodePDF417Recognizer(matrix, 28591, true).Recognize(writer, spans));
}

// The engine's letters: bytes in the code page, raw bytes as hexadecimal digit letters, a zero byte as
// the request's unknown letter.
TEST(Pdf417Decoder, BarcodeLetters)
{
	LinearTest::InBarcodeCall([] {
		struct CCase {
			std::vector<int> Data;
			bool ConvertBytes;
			std::wstring Text;
			std::vector<int> Flags;
		};
		const CCase cases[] = {
			{{4, 901, 65, 0}, true, L"A?", {0, 2}},
			{{4, 901, 10, 255}, false, L"0AFF", {1, 1, 1, 1}},
			{{3, 453, 178}, true, L"PDF", {0, 0, 0}},
		};
		for (const CCase& c : cases) {
			CPDF417CodeWordMatrix matrix;
			CBarcodePDF417Recognizer recognizer(matrix, 28591, c.ConvertBytes);
			for (int v : c.Data)
				recognizer.CodeWords.Add(v);
			CPDF417DecodedText text;
			ASSERT_TRUE(recognizer.DecodeCodeWords(text, text.Spans, 28591));
			std::wstring letters;
			std::vector<int> flags;
			for (const CBarcodeLetter& letter : text.Letters) {
				letters += static_cast<wchar_t>(letter.Code);
				flags.push_back(static_cast<int>(letter.Flags));
			}
			EXPECT_EQ(letters, c.Text);
			EXPECT_EQ(flags, c.Flags);
		}
	});
}
