// Data Matrix symbols written by dmtxwrite, turned, tilted, scaled and degraded, read back through the
// image preparer, the mapping-matrix filler and the decoder; and the preparer's and filler's steps on
// small pictures.

#include "../BarcodeTestSupport.h"

#include <Barcode/DataMatrix/DataMatrixImagePreparer.h>
#include <Barcode/DataMatrix/DataMatrixReader.h>
#include <Barcode/DataMatrix/MappingMatrixFiller.h>

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

namespace {

// The decoded text, or a note of the stage that found nothing.
std::string ReadDataMatrixImage(const CRLEImageHolder& image)
{
	CDatamatrixImagePreparer preparer(&image, 0xF, 300);
	if (!preparer.Prepare()) {
		return "<not prepared>";
	}
	const int moduleSize = preparer.GetModuleSize();
	std::unique_ptr<CDataMatrixModulePlacement> placement =
		CMappingMatrixFiller(*preparer.GetWorkImage(), preparer.GetSymbolRect()).CreatePlacement(moduleSize);
	CMatrixLetters letters;
	if (placement && DecodeDataMatrixPlacement(*placement, 65001, letters)) {
		return letters.ToUtf8();
	}
	const CRLEImageHolder deskewed = preparer.MakeDeskewedSymbolImage();
	placement =
		CMappingMatrixFiller(*deskewed, CRect(0, 0, deskewed->Width, deskewed->LineCount)).CreatePlacement(moduleSize);
	if (!placement) {
		return "<no size, module " + std::to_string(moduleSize) + ">";
	}
	return DecodeDataMatrixPlacement(*placement, 65001, letters) ? letters.ToUtf8() : "<not decoded>";
}

} // namespace

// Every size in the given rows of the size table, upright, with as much text as it holds (up to 40
// characters); sizes from 40x40 with modules of 2 pixels to keep the images small.
static void ExpectEverySizeRead(int first, int last)
{
	for (int index = first; index <= last; index++) {
		const TDataMatrixSymbolAttributes& size = GetDataMatrixSymbolAttributes(index);
		const std::string name = std::to_string(size.SymbolRows) + "x" + std::to_string(size.SymbolColumns);
		std::string text;
		for (int i = 0; i < std::max(std::min(size.DataWords - 1, 40), 1); i++) {
			text += static_cast<char>('A' + (i * 7 + index) % 26);
		}
		const std::string module = size.SymbolRows >= 40 ? "2" : "3";
		const CRLEImageHolder image = EncodeBarcode("dmtxwrite", {"-d", module, "-m", "6", "-s", name, text});
		ASSERT_FALSE(image.IsNull()) << "dmtxwrite missing";
		EXPECT_EQ(ReadDataMatrixImage(image), text) << name;
	}
}

TEST(DataMatrixImage, SquareSizesUpTo20FromDmtxwrite)
{
	ExpectEverySizeRead(0, 5);
}

TEST(DataMatrixImage, SquareSizesUpTo40FromDmtxwrite)
{
	ExpectEverySizeRead(6, 11);
}

TEST(DataMatrixImage, SquareSizesUpTo80FromDmtxwrite)
{
	ExpectEverySizeRead(12, 17);
}

TEST(DataMatrixImage, SquareSizesUpTo144FromDmtxwrite)
{
	ExpectEverySizeRead(18, 23);
}

TEST(DataMatrixImage, RectangularSizesFromDmtxwrite)
{
	ExpectEverySizeRead(24, 29);
}

struct TDegradedCase {
	const char* Size;
	std::vector<std::string> Degradation;
};

static void ExpectDegradedImagesRead(const std::vector<TDegradedCase>& cases)
{
	const std::string text = "Lectra 2D";
	for (const TDegradedCase& c : cases) {
		const CRLEImageHolder image =
			EncodeBarcode("dmtxwrite", {"-d", "4", "-m", "8", "-s", c.Size, text}, c.Degradation);
		ASSERT_FALSE(image.IsNull());
		EXPECT_EQ(ReadDataMatrixImage(image), text) << c.Size << " " << c.Degradation[0] << " " << c.Degradation[1];
	}
}

TEST(DataMatrixImage, TurnedAndTiltedSymbolsDecode)
{
	ExpectDegradedImagesRead({
		{"16x16", {"--rotate", "90"}},
		{"16x16", {"--rotate", "180"}},
		{"12x36", {"--rotate", "270"}},
		{"24x24", {"--rotate", "4"}},
		{"20x20", {"--rotate", "-5"}},
		{"8x32", {"--rotate", "-3"}},
	});
}

TEST(DataMatrixImage, LargeSymbolLeftTurnedByAFractionOfADegree)
{
	// Tilted by 3 degrees, the prepared 64x64 symbol keeps a turn of about half a degree: its right clock track
	// leaves the first lines of the column it is read from, and the guessed borders gave 65 module rows.
	const std::string text = "oRJJ5vFQrtK8J1D-BwwBJKLOg1qx647K/DnL9CdO- gBvmSZVr4-epzgZ3Zb";
	const CRLEImageHolder image =
		EncodeBarcode("dmtxwrite", {"-d", "4", "-m", "8", "-s", "64x64", text}, {"--rotate", "3"});
	ASSERT_FALSE(image.IsNull());
	EXPECT_EQ(ReadDataMatrixImage(image), text);
}

TEST(DataMatrixImage, ScaledBlurredAndSpeckledSymbolsDecode)
{
	ExpectDegradedImagesRead({
		{"18x18", {"--scale", "0.6"}},
		// Modules of 2.4 pixels whose clock-track runs measure 3.
		{"24x24", {"--scale", "0.6"}},
		{"44x44", {"--scale", "0.6"}},
		{"12x26", {"--scale", "0.6"}},
		{"32x32", {"--scale", "1.7"}},
		{"22x22", {"--blur", "0.8"}},
		{"26x26", {"--noise", "1"}},
		{"40x40", {"--rotate", "2", "--blur", "0.6"}},
	});
}

TEST(DataMatrixImagePreparer, FinderAngleOfEveryQuarterTurn)
{
	// The L at the left and bottom is the standard orientation; each quarter turn moves it.
	const struct {
		const char* Rotate;
		double Angle;
		int Orientation;
	} cases[] = {{"0", 0, 1}, {"90", 90, 4}, {"180", 180, 2}, {"270", 270, 3}};
	for (const auto& c : cases) {
		// The images are turned counter-clockwise: by 90, the L comes to the bottom and the right.
		const CRLEImageHolder image = EncodeBarcode("dmtxwrite", {"-d", "4", "-m", "1", "-s", "14x14", "Turn"},
													{"--rotate", c.Rotate, "--margin", "0"});
		ASSERT_FALSE(image.IsNull());
		EXPECT_NEAR(CDatamatrixImagePreparer::EstimateFinderAngle(*image), c.Angle, 1) << c.Rotate;
		CDatamatrixImagePreparer preparer(&image, 0xF, 300);
		ASSERT_TRUE(preparer.Prepare()) << c.Rotate;
		EXPECT_EQ(preparer.GetOrientation(), c.Orientation) << c.Rotate;
		EXPECT_EQ(preparer.GetModuleSize(), 4) << c.Rotate;
	}
}

TEST(DataMatrixImagePreparer, ImagesWithoutQuietZoneOrTooSmallAreRefused)
{
	// Nothing to cut on any side.
	CRLEImageHolder solid = ImageFromRows(std::vector<std::string>(20, std::string(20, '#')));
	CRect rect;
	EXPECT_FALSE(CDatamatrixImagePreparer::TrimToSymbol(solid, 2, rect));
	// 12 x 40 is below the 13 pixels the base asks for.
	const CRLEImageHolder narrow = ImageFromRows(std::vector<std::string>(40, "..########.."));
	CDatamatrixImagePreparer preparer(&narrow, 0xF, 300);
	EXPECT_FALSE(preparer.Prepare());
}

TEST(MappingMatrixFiller, BordersOfACleanSymbol)
{
	const CRLEImageHolder framed =
		EncodeBarcode("dmtxwrite", {"-d", "5", "-m", "1", "-s", "10x10", "12"}, {"--margin", "0"});
	ASSERT_FALSE(framed.IsNull());
	ASSERT_EQ(framed->Width, 52);
	const CRLEImageHolder image = CRLEImageData::CopyRect(*framed, CRect(1, 1, 51, 51));
	// Column borders from the top clock track: every 5 pixels from 0 to 50.
	const std::vector<int> borders = CMappingMatrixFiller::FindInitialBorders(*image, 0, 5, 0);
	ASSERT_EQ(borders.size(), 11u);
	for (size_t i = 0; i < borders.size(); i++) {
		EXPECT_EQ(borders[i], static_cast<int>(5 * i));
	}
	const std::unique_ptr<CDataMatrixModulePlacement> placement =
		CMappingMatrixFiller(*image, CRect(0, 0, 50, 50)).CreatePlacement(5);
	ASSERT_TRUE(placement);
	EXPECT_EQ(placement->Attributes().MappingRows(), 8);
	EXPECT_EQ(placement->Attributes().MappingColumns(), 8);
	CMatrixLetters letters;
	ASSERT_TRUE(DecodeDataMatrixPlacement(*placement, 65001, letters));
	EXPECT_EQ(letters.ToUtf8(), "12");
}

TEST(MappingMatrixFiller, MissingBorderIsRestoredAndOddSizesAreNotDecoded)
{
	// Two modules merged into one wide gap: the border between them comes back as its middle.
	std::vector<int> borders = {0, 10, 20, 40, 50, 60};
	CMappingMatrixFiller::RegularizeBorders(borders, CMappingMatrixFiller::GetTypicalPitch(borders));
	EXPECT_EQ(borders, (std::vector<int>{0, 10, 20, 30, 40, 50, 60}));
	// 10 and 10 borders are the 9x9 size of the older symbols: recognised, never decoded.
	const std::vector<int> odd = CMappingMatrixFiller::FindMatchingSizes(10, 10);
	ASSERT_EQ(odd.size(), 1u);
	EXPECT_EQ(GetDataMatrixSymbolAttributes(odd[0]).Blocks, 0);
	EXPECT_TRUE(CMappingMatrixFiller::FindMatchingSizes(5, 5).empty());
	// 11 and 11 borders: the 10x10 size.
	const std::vector<int> ten = CMappingMatrixFiller::FindMatchingSizes(11, 11);
	ASSERT_EQ(ten.size(), 1u);
	EXPECT_EQ(GetDataMatrixSymbolAttributes(ten[0]).SymbolRows, 10);
}

// An edge goes to the border it lies nearer to; an edge midway between two borders stays with the left one
// unless that one is the first border or the edge lies far beyond the border before it.
TEST(MappingMatrixFiller, EdgesGoToTheNearestBorder)
{
	CBorderLines lines;
	for (int offset : {0, 10, 20}) {
		lines.emplace_back(4, offset);
	}
	const struct {
		int X;
		int Border;
	} cases[] = {{-5, 0}, {3, 0}, {9, 1}, {15, 1}, {19, 2}, {25, 2}};
	for (const auto& c : cases) {
		int cursor = 0;
		EXPECT_EQ(CMappingMatrixFiller::FindNearestLine(lines, cursor, c.X), c.Border) << c.X;
	}
	// Midway between the first two borders: the right one.
	int cursor = 0;
	EXPECT_EQ(CMappingMatrixFiller::FindNearestLine(lines, cursor, 5), 1);
}

// Images that hold no Data Matrix symbol (other symbologies, speckle, a blank page) give no text.
TEST(DataMatrixImage, ImagesWithoutSymbolGiveNothing)
{
	std::mt19937 random(17);
	const std::vector<std::pair<const char*, CRLEImageHolder>> cases = {
		{"QR", EncodeBarcode("qrencode", {"-s", "4", "Not a matrix of this kind"})},
		{"Aztec", EncodeBarcode("zint", {"-b", "92", "--scale", "4", "-d", "Not a matrix of this kind"})},
		{"MaxiCode", EncodeBarcode("zint", {"-b", "57", "--scale", "4", "-d", "Not a matrix of this kind"})},
		{"PDF417", EncodeBarcode("zint", {"-b", "55", "-d", "Not a matrix of this kind"})},
		{"speckle", ImageFromRows(RandomRows(random, 120, 120))},
		{"blank", CRLEImageData::CreateWhite(120, 120)},
	};
	for (const auto& c : cases) {
		ASSERT_FALSE(c.second.IsNull()) << c.first << ": encoder missing";
		const std::string read = ReadDataMatrixImage(c.second);
		EXPECT_EQ('<', read.empty() ? '<' : read[0]) << c.first << " read as " << read;
	}
}
