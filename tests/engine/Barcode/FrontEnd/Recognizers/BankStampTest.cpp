// Bank stamps: the prime-field Reed-Solomon decoder against an encoder written here, the indicator and
// stream rules, and whole stamps drawn here as stacked Code 128 rows, read through the recognizer.

#include "../../../EngineTestSupport.h"
#include "../../BarcodeTestSupport.h"

#include <Barcode/FrontEnd/BarcodeModule.h>
#include <Barcode/FrontEnd/BarcodeTypes.h>
#include <Barcode/FrontEnd/Recognizers/BankStampImageRecognizer.h>
#include <Barcode/Linear/Code128.h>
#include <Session/CallFrame.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;
using namespace EngineTest;

namespace {

const int P = 101;
const wchar_t Unknown = L'?';

int mod(long long v)
{
	return static_cast<int>(((v % P) + P) % P);
}

int power(int b, int e)
{
	long long r = 1;
	for (int i = 0; i < e; i++)
		r = r * b % P;
	return static_cast<int>(r);
}

int inverse(int a)
{
	return power(a, P - 2);
}

// The check values that make c(2^j) = 0 for j = 1..t, data at positions 0..99-t and the checks after:
// a t x t linear system solved by elimination modulo 101.
std::vector<int> encodeCodeWord(const std::vector<int>& data, int t)
{
	const int k = 100 - t;
	std::vector<std::vector<int>> a(t, std::vector<int>(t + 1));
	for (int j = 1; j <= t; j++) {
		long long rhs = 0;
		for (int i = 0; i < k; i++)
			rhs += static_cast<long long>(data[i]) * power(power(2, j), i);
		for (int c = 0; c < t; c++)
			a[j - 1][c] = power(power(2, j), k + c);
		a[j - 1][t] = mod(-rhs);
	}
	for (int c = 0; c < t; c++) {
		int pivot = c;
		while (a[pivot][c] == 0)
			pivot++;
		std::swap(a[c], a[pivot]);
		const int f = inverse(a[c][c]);
		for (int x = c; x <= t; x++)
			a[c][x] = mod(static_cast<long long>(a[c][x]) * f);
		for (int r = 0; r < t; r++) {
			if (r == c || a[r][c] == 0)
				continue;
			const int g = a[r][c];
			for (int x = c; x <= t; x++)
				a[r][x] = mod(a[r][x] - static_cast<long long>(g) * a[c][x]);
		}
	}
	std::vector<int> word(data);
	for (int c = 0; c < t; c++)
		word.push_back(a[c][t]);
	return word;
}

// A stamp's rows: indicators around `perRow` values each, the stream interleaving n code words.
struct CStamp {
	std::vector<int> Data;
	std::vector<std::vector<int>> Rows;
};

CStamp makeStamp(int level, int n, int rows, unsigned seed)
{
	const int t = 8 << level;
	const int k = 100 - t;
	CStamp stamp;
	std::vector<int> stream(static_cast<size_t>(100 * n));
	// Random data with a few special values 100 inside (trailing ones would be padding).
	std::mt19937 random(seed);
	for (int i = 0; i < k * n; i++)
		stamp.Data.push_back(i % 37 == 5 ? 100 : static_cast<int>(random() % 100));
	for (int j = 0; j < n; j++) {
		std::vector<int> data;
		for (int i = 0; i < k; i++)
			data.push_back(stamp.Data[j + i * n]);
		const std::vector<int> word = encodeCodeWord(data, t);
		for (int i = 0; i < k; i++)
			stream[j + i * n] = word[i];
		for (int c = 0; c < t; c++)
			stream[k * n + j + c * n] = word[k + c];
	}
	const int perRow = 100 * n / rows;
	for (int r = 0; r < rows; r++) {
		const int g = r / 3;
		int left = 0;
		int right = 0;
		switch (r % 3) {
		case 0:
			left = 10 * g + (n - 5);
			right = 99 - (10 * g + 3 * level + (rows - 1) % 3);
			break;
		case 1:
			left = 10 * g + (rows - 1) / 3;
			right = 99 - (10 * g + (n - 5));
			break;
		default:
			left = 10 * g + 3 * level + (rows - 1) % 3;
			right = 99 - (10 * g + (rows - 1) / 3);
			break;
		}
		std::vector<int> row = {left};
		row.insert(row.end(), stream.begin() + r * perRow, stream.begin() + (r + 1) * perRow);
		row.push_back(right);
		stamp.Rows.push_back(row);
	}
	return stamp;
}

std::wstring digitsOf(const std::vector<int>& values)
{
	std::wstring text;
	for (const int v : values) {
		text += static_cast<wchar_t>(L'0' + v / 10);
		text += static_cast<wchar_t>(L'0' + v % 10);
	}
	return text;
}

// A row as the reader gives it: digit pairs, the special value as one FNC1 character.
std::wstring rowText(const std::vector<int>& values)
{
	std::wstring text;
	for (const int v : values) {
		if (v == 100) {
			text += L'\x11';
		} else if (v < 0) {
			text += Unknown;
		} else {
			text += static_cast<wchar_t>(L'0' + v / 10);
			text += static_cast<wchar_t>(L'0' + v % 10);
		}
	}
	return text;
}

CStampRowReadings readingsOf(const CStamp& stamp)
{
	CStampRowReadings readings;
	for (const std::vector<int>& row : stamp.Rows)
		readings.push_back(ZObj::CUnicodeString(rowText(row).c_str()));
	return readings;
}

// Code 128 code set C rows, `module` pixels per module, `height` lines each, `gap` white lines between.
CRLEImageHolder drawStamp(const CStamp& stamp, int module, int height, int gap)
{
	const int quiet = 12 * module;
	std::vector<std::string> lines;
	size_t width = 0;
	std::vector<std::string> rowLines;
	for (const std::vector<int>& values : stamp.Rows) {
		std::string modules = "211232"; // start C
		int sum = 105;
		// Code set C; the special value 100 is FNC1.
		for (size_t i = 0; i < values.size(); i++) {
			const int symbol = values[i] == 100 ? 102 : values[i];
			modules += Code128Modules[symbol];
			sum += symbol * static_cast<int>(i + 1);
		}
		modules += Code128Modules[sum % 103];
		modules += "2331112"; // stop
		std::string line(static_cast<size_t>(quiet), '.');
		bool bar = true;
		for (const char m : modules) {
			line += std::string(static_cast<size_t>((m - '0') * module), bar ? '#' : '.');
			bar = !bar;
		}
		line += std::string(static_cast<size_t>(quiet), '.');
		rowLines.push_back(line);
		width = std::max(width, line.size());
	}
	const std::string blank(width, '.');
	for (int k = 0; k < gap; k++)
		lines.push_back(blank);
	for (std::string line : rowLines) {
		line.resize(width, '.');
		for (int k = 0; k < height; k++)
			lines.push_back(line);
		for (int k = 0; k < gap; k++)
			lines.push_back(blank);
	}
	return ImageFromRows(lines);
}

struct CStampResult {
	bool Recognized = false;
	std::wstring Text;
	int Orientation = 0;
	int Type = 0;
	std::vector<int> Flags;
	int Bands = 0;
};

CStampResult readStamp(const CRLEImageHolder& image, int types)
{
	CStampResult result;
	CTestSession session;
	const int code = RunInCallFrame(session.Get(), "BankStampTest", [&] {
		GetBarcodeContext().UnknownLetter = Unknown;
		ZObj::CPtr<IBarcodeParameters> parameters(new CBarcodeParamsImpl());
		parameters->SetBarcodeTypes(types);
		parameters->SetOrientations(1);
		ZObj::CPtr<IBarcodeBlock> block(new CBarcodeBlock(parameters.Ptr(), image, 300));
		CBarcodeText text(block.Ptr(), CRect(0, 0, image->Width, image->LineCount));
		CRLEImageHolder holder = image;
		CBankStampImageRecognizer recognizer(text, holder, ZObj::CurrentManager());
		result.Recognized = recognizer.Recognize();
		result.Bands = static_cast<int>(recognizer.Bands().size());
		for (const CBarcodeLetter& letter : text.GetLetters()) {
			result.Text += static_cast<wchar_t>(letter.Code);
			result.Flags.push_back(letter.Flags);
		}
		result.Orientation = text.GetOrientation();
		result.Type = text.GetType();
	});
	EXPECT_EQ(0, code) << session.LastError();
	return result;
}

} // namespace

TEST(BankStampDecoder, CorrectsErasuresAndErrorsUpToItsLimit)
{
	std::mt19937 random(17);
	for (int level = 0; level < 3; level++) {
		const int t = 8 << level;
		for (int trial = 0; trial < 40; trial++) {
			std::vector<int> data;
			for (int i = 0; i < 100 - t; i++)
				data.push_back(static_cast<int>(random() % 101));
			const std::vector<int> word = encodeCodeWord(data, t);
			// e errors and f erasures with 2e + f <= t, or one more than that.
			const bool beyond = trial % 4 == 3;
			const int f = static_cast<int>(random() % (t + 1));
			int e = (t - f) / 2 + (beyond ? 1 : 0);
			if (beyond && 2 * e + f <= t)
				e++;
			std::vector<int> received(word);
			std::vector<int> positions(100);
			for (int i = 0; i < 100; i++)
				positions[i] = i;
			std::shuffle(positions.begin(), positions.end(), random);
			for (int i = 0; i < f; i++)
				received[positions[i]] = -1;
			for (int i = f; i < f + e; i++)
				received[positions[i]] = (word[positions[i]] + 1 + static_cast<int>(random() % 100)) % 101;
			CStampReedSolomonDecoder decoder(received.data(), 100, t / 2, false);
			const bool located = decoder.ErasureCount() <= t && decoder.LocateErrata();
			if (!beyond) {
				ASSERT_TRUE(located) << level << " " << trial;
				decoder.ComputeErrataValues();
				EXPECT_EQ(word, decoder.Corrected()) << level << " " << trial;
				EXPECT_EQ(e + f, decoder.ErrataCount());
			} else if (located) {
				// Beyond the limit a decoder may only land on another valid code word, never claim this one.
				decoder.ComputeErrataValues();
				const std::vector<int> corrected = decoder.Corrected();
				EXPECT_NE(word, corrected);
				const std::vector<int> data2(corrected.begin(), corrected.begin() + 100 - t);
				EXPECT_EQ(encodeCodeWord(data2, t), corrected);
			}
		}
	}
}

TEST(BankStampDecoder, PolynomsAndVotes)
{
	EXPECT_EQ(0, CPolynom::FromCoefficients({0, 0}).Degree());
	EXPECT_TRUE(CPolynom::FromCoefficients({}).IsZero());
	const CPolynom a = CPolynom::FromCoefficients({1, 100});
	EXPECT_EQ(2, a.Multiply(a).Degree());
	EXPECT_EQ(1, a.Multiply(a).Coefficient(2));
	EXPECT_EQ(3, a.MultiplyByPowerOfX(2).Degree());
	EXPECT_EQ(99, CPolynom().Subtract(CPolynom::FromCoefficients({2})).Coefficient(0));
	EXPECT_EQ(1, StampInverse(1));
	EXPECT_EQ(51, StampInverse(2));
	EXPECT_BARCODE_ERROR(StampInverse(0));

	struct Case {
		std::vector<int> votes;
		int expected;
	};
	for (const Case& c : {Case{{}, -1}, Case{{3}, 3}, Case{{4, 5}, 4}, Case{{4, 5, 5}, 5}, Case{{4, 5, 6}, -1},
						  Case{{7, 7, 8, 8, 7}, 7}, Case{{1, 2, 1, 2}, -1}})
		EXPECT_EQ(c.expected, VoteStampValue(c.votes));
}

TEST(BankStampDecoder, IndicatorsAndStreamLength)
{
	const CStamp stamp = makeStamp(0, 5, 10, 3);
	// Clean rows decode to the data; the special value gives ":0".
	CStampRowReadings readings = readingsOf(stamp);
	ZObj::CUnicodeString digits;
	ASSERT_TRUE(DecodeStampRows(readings, Unknown, digits));
	EXPECT_EQ(digitsOf(stamp.Data), std::wstring(digits.Ptr()));

	// Header votes.
	readings = readingsOf(stamp);
	int level = -1;
	int codeWords = -1;
	ASSERT_TRUE(ReadStampRowIndicators(readings, Unknown, level, codeWords));
	EXPECT_EQ(0, level);
	EXPECT_EQ(5, codeWords);
	EXPECT_LE(readings[0].Length(), 100);

	// A short row fails the whole stamp.
	readings = readingsOf(stamp);
	readings[4] = L"123";
	EXPECT_FALSE(DecodeStampRows(readings, Unknown, digits));

	// Four unknown values in one row and two wrong ones in another are corrected (each code word gets
	// one or two of them).
	CStamp damaged = stamp;
	for (int i = 10; i < 14; i++)
		damaged.Rows[2][i] = -1;
	damaged.Rows[6][5] = (damaged.Rows[6][5] + 1) % 100;
	damaged.Rows[6][6] = (damaged.Rows[6][6] + 7) % 100;
	readings = readingsOf(damaged);
	ASSERT_TRUE(DecodeStampRows(readings, Unknown, digits));
	EXPECT_EQ(digitsOf(stamp.Data), std::wstring(digits.Ptr()));

	// Value 1 of every row belongs to code word 0: ten erasures there are beyond its eight check values.
	damaged = stamp;
	for (int r = 0; r < 10; r++)
		damaged.Rows[r][1] = -1;
	readings = readingsOf(damaged);
	EXPECT_FALSE(DecodeStampRows(readings, Unknown, digits));
}

TEST(BankStampDecoder, UnitsOfARow)
{
	EXPECT_EQ(3, CBankStampImageRecognizer::UnitCount(L"12?34", Unknown));
	EXPECT_EQ(2, CBankStampImageRecognizer::UnitCount(L"\x11"
													  L"5",
													  Unknown));
	const auto units = CBankStampImageRecognizer::SplitIntoUnits(L"12?3", 4, Unknown);
	ASSERT_EQ(4u, units.size());
	EXPECT_EQ(L'1', units[0].First);
	EXPECT_EQ(L'2', units[0].Second);
	EXPECT_EQ(Unknown, units[1].First);
	EXPECT_EQ(L'3', units[2].First);
	EXPECT_EQ(L'\0', units[2].Second);
	EXPECT_EQ(Unknown, units[3].First);
}

TEST(BankStampRecognizer, ReadsDrawnStamps)
{
	struct Case {
		int level;
		int codeWords;
		int rows;
		int module;
	};
	for (const Case& c : {Case{0, 5, 10, 2}, Case{1, 6, 12, 2}, Case{0, 5, 5, 1}}) {
		const CStamp stamp = makeStamp(c.level, c.codeWords, c.rows, 11);
		const CRLEImageHolder image = drawStamp(stamp, c.module, 30, 12);
		const CStampResult result = readStamp(image, static_cast<int>(0x80000000u));
		EXPECT_EQ(c.rows, result.Bands);
		ASSERT_TRUE(result.Recognized) << c.rows;
		EXPECT_EQ(digitsOf(stamp.Data), result.Text);
		EXPECT_EQ(1, result.Orientation);
		EXPECT_EQ(0, result.Type);
		EXPECT_EQ(std::vector<int>(result.Text.size(), 100), result.Flags);
	}
}

TEST(BankStampRecognizer, NeedsANegativeMaskAndThreeRows)
{
	const CStamp stamp = makeStamp(0, 5, 10, 11);
	const CRLEImageHolder image = drawStamp(stamp, 2, 30, 12);
	EXPECT_FALSE(readStamp(image, 0x7FFFFFFF).Recognized);
	// Two rows are no stamp; a last row reaching the image's bottom is never closed.
	CStamp two = stamp;
	two.Rows.resize(2);
	const CStampResult twoRows = readStamp(drawStamp(two, 2, 30, 12), static_cast<int>(0x80000000u));
	EXPECT_FALSE(twoRows.Recognized);
	EXPECT_EQ(2, twoRows.Bands);
	CStamp three = stamp;
	three.Rows.resize(3);
	std::vector<std::string> lines = RowsOf(*drawStamp(three, 2, 30, 12));
	lines.resize(lines.size() - 12);
	const CStampResult open = readStamp(ImageFromRows(lines), static_cast<int>(0x80000000u));
	EXPECT_FALSE(open.Recognized);
	EXPECT_EQ(2, open.Bands);
}

TEST(BankStampRecognizer, DamagedRowsAreReReadOrCorrected)
{
	const CStamp stamp = makeStamp(1, 5, 10, 23);
	std::vector<std::string> rows = RowsOf(*drawStamp(stamp, 2, 30, 12));
	// A blot over a few characters of row 3, and a line of specks through the upper half of row 6.
	for (int y = 3 * 42 + 12 + 5; y < 3 * 42 + 12 + 25; y++)
		for (int x = 400; x < 450; x++)
			rows[y][x] = '#';
	for (int x = 300; x < 900; x += 9)
		rows[6 * 42 + 12 + 6][x] = rows[6 * 42 + 12 + 6][x] == '#' ? '.' : '#';
	const CStampResult result = readStamp(ImageFromRows(rows), static_cast<int>(0x80000000u));
	ASSERT_TRUE(result.Recognized);
	EXPECT_EQ(digitsOf(stamp.Data), result.Text);
}
