// The body recognizer on symbols written by zint and straightened by the image preparer: every level and
// several widths, turned, tilted, degraded and damaged prints, and the row repair on built models.

#include <Barcode/Pdf417/Pdf417BodyRecognizer.h>
#include <Barcode/Pdf417/Pdf417ImagePreparer.h>

#include "../BarcodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Barcodes_PAVO4;

namespace {

struct CBodyRead {
	bool Prepared = false;
	bool Ok = false;
	int Rows = 0;
	int Columns = -1;
	std::string Text;
};

CBodyRead readBody(const CRLEImageHolder& image)
{
	CBodyRead result;
	CPDF417ImagePreparer preparer(&image, 15, 300, 7);
	result.Prepared = preparer.Prepare();
	if (!result.Prepared) {
		return result;
	}
	CPDF417BodyRecognizer body(preparer.GetWorkImage(), preparer.GetSymbolRect(), preparer.GetDataRect(),
							   preparer.GetCodewordWidth());
	result.Ok = body.Recognize(28591, true);
	result.Rows = body.Rows.Size();
	result.Columns = body.ColumnCount;
	for (const CBarcodeLetter& letter : body.Result.Letters) {
		result.Text += static_cast<char>(letter.Code);
	}
	return result;
}

CRLEImageHolder zintSymbol(const std::string& data, const std::vector<std::string>& options,
						   const std::vector<std::string>& degrade = {}, const std::string& type = "55")
{
	std::vector<std::string> args = {"-b", type};
	args.insert(args.end(), options.begin(), options.end());
	args.push_back("-d");
	args.push_back(data);
	return BarcodeTest::EncodeBarcode("zint", args, degrade);
}

const std::string Sample = "Stacked symbols carry 0123456789 and more text";

struct CLevelCase {
	const char* Level;
	const char* Columns;
	int ColumnCount;
};

void expectLevelsRead(const std::vector<CLevelCase>& cases)
{
	for (const CLevelCase& c : cases) {
		const CRLEImageHolder image = zintSymbol(Sample, {c.Level, c.Columns});
		ASSERT_FALSE(image.IsNull()) << "zint and python3 with PIL are needed";
		const CBodyRead r = readBody(image);
		EXPECT_TRUE(r.Ok) << c.Level << " " << c.Columns;
		EXPECT_EQ(Sample, r.Text) << c.Level << " " << c.Columns;
		EXPECT_EQ(c.ColumnCount, r.Columns) << c.Level << " " << c.Columns;
	}
}

} // namespace

TEST(Pdf417BodyRecognizer, DecodesLowLevelsAndSeveralWidths)
{
	expectLevelsRead({{"--secure=0", "--cols=3", 3},
					  {"--secure=1", "--cols=4", 4},
					  {"--secure=2", "--cols=5", 5},
					  {"--secure=3", "--cols=2", 2},
					  {"--secure=4", "--cols=6", 6},
					  {"--secure=5", "--cols=8", 8}});
}

TEST(Pdf417BodyRecognizer, DecodesHighLevels)
{
	expectLevelsRead({{"--secure=6", "--cols=10", 10}, {"--secure=7", "--cols=14", 14}});
}

TEST(Pdf417BodyRecognizer, DecodesTheHighestLevel)
{
	expectLevelsRead({{"--secure=8", "--cols=20", 20}});
}

TEST(Pdf417BodyRecognizer, DecodesTurnedTiltedAndDegradedPrints)
{
	const std::vector<std::vector<std::string>> cases = {
		{"--rotate", "180"},
		{"--rotate", "90"},
		{"--rotate", "270"},
		{"--rotate", "3"},
		{"--rotate", "-4"},
		{"--rotate", "93"},
		{"--blur", "1"},
		{"--scale", "1.5"},
		{"--scale", "0.8"},
		{"--noise", "1"},
		{"--rotate", "2", "--scale", "1.3"},
	};
	for (const std::vector<std::string>& degrade : cases) {
		const CRLEImageHolder image = zintSymbol(Sample, {"--secure=4", "--cols=5"}, degrade);
		ASSERT_FALSE(image.IsNull());
		const CBodyRead r = readBody(image);
		EXPECT_TRUE(r.Ok) << degrade[0] << " " << degrade[1];
		EXPECT_EQ(Sample, r.Text) << degrade[0] << " " << degrade[1];
	}
}

// Whole rows wiped out: the rows around them are searched again, and the symbol decodes while the lost
// code words fit the check code words; beyond, nothing is decoded.
TEST(Pdf417BodyRecognizer, DamagedRowsUpToTheCorrectionLimit)
{
	const CRLEImageHolder image = zintSymbol(Sample, {"--secure=4", "--cols=4"});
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
	} cases[] = {{5, 1, true}, {3, 3, true}, {2, 9, false}};
	for (const auto& c : cases) {
		std::vector<std::string> damaged = rows;
		const size_t from = top + static_cast<size_t>(c.First * rowHeight);
		const size_t to = top + static_cast<size_t>((c.First + c.Count) * rowHeight);
		for (size_t y = from; y < to && y < damaged.size(); y++)
			damaged[y] = std::string(damaged[y].size(), '.');
		const CBodyRead r = readBody(BarcodeTest::ImageFromRows(damaged));
		EXPECT_EQ(c.Ok, r.Ok) << c.First << "+" << c.Count;
		if (c.Ok) {
			EXPECT_EQ(Sample, r.Text) << c.First << "+" << c.Count;
		}
	}
}

TEST(Pdf417BodyRecognizer, ImagesWithoutSymbolDecodeNothing)
{
	const CRLEImageHolder linear = BarcodeTest::EncodeBarcode("zint", {"-b", "20", "-d", "CODE128"});
	ASSERT_FALSE(linear.IsNull());
	for (const CRLEImageHolder& image : {CRLEImageData::CreateWhite(200, 100), linear}) {
		const CBodyRead r = readBody(image);
		EXPECT_FALSE(r.Ok);
		EXPECT_EQ("", r.Text);
	}
}

// The row repair on rows whose numbers are set by hand: surplus rows above the first numbered row and
// below the last one go, rows agreeing with their numbers stay, and an unknown row count changes nothing
// below the last numbered row.
TEST(Pdf417BodyRecognizer, RowRepairDeletesSurplusRows)
{
	const CRLEImageHolder image = CRLEImageData::CreateWhite(120, 200);
	const CRect imageRect(0, 0, 120, 200);
	const ZObj::rational width(34);
	struct {
		const char* Name;
		std::vector<int> Numbers;
		int Begin;
		int End;
		int RowCount;
		int Result;
		std::vector<int> Left;
	} cases[] = {
		// The third row says row 0: the two rows above it are not part of the symbol.
		{"above", {-1, -1, 0, 1, 2}, -1, 2, 3, 0, {0, 1, 2}},
		{"above, in place", {0, 1, 2}, -1, 0, 3, 0, {0, 1, 2}},
		// Row 1 of 3 rows is followed by three rows: one too many.
		{"below", {0, 1, -1, -1, -1}, 1, -1, 3, 2, {0, 1, -1}},
		{"below, count unknown", {0, 1, -1, -1, -1}, 1, -1, -1, 1, {0, 1, -1, -1, -1}},
		{"below, unnumbered", {0, -1, -1}, 1, -1, 3, 1, {0, -1, -1}},
		// Two numbered rows whose numbers agree with their distance.
		{"between", {0, -1, 2}, 0, 2, 3, 2, {0, -1, 2}},
	};
	for (const auto& c : cases) {
		CPDF417BodyRecognizer body(image, imageRect, imageRect, width);
		for (int x : {0, 34, 68, 102})
			body.Separators.Add(x);
		for (size_t i = 0; i < c.Numbers.size(); i++) {
			const int top = 10 * static_cast<int>(i);
			body.Rows.Add(new CBarcodePDF417Row(top, top + 10, 3));
			body.Rows.Last()->RowNumber = c.Numbers[i];
		}
		body.RowCount = c.RowCount;
		body.AverageRowHeight = ZObj::rational(10);
		EXPECT_EQ(c.Result, body.CorrectRowsBetween(c.Begin, c.End, false)) << c.Name;
		std::vector<int> left;
		for (const CBarcodePDF417Row* row : body.Rows)
			left.push_back(row->RowNumber);
		EXPECT_EQ(c.Left, left) << c.Name;
	}
}
