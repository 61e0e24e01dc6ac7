// Run-length image blocks: creation, queries, edits, transposition, scaling and shear against per-pixel
// references.

#include "ImageStructsTestTools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ImageStructsTest;
using Image::CRleStroke;
typedef CRLEImageData::TPtr TBlock;

namespace {

std::vector<TRow> Pixels(const std::vector<TRow>& rows, int x0, int y0, int x1, int y1)
{
	std::vector<TRow> result;
	for (int y = y0; y < y1; y++) {
		result.push_back(TRow(rows[y].begin() + x0, rows[y].begin() + x1));
	}
	return result;
}

void ExpectBlock(const std::vector<TRow>& expected, const CRLEImageData* block, const char* what)
{
	ASSERT_NE(nullptr, block) << what;
	EXPECT_TRUE(CRLEImageData::IsValid(block)) << what;
	ASSERT_EQ(static_cast<int>(expected.size()), block->Height()) << what;
	ASSERT_EQ(static_cast<int>(expected[0].size()), block->Width()) << what;
	EXPECT_EQ(expected, RowsOf(block)) << what;
}

std::vector<std::vector<TRow>> RandomImages()
{
	std::mt19937 random(1234);
	std::vector<std::vector<TRow>> images;
	const int sizes[][2] = {{1, 1}, {1, 5}, {7, 1}, {13, 9}, {32, 17}, {45, 30}, {8, 40}};
	for (const auto& size : sizes) {
		for (int density : {20, 55, 90}) {
			images.push_back(RandomRows(random, size[0], size[1], density));
		}
	}
	return images;
}

} // namespace

TEST(RLEImageDataTest, CreationAndQueries)
{
	TBlock empty = CRLEImageData::CreateEmpty(ZObj::CSize(5, 3));
	EXPECT_EQ(3, empty->Words());
	EXPECT_EQ(3, CRLEImageData::GetLineDataEnd(empty));
	EXPECT_FALSE(CRLEImageData::HasBlack(empty));
	EXPECT_EQ(0, CRLEImageData::CountBlack(empty));
	EXPECT_EQ(0u, CRLEImageData::GetHash(empty));
	TBlock filled = CRLEImageData::CreateFilled(ZObj::CSize(5, 3));
	EXPECT_EQ(6, filled->Words());
	EXPECT_EQ(15, CRLEImageData::CountBlack(filled));
	EXPECT_TRUE(CRLEImageData::HasBlack(filled));
	EXPECT_EQ(138, InternalErrorLine([] { CRLEImageData::CreateEmpty(ZObj::CSize(0, 3)); }));
	EXPECT_EQ(156, InternalErrorLine([] { CRLEImageData::CreateFilled(ZObj::CSize(3, 0)); }));
	EXPECT_EQ(121, InternalErrorLine([] {
				  const unsigned char row = 0;
				  CRLEImageData::CreateFromPackedBits(&row, ZObj::CSize(0, 1), 1, 1);
			  }));
	EXPECT_EQ(0, CRLEImageData::GetLineDataEnd(nullptr));
	// The unsupported entry points refuse, the first one after emptying its result.
	TBlock result = filled;
	EXPECT_EQ(88, InternalErrorLine([&] { CRLEImageData::UnsupportedBlockOperation(result); }));
	EXPECT_TRUE(result.IsNull());
	EXPECT_EQ(112, InternalErrorLine([&] { CRLEImageData::UnsupportedBlockQuery(filled); }));
	// Hashes of known strokes.
	EXPECT_EQ(32u, CRLEImageData::GetHash(BlockOf("(0,1)", 5)));
	EXPECT_EQ(2208u, CRLEImageData::GetHash(BlockOf("(2,5)", 5)));
	EXPECT_EQ(34912u, CRLEImageData::GetHash(BlockOf("(0,1)(2,3)", 5)));
	// Counts against pixels.
	for (const std::vector<TRow>& rows : RandomImages()) {
		const TBlock block = BlockOf(rows);
		const int w = block->Width();
		const int h = block->Height();
		ZObj::int64 black = 0;
		for (const TRow& row : rows) {
			for (bool b : row) {
				black += b ? 1 : 0;
			}
		}
		EXPECT_EQ(black, CRLEImageData::CountBlack(block));
		EXPECT_EQ(black > 0, CRLEImageData::HasBlack(block));
		const ZObj::CRect inner(w / 4, h / 3, w - w / 5, h);
		ZObj::int64 inside = 0;
		for (int y = inner.top; y < inner.bottom; y++) {
			for (int x = inner.left; x < inner.right; x++) {
				inside += rows[y][x] ? 1 : 0;
			}
		}
		EXPECT_EQ(inside, CRLEImageData::CountBlackInRect(block, inner));
		int thin = 0;
		ZObj::int64 thinLength = 0;
		int used = 0;
		CRLEImageData::CountThinRuns(block, 2, thin, thinLength, used);
		EXPECT_EQ(CRLEImageData::GetLineDataEnd(block), used);
		const TBlock packed = CRLEImageData::CompactCopy(block);
		EXPECT_TRUE(CRLEImageData::AreEqual(block, packed));
		EXPECT_EQ(CRLEImageData::GetHash(block), CRLEImageData::GetHash(packed));
	}
	EXPECT_EQ(1078, InternalErrorLine([&] { CRLEImageData::CountBlackInRect(filled, ZObj::CRect(0, 0, 6, 1)); }));
	EXPECT_EQ(1144, InternalErrorLine([&] {
				  int c = 0;
				  ZObj::int64 l = 0;
				  int u = 0;
				  CRLEImageData::CountThinRuns(filled, -1, c, l, u);
			  }));
}

TEST(RLEImageDataTest, ValidityAndEquality)
{
	EXPECT_TRUE(CRLEImageData::IsValid(nullptr));
	EXPECT_TRUE(CRLEImageData::IsValid(BlockOf("(0,2)(3,4);", 5)));
	EXPECT_FALSE(CRLEImageData::IsValid(BlockOf("(3,3)", 5)));
	EXPECT_FALSE(CRLEImageData::IsValid(BlockOf("(0,2)(2,4)", 5)));
	EXPECT_FALSE(CRLEImageData::IsValid(BlockOf("(0,6)", 5)));
	// Capacity ending before the last terminator.
	TBlock cut = CRLEImageData::Create(5, 2, 2);
	cut->Lines()[0] = Image::MakeRleStroke(0, 1);
	cut->Lines()[1] = Image::RleTerminator();
	EXPECT_FALSE(CRLEImageData::IsValid(cut));
	// A write past the capacity hits the trailing guard.
	TBlock guarded = BlockOf("(0,1)", 5);
	guarded->Lines()[guarded->Words()] = Image::RleTerminator();
	EXPECT_FALSE(CRLEImageData::IsValid(guarded));
	// A 0x7FFF in an end's place followed by -1 looks like a closing pair but leaves the line without a
	// terminator word, so whole-word scans would run past the block.
	TBlock shifted = CRLEImageData::Create(5, 1, 2);
	shifted->Lines()[0] = Image::MakeRleStroke(1, 0x7FFF);
	shifted->Lines()[1] = Image::MakeRleStroke(-1, 0);
	EXPECT_FALSE(CRLEImageData::IsValid(shifted));
	// Equal images with different capacities.
	TBlock a = BlockOf("(0,1);(2,3)", 5);
	TBlock b = CRLEImageData::Create(5, 2, 10);
	std::copy(a->Lines(), a->Lines() + 4, b->Lines());
	EXPECT_TRUE(CRLEImageData::AreEqual(a, b));
	EXPECT_TRUE(CRLEImageData::AreEqual(b, a));
	EXPECT_FALSE(CRLEImageData::AreEqual(a, nullptr));
	EXPECT_TRUE(CRLEImageData::AreEqual(nullptr, nullptr));
	EXPECT_FALSE(CRLEImageData::AreEqual(a, BlockOf("(0,1);(2,4)", 5)));
}

TEST(RLEImageDataTest, SizeLimitsAreEnforcedBeforeWriting)
{
	EXPECT_NE(-1, InternalErrorLine([] { CRLEImageData::CreateEmpty(ZObj::CSize(32767, 1)); }));
	EXPECT_NE(-1, InternalErrorLine([] { CRLEImageData::CreateEmpty(ZObj::CSize(1, 32767)); }));
	EXPECT_EQ(-1, InternalErrorLine([] { CRLEImageData::CreateEmpty(ZObj::CSize(32766, 32766)); }));
	TBlock wide = CRLEImageData::CreateFilled(ZObj::CSize(32760, 2));
	EXPECT_NE(-1, InternalErrorLine([&] { CRLEImageData::ExtendStrokesRight(wide, 7); }));
	EXPECT_EQ(32760, wide->Width());
	EXPECT_EQ("(0,32760);(0,32760)", Text(wide));
	EXPECT_NE(-1, InternalErrorLine([&] { CRLEImageData::ExtendStrokesRightSeparated(wide, 7); }));
	EXPECT_NE(-1, InternalErrorLine([&] { CRLEImageData::Offset(wide, ZObj::CPoint(7, 0)); }));
	EXPECT_NE(-1, InternalErrorLine([&] { CRLEImageData::ScaleWidth(wide, 40000); }));
	TBlock tall = CRLEImageData::CreateEmpty(ZObj::CSize(3, 20000));
	EXPECT_NE(-1, InternalErrorLine([&] { CRLEImageData::StackVertically(tall, tall); }));
	EXPECT_NE(-1, InternalErrorLine([&] { CRLEImageData::DilateVertically(tall, 12767); }));
	EXPECT_NE(-1, InternalErrorLine([&] { CRLEImageData::ScaleHeight(tall, 40000); }));
	EXPECT_NE(-1, InternalErrorLine([&] { CRLEImageData::Scale(tall, 3, 40000); }));
	// The largest image: its capacity in words exceeds what a 32-bit byte count could hold.
	EXPECT_EQ(536838144, Image::RleImageCapacity(32766, 32766));
}

TEST(RLEImageDataTest, EditsMatchPixels)
{
	for (const std::vector<TRow>& rows : RandomImages()) {
		const TBlock block = BlockOf(rows);
		const int w = block->Width();
		const int h = block->Height();
		// Complement.
		std::vector<TRow> inverse = rows;
		for (TRow& row : inverse) {
			row.flip();
		}
		ExpectBlock(inverse, CRLEImageData::Complement(block), "complement");
		// Mirror, copy on write.
		TBlock mirrored = block;
		CRLEImageData::MirrorHorizontally(mirrored);
		std::vector<TRow> flipped = rows;
		for (TRow& row : flipped) {
			row = TRow(row.rbegin(), row.rend());
		}
		ExpectBlock(flipped, mirrored, "mirror");
		ExpectBlock(rows, block, "mirror source untouched");
		// Rectangle copy.
		const ZObj::CRect r(w / 3, h / 4, w - w / 4, h - h / 5);
		const TBlock part = CRLEImageData::CopyRect(block, r);
		if (r.Width() > 0 && r.Height() > 0) {
			ExpectBlock(Pixels(rows, r.left, r.top, r.right, r.bottom), part, "copy rect");
		} else {
			EXPECT_TRUE(part.IsNull());
		}
		// Offsets both ways.
		for (const ZObj::CPoint& d : {ZObj::CPoint(2, 1), ZObj::CPoint(-1, -1), ZObj::CPoint(3, -2)}) {
			const TBlock moved = CRLEImageData::Offset(block, d);
			if (w + d.x <= 0 || h + d.y <= 0 || -d.y >= h || -d.x >= w) {
				continue;
			}
			std::vector<TRow> expected(h + d.y, TRow(w + d.x, false));
			for (int y = 0; y < h; y++) {
				for (int x = 0; x < w; x++) {
					const int ny = y + d.y;
					const int nx = x + d.x;
					if (rows[y][x] && ny >= 0 && nx >= 0 && ny < h + d.y && nx < w + d.x) {
						expected[ny][nx] = true;
					}
				}
			}
			ExpectBlock(expected, moved, "offset");
		}
		// Trimming.
		TBlock trimmed = block;
		int top = 0;
		int left = 0;
		CRLEImageData::TrimToContent(trimmed, top, left);
		int x0 = w;
		int x1 = 0;
		int y0 = h;
		int y1 = 0;
		for (int y = 0; y < h; y++) {
			for (int x = 0; x < w; x++) {
				if (rows[y][x]) {
					x0 = std::min(x0, x);
					x1 = std::max(x1, x + 1);
					y0 = std::min(y0, y);
					y1 = std::max(y1, y + 1);
				}
			}
		}
		if (x1 == 0) {
			EXPECT_TRUE(trimmed.IsNull());
			EXPECT_EQ(h, top);
		} else {
			ExpectBlock(Pixels(rows, x0, y0, x1, y1), trimmed, "trim");
			EXPECT_EQ(y0, top);
			EXPECT_EQ(x0, left);
		}
		ExpectBlock(rows, block, "trim source untouched");
		// Vertical dilation and erosion.
		for (int a : {1, 2, 3}) {
			std::vector<TRow> dilated(h + a, TRow(w, false));
			for (int j = 0; j < h + a; j++) {
				for (int y = std::max(0, j - a); y <= std::min(h - 1, j); y++) {
					for (int x = 0; x < w; x++) {
						dilated[j][x] = dilated[j][x] || rows[y][x];
					}
				}
			}
			ExpectBlock(dilated, CRLEImageData::DilateVertically(block, a), "dilate");
			int et = 0;
			int el = 0;
			const TBlock eroded = CRLEImageData::ErodeVertically(block, a, et, el);
			if (a >= h) {
				EXPECT_TRUE(eroded.IsNull());
				continue;
			}
			std::vector<TRow> all(h - a, TRow(w, true));
			int lo = w;
			int hi = 0;
			for (int j = 0; j < h - a; j++) {
				for (int x = 0; x < w; x++) {
					for (int y = j; y <= j + a; y++) {
						all[j][x] = all[j][x] && rows[y][x];
					}
					if (all[j][x]) {
						lo = std::min(lo, x);
						hi = std::max(hi, x + 1);
					}
				}
			}
			if (hi == 0) {
				EXPECT_TRUE(eroded.IsNull());
			} else {
				ExpectBlock(Pixels(all, lo, 0, hi, h - a), eroded, "erode");
				EXPECT_EQ(lo, el);
			}
		}
	}
}

TEST(RLEImageDataTest, EditEdgeCases)
{
	const TBlock block = BlockOf("(0,2);(1,4)", 4);
	EXPECT_TRUE(CRLEImageData::CopyRect(block, ZObj::CRect(2, 0, 2, 2)).IsNull());
	EXPECT_EQ(504, InternalErrorLine([&] { CRLEImageData::CopyRect(block, ZObj::CRect(0, 0, 5, 1)); }));
	EXPECT_EQ(block.Ptr(), CRLEImageData::Offset(block, ZObj::CPoint(0, 0)).Ptr());
	EXPECT_TRUE(CRLEImageData::Offset(block, ZObj::CPoint(-4, 0)).IsNull());
	const TBlock moved = CRLEImageData::Offset(block, ZObj::CPoint(2, 1));
	EXPECT_EQ(";(2,4);(3,6)", Text(moved));
	EXPECT_EQ(6, moved->Width());
	const TBlock stacked = CRLEImageData::StackVertically(BlockOf(";", 5), BlockOf("(0,7);;", 7));
	EXPECT_EQ(7, stacked->Width());
	EXPECT_EQ(5, stacked->Height());
	// A tight image is left alone and shared.
	TBlock tight = BlockOf("(0,4);(0,1)", 4);
	TBlock other = tight;
	int top = 0;
	int left = 0;
	CRLEImageData::TrimToContent(tight, top, left);
	EXPECT_EQ(other.Ptr(), tight.Ptr());
	// Set operations of images.
	EXPECT_EQ(1465, InternalErrorLine([] { CRLEImageData::Unite(BlockOf("(0,1)", 5), BlockOf("(0,1)", 6)); }));
	EXPECT_EQ(1466, InternalErrorLine([] { CRLEImageData::Xor(BlockOf("(0,1)", 5), BlockOf("(0,1);", 5)); }));
	EXPECT_EQ(1464, InternalErrorLine([] { CRLEImageData::Intersect(BlockOf("(0,1)", 5), nullptr); }));
	const TBlock combined =
		CRLEImageData::Combine(BlockOf("(0,1)", 5), BlockOf("(4,6);(0,2)", 6), Image::UniteRleLines);
	EXPECT_EQ(6, combined->Width());
	EXPECT_EQ("(0,1)(4,6);(0,2)", Text(combined));
	EXPECT_EQ("(0,1)(4,6);(0,2)", Text(CRLEImageData::CombineXor(BlockOf("(0,1)", 5), BlockOf("(4,6);(0,2)", 6))));
	EXPECT_TRUE(CRLEImageData::Combine(nullptr, nullptr, Image::XorRleLines).IsNull());
	EXPECT_EQ("(1,3)", Text(CRLEImageData::Intersect(BlockOf("(0,3)", 5), BlockOf("(1,5)", 5))));
	// Vertical filters.
	EXPECT_EQ("(0,1);(0,1);(0,1);;", Text(CRLEImageData::DilateVertically(BlockOf("(0,1);;", 3), 2)));
	int et = 0;
	int el = 0;
	const TBlock eroded = CRLEImageData::ErodeVertically(BlockOf("(0,3);(1,4)", 4), 1, et, el);
	EXPECT_EQ("(0,2)", Text(eroded));
	EXPECT_EQ(1, el);
	EXPECT_EQ(2, eroded->Width());
	EXPECT_TRUE(CRLEImageData::ErodeVertically(BlockOf("(0,1);(2,3)", 4), 1, et, el).IsNull());
	EXPECT_EQ(933, InternalErrorLine([&] { CRLEImageData::DilateVertically(block, -1); }));
	// In-place horizontal filters.
	TBlock filtered = BlockOf("(0,2)(4,5);(1,3)", 6);
	CRLEImageData::ExtendStrokesRight(filtered, 2);
	EXPECT_EQ("(0,7);(1,5)", Text(filtered));
	EXPECT_EQ(8, filtered->Width());
	TBlock shrunk = BlockOf("(2,4)(6,9);(3,5)", 10);
	CRLEImageData::ShrinkStrokesRight(shrunk, 1, top, left);
	EXPECT_EQ("(0,1)(4,6);(1,2)", Text(shrunk));
	EXPECT_EQ(2, left);
	EXPECT_EQ(6, shrunk->Width());
	TBlock gone = BlockOf("(2,3)", 10);
	CRLEImageData::ShrinkStrokesRight(gone, 1, top, left);
	EXPECT_TRUE(gone.IsNull());
	TBlock kept = BlockOf("(2,3)(5,9)", 10);
	CRLEImageData::ShrinkStrokesRightKeeping(kept, 2);
	EXPECT_EQ("(2,3)(5,7)", Text(kept));
	EXPECT_EQ(7, kept->Width());
	TBlock thin = BlockOf("(0,1)(3,6)", 10);
	CRLEImageData::RemoveThinRuns(thin, 1);
	EXPECT_EQ("(3,6)", Text(thin));
	CRLEImageData::CloseShortGaps(thin, 1);
	EXPECT_EQ(1056, InternalErrorLine([&] { CRLEImageData::RemoveThinRuns(thin, -1); }));
	EXPECT_EQ(1065, InternalErrorLine([&] { CRLEImageData::CloseShortGaps(thin, -1); }));
}

TEST(RLEImageDataTest, BoundaryCounts)
{
	int corners = 0;
	int diagonals = 0;
	int edges = 0;
	CRLEImageData::GetBoundaryCounts(BlockOf("(0,3);(0,3);(0,3)", 3), corners, diagonals, edges);
	EXPECT_EQ(4, corners);
	EXPECT_EQ(0, diagonals);
	EXPECT_EQ(12, edges);
	EXPECT_EQ(8, edges - corners - diagonals);
	CRLEImageData::GetBoundaryCounts(BlockOf("(1,2);(0,3);(1,2)", 3), corners, diagonals, edges);
	EXPECT_EQ(8, corners);
	EXPECT_EQ(4, diagonals);
	EXPECT_EQ(0, edges - corners - diagonals);
}

TEST(RLEImageDataTest, TranspositionMatchesPixels)
{
	const TBlock known = BlockOf("(0,2)(5,6);(1,3);;(0,6)", 6);
	EXPECT_EQ("(0,1)(3,4);(0,2)(3,4);(1,2)(3,4);(3,4);(3,4);(0,1)(3,4)", Text(CRLEImageData::Transpose(known)));
	for (const std::vector<TRow>& rows : RandomImages()) {
		const TBlock block = BlockOf(rows);
		std::vector<TRow> expected(block->Width(), TRow(block->Height()));
		for (int y = 0; y < block->Height(); y++) {
			for (int x = 0; x < block->Width(); x++) {
				expected[x][y] = rows[y][x];
			}
		}
		const TBlock transposed = CRLEImageData::Transpose(block);
		ExpectBlock(expected, transposed, "transpose");
		EXPECT_EQ(transposed->Words(), CRLEImageData::GetLineDataEnd(transposed));
	}
}

TEST(RLEImageDataTest, ResolutionChangesMatchPixels)
{
	for (const std::vector<TRow>& rows : RandomImages()) {
		const TBlock block = BlockOf(rows);
		const int w = block->Width();
		const int h = block->Height();
		const TBlock halved = CRLEImageData::HalveResolution(block);
		if (h == 1) {
			EXPECT_TRUE(halved.IsNull());
		} else {
			std::vector<TRow> expected(h / 2, TRow((w + 1) / 2));
			for (int j = 0; j < h / 2; j++) {
				for (int i = 0; i < (w + 1) / 2; i++) {
					int black = 0;
					for (int k = 0; k < 4; k++) {
						const int x = 2 * i + k % 2;
						black += x < w && rows[2 * j + k / 2][x] ? 1 : 0;
					}
					expected[j][i] = black >= 2;
				}
			}
			ExpectBlock(expected, halved, "halve");
		}
		std::vector<TRow> doubled(2 * h, TRow(2 * w));
		for (int y = 0; y < 2 * h; y++) {
			for (int x = 0; x < 2 * w; x++) {
				doubled[y][x] = rows[y / 2][x / 2];
			}
		}
		ExpectBlock(doubled, CRLEImageData::DoubleResolution(block), "double");
		EXPECT_EQ(block.Ptr(), CRLEImageData::ScaleByPowerOfTwo(block, 0).Ptr());
		ExpectBlock(doubled, CRLEImageData::ScaleByPowerOfTwo(block, 1), "power of two");
	}
	EXPECT_EQ(";;(4,8);(4,8);(0,8);(0,8)", Text(CRLEImageData::DoubleResolution(BlockOf(";(2,4);(0,4)", 4))));
	const TBlock two = BlockOf("(0,1);(0,1)", 5);
	EXPECT_TRUE(CRLEImageData::ScaleByPowerOfTwo(two, -2).IsNull());
	EXPECT_NE(-1, InternalErrorLine([&] { CRLEImageData::ScaleByPowerOfTwo(two, -3); }));
	const TBlock five = CRLEImageData::HalveResolution(BlockOf("(0,5);(0,5);(0,1)", 5));
	EXPECT_EQ(3, five->Width());
	EXPECT_EQ(1, five->Height());
}

namespace {

// Majority sampling reference: the source block of every destination pixel from the scale tables.
std::vector<TRow> ScaledPixels(const std::vector<TRow>& rows, int newWidth, int newHeight)
{
	const int w = static_cast<int>(rows[0].size());
	const int h = static_cast<int>(rows.size());
	auto blocks = [](int from, int to, std::vector<std::pair<int, int>>& ranges) {
		ranges.assign(to, std::make_pair(0, 0));
		const int low = std::min(from, to);
		std::vector<ZObj::int32> table(low + 1);
		Image::MakeScaleTable(std::max(from, to), low, table.data(), low / 2);
		for (int k = 0; k < low; k++) {
			if (to < from) {
				ranges[k] = std::make_pair(table[k], table[k + 1]);
			} else {
				for (int d = table[k]; d < table[k + 1]; d++) {
					ranges[d] = std::make_pair(k, k + 1);
				}
			}
		}
	};
	std::vector<std::pair<int, int>> columns;
	std::vector<std::pair<int, int>> lines;
	blocks(w, newWidth, columns);
	blocks(h, newHeight, lines);
	std::vector<TRow> result(newHeight, TRow(newWidth));
	for (int r = 0; r < newHeight; r++) {
		for (int c = 0; c < newWidth; c++) {
			int black = 0;
			int size = 0;
			for (int y = lines[r].first; y < lines[r].second; y++) {
				for (int x = columns[c].first; x < columns[c].second; x++) {
					black += rows[y][x] ? 1 : 0;
					size++;
				}
			}
			result[r][c] = 2 * black >= size && size > 0;
		}
	}
	return result;
}

} // namespace

TEST(RLEImageDataTest, ScalingMatchesMajorityReference)
{
	for (const std::vector<TRow>& rows : RandomImages()) {
		const TBlock block = BlockOf(rows);
		const int w = block->Width();
		const int h = block->Height();
		const int sizes[][2] = {{w, h},			{w / 2 + 1, h}, {w, h / 3 + 1},		{w / 3 + 1, h / 2 + 1},
								{2 * w + 1, h}, {w, 2 * h + 3}, {3 * w, h / 2 + 1}, {w / 2 + 1, 3 * h},
								{2 * w, 2 * h}};
		for (const auto& size : sizes) {
			const TBlock scaled = CRLEImageData::Scale(block, size[0], size[1]);
			ExpectBlock(ScaledPixels(rows, size[0], size[1]), scaled, "scale");
		}
		// One dimension in place: widths join and drop strokes, heights unite lines or repeat them.
		for (int newWidth : {1, w / 2 + 1, 2 * w + 1}) {
			TBlock copy = block;
			CRLEImageData::ScaleWidth(copy, newWidth);
			std::vector<ZObj::int32> table(w + 1);
			Image::MakeScaleTable(newWidth, w, table.data(), w / 2);
			std::vector<TRow> expected(h, TRow(newWidth));
			for (int y = 0; y < h; y++) {
				for (int x = 0; x < w; x++) {
					for (int d = table[x]; d < table[x + 1] && rows[y][x]; d++) {
						expected[y][d] = true;
					}
				}
			}
			ExpectBlock(expected, copy, "scale width");
			ExpectBlock(rows, block, "scale width source untouched");
		}
		for (int newHeight : {1, h / 2 + 1, 2 * h + 1}) {
			TBlock copy = block;
			CRLEImageData::ScaleHeight(copy, newHeight);
			std::vector<TRow> expected(newHeight, TRow(w));
			const int low = std::min(h, newHeight);
			std::vector<ZObj::int32> table(low + 1);
			Image::MakeScaleTable(std::max(h, newHeight), low, table.data(), low / 2);
			for (int k = 0; k < low; k++) {
				for (int d = table[k]; d < table[k + 1]; d++) {
					const int source = newHeight < h ? d : k;
					const int target = newHeight < h ? k : d;
					for (int x = 0; x < w; x++) {
						expected[target][x] = expected[target][x] || rows[source][x];
					}
				}
			}
			ExpectBlock(expected, copy, "scale height");
		}
	}
}

TEST(RLEImageDataTest, ScalingEdgeCases)
{
	TBlock line = BlockOf("(0,1)(2,3);(1,2)", 10);
	CRLEImageData::ScaleWidth(line, 5);
	EXPECT_EQ("(0,2);", Text(line));
	TBlock lines = BlockOf("(0,1);(3,4);(6,7)", 10);
	CRLEImageData::ScaleHeight(lines, 2);
	EXPECT_EQ("(0,1)(3,4);(6,7)", Text(lines));
	TBlock grow = BlockOf("(0,1);(3,4)", 10);
	CRLEImageData::ScaleHeight(grow, 5);
	EXPECT_EQ("(0,1);(0,1);(0,1);(3,4);(3,4)", Text(grow));
	EXPECT_EQ("(0,1)", Text(CRLEImageData::Scale(BlockOf("(0,2)", 4), 2, 1)));
	EXPECT_EQ("(0,2)", Text(CRLEImageData::Scale(BlockOf("(0,2)", 4), 3, 1)));
	EXPECT_EQ(407, InternalErrorLine([&] { CRLEImageData::Scale(grow, 0, 1); }));
	EXPECT_EQ(685, InternalErrorLine([&] { CRLEImageData::ScaleWidth(grow, 0); }));
	EXPECT_EQ(747, InternalErrorLine([&] { CRLEImageData::ScaleHeight(grow, 0); }));
}

TEST(RLEImageDataTest, Shear)
{
	TBlock block = BlockOf("(2,4);(2,4);(2,4);(2,4);(2,4);(2,4)", 6);
	int left = -1;
	ZObj::int32 shifts[6];
	CRLEImageData::Shear(block, 1, 2, left, shifts, 0);
	EXPECT_EQ("(2,4);(2,4);(1,3);(1,3);(0,2);(0,2)", Text(block));
	EXPECT_EQ(4, block->Width());
	EXPECT_EQ(0, left);
	EXPECT_EQ((std::vector<int>{0, 0, -1, -1, -2, -2}), std::vector<int>(shifts, shifts + 6));
	TBlock back = BlockOf("(2,4);(2,4);(2,4);(2,4);(2,4);(2,4)", 6);
	CRLEImageData::Shear(back, -1, 2, left, shifts, 0);
	EXPECT_EQ(2, left);
	EXPECT_EQ((std::vector<int>{-2, -2, -1, -1, 0, 0}), std::vector<int>(shifts, shifts + 6));
	TBlock blank = BlockOf(";;", 6);
	CRLEImageData::Shear(blank, 3, 1, left, nullptr, 4);
	EXPECT_EQ(1, blank->Width());
	EXPECT_EQ(801, InternalErrorLine([&] { CRLEImageData::Shear(blank, 1, 2, left, nullptr, -1); }));
	TBlock wide = BlockOf("(0,1);(0,1)", 2);
	EXPECT_EQ(824, InternalErrorLine([&] { CRLEImageData::Shear(wide, 40000, 1, left, nullptr, 0); }));
}

TEST(RLEImageDataTest, ShearMatchesPixels)
{
	// Line t moves left by round((first + t) * slope), halves toward zero, and the black extent is then
	// moved to column 0.
	const int slopes[][2] = {{1, 3}, {-2, 5}, {3, 2}, {-1, 1}, {0, 1}};
	for (const std::vector<TRow>& rows : RandomImages()) {
		for (const auto& slope : slopes) {
			const int first = 3;
			const int w = static_cast<int>(rows[0].size());
			const int h = static_cast<int>(rows.size());
			std::vector<int> displacement(h);
			int lo = 1 << 30;
			int hi = -(1 << 30);
			for (int t = 0; t < h; t++) {
				const double exact = static_cast<double>((first + t) * slope[0]) / slope[1];
				const double magnitude = std::fabs(exact);
				const int rounded = static_cast<int>(magnitude - std::floor(magnitude) > 0.5 ? std::ceil(magnitude)
																							 : std::floor(magnitude));
				displacement[t] = exact < 0 ? -rounded : rounded;
				for (int x = 0; x < w; x++) {
					if (rows[t][x]) {
						lo = std::min(lo, x - displacement[t]);
						hi = std::max(hi, x + 1 - displacement[t]);
					}
				}
			}
			if (hi < lo) {
				lo = 0;
				hi = 1;
			}
			std::vector<TRow> expected(h, TRow(hi - lo, false));
			for (int t = 0; t < h; t++) {
				for (int x = 0; x < w; x++) {
					if (rows[t][x]) {
						expected[t][x - displacement[t] - lo] = true;
					}
				}
			}
			TBlock block = BlockOf(rows);
			int left = 0;
			std::vector<ZObj::int32> shifts(h);
			CRLEImageData::Shear(block, slope[0], slope[1], left, shifts.data(), first);
			ExpectBlock(expected, block, "shear");
			EXPECT_EQ(lo, left);
			for (int t = 0; t < h; t++) {
				EXPECT_EQ(-(displacement[t] + lo), shifts[t]);
			}
		}
	}
}

TEST(RLEImageDataTest, CopyOnWrite)
{
	TBlock first = BlockOf("(0,2)(4,5)", 6);
	TBlock second = first;
	EXPECT_EQ(2, first->RefCount());
	CRLEImageData::RemoveThinRuns(second, 1);
	EXPECT_NE(first.Ptr(), second.Ptr());
	EXPECT_EQ("(0,2)(4,5)", Text(first));
	EXPECT_EQ("(0,2)", Text(second));
	CRLEImageData* alone = second.Ptr();
	CRLEImageData::CloseShortGaps(second, 1);
	EXPECT_EQ(alone, second.Ptr());
	TBlock nothing;
	EXPECT_NE(-1, InternalErrorLine([&] { CRLEImageData::Detach(nothing); }));
	const TBlock clone = CRLEImageData::Clone(first);
	EXPECT_EQ(1, clone->RefCount());
	EXPECT_TRUE(CRLEImageData::AreEqual(first, clone));
}
