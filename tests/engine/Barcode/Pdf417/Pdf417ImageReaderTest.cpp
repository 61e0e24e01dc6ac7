#include <Barcode/Pdf417/Pdf417ImageReader.h>
#include <Barcode/Pdf417/Pdf417ReedSolomon.h>

#include "../BarcodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

using namespace Barcodes_PAVO4;

namespace {

// The decoded bytes as Latin-1 text; raw bytes as hexadecimal digits.
class CByteWriter : public IPDF417LetterWriter {
public:
	std::string Text;

	int LetterCount() const override { return static_cast<int>(Text.size()); }
	void AddCodePageChar(unsigned char byte, int) override { Text += static_cast<char>(byte); }
	void AddCodePageString(const unsigned char* bytes, int count, int) override
	{
		Text.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
	}
	void AddHexBytes(const unsigned char* bytes, int count) override
	{
		static const char Digits[] = "0123456789ABCDEF";
		for (int i = 0; i < count; i++) {
			Text += Digits[bytes[i] >> 4];
			Text += Digits[bytes[i] & 15];
		}
	}
};

struct CRead {
	bool Ok = false;
	int Orientation = 0;
	std::string Text;
};

CRead read(const CRLEImageHolder& image)
{
	CRead result;
	CByteWriter writer;
	CPDF417LetterSpans spans;
	result.Ok = CPDF417ImageReader::Read(image, 28591, true, writer, spans, result.Orientation);
	result.Text = writer.Text;
	return result;
}

CRLEImageHolder zintSymbol(const std::string& data, const std::vector<std::string>& options,
						   const std::vector<std::string>& degrade = {})
{
	std::vector<std::string> args = {"-b", "55"};
	args.insert(args.end(), options.begin(), options.end());
	args.push_back("-d");
	args.push_back(data);
	return BarcodeTest::EncodeBarcode("zint", args, degrade);
}

const std::string Sample = "Stacked symbols carry 0123456789 and more text";

} // namespace

TEST(Pdf417ImageReader, DecodesEveryLevelAndSeveralWidths)
{
	struct {
		std::vector<std::string> Options;
	} cases[] = {
		{{"--secure=0", "--cols=3"}},  {{"--secure=1", "--cols=4"}},  {{"--secure=2", "--cols=5"}},
		{{"--secure=3", "--cols=2"}},  {{"--secure=4", "--cols=6"}},  {{"--secure=5", "--cols=8"}},
		{{"--secure=6", "--cols=10"}}, {{"--secure=7", "--cols=14"}}, {{"--secure=8", "--cols=20"}},
	};
	for (const auto& c : cases) {
		const CRLEImageHolder image = zintSymbol(Sample, c.Options);
		ASSERT_FALSE(image.IsNull()) << "zint and python3 with PIL are needed";
		const CRead r = read(image);
		EXPECT_TRUE(r.Ok) << c.Options[0] << " " << c.Options[1];
		EXPECT_EQ(Sample, r.Text) << c.Options[0] << " " << c.Options[1];
		EXPECT_EQ(1, r.Orientation);
	}
}

TEST(Pdf417ImageReader, DecodesTurnedAndTiltedSymbols)
{
	struct {
		const char* Rotate;
		int Orientation;
	} cases[] = {
		{"180", 2}, {"90", 4}, {"270", 3}, {"3", 1}, {"-4", 1}, {"184", 2}, {"93", 4},
	};
	for (const auto& c : cases) {
		const CRLEImageHolder image = zintSymbol(Sample, {"--secure=3", "--cols=4"}, {"--rotate", c.Rotate});
		ASSERT_FALSE(image.IsNull());
		const CRead r = read(image);
		EXPECT_TRUE(r.Ok) << c.Rotate;
		EXPECT_EQ(Sample, r.Text) << c.Rotate;
		EXPECT_EQ(c.Orientation, r.Orientation) << c.Rotate;
	}
}

TEST(Pdf417ImageReader, ImagesWithoutSymbolReadNothing)
{
	const CRLEImageHolder blank = CRLEImageData::CreateWhite(200, 100);
	EXPECT_FALSE(read(blank).Ok);
	EXPECT_FALSE(read(CRLEImageHolder()).Ok);
	const CRLEImageHolder linear = BarcodeTest::EncodeBarcode("zint", {"-b", "20", "-d", "CODE128"});
	ASSERT_FALSE(linear.IsNull());
	const CRead r = read(linear);
	EXPECT_FALSE(r.Ok);
	EXPECT_EQ("", r.Text);
}

// Whole rows wiped out are erasures: the symbol decodes while they fit the check code words, and is
// refused, with nothing written, beyond.
TEST(Pdf417ImageReader, DamagedRowsUpToTheCorrectionLimit)
{
	// 4 data columns at level 4: 32 check code words, so 8 wiped rows (32 erasures) are too many.
	const std::vector<std::string> options = {"--secure=4", "--cols=4"};
	const CRLEImageHolder image = zintSymbol(Sample, options);
	ASSERT_FALSE(image.IsNull());
	std::vector<std::string> rows = BarcodeTest::RowsOf(*image);
	size_t top = 0;
	while (top < rows.size() && rows[top].find('#') == std::string::npos)
		top++;
	size_t bottom = rows.size();
	while (bottom > top && rows[bottom - 1].find('#') == std::string::npos)
		bottom--;
	const int symbolRows = 15;
	const double rowHeight = static_cast<double>(bottom - top) / symbolRows;
	struct {
		int First;
		int Count;
		bool Ok;
	} cases[] = {{0, 1, true}, {3, 3, true}, {7, 7, true}, {2, 9, false}, {0, 15, false}};
	for (const auto& c : cases) {
		std::vector<std::string> damaged = rows;
		const size_t from = top + static_cast<size_t>(c.First * rowHeight);
		const size_t to = top + static_cast<size_t>((c.First + c.Count) * rowHeight);
		for (size_t y = from; y < to && y < damaged.size(); y++)
			damaged[y] = std::string(damaged[y].size(), '.');
		const CRead r = read(BarcodeTest::ImageFromRows(damaged));
		EXPECT_EQ(c.Ok, r.Ok) << c.First << "+" << c.Count;
		EXPECT_EQ(c.Ok ? Sample : std::string(), r.Text) << c.First << "+" << c.Count;
	}
}

// Blurred, rescaled and noisy prints still read: code words are found one by one and voted over all
// scans of a row, so a scan through noise only loses its own votes.
TEST(Pdf417ImageReader, DecodesDegradedImages)
{
	const std::vector<std::vector<std::string>> cases = {
		{"--blur", "1"}, {"--scale", "1.5"}, {"--scale", "0.8"}, {"--noise", "1"}, {"--rotate", "2", "--scale", "1.3"},
	};
	for (const std::vector<std::string>& degrade : cases) {
		const CRLEImageHolder image = zintSymbol(Sample, {"--secure=4", "--cols=5"}, degrade);
		ASSERT_FALSE(image.IsNull());
		const CRead r = read(image);
		EXPECT_EQ(Sample, r.Text) << degrade[0] << " " << degrade[1];
	}
}

TEST(Pdf417ImageReader, CellsNoLineReadsAreReadFromTheirColumnProfile)
{
	// One pixel in six of two data columns flipped (one per column in every six lines, the height of a row):
	// no line shows their bars, but the columns' black counts over a row still do. The erasures of two whole
	// columns are beyond level 1's four check words.
	const CRLEImageHolder clean = zintSymbol(Sample, {"--secure=1", "--cols=6"});
	ASSERT_FALSE(clean.IsNull()) << "zint and python3 with PIL are needed";
	std::vector<std::string> rows = BarcodeTest::RowsOf(*clean);
	int first = static_cast<int>(rows[0].size());
	int last = 0;
	for (const std::string& row : rows) {
		const size_t a = row.find('#');
		if (a != std::string::npos) {
			first = std::min(first, static_cast<int>(a));
			last = std::max(last, static_cast<int>(row.rfind('#')));
		}
	}
	// Start, left and right indicators, six data columns and the 18-module stop pattern.
	const double module = (last + 1 - first) / (17.0 * 9 + 18);
	const int x0 = first + static_cast<int>(std::lround(34 * module));
	const int x1 = first + static_cast<int>(std::lround((34 + 2 * 17) * module));
	for (size_t y = 0; y < rows.size(); y++)
		for (int x = x0; x < x1; x++)
			if ((x + static_cast<int>(y)) % 6 == 0)
				rows[y][x] = rows[y][x] == '#' ? '.' : '#';
	const CRead r = read(BarcodeTest::ImageFromRows(rows));
	EXPECT_TRUE(r.Ok);
	EXPECT_EQ(Sample, r.Text);
}
