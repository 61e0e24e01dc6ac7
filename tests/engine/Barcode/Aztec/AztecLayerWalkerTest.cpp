// The layer walker visits every data module of every Aztec size exactly once, in the reverse of the
// symbology's placement order, never touching the core or the reference grid.

#include <Barcode/Aztec/AztecDecoder.h>
#include <Barcode/Aztec/AztecLayerWalker.h>
#include <Barcode/Aztec/AztecRecResult.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

using namespace Barcodes_PAVO4;

namespace {

CSquareBarcodeAztecRecResult emptyMatrix(int layers, bool full)
{
	CSquareBarcodeAztecRecResult result;
	result.IsFull = full;
	result.LayerCount = layers;
	result.SetMatrixSize(GetAztecMatrixSize(layers, full));
	return result;
}

// The placement order of the symbology, written from its description: outermost layer first, in each
// layer down the left side, right along the bottom, up the right side and left along the top, outer
// module of each pair first; positions counted without the reference grid and then mapped around it.
std::vector<std::pair<int, int>> placementOrder(int layers, bool full)
{
	const int base = (full ? 14 : 11) + 4 * layers;
	const int side = GetAztecMatrixSize(layers, full);
	std::vector<int> map(static_cast<size_t>(base));
	for (int i = 0; i < base; i++) {
		map[static_cast<size_t>(i)] = i;
	}
	if (full) {
		const int half = base / 2, centre = side / 2;
		for (int i = 0; i < half; i++) {
			const int offset = i + i / 15;
			map[static_cast<size_t>(half - i - 1)] = centre - offset - 1;
			map[static_cast<size_t>(half + i)] = centre + offset + 1;
		}
	}
	std::vector<std::pair<int, int>> order;
	for (int i = 0; i < layers; i++) {
		const int rowSize = (layers - i) * 4 + (full ? 12 : 9);
		const int low = 2 * i, high = base - 1 - low;
		std::vector<std::pair<int, int>> sides[4];
		for (int j = 0; j < rowSize; j++) {
			for (int k = 0; k < 2; k++) {
				// (x, y) pairs.
				sides[0].push_back({map[low + k], map[low + j]});
				sides[1].push_back({map[low + j], map[high - k]});
				sides[2].push_back({map[high - k], map[high - j]});
				sides[3].push_back({map[high - j], map[low + k]});
			}
		}
		for (const auto& s : sides) {
			order.insert(order.end(), s.begin(), s.end());
		}
	}
	return order;
}

} // namespace

TEST(AztecLayerWalker, VisitsTheDataModulesOfEverySizeInReversePlacementOrder)
{
	for (int full = 0; full <= 1; full++) {
		for (int layers = 1; layers <= (full ? 32 : 4); layers++) {
			const CSquareBarcodeAztecRecResult matrix = emptyMatrix(layers, full != 0);
			CAztecLayerWalker walker(layers, full != 0, matrix);
			const std::vector<std::pair<int, int>> order = placementOrder(layers, full != 0);
			const int modules = static_cast<int>(order.size());
			ASSERT_EQ(walker.GetCodewordCount(), modules / walker.GetCodewordSize()) << layers << " full " << full;
			for (int i = modules - 1; i >= 0; i--) {
				const CAztecLayerWalker::TPoint p = walker.Position();
				ASSERT_EQ(std::make_pair(p.X, p.Y), order[static_cast<size_t>(i)])
					<< "layers " << layers << " full " << full << " module " << i;
				ASSERT_NE(matrix.Matrix[static_cast<size_t>(p.Y)][static_cast<size_t>(p.X)],
						  CSquareBarcodeAztecRecResult::FunctionModule);
				walker.Step();
			}
		}
	}
}

TEST(AztecLayerWalker, CodewordCountsAndSizes)
{
	struct TCase {
		int Layers;
		bool Full;
		int Count, Size;
	} cases[] = {{1, false, 17, 6}, {2, false, 40, 6}, {3, false, 51, 8},  {4, false, 76, 8},
				 {1, true, 21, 6},	{5, true, 120, 8}, {9, true, 230, 10}, {32, true, 1664, 12}};
	for (const TCase& c : cases) {
		const CSquareBarcodeAztecRecResult matrix = emptyMatrix(c.Layers, c.Full);
		const CAztecLayerWalker walker(c.Layers, c.Full, matrix);
		EXPECT_EQ(walker.GetCodewordCount(), c.Count) << c.Layers;
		EXPECT_EQ(walker.GetCodewordSize(), c.Size) << c.Layers;
	}
}

TEST(AztecRecResult, MarksTheCoreAndTheReferenceGrid)
{
	struct TCase {
		int Layers;
		bool Full;
		std::set<int> GridLines;
	} cases[] = {{1, false, {}}, {1, true, {9}}, {5, true, {2, 18, 34}}, {12, true, {1, 17, 33, 49, 65}}};
	for (const TCase& c : cases) {
		const CSquareBarcodeAztecRecResult m = emptyMatrix(c.Layers, c.Full);
		const int n = m.RowCount(), centre = n / 2, core = c.Full ? 7 : 5;
		for (int y = 0; y < n; y++) {
			for (int x = 0; x < n; x++) {
				const bool inCore = std::abs(x - centre) <= core && std::abs(y - centre) <= core;
				const bool onGrid = c.GridLines.count(x) != 0 || c.GridLines.count(y) != 0;
				EXPECT_EQ(m.Matrix[static_cast<size_t>(y)][static_cast<size_t>(x)] ==
							  CSquareBarcodeAztecRecResult::FunctionModule,
						  inCore || onGrid)
					<< c.Layers << " (" << x << ", " << y << ")";
			}
		}
	}
}
