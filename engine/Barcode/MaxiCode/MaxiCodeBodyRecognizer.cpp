#include "MaxiCodeBodyRecognizer.h"

#include <Barcode/Matrix/BarcodeUtils2D.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Barcodes_PAVO4 {

namespace {

const int CodeWordCount = 144;
// Modules that carry data, orientation or nothing fixed: 990 positions less the 106 excluded ones.
const int DataPositionCount = 884;
// Below this mean darkness the image holds no symbol.
const double MinMeanDarkness = 0.1;

[[noreturn]] void bodyError(const wchar_t* what, int code = 0)
{
	ZOBJ_INTERNAL_ERROR_TEXT(what, code);
}

// floor(n / d + 1/2) for d > 0.
int roundFraction(int64 numerator, int64 denominator)
{
	const int64 twice = 2 * numerator + denominator;
	const int64 d = 2 * denominator;
	return static_cast<int>(twice >= 0 ? twice / d : -((-twice + d - 1) / d));
}

// The columns of the finder's zone, rows 11 to 21.
const int FinderZone[11][2] = {{11, 15}, {11, 17}, {10, 17}, {10, 18}, {9, 18}, {9, 19},
							   {9, 18},	 {10, 18}, {10, 17}, {11, 17}, {11, 16}};

// The orientation modules (row, column) and the value each must read.
const struct {
	int Row;
	int Column;
	unsigned char Dark;
} OrientationModules[18] = {
	{9, 10, 1},	 {9, 11, 1},  {10, 11, 1}, {9, 17, 0},	{10, 17, 0}, {10, 18, 0}, {16, 20, 1}, {16, 21, 0}, {17, 20, 1},
	{22, 17, 1}, {23, 16, 0}, {23, 17, 1}, {22, 10, 1}, {22, 11, 0}, {23, 10, 1}, {15, 7, 1},  {16, 7, 0},	{16, 8, 1},
};

// The module placement: for every code word its six modules (column, row), most significant bit first.
// Derived from symbols written by zint (tests/engine/Barcode/MaxiCode/derive_placement.py).
const unsigned char Placement[CodeWordCount][6][2] = {
	{{19, 15}, {19, 17}, {16, 9}, {16, 10}, {17, 11}, {16, 11}},
	{{13, 22}, {12, 22}, {13, 23}, {12, 23}, {17, 21}, {16, 22}},
	{{13, 9}, {12, 9}, {13, 10}, {12, 10}, {10, 12}, {10, 20}},
	{{18, 20}, {19, 12}, {18, 12}, {19, 13}, {18, 13}, {19, 14}},
	{{15, 23}, {14, 23}, {19, 18}, {19, 19}, {18, 19}, {19, 20}},
	{{8, 15}, {8, 17}, {10, 21}, {11, 23}, {15, 22}, {14, 22}},
	{{15, 9}, {14, 9}, {15, 10}, {14, 10}, {10, 10}, {10, 11}},
	{{21, 17}, {19, 9}, {18, 9}, {19, 10}, {19, 11}, {18, 11}},
	{{6, 15}, {6, 16}, {7, 17}, {6, 17}, {21, 15}, {20, 15}},
	{{9, 12}, {8, 12}, {9, 13}, {8, 13}, {9, 14}, {8, 14}},
	{{9, 18}, {8, 18}, {9, 19}, {8, 19}, {9, 20}, {8, 20}},
	{{19, 21}, {18, 21}, {19, 22}, {18, 22}, {19, 23}, {18, 23}},
	{{9, 21}, {8, 21}, {9, 22}, {8, 22}, {9, 23}, {8, 23}},
	{{9, 9}, {8, 9}, {9, 10}, {8, 10}, {9, 11}, {8, 11}},
	{{21, 12}, {20, 12}, {21, 13}, {20, 13}, {21, 14}, {20, 14}},
	{{21, 18}, {20, 18}, {21, 19}, {20, 19}, {21, 20}, {20, 20}},
	{{7, 18}, {6, 18}, {7, 19}, {6, 19}, {7, 20}, {6, 20}},
	{{7, 12}, {6, 12}, {7, 13}, {6, 13}, {7, 14}, {6, 14}},
	{{21, 9}, {20, 9}, {21, 10}, {20, 10}, {21, 11}, {20, 11}},
	{{21, 21}, {20, 21}, {21, 22}, {20, 22}, {21, 23}, {20, 23}},
	{{1, 0}, {0, 0}, {1, 1}, {0, 1}, {1, 2}, {0, 2}},
	{{3, 0}, {2, 0}, {3, 1}, {2, 1}, {3, 2}, {2, 2}},
	{{5, 0}, {4, 0}, {5, 1}, {4, 1}, {5, 2}, {4, 2}},
	{{7, 0}, {6, 0}, {7, 1}, {6, 1}, {7, 2}, {6, 2}},
	{{9, 0}, {8, 0}, {9, 1}, {8, 1}, {9, 2}, {8, 2}},
	{{11, 0}, {10, 0}, {11, 1}, {10, 1}, {11, 2}, {10, 2}},
	{{13, 0}, {12, 0}, {13, 1}, {12, 1}, {13, 2}, {12, 2}},
	{{15, 0}, {14, 0}, {15, 1}, {14, 1}, {15, 2}, {14, 2}},
	{{17, 0}, {16, 0}, {17, 1}, {16, 1}, {17, 2}, {16, 2}},
	{{19, 0}, {18, 0}, {19, 1}, {18, 1}, {19, 2}, {18, 2}},
	{{21, 0}, {20, 0}, {21, 1}, {20, 1}, {21, 2}, {20, 2}},
	{{23, 0}, {22, 0}, {23, 1}, {22, 1}, {23, 2}, {22, 2}},
	{{25, 0}, {24, 0}, {25, 1}, {24, 1}, {25, 2}, {24, 2}},
	{{27, 0}, {26, 0}, {27, 1}, {26, 1}, {27, 2}, {26, 2}},
	{{27, 3}, {26, 3}, {27, 4}, {26, 4}, {27, 5}, {26, 5}},
	{{25, 3}, {24, 3}, {25, 4}, {24, 4}, {25, 5}, {24, 5}},
	{{23, 3}, {22, 3}, {23, 4}, {22, 4}, {23, 5}, {22, 5}},
	{{21, 3}, {20, 3}, {21, 4}, {20, 4}, {21, 5}, {20, 5}},
	{{19, 3}, {18, 3}, {19, 4}, {18, 4}, {19, 5}, {18, 5}},
	{{17, 3}, {16, 3}, {17, 4}, {16, 4}, {17, 5}, {16, 5}},
	{{15, 3}, {14, 3}, {15, 4}, {14, 4}, {15, 5}, {14, 5}},
	{{13, 3}, {12, 3}, {13, 4}, {12, 4}, {13, 5}, {12, 5}},
	{{11, 3}, {10, 3}, {11, 4}, {10, 4}, {11, 5}, {10, 5}},
	{{9, 3}, {8, 3}, {9, 4}, {8, 4}, {9, 5}, {8, 5}},
	{{7, 3}, {6, 3}, {7, 4}, {6, 4}, {7, 5}, {6, 5}},
	{{5, 3}, {4, 3}, {5, 4}, {4, 4}, {5, 5}, {4, 5}},
	{{3, 3}, {2, 3}, {3, 4}, {2, 4}, {3, 5}, {2, 5}},
	{{1, 3}, {0, 3}, {1, 4}, {0, 4}, {1, 5}, {0, 5}},
	{{1, 6}, {0, 6}, {1, 7}, {0, 7}, {1, 8}, {0, 8}},
	{{3, 6}, {2, 6}, {3, 7}, {2, 7}, {3, 8}, {2, 8}},
	{{5, 6}, {4, 6}, {5, 7}, {4, 7}, {5, 8}, {4, 8}},
	{{7, 6}, {6, 6}, {7, 7}, {6, 7}, {7, 8}, {6, 8}},
	{{9, 6}, {8, 6}, {9, 7}, {8, 7}, {9, 8}, {8, 8}},
	{{11, 6}, {10, 6}, {11, 7}, {10, 7}, {11, 8}, {10, 8}},
	{{13, 6}, {12, 6}, {13, 7}, {12, 7}, {13, 8}, {12, 8}},
	{{15, 6}, {14, 6}, {15, 7}, {14, 7}, {15, 8}, {14, 8}},
	{{17, 6}, {16, 6}, {17, 7}, {16, 7}, {17, 8}, {16, 8}},
	{{19, 6}, {18, 6}, {19, 7}, {18, 7}, {19, 8}, {18, 8}},
	{{21, 6}, {20, 6}, {21, 7}, {20, 7}, {21, 8}, {20, 8}},
	{{23, 6}, {22, 6}, {23, 7}, {22, 7}, {23, 8}, {22, 8}},
	{{25, 6}, {24, 6}, {25, 7}, {24, 7}, {25, 8}, {24, 8}},
	{{27, 6}, {26, 6}, {27, 7}, {26, 7}, {27, 8}, {26, 8}},
	{{27, 9}, {26, 9}, {27, 10}, {26, 10}, {27, 11}, {26, 11}},
	{{25, 9}, {24, 9}, {25, 10}, {24, 10}, {25, 11}, {24, 11}},
	{{23, 9}, {22, 9}, {23, 10}, {22, 10}, {23, 11}, {22, 11}},
	{{7, 9}, {6, 9}, {7, 10}, {6, 10}, {7, 11}, {6, 11}},
	{{5, 9}, {4, 9}, {5, 10}, {4, 10}, {5, 11}, {4, 11}},
	{{3, 9}, {2, 9}, {3, 10}, {2, 10}, {3, 11}, {2, 11}},
	{{1, 9}, {0, 9}, {1, 10}, {0, 10}, {1, 11}, {0, 11}},
	{{1, 12}, {0, 12}, {1, 13}, {0, 13}, {1, 14}, {0, 14}},
	{{3, 12}, {2, 12}, {3, 13}, {2, 13}, {3, 14}, {2, 14}},
	{{5, 12}, {4, 12}, {5, 13}, {4, 13}, {5, 14}, {4, 14}},
	{{23, 12}, {22, 12}, {23, 13}, {22, 13}, {23, 14}, {22, 14}},
	{{25, 12}, {24, 12}, {25, 13}, {24, 13}, {25, 14}, {24, 14}},
	{{27, 12}, {26, 12}, {27, 13}, {26, 13}, {27, 14}, {26, 14}},
	{{27, 15}, {26, 15}, {27, 16}, {26, 16}, {27, 17}, {26, 17}},
	{{25, 15}, {24, 15}, {25, 16}, {24, 16}, {25, 17}, {24, 17}},
	{{23, 15}, {22, 15}, {23, 16}, {22, 16}, {23, 17}, {22, 17}},
	{{5, 15}, {4, 15}, {5, 16}, {4, 16}, {5, 17}, {4, 17}},
	{{3, 15}, {2, 15}, {3, 16}, {2, 16}, {3, 17}, {2, 17}},
	{{1, 15}, {0, 15}, {1, 16}, {0, 16}, {1, 17}, {0, 17}},
	{{1, 18}, {0, 18}, {1, 19}, {0, 19}, {1, 20}, {0, 20}},
	{{3, 18}, {2, 18}, {3, 19}, {2, 19}, {3, 20}, {2, 20}},
	{{5, 18}, {4, 18}, {5, 19}, {4, 19}, {5, 20}, {4, 20}},
	{{23, 18}, {22, 18}, {23, 19}, {22, 19}, {23, 20}, {22, 20}},
	{{25, 18}, {24, 18}, {25, 19}, {24, 19}, {25, 20}, {24, 20}},
	{{27, 18}, {26, 18}, {27, 19}, {26, 19}, {27, 20}, {26, 20}},
	{{27, 21}, {26, 21}, {27, 22}, {26, 22}, {27, 23}, {26, 23}},
	{{25, 21}, {24, 21}, {25, 22}, {24, 22}, {25, 23}, {24, 23}},
	{{23, 21}, {22, 21}, {23, 22}, {22, 22}, {23, 23}, {22, 23}},
	{{7, 21}, {6, 21}, {7, 22}, {6, 22}, {7, 23}, {6, 23}},
	{{5, 21}, {4, 21}, {5, 22}, {4, 22}, {5, 23}, {4, 23}},
	{{3, 21}, {2, 21}, {3, 22}, {2, 22}, {3, 23}, {2, 23}},
	{{1, 21}, {0, 21}, {1, 22}, {0, 22}, {1, 23}, {0, 23}},
	{{1, 24}, {0, 24}, {1, 25}, {0, 25}, {1, 26}, {0, 26}},
	{{3, 24}, {2, 24}, {3, 25}, {2, 25}, {3, 26}, {2, 26}},
	{{5, 24}, {4, 24}, {5, 25}, {4, 25}, {5, 26}, {4, 26}},
	{{7, 24}, {6, 24}, {7, 25}, {6, 25}, {7, 26}, {6, 26}},
	{{9, 24}, {8, 24}, {9, 25}, {8, 25}, {9, 26}, {8, 26}},
	{{11, 24}, {10, 24}, {11, 25}, {10, 25}, {11, 26}, {10, 26}},
	{{13, 24}, {12, 24}, {13, 25}, {12, 25}, {13, 26}, {12, 26}},
	{{15, 24}, {14, 24}, {15, 25}, {14, 25}, {15, 26}, {14, 26}},
	{{17, 24}, {16, 24}, {17, 25}, {16, 25}, {17, 26}, {16, 26}},
	{{19, 24}, {18, 24}, {19, 25}, {18, 25}, {19, 26}, {18, 26}},
	{{21, 24}, {20, 24}, {21, 25}, {20, 25}, {21, 26}, {20, 26}},
	{{23, 24}, {22, 24}, {23, 25}, {22, 25}, {23, 26}, {22, 26}},
	{{25, 24}, {24, 24}, {25, 25}, {24, 25}, {25, 26}, {24, 26}},
	{{27, 24}, {26, 24}, {27, 25}, {26, 25}, {27, 26}, {26, 26}},
	{{27, 27}, {26, 27}, {27, 28}, {26, 28}, {27, 29}, {26, 29}},
	{{25, 27}, {24, 27}, {25, 28}, {24, 28}, {25, 29}, {24, 29}},
	{{23, 27}, {22, 27}, {23, 28}, {22, 28}, {23, 29}, {22, 29}},
	{{21, 27}, {20, 27}, {21, 28}, {20, 28}, {21, 29}, {20, 29}},
	{{19, 27}, {18, 27}, {19, 28}, {18, 28}, {19, 29}, {18, 29}},
	{{17, 27}, {16, 27}, {17, 28}, {16, 28}, {17, 29}, {16, 29}},
	{{15, 27}, {14, 27}, {15, 28}, {14, 28}, {15, 29}, {14, 29}},
	{{13, 27}, {12, 27}, {13, 28}, {12, 28}, {13, 29}, {12, 29}},
	{{11, 27}, {10, 27}, {11, 28}, {10, 28}, {11, 29}, {10, 29}},
	{{9, 27}, {8, 27}, {9, 28}, {8, 28}, {9, 29}, {8, 29}},
	{{7, 27}, {6, 27}, {7, 28}, {6, 28}, {7, 29}, {6, 29}},
	{{5, 27}, {4, 27}, {5, 28}, {4, 28}, {5, 29}, {4, 29}},
	{{3, 27}, {2, 27}, {3, 28}, {2, 28}, {3, 29}, {2, 29}},
	{{1, 27}, {0, 27}, {1, 28}, {0, 28}, {1, 29}, {0, 29}},
	{{1, 30}, {0, 30}, {1, 31}, {0, 31}, {1, 32}, {0, 32}},
	{{3, 30}, {2, 30}, {3, 31}, {2, 31}, {3, 32}, {2, 32}},
	{{5, 30}, {4, 30}, {5, 31}, {4, 31}, {5, 32}, {4, 32}},
	{{7, 30}, {6, 30}, {7, 31}, {6, 31}, {7, 32}, {6, 32}},
	{{9, 30}, {8, 30}, {9, 31}, {8, 31}, {9, 32}, {8, 32}},
	{{11, 30}, {10, 30}, {11, 31}, {10, 31}, {11, 32}, {10, 32}},
	{{13, 30}, {12, 30}, {13, 31}, {12, 31}, {13, 32}, {12, 32}},
	{{15, 30}, {14, 30}, {15, 31}, {14, 31}, {15, 32}, {14, 32}},
	{{17, 30}, {16, 30}, {17, 31}, {16, 31}, {17, 32}, {16, 32}},
	{{19, 30}, {18, 30}, {19, 31}, {18, 31}, {19, 32}, {18, 32}},
	{{21, 30}, {20, 30}, {21, 31}, {20, 31}, {21, 32}, {20, 32}},
	{{23, 30}, {22, 30}, {23, 31}, {22, 31}, {23, 32}, {22, 32}},
	{{25, 30}, {24, 30}, {25, 31}, {24, 31}, {25, 32}, {24, 32}},
	{{27, 30}, {26, 30}, {27, 31}, {26, 31}, {27, 32}, {26, 32}},
	{{28, 1}, {29, 2}, {28, 2}, {28, 3}, {29, 4}, {28, 4}},
	{{28, 5}, {29, 6}, {28, 6}, {28, 7}, {29, 8}, {28, 8}},
	{{28, 9}, {29, 10}, {28, 10}, {28, 11}, {29, 12}, {28, 12}},
	{{28, 13}, {29, 14}, {28, 14}, {28, 15}, {29, 16}, {28, 16}},
	{{28, 17}, {29, 18}, {28, 18}, {28, 19}, {29, 20}, {28, 20}},
	{{28, 21}, {29, 22}, {28, 22}, {28, 23}, {29, 24}, {28, 24}},
	{{28, 25}, {29, 26}, {28, 26}, {28, 27}, {29, 28}, {28, 28}},
	{{28, 29}, {29, 30}, {28, 30}, {28, 31}, {29, 32}, {28, 32}},
};

} // namespace

bool CMaxiCodeBodyRecognizer::IsExcludedModulePosition(int row, int column)
{
	if (row % 2 == 1 && column == MaxiCodeColumns - 1) {
		return true;
	}
	return row >= 11 && row <= 21 && column >= FinderZone[row - 11][0] && column <= FinderZone[row - 11][1];
}

void CMaxiCodeBodyRecognizer::GetModulePosition(int word, int bit, int& row, int& column)
{
	if (word < 0 || word >= CodeWordCount || bit < 0 || bit >= 6) {
		bodyError(L"code word bit outside the symbol", word);
	}
	column = Placement[word][bit][0];
	row = Placement[word][bit][1];
}

CMaxiCodeBodyRecognizer::CMaxiCodeBodyRecognizer(const CRLEImageHolder& prepared)
	: image(prepared), modules(static_cast<size_t>(MaxiCodeRows * MaxiCodeColumns))
{
	if (image.IsNull()) {
		bodyError(L"no image to read a MaxiCode symbol from");
	}
	const int lines = (image->LineCount + 100) / 200;
	const int columns = (image->Width + 150) / 300;
	Barcode2D::AddMargins(image, lines, lines, columns, columns);
}

ZObj::rational CMaxiCodeModule::GetBlackFraction() const
{
	if (PixelCount <= 0 || BlackCount < 0 || BlackCount > PixelCount) {
		bodyError(L"MaxiCode module without pixels or with more black than pixels", PixelCount);
	}
	return ZObj::rational(BlackCount, PixelCount).Reduced();
}

bool CMaxiCodeBodyRecognizer::Recognize()
{
	BuildModuleGrid();
	CountBlackPixels();
	if (!BinarizeModules() || !CheckOrientationModules()) {
		return false;
	}
	ReadCodeWords();
	return true;
}

void CMaxiCodeBodyRecognizer::BuildModuleGrid()
{
	const int64 width = image->Width;
	const int64 height = image->LineCount;
	rowTop.assign(MaxiCodeRows, 0);
	rowBottom.assign(MaxiCodeRows, 0);
	for (int r = 0; r < MaxiCodeRows; r++) {
		// Rows overlap by their point zones: row r spans the units 3r to 3r + 4 of a hundred.
		const int t0 = roundFraction(3 * r * height, 100);
		const int t1 = roundFraction((3 * r + 1) * height, 100);
		const int t2 = roundFraction((3 * r + 3) * height, 100);
		const int t3 = roundFraction((3 * r + 4) * height, 100);
		if (!(t0 < t3 && t3 <= height)) {
			bodyError(L"MaxiCode row outside the image", r);
		}
		rowTop[static_cast<size_t>(r)] = t0;
		rowBottom[static_cast<size_t>(r)] = t3;
		const int odd = r % 2;
		for (int c = 0; c < MaxiCodeColumns - odd; c++) {
			// Odd rows are shifted by half a module pitch.
			const int left = roundFraction((2 * c + odd) * width, 60);
			const int right = roundFraction((2 * c + 2 + odd) * width, 60);
			if (!(left < right && right <= width)) {
				bodyError(L"MaxiCode column outside the image", c);
			}
			CMaxiCodeModule& m = Module(r, c);
			m.Left = left;
			m.Top = t0;
			m.Right = right;
			m.Bottom = t3;
			m.LeftBounds.assign(static_cast<size_t>(t3 - t0), left);
			m.RightBounds.assign(static_cast<size_t>(t3 - t0), right);
			// The slanted edges reach the middle (left + right) / 2 at the points.
			const bool inherits = r > 0 && (odd == 1 || (c >= 1 && c <= 28));
			for (int y = t0; y < t1; y++) {
				const size_t i = static_cast<size_t>(y - t0);
				if (inherits) {
					const CMaxiCodeModule& upperLeft = Module(r - 1, odd == 1 ? c : c - 1);
					const CMaxiCodeModule& upperRight = Module(r - 1, odd == 1 ? c + 1 : c);
					m.LeftBounds[i] = upperLeft.RightBounds[static_cast<size_t>(y - upperLeft.Top)];
					m.RightBounds[i] = upperRight.LeftBounds[static_cast<size_t>(y - upperRight.Top)];
				} else {
					const int64 den = 4 * static_cast<int64>(t1 - t0);
					const int64 spread = static_cast<int64>(right - left) * (2 * (y - t0) + 1);
					m.LeftBounds[i] = roundFraction(2 * static_cast<int64>(left + right) * (t1 - t0) - spread, den);
					m.RightBounds[i] = roundFraction(2 * static_cast<int64>(left + right) * (t1 - t0) + spread, den);
				}
			}
			for (int y = t2; y < t3; y++) {
				const size_t i = static_cast<size_t>(y - t0);
				const int64 den = 4 * static_cast<int64>(t3 - t2);
				const int64 spread = static_cast<int64>(right - left) * (2 * (t3 - y) - 1);
				m.LeftBounds[i] = roundFraction(2 * static_cast<int64>(left + right) * (t3 - t2) - spread, den);
				m.RightBounds[i] = roundFraction(2 * static_cast<int64>(left + right) * (t3 - t2) + spread, den);
			}
			m.PixelCount = 0;
			for (size_t i = 0; i < m.LeftBounds.size(); i++) {
				// Shared edges may round a pixel past the module's own columns; they stay inside it.
				m.LeftBounds[i] = std::min(std::max(m.LeftBounds[i], left), right);
				m.RightBounds[i] = std::min(std::max(m.RightBounds[i], m.LeftBounds[i]), right);
				m.PixelCount += m.RightBounds[i] - m.LeftBounds[i];
			}
		}
	}
}

void CMaxiCodeBodyRecognizer::CountBlackPixels()
{
	std::vector<const TRunWord*> lines(static_cast<size_t>(image->LineCount));
	const TRunWord* word = image->Runs();
	for (int y = 0; y < image->LineCount; y++) {
		lines[static_cast<size_t>(y)] = word;
		while (*word++ != RleLineEnd) {
		}
	}
	for (int r = 0; r < MaxiCodeRows; r++) {
		const int columns = MaxiCodeColumns - r % 2;
		for (int y = rowTop[static_cast<size_t>(r)]; y < rowBottom[static_cast<size_t>(r)]; y++) {
			const TRunWord* run = lines[static_cast<size_t>(y)];
			// Modules of a row lie left to right without overlapping, so the runs are walked once.
			for (int c = 0; c < columns; c++) {
				CMaxiCodeModule& m = Module(r, c);
				const size_t i = static_cast<size_t>(y - m.Top);
				const int from = m.LeftBounds[i];
				const int to = m.RightBounds[i];
				while (*run != RleLineEnd && RunEnd(*run) <= from) {
					run++;
				}
				for (const TRunWord* w = run; *w != RleLineEnd && RunStart(*w) < to; w++) {
					m.BlackCount += std::min(RunEnd(*w), to) - std::max(RunStart(*w), from);
				}
			}
		}
	}
}

bool CMaxiCodeBodyRecognizer::BinarizeModules()
{
	std::vector<double> fraction(modules.size(), 0.0);
	double sum = 0;
	int count = 0;
	for (int r = 0; r < MaxiCodeRows; r++) {
		for (int c = 0; c < MaxiCodeColumns; c++) {
			if (IsExcludedModulePosition(r, c)) {
				continue;
			}
			const CMaxiCodeModule& m = Module(r, c);
			const double f = m.GetBlackFraction().ToDouble();
			fraction[static_cast<size_t>(r * MaxiCodeColumns + c)] = f;
			sum += f;
			count++;
		}
	}
	if (count != DataPositionCount) {
		bodyError(L"MaxiCode data positions miscounted", count);
	}
	const double mean = sum / count;
	dark.assign(modules.size(), 0);
	if (mean < MinMeanDarkness) {
		return false;
	}
	for (int r = 0; r < MaxiCodeRows; r++) {
		for (int c = 0; c < MaxiCodeColumns; c++) {
			const size_t i = static_cast<size_t>(r * MaxiCodeColumns + c);
			dark[i] = !IsExcludedModulePosition(r, c) && fraction[i] >= mean ? 1 : 0;
			modules[i].Dark = dark[i] != 0;
		}
	}
	return true;
}

bool CMaxiCodeBodyRecognizer::CheckOrientationModules() const
{
	for (const auto& o : OrientationModules) {
		if (dark[static_cast<size_t>(o.Row * MaxiCodeColumns + o.Column)] != o.Dark) {
			return false;
		}
	}
	return true;
}

void CMaxiCodeBodyRecognizer::ReadCodeWords()
{
	codeWords.assign(CodeWordCount, 0);
	for (int k = 0; k < CodeWordCount; k++) {
		int value = 0;
		for (int b = 0; b < 6; b++) {
			value = value * 2 + dark[static_cast<size_t>(Placement[k][b][1] * MaxiCodeColumns + Placement[k][b][0])];
		}
		codeWords[static_cast<size_t>(k)] = value;
	}
}

} // namespace Barcodes_PAVO4
