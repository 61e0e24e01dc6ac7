// Run-length line operations, filters and measurements against per-pixel references.

#include "ImageStructsTestTools.h"

#include <gtest/gtest.h>

using namespace ImageStructsTest;
using namespace Image;

namespace {

std::vector<TRow> RandomLineRows(int width, int count, unsigned seed)
{
	std::mt19937 random(seed);
	return RandomRows(random, width, count, 45);
}

// Applies a one-line operation writing into a buffer and decodes the result.
template <class TOperation> TRow Apply(int width, TOperation operation)
{
	std::vector<CRleStroke> out(2 * width + 8);
	CRleStroke* end = operation(out.data());
	EXPECT_TRUE(IsValidRleImage(out.data(), width, 1)) << Text(out.data());
	EXPECT_EQ(end, SkipRleLines(out.data(), out.data() + out.size(), 1));
	TRow row;
	RowOf(out.data(), width, row);
	return row;
}

} // namespace

TEST(RleLineTest, Validation)
{
	struct CCase {
		const char* Lines;
		int Width;
		bool Valid;
	};
	const CCase cases[] = {
		{"(0,2)(3,4)", 10, true}, {"(2,2)", 10, false}, {"(2,1)", 10, false},	   {"(-1,2)", 10, false},
		{"(0,11)", 10, false},	  {"(0,10)", 10, true}, {"(0,2)(2,4)", 10, false}, {"", 32766, true},
		{"", 0, false},			  {"", 32767, false},
	};
	for (const CCase& c : cases) {
		const std::vector<CRleStroke> lines = ParseLines(c.Lines);
		EXPECT_EQ(c.Valid, IsValidRleImage(lines.data(), c.Width, 1)) << c.Lines << " width " << c.Width;
	}
	std::vector<CRleStroke> empty(RleMaxHeight + 1, RleTerminator());
	EXPECT_TRUE(IsValidRleImage(empty.data(), 5, RleMaxHeight));
	EXPECT_FALSE(IsValidRleImage(empty.data(), 5, RleMaxHeight + 1));
	EXPECT_TRUE(IsValidRleImage(nullptr, 5, 0));
	EXPECT_FALSE(IsValidRleImage(empty.data(), 5, -1));
}

TEST(RleLineTest, SkipAndCount)
{
	const std::vector<CRleStroke> lines = ParseLines("(0,1);;(2,3)(5,6)");
	const CRleStroke* first = lines.data();
	const CRleStroke* limit = first + lines.size();
	EXPECT_EQ(first, SkipRleLines(first, limit, 0));
	EXPECT_EQ(first + 3, SkipRleLines(first, limit, 2));
	EXPECT_EQ(limit, SkipRleLines(first, limit, 3));
	EXPECT_EQ(nullptr, SkipRleLines(first, limit, 4));
	int count = 0;
	EXPECT_EQ(first + 3, CountCompleteRleLines(first, limit - 1, count));
	EXPECT_EQ(2, count);
	EXPECT_EQ(first, CountCompleteRleLines(first, first + 1, count));
	EXPECT_EQ(0, count);
}

TEST(RleLineTest, SetOperationsMatchPixels)
{
	const int width = 61;
	const std::vector<TRow> rows = RandomLineRows(width, 120, 3);
	for (std::size_t i = 0; i + 1 < rows.size(); i++) {
		const TRow& a = rows[i];
		const TRow& b = rows[(i * 13 + 5) % rows.size()];
		const std::vector<CRleStroke> la = LineOf(a);
		const std::vector<CRleStroke> lb = LineOf(b);
		TRow both(width);
		TRow either(width);
		TRow one(width);
		for (int x = 0; x < width; x++) {
			both[x] = a[x] && b[x];
			either[x] = a[x] || b[x];
			one[x] = a[x] != b[x];
		}
		EXPECT_EQ(both, Apply(width, [&](CRleStroke* out) { return IntersectRleLines(la.data(), lb.data(), out); }));
		EXPECT_EQ(either, Apply(width, [&](CRleStroke* out) { return UniteRleLines(la.data(), lb.data(), out); }));
		EXPECT_EQ(one, Apply(width, [&](CRleStroke* out) { return XorRleLines(la.data(), lb.data(), out); }));
	}
	const std::vector<CRleStroke> a = ParseLines("(0,4)");
	const std::vector<CRleStroke> b = ParseLines("(4,6)");
	CRleStroke out[4];
	UniteRleLines(a.data(), b.data(), out);
	EXPECT_EQ("(0,6)", Text(out));
	XorRleLines(a.data(), b.data(), out);
	EXPECT_EQ("(0,6)", Text(out));
	IntersectRleLines(a.data(), b.data(), out);
	EXPECT_EQ("", Text(out));
}

TEST(RleLineTest, ComplementMirrorCutMatchPixels)
{
	const int width = 37;
	std::vector<TRow> rows = RandomLineRows(width, 60, 11);
	rows.push_back(TRow(width, true));
	rows.push_back(TRow(width, false));
	const std::vector<CRleStroke> lines = LinesOf(rows);
	const int count = static_cast<int>(rows.size());
	std::vector<CRleStroke> out(lines.size() + count);
	// Complement.
	CRleStroke* end = ComplementRleLines(lines.data(), out.data(), width, count);
	EXPECT_TRUE(IsValidRleImage(out.data(), width, count));
	EXPECT_EQ(end, SkipRleLines(out.data(), out.data() + out.size(), count));
	const CRleStroke* line = out.data();
	for (const TRow& row : rows) {
		TRow got;
		line = RowOf(line, width, got);
		TRow expected(width);
		for (int x = 0; x < width; x++) {
			expected[x] = !row[x];
		}
		EXPECT_EQ(expected, got);
	}
	// Mirror, in place.
	std::vector<CRleStroke> mirrored = lines;
	MirrorRleLines(mirrored.data(), mirrored.data(), width, count);
	line = mirrored.data();
	for (const TRow& row : rows) {
		TRow got;
		line = RowOf(line, width, got);
		EXPECT_EQ(TRow(row.rbegin(), row.rend()), got);
	}
	// Cut with a shift.
	for (int left : {0, 3, 17}) {
		for (int right : {left, left + 1, 30, width}) {
			CutRleLines(lines.data(), left, right, out.data(), -left, count);
			line = out.data();
			for (const TRow& row : rows) {
				TRow got;
				line = RowOf(line, right - left, got);
				EXPECT_EQ(TRow(row.begin() + left, row.begin() + right), got);
			}
		}
	}
	const std::vector<CRleStroke> known = ParseLines("(0,2)(3,4)(7,10)");
	MirrorRleLines(known.data(), out.data(), 11, 1);
	EXPECT_EQ("(1,4)(7,8)(9,11)", Text(out.data()));
	const std::vector<CRleStroke> cut = ParseLines("(1,5)(8,12)");
	CutRleLines(cut.data(), 3, 10, out.data(), -3, 1);
	EXPECT_EQ("(0,2)(5,7)", Text(out.data()));
}

TEST(RleLineTest, HalvingDoublingAndMappingMatchPixels)
{
	const int width = 41;
	const std::vector<TRow> rows = RandomLineRows(width, 80, 21);
	const int half = (width + 1) / 2;
	for (std::size_t i = 0; i + 1 < rows.size(); i += 2) {
		const TRow& a = rows[i];
		const TRow& b = rows[i + 1];
		const std::vector<CRleStroke> la = LineOf(a);
		const std::vector<CRleStroke> lb = LineOf(b);
		TRow andRow(half);
		TRow orRow(half);
		TRow pairRow(half);
		for (int j = 0; j < half; j++) {
			const bool a0 = a[2 * j];
			const bool a1 = 2 * j + 1 < width && a[2 * j + 1];
			const bool b0 = b[2 * j];
			const bool b1 = 2 * j + 1 < width && b[2 * j + 1];
			andRow[j] = a0 && a1;
			orRow[j] = a0 || a1;
			pairRow[j] = a0 + a1 + b0 + b1 >= 2;
		}
		EXPECT_EQ(andRow, Apply(half, [&](CRleStroke* out) { return HalveRleLinesAnd(la.data(), out, 1); }));
		EXPECT_EQ(orRow, Apply(half, [&](CRleStroke* out) { return HalveRleLinesOr(la.data(), out, 1); }));
		EXPECT_EQ(pairRow, Apply(half, [&](CRleStroke* out) { return HalveRleLinePair(la.data(), lb.data(), out); }))
			<< Text(la.data()) << " / " << Text(lb.data());
		TRow doubled(2 * width);
		for (int x = 0; x < 2 * width; x++) {
			doubled[x] = a[x / 2];
		}
		EXPECT_EQ(doubled, Apply(2 * width, [&](CRleStroke* out) { return DoubleRleLines(la.data(), out, 1); }));
	}
	struct CCase {
		const char* Upper;
		const char* Lower;
		const char* Pair;
	};
	const CCase pairs[] = {{"(0,1)", "(1,2)", "(0,1)"}, {"(1,2)", "(2,3)", ""}};
	CRleStroke out[8];
	for (const CCase& c : pairs) {
		HalveRleLinePair(ParseLines(c.Upper).data(), ParseLines(c.Lower).data(), out);
		EXPECT_EQ(c.Pair, Text(out));
	}
	std::vector<CRleStroke> inPlace = ParseLines("(1,4)");
	HalveRleLinesAnd(inPlace.data(), inPlace.data(), 1);
	EXPECT_EQ("(1,2)", Text(inPlace.data()));
	inPlace = ParseLines("(1,2)(3,4)");
	HalveRleLinesOr(inPlace.data(), inPlace.data(), 1);
	EXPECT_EQ("(0,2)", Text(inPlace.data()));
	inPlace = ParseLines("(1,2)");
	HalveRleLinesAnd(inPlace.data(), inPlace.data(), 1);
	EXPECT_EQ("", Text(inPlace.data()));
	// Mapping through an increasing table; shifting adds to both ends.
	const int32 table[] = {0, 2, 5, 6, 9, 12};
	const std::vector<CRleStroke> source = ParseLines("(0,1)(2,5)");
	MapRleLines(source.data(), out, table, 1);
	EXPECT_EQ("(0,2)(5,12)", Text(out));
	CopyRleLinesShifted(source.data(), out, 3, 1);
	EXPECT_EQ("(3,4)(5,8)", Text(out));
}

TEST(RleLineTest, PackedRowsMatchPixelsAndRoundTrip)
{
	std::mt19937 random(17);
	for (int width : {1, 7, 8, 9, 10, 31, 64, 77}) {
		for (int alignment : {1, 2, 4}) {
			for (int ink : {0, 1}) {
				const int height = 9;
				const std::vector<TRow> rows = RandomRows(random, width, height, 50);
				const ZObj::int64 stride = PackedRowStride(width, alignment);
				// Padding bits and bytes start random, to show they are ignored.
				std::vector<unsigned char> packed(static_cast<std::size_t>(stride * height));
				for (unsigned char& b : packed) {
					b = static_cast<unsigned char>(random());
				}
				for (int y = 0; y < height; y++) {
					for (int x = 0; x < width; x++) {
						unsigned char& byte = packed[y * stride + x / 8];
						const bool bit = rows[y][x] == (ink == 1);
						byte = static_cast<unsigned char>(bit ? byte | (0x80 >> (x % 8)) : byte & ~(0x80 >> (x % 8)));
					}
				}
				std::vector<CRleStroke> lines(height * RleLineCapacity(width));
				CRleStroke* end = PackedBitsToRleLines(packed.data(), width, lines.data(), ink, alignment, height);
				ASSERT_LE(end, lines.data() + lines.size());
				ASSERT_TRUE(IsValidRleImage(lines.data(), width, height));
				EXPECT_EQ(LinesOf(rows), std::vector<CRleStroke>(lines.data(), end)) << width << " " << ink;
				// Back to packed rows: data bits as they were, padding as background.
				std::vector<unsigned char> back(packed.size(), 0x5A);
				EXPECT_EQ(end, RleLinesToPackedBits(lines.data(), back.data(), width, ink, alignment, height));
				for (int y = 0; y < height; y++) {
					for (int x = 0; x < stride * 8; x++) {
						const bool bit = (back[y * stride + x / 8] >> (7 - x % 8)) & 1;
						const bool black = x < width && rows[y][x];
						ASSERT_EQ(black == (ink == 1), bit) << width << " " << x << "," << y;
					}
				}
			}
		}
	}
	const unsigned char bytes[] = {0xFF, 0xC0};
	CRleStroke out[4];
	PackedBitsToRleLines(bytes, 10, out, 1, 1, 1);
	EXPECT_EQ("(0,10)", Text(out));
	PackedBitsToRleLines(bytes, 9, out, 1, 1, 1);
	EXPECT_EQ("(0,9)", Text(out));
	PackedBitsToRleLines(bytes, 10, out, 0, 1, 1);
	EXPECT_EQ("", Text(out));
	// A row wider than the 16-bit positions allow is refused before anything is written.
	std::vector<unsigned char> wide(4097, 0xFF);
	EXPECT_NE(-1, InternalErrorLine([&] { PackedBitsToRleLines(wide.data(), 32767, out, 1, 1, 1); }));
}

namespace {

std::string RunCommand(const std::string& command)
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr) {
		return output;
	}
	char buffer[4096];
	std::size_t n;
	while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		output.append(buffer, n);
	}
	pclose(pipe);
	return output;
}

// An independent P4 reader and writer: python3 prints the pixels of the file it is given as rows of '0'
// and '1', and writes a P4 file of its own from a fixed pattern.
const char* const PbmScript = R"PY(
import sys
def read(path):
    data = open(path, 'rb').read()
    tokens, i = [], 0
    while len(tokens) < 3:
        while data[i:i+1].isspace(): i += 1
        if data[i:i+1] == b'#':
            while data[i:i+1] not in (b'\n', b''): i += 1
            continue
        j = i
        while not data[j:j+1].isspace(): j += 1
        tokens.append(data[i:j]); i = j
    i += 1
    w, h = int(tokens[1]), int(tokens[2])
    stride = (w + 7) // 8
    rows = []
    for y in range(h):
        row = data[i + y * stride:i + (y + 1) * stride]
        rows.append(''.join('1' if row[x // 8] >> (7 - x % 8) & 1 else '0' for x in range(w)))
    return rows
if sys.argv[1] == 'read':
    print('\n'.join(read(sys.argv[2])))
else:
    w, h = 45, 13
    rows = [[(x * 7 + y * 3) % 11 < 4 or x == y for x in range(w)] for y in range(h)]
    out = bytearray(b'P4\n# pattern\n%d %d\n' % (w, h))
    for r in rows:
        for b in range((w + 7) // 8):
            v = 0
            for k in range(8):
                x = b * 8 + k
                if x < w and r[x]: v |= 0x80 >> k
            out.append(v)
    open(sys.argv[2], 'wb').write(out)
    print('\n'.join(''.join('1' if v else '0' for v in r) for r in rows))
)PY";

std::string PixelText(const std::vector<TRow>& rows)
{
	std::string text;
	for (const TRow& row : rows) {
		for (bool b : row) {
			text += b ? '1' : '0';
		}
		text += '\n';
	}
	return text;
}

} // namespace

TEST(RleLineTest, PackedRowsAgreeWithPbmFiles)
{
	if (RunCommand("/usr/bin/python3 -c 'print(1)'") != "1\n") {
		GTEST_SKIP() << "/usr/bin/python3 is not available";
	}
	const std::string folder = testing::TempDir();
	const std::string script = folder + "pbm_check.py";
	FILE* f = fopen(script.c_str(), "w");
	ASSERT_NE(nullptr, f);
	fputs(PbmScript, f);
	fclose(f);
	// Ours written, python reads: run-length lines to P4 rows (1 is black in PBM).
	std::mt19937 random(31);
	const int width = 53;
	const int height = 17;
	const std::vector<TRow> rows = RandomRows(random, width, height, 50);
	const std::vector<CRleStroke> lines = LinesOf(rows);
	std::vector<unsigned char> packed(static_cast<std::size_t>(PackedRowStride(width, 1) * height));
	RleLinesToPackedBits(lines.data(), packed.data(), width, 1, 1, height);
	const std::string ours = folder + "ours.pbm";
	f = fopen(ours.c_str(), "wb");
	ASSERT_NE(nullptr, f);
	fprintf(f, "P4\n%d %d\n", width, height);
	fwrite(packed.data(), 1, packed.size(), f);
	fclose(f);
	EXPECT_EQ(PixelText(rows), RunCommand("/usr/bin/python3 " + script + " read " + ours));
	// Python written, ours reads.
	const std::string theirs = folder + "theirs.pbm";
	const std::string expected = RunCommand("/usr/bin/python3 " + script + " write " + theirs);
	f = fopen(theirs.c_str(), "rb");
	ASSERT_NE(nullptr, f);
	std::vector<unsigned char> file(1 << 16);
	file.resize(fread(file.data(), 1, file.size(), f));
	fclose(f);
	// Header: "P4", a comment line, "45 13", one whitespace byte, then the rows.
	const std::string header(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 64));
	const std::size_t dataStart = header.find("45 13\n") + 6;
	ASSERT_NE(std::string::npos, header.find("45 13\n"));
	std::vector<CRleStroke> read(13 * RleLineCapacity(45));
	PackedBitsToRleLines(file.data() + dataStart, 45, read.data(), 1, 1, 13);
	CRLEImageData::TPtr block = CRLEImageData::Create(45, 13, static_cast<ZObj::int64>(read.size()));
	std::copy(read.begin(), read.end(), block->Lines());
	EXPECT_EQ(expected, PixelText(RowsOf(block)));
}

TEST(RleLineTest, ScaleTables)
{
	int32 table[8];
	MakeScaleTable(7, 3, table, 0);
	EXPECT_EQ((std::vector<int32>{0, 2, 4, 7}), std::vector<int32>(table, table + 4));
	MakeScaleTable(3, 7, table, 0);
	EXPECT_EQ((std::vector<int32>{0, 0, 0, 1, 1, 2, 2, 3}), std::vector<int32>(table, table + 8));
	for (int source : {0, 1, 5, 13, 40}) {
		for (int count : {1, 2, 7, 13}) {
			for (int phase : {0, count / 2, count - 1}) {
				std::vector<int32> t(count + 1);
				MakeScaleTable(source, count, t.data(), phase);
				for (int k = 1; k <= count; k++) {
					ASSERT_EQ((k * source + phase) / count, t[k]);
				}
			}
		}
	}
}

TEST(RleLineTest, FiltersMatchStrokeRules)
{
	struct CCase {
		const char* Name;
		std::function<CRleStroke*(const CRleStroke*, CRleStroke*)> Filter;
		const char* Input;
		const char* Output;
	};
	const CCase cases[] = {
		{"thin 1", [](const CRleStroke* s, CRleStroke* o) { return RemoveThinRleStrokes(s, o, 1, 1); }, "(0,2)(4,5)",
		 "(0,2)"},
		{"thin 0", [](const CRleStroke* s, CRleStroke* o) { return RemoveThinRleStrokes(s, o, 0, 1); }, "(0,2)(4,5)",
		 "(0,2)(4,5)"},
		{"gaps 2", [](const CRleStroke* s, CRleStroke* o) { return CloseNarrowRleGaps(s, o, 2, 1); },
		 "(0,2)(4,6)(9,10)", "(0,6)(9,10)"},
		{"extend 2", [](const CRleStroke* s, CRleStroke* o) { return ExtendRleStrokesRight(s, o, 2, 1); }, "(0,2)(4,5)",
		 "(0,7)"},
		{"extend separated 2",
		 [](const CRleStroke* s, CRleStroke* o) { return ExtendRleStrokesRightSeparated(s, o, 2, 1); }, "(0,2)(4,5)",
		 "(0,3)(4,7)"},
		{"shrink 1", [](const CRleStroke* s, CRleStroke* o) { return ShrinkRleStrokesRight(s, o, 1, 1); }, "(0,1)(3,7)",
		 "(3,6)"},
		{"shrink keeping 3",
		 [](const CRleStroke* s, CRleStroke* o) { return ShrinkRleStrokesRightKeeping(s, o, 3, 1); }, "(0,2)(4,9)",
		 "(0,1)(4,6)"},
		{"dilate 1", [](const CRleStroke* s, CRleStroke* o) { return DilateRleLines(s, o, 1, 10, 1); },
		 "(0,2)(5,6)(9,10)", "(0,3)(4,7)(8,10)"},
		{"dilate separated 2",
		 [](const CRleStroke* s, CRleStroke* o) { return DilateRleLinesSeparated(s, o, 2, 10, 1); }, "(0,2)(4,5)",
		 "(0,3)(4,7)"},
		{"erode 1", [](const CRleStroke* s, CRleStroke* o) { return ErodeRleLines(s, o, 1, 1); }, "(0,2)(3,7)",
		 "(4,6)"},
		{"erode keeping 1", [](const CRleStroke* s, CRleStroke* o) { return ErodeRleLinesKeeping(s, o, 1, 1); },
		 "(0,2)(3,7)", "(1,2)(4,6)"},
	};
	for (const CCase& c : cases) {
		std::vector<CRleStroke> line = ParseLines(c.Input);
		std::vector<CRleStroke> out(line.size() + 4);
		CRleStroke* end = c.Filter(line.data(), out.data());
		EXPECT_EQ(c.Output, Text(out.data())) << c.Name;
		EXPECT_EQ(end, SkipRleLines(out.data(), out.data() + out.size(), 1)) << c.Name;
		// In place, over a second line that must come out too.
		std::vector<CRleStroke> two = ParseLines(std::string(c.Input) + ";" + c.Input);
		std::function<CRleStroke*(const CRleStroke*, CRleStroke*)> filter = c.Filter;
		CRleStroke* first = filter(two.data(), two.data());
		filter(two.data() + line.size(), first);
		EXPECT_EQ(c.Output, Text(first)) << c.Name << " in place";
	}
}

TEST(RleLineTest, DilationAndErosionMatchPixels)
{
	const int width = 50;
	const std::vector<TRow> rows = RandomLineRows(width, 50, 41);
	for (const TRow& row : rows) {
		const std::vector<CRleStroke> line = LineOf(row);
		for (int a : {0, 1, 2, 3}) {
			TRow dilated(width);
			TRow eroded(width);
			for (int x = 0; x < width; x++) {
				bool any = false;
				for (int d = -a; d <= a; d++) {
					any = any || (x + d >= 0 && x + d < width && row[x + d]);
				}
				dilated[x] = any;
			}
			// Erosion keeps a stroke's inner part; strokes end at the image edges too.
			const std::vector<CRleStroke> strokes = line;
			for (std::size_t k = 0; k + 1 < strokes.size(); k++) {
				for (int x = strokes[k].Start + a; x < strokes[k].End - a; x++) {
					eroded[x] = true;
				}
			}
			EXPECT_EQ(dilated,
					  Apply(width, [&](CRleStroke* out) { return DilateRleLines(line.data(), out, a, width, 1); }));
			EXPECT_EQ(eroded, Apply(width, [&](CRleStroke* out) { return ErodeRleLines(line.data(), out, a, 1); }));
		}
	}
}

TEST(RleLineTest, Measurements)
{
	// Vertical runs per column.
	const std::vector<CRleStroke> lines = ParseLines("(0,2);(1,2);;(0,2)");
	int32 counts[3] = {9, 9, 9};
	CountColumnRuns(lines.data(), counts, 2, 4);
	EXPECT_EQ(2, counts[0]);
	EXPECT_EQ(2, counts[1]);
	std::mt19937 random(8);
	const std::vector<TRow> rows = RandomRows(random, 30, 25, 45);
	const std::vector<CRleStroke> randomLines = LinesOf(rows);
	std::vector<int32> columnRuns(31);
	CountColumnRuns(randomLines.data(), columnRuns.data(), 30, 25);
	for (int x = 0; x < 30; x++) {
		int runs = 0;
		for (int y = 0; y < 25; y++) {
			runs += rows[y][x] && (y == 0 || !rows[y - 1][x]) ? 1 : 0;
		}
		EXPECT_EQ(runs, columnRuns[x]) << x;
	}
	// Per-line records with the stroke counts smoothed.
	const std::vector<CRleStroke> three = ParseLines("(0,1)(3,5);;(2,4)");
	CRleLineMeasures records[3];
	EXPECT_EQ(three.data() + three.size(), GetRleLineMeasures(three.data(), records, 6, 3));
	EXPECT_EQ(0, records[0].StrokeCount);
	EXPECT_EQ(1, records[1].StrokeCount);
	EXPECT_EQ(0, records[2].StrokeCount);
	EXPECT_EQ(1, records[0].RightMargin);
	EXPECT_EQ(0, records[0].LeftMargin);
	EXPECT_EQ(3, records[0].BlackPixels);
	EXPECT_EQ(6, records[1].LeftMargin);
	// Column counts.
	int pieces = 0;
	int black = 0;
	CountStrokesInColumns(randomLines.data(), 4, 19, pieces, black, 25);
	int expectedBlack = 0;
	for (int y = 0; y < 25; y++) {
		for (int x = 4; x < 19; x++) {
			expectedBlack += rows[y][x] ? 1 : 0;
		}
	}
	EXPECT_EQ(expectedBlack, black);
	EXPECT_EQ(expectedBlack, CountBlackInColumns(randomLines.data(), 25, 4, 19));
	EXPECT_EQ(0, CountBlackInColumns(randomLines.data(), 25, 4, 4));
	// Bounds.
	const std::vector<CRleStroke> bounded = ParseLines(";(2,4);;");
	int top = 0;
	int bottom = 0;
	int left = 0;
	int right = 0;
	EXPECT_EQ(bounded.data() + bounded.size(), GetRleLinesBounds(bounded.data(), top, bottom, left, right, 4));
	EXPECT_EQ(1, top);
	EXPECT_EQ(2, bottom);
	EXPECT_EQ(2, left);
	EXPECT_EQ(4, right);
	const std::vector<CRleStroke> empty = ParseLines(";");
	GetRleLinesBounds(empty.data(), top, bottom, left, right, 2);
	EXPECT_EQ(2, top);
	EXPECT_EQ(0x7FFFFFFF, left);
}

TEST(RleLineTest, BoundaryCountsOfLinePairs)
{
	struct CCase {
		const char* P;
		const char* Q;
		int Corners;
		int Diagonals;
		int Edges;
	};
	const CCase cases[] = {
		{"(0,5)", "(1,5)", 1, 1, 1},
		{"(0,4)(6,7)", "(0,7)", 0, 2, 2},
		{"(0,2)", "(2,5)", 2, 2, 5},
	};
	for (const CCase& c : cases) {
		for (bool swap : {false, true}) {
			int corners = 0;
			int diagonals = 0;
			int edges = 0;
			const std::vector<CRleStroke> p = ParseLines(c.P);
			const std::vector<CRleStroke> q = ParseLines(c.Q);
			AddLinePairBoundaryCounts(swap ? q.data() : p.data(), swap ? p.data() : q.data(), corners, diagonals,
									  edges);
			EXPECT_EQ(c.Corners, corners) << c.P << " " << c.Q;
			EXPECT_EQ(c.Diagonals, diagonals) << c.P << " " << c.Q;
			EXPECT_EQ(c.Edges, edges) << c.P << " " << c.Q;
		}
	}
}
