// The stacked-symbol preparer on symbols written by zint: every orientation, mirrored and negative prints,
// and the start/stop pattern matching underneath it.

#include <Barcode/Pdf417/Pdf417ImagePreparer.h>
#include <Barcode/Pdf417/Pdf417ImageReader.h>
#include <Barcode/Common/AreaBounds.h>
#include <Barcode/Matrix/BarcodeUtils2D.h>
#include <Barcode/Pdf417/Pdf417Patterns.h>

#include "../BarcodeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

using namespace Barcodes_PAVO4;

namespace {

class CTextWriter : public IPDF417LetterWriter {
public:
	std::string Text;
	int LetterCount() const override { return static_cast<int>(Text.size()); }
	void AddCodePageChar(unsigned char byte, int) override { Text += static_cast<char>(byte); }
	void AddCodePageString(const unsigned char* bytes, int count, int) override
	{
		Text.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
	}
	void AddHexBytes(const unsigned char*, int) override {}
};

struct CPrepared {
	bool Prepared = false;
	bool Decoded = false;
	int Orientation = 0;
	bool Inverted = false;
	std::string Text;
};

CPrepared prepare(const CRLEImageHolder& image, int mask = 15, int resolution = 300)
{
	CPrepared result;
	CPDF417ImagePreparer preparer(&image, mask, resolution, 7);
	result.Prepared = preparer.Prepare();
	if (!result.Prepared)
		return result;
	result.Orientation = preparer.GetOrientation();
	result.Inverted = preparer.GetIsInverted();
	EXPECT_GT(preparer.GetCodewordWidth().Numerator(), 0);
	EXPECT_LT(preparer.GetDataRect().left, preparer.GetDataRect().right);
	CTextWriter writer;
	CPDF417LetterSpans spans;
	result.Decoded = CPDF417ImageReader::ReadUpright(*preparer.GetWorkImage(), 28591, true, writer, spans);
	result.Text = writer.Text;
	return result;
}

const std::string Sample = "Prepared stacked symbol 0123456789";

CRLEImageHolder symbol(const std::vector<std::string>& degrade = {}, const std::string& columns = "--cols=4")
{
	return BarcodeTest::EncodeBarcode("zint", {"-b", "55", "--secure=2", columns, "-d", Sample}, degrade);
}

// The negative of the image inside a white frame: a white symbol on black.
CRLEImageHolder negative(const CRLEImageHolder& image)
{
	CRLEImageHolder inverted = CRLEImageData::Invert(*image);
	CRLEImageData::AddWhiteFrame(inverted, 6, 6, 6, 6);
	return inverted;
}

} // namespace

TEST(Pdf417Patterns, StartAndStopMatching)
{
	// A clean start pattern at three pixels per module, then a code word.
	const int clean[] = {24, 3, 3, 3, 3, 3, 3, 9, 6, 3, 3, 3, 3, 3, 3, 3};
	int first = -1;
	int end = -1;
	EXPECT_LT(RecognizeStartPattern(clean, 16, false, first, end), 40);
	EXPECT_EQ(0, first);
	EXPECT_EQ(8, end);
	// Noise bars in front: the widest of the first four bars (the first of equals) starts the pattern.
	const int noisy[] = {2, 1, 9, 1, 9, 1, 3, 1, 1, 1, 1, 1, 3, 2, 2, 2, 2};
	RecognizeStartPattern(noisy, 17, false, first, end);
	EXPECT_EQ(2, first);
	EXPECT_EQ(10, end);

	// The full stop pattern at the end is preferred on equal terms; only its head left is matched as head.
	const int stop[] = {3, 3, 3, 3, 3, 3, 3, 3, 21, 3, 3, 9, 3, 3, 3, 6, 3};
	bool head = true;
	EXPECT_LT(RecognizeStopOrStopHead(stop, 17, false, first, end, head), 40);
	EXPECT_FALSE(head);
	EXPECT_EQ(8, first);
	EXPECT_EQ(17, end);
	const int cut[] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 21, 3, 3, 9, 3};
	EXPECT_LT(RecognizeStopOrStopHead(cut, 17, false, first, end, head), 40);
	EXPECT_TRUE(head);
	EXPECT_EQ(12, first);
	EXPECT_EQ(17, end);
	// A last bar tiny against the one before it gives no head.
	const int tiny[] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 13, 3, 3};
	EXPECT_EQ(INT_MAX, RecognizeStopPatternHead(tiny, 17, false, first, end));

	// Code-word width: equal penalties average the two estimates; a head counts 13 modules.
	const ZObj::rational mean =
		CPDF417ImagePreparer::InterpolateCodewordWidth(CRect(0, 0, 34, 9), 0, CRect(100, 0, 136, 9), 0, false);
	EXPECT_DOUBLE_EQ(17.0 + 17.0, mean.ToDouble());
	const ZObj::rational fromHead =
		CPDF417ImagePreparer::InterpolateCodewordWidth(CRect(0, 0, 34, 9), 100, CRect(100, 0, 126, 9), 0, true);
	EXPECT_DOUBLE_EQ(26.0 * 17 / 13, fromHead.ToDouble());
}

// The thresholds come from the column profile of the symbol's lines; the profile counted on the turned image
// is the reference.
TEST(Pdf417ImagePreparer, ThresholdsFollowTheColumnProfile)
{
	std::mt19937 random(13);
	std::vector<CRLEImageHolder> images = {symbol(), symbol({"--rotate", "3", "--noise", "2"})};
	for (int i = 0; i < 6; i++) {
		images.push_back(BarcodeTest::ImageFromRows(BarcodeTest::RandomRows(random, 5 + i * 7, 3 + i * 5)));
	}
	images.push_back(BarcodeTest::ImageFromRows({"#", "."}));
	for (const CRLEImageHolder& image : images) {
		CRect rect(0, 0, image->Width, image->LineCount);
		FindRowExtent(rect, *image, false);
		ZObj::CFastArray<int32, 4> thresholds;
		const bool found = CPDF417ImagePreparer::CollectThresholds(image, thresholds);
		ASSERT_EQ(found, !rect.IsEmpty());
		if (!found) {
			continue;
		}
		CHistogram profile(0, image->Width - 1);
		Barcode2D::CountBlackInCell(*CRLEImageData::Transpose(*image), rect.top, rect.bottom, profile);
		const int min = profile.Get(profile.FindMinimum(0, image->Width - 1));
		const int max = profile.Get(profile.FindMaximum(0, image->Width - 1));
		const int d = max - min;
		const int average = profile.SumRange(rect.left, rect.right) / (rect.right - rect.left);
		const int expected[] = {average * 3 / 4, max - d / 20, max - d / 10, max - d / 5,
								min + d / 5,	 min + d / 10, min + d / 20};
		ASSERT_EQ(thresholds.Size(), 7);
		for (int k = 0; k < 7; k++) {
			EXPECT_EQ(thresholds[k], expected[k]) << "threshold " << k;
		}
	}
}

TEST(Pdf417ImagePreparer, FindsEveryOrientationMirroredAndNegative)
{
	const CRLEImageHolder upright = symbol();
	ASSERT_FALSE(upright.IsNull()) << "zint and python3 with PIL are needed";
	CRLEImageHolder mirrored = upright;
	CRLEImageData::MirrorHorizontally(mirrored);
	struct Case {
		const char* name;
		CRLEImageHolder image;
		int orientation;
		bool inverted;
	};
	const Case cases[] = {
		{"upright", upright, 1, false},
		{"half turn", symbol({"--rotate", "180"}), 2, false},
		// Turned counter-clockwise: found mirrored in the quarter turn.
		{"quarter turn", symbol({"--rotate", "90"}), 4, false},
		{"other quarter", symbol({"--rotate", "270"}), 3, false},
		{"tilted", symbol({"--rotate", "3"}), 1, false},
		{"mirrored", mirrored, 2, false},
		{"negative", negative(upright), 1, true},
	};
	for (const Case& c : cases) {
		const CPrepared p = prepare(c.image);
		ASSERT_TRUE(p.Prepared) << c.name;
		EXPECT_EQ(c.orientation, p.Orientation) << c.name;
		EXPECT_EQ(c.inverted, p.Inverted) << c.name;
		EXPECT_TRUE(p.Decoded) << c.name;
		EXPECT_EQ(Sample, p.Text) << c.name;
	}
}

TEST(Pdf417ImagePreparer, OrientationMaskAndNoiseFilter)
{
	// Mask 0x1 never searches the quarter turn.
	EXPECT_FALSE(prepare(symbol({"--rotate", "90"}), 0x1).Prepared);
	// A symbol in the forward orientations only is not read mirrored.
	CRLEImageHolder mirrored = symbol();
	CRLEImageData::MirrorHorizontally(mirrored);
	EXPECT_FALSE(prepare(mirrored, 0x1 | 0x8).Prepared);
	// At 600 dpi hair-thin noise is filtered out of the measurements, and the symbol still reads.
	const CPrepared scanned = prepare(symbol({"--scale", "2", "--noise", "0.5"}), 15, 600);
	ASSERT_TRUE(scanned.Prepared);
	EXPECT_EQ(Sample, scanned.Text);
	// Nothing to prepare on a blank or a tiny image.
	EXPECT_FALSE(prepare(BarcodeTest::ImageFromRows({"......", "..##..", "......"})).Prepared);
}
