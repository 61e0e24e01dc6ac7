#include <PrivateAPI/FieldQuadrangle.h>
#include <PrivateAPI/StringAlignment.h>

#include <gtest/gtest.h>

namespace {

TEST(FieldQuadrangleTest, SquareGivesTheIdentity)
{
	CFieldQuadrangleMapping mapping;
	ASSERT_TRUE(CalcFieldQuadrangle(mapping, ZObj::CPoint(0, 0), ZObj::CPoint(0, 100), ZObj::CPoint(100, 100),
									ZObj::CPoint(100, 0), 100, 100));
	const double identity[] = {mapping.A, mapping.D, mapping.G, mapping.J};
	for (double one : identity) {
		EXPECT_DOUBLE_EQ(1, one);
	}
	const double zeros[] = {mapping.B, mapping.C, mapping.E, mapping.F, mapping.H, mapping.I, mapping.K, mapping.L};
	for (double zero : zeros) {
		EXPECT_DOUBLE_EQ(0, zero);
	}
}

TEST(FieldQuadrangleTest, CornersMapOntoTheRectangleBothWays)
{
	const ZObj::CPoint quadrangles[][4] = {
		{{10, 20}, {15, 300}, {420, 290}, {400, 5}},
		{{-50, 40}, {-20, 900}, {700, 1200}, {800, -30}},
		{{100, 100}, {100, 200}, {300, 260}, {300, 140}},
	};
	const int side = FieldQuadrangleSide;
	for (const auto& q : quadrangles) {
		CFieldQuadrangleMapping mapping;
		ASSERT_TRUE(CalcFieldQuadrangle(mapping, q[0], q[1], q[2], q[3], side, side));
		// (0, 0) -> P0, (W, 0) -> P3, (W, H) -> P2, (0, H) -> P1.
		const struct {
			double s, t;
			ZObj::CPoint corner;
		} corners[] = {
			{0, 0, q[0]}, {double(side), 0, q[3]}, {double(side), double(side), q[2]}, {0, double(side), q[1]}};
		for (const auto& c : corners) {
			double x, y, s, t;
			MapFieldToImage(mapping, c.s, c.t, x, y);
			EXPECT_NEAR(c.corner.x, x, 1e-6);
			EXPECT_NEAR(c.corner.y, y, 1e-6);
			MapImageToField(mapping, c.corner.x, c.corner.y, s, t);
			EXPECT_NEAR(c.s, s, 1e-6);
			EXPECT_NEAR(c.t, t, 1e-6);
		}
		double x, y, s, t;
		MapFieldToImage(mapping, 1234.5, 2345.25, x, y);
		MapImageToField(mapping, x, y, s, t);
		EXPECT_NEAR(1234.5, s, 1e-6);
		EXPECT_NEAR(2345.25, t, 1e-6);
	}
}

TEST(FieldQuadrangleTest, DegenerateQuadranglesAreRefused)
{
	CFieldQuadrangleMapping mapping;
	// Three collinear corners P0, P1, P2.
	EXPECT_FALSE(CalcFieldQuadrangle(mapping, ZObj::CPoint(0, 0), ZObj::CPoint(0, 50), ZObj::CPoint(0, 100),
									 ZObj::CPoint(100, 0), 4095, 4095));
	// All corners in one point.
	EXPECT_FALSE(CalcFieldQuadrangle(mapping, ZObj::CPoint(5, 5), ZObj::CPoint(5, 5), ZObj::CPoint(5, 5),
									 ZObj::CPoint(5, 5), 4095, 4095));
	// P1, P2, P3 on one line.
	EXPECT_FALSE(CalcFieldQuadrangle(mapping, ZObj::CPoint(0, 0), ZObj::CPoint(0, 100), ZObj::CPoint(50, 50),
									 ZObj::CPoint(100, 0), 4095, 4095));
	// P0, P1, P3 on one line, P2 off it.
	EXPECT_FALSE(CalcFieldQuadrangle(mapping, ZObj::CPoint(0, 0), ZObj::CPoint(0, 100), ZObj::CPoint(100, 100),
									 ZObj::CPoint(0, 50), 4095, 4095));
}

std::vector<int> lastCells(const wchar_t* first, const wchar_t* second)
{
	CEditDistanceTable table;
	CalculateEditDistanceTable(first, second, table);
	return {table.Rows, table.Width, table.Cell(table.Rows - 1, table.Width - 1)};
}

TEST(StringAlignmentTest, EditDistances)
{
	EXPECT_EQ((std::vector<int>{5, 4, 1}), lastCells(L"abcd", L"acd"));
	EXPECT_EQ((std::vector<int>{4, 4, 3}), lastCells(L"abc", L"xyz"));
	EXPECT_EQ((std::vector<int>{1, 4, 3}), lastCells(L"", L"xyz"));
	EXPECT_EQ((std::vector<int>{8, 8, 3}), lastCells(L"kitten\u4E2D", L"sitting"));
}

TEST(StringAlignmentTest, DifferenceMarks)
{
	const struct {
		const wchar_t* first;
		const wchar_t* second;
		const wchar_t* firstMarks;
		const wchar_t* secondMarks;
	} cases[] = {
		{L"abc", L"abd", L"  C", L"  C"},	  {L"abc", L"ab", L"  I", L"  "}, {L"ab", L"abc", L"  ", L"  I"},
		{L"abcd", L"acd", L" I  ", L"   "},	  {L"", L"xy", L"", L"II"},		  {L"xy", L"", L"II", L""},
		{L"same", L"same", L"    ", L"    "},
	};
	for (const auto& c : cases) {
		CEditDistanceTable table;
		CalculateEditDistanceTable(c.first, c.second, table);
		ZObj::CUnicodeString firstMarks, secondMarks;
		MarkStringDifferences(firstMarks, secondMarks, table);
		EXPECT_EQ(std::wstring(c.firstMarks), firstMarks.Ptr()) << c.first << " / " << c.second;
		EXPECT_EQ(std::wstring(c.secondMarks), secondMarks.Ptr()) << c.first << " / " << c.second;
	}
}

} // namespace
