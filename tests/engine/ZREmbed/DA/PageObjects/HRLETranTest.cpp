#include <ZREmbed/DA/PageObjects/HRLETran.h>

#include "../../Rle/RleTestSupport.h"

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using namespace RleTest;
using PAVO4::TRleRun;

namespace {

TBitmap transposed(const TBitmap& bitmap, int width)
{
	TBitmap result(width, std::vector<bool>(bitmap.size()));
	for (size_t y = 0; y < bitmap.size(); y++) {
		for (int x = 0; x < width; x++) {
			result[x][y] = bitmap[y][x];
		}
	}
	return result;
}

// Transposes through the run-length code and reads the rows back as a bitmap.
TBitmap transposeRuns(const std::vector<TRleRun>& rows, int height, int width)
{
	ZObj::CArray<TRleRun> out;
	ZObj::CArray<int> rowEnds;
	TransposeRleRows(rows.data(), height, width, out, rowEnds);
	EXPECT_EQ(width, rowEnds.Size());
	TBitmap result(width, std::vector<bool>(height));
	int position = 0;
	for (int x = 0; x < width; x++) {
		int previousEnd = -1;
		for (; !PAVO4::IsRleTerminator(out[position]); position++) {
			const TRleRun run = out[position];
			EXPECT_LT(previousEnd, run.Start);
			EXPECT_LT(run.Start, run.End);
			EXPECT_LE(run.End, height);
			previousEnd = run.End;
			for (int y = run.Start; y < run.End; y++) {
				result[x][y] = true;
			}
		}
		position++;
		EXPECT_EQ(rowEnds[x], position);
	}
	EXPECT_EQ(out.Size(), position);
	return result;
}

} // namespace

TEST(PageTranspositionTest, MatchesPixelTransposeOnFixedAndRandomPages)
{
	std::vector<TBitmap> pages;
	pages.push_back(TBitmap(4, std::vector<bool>(7))); // all white
	TBitmap dot(5, std::vector<bool>(6));
	dot[3][2] = true; // one pixel
	pages.push_back(dot);
	TBitmap band(6, std::vector<bool>(9));
	for (auto& row : band) {
		for (int x = 4; x < 9; x++) {
			row[x] = true; // runs ending at the width
		}
	}
	pages.push_back(band);
	std::mt19937 random(23);
	for (int i = 0; i < 20; i++) {
		pages.push_back(RandomBitmap(random, 1 + i * 3, 1 + (i * 7) % 17, 10 + i * 4));
	}
	for (const TBitmap& page : pages) {
		const int width = static_cast<int>(page[0].size());
		const int height = static_cast<int>(page.size());
		const TBitmap once = transposeRuns(RowsOf(page), height, width);
		EXPECT_EQ(transposed(page, width), once);
		EXPECT_EQ(page, transposeRuns(RowsOf(once), width, height));
	}
}

TEST(PageTranspositionTest, RunPastWidthIsInternalError)
{
	const std::vector<TRleRun> rows = {TRleRun{2, 6}, PAVO4::RleTerminator()};
	ZObj::CArray<TRleRun> out;
	ZObj::CArray<int> rowEnds;
	try {
		TransposeRleRows(rows.data(), 1, 5, out, rowEnds);
		FAIL() << "no error";
	} catch (ZObj::CException* e) {
		EXPECT_EQ(ZObj::EK_Internal, e->Kind());
		e->Delete();
	}
}

TEST(PageTranspositionTest, PageImageTransposesIntoPageImage)
{
	std::mt19937 random(7);
	const TBitmap bitmap = RandomBitmap(random, 37, 23, 30);
	DAEmbed_PAVO4::CHugeRLEImage page;
	DAEmbed_PAVO4::CHugeRLEImage::FromRleImage(page, ImageOf(bitmap, 37));
	const DAEmbed_PAVO4::CHugeRLEImage turned = TransposeHugeRLEImage(page);
	ASSERT_EQ(23, turned.Width());
	ASSERT_EQ(37, turned.Height());
	for (int x = 0; x < 37; x++) {
		std::vector<bool> column(23);
		for (const TRleRun* run = turned.Line(x); !PAVO4::IsRleTerminator(*run); run++) {
			for (int y = run->Start; y < run->End; y++) {
				column[y] = true;
			}
		}
		for (int y = 0; y < 23; y++) {
			EXPECT_EQ(bitmap[y][x], column[y]) << x << "," << y;
		}
	}
}
