#include "RleImageBinarizator.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Barcodes_PAVO4 {

namespace {

[[noreturn]] void binarizatorError(const wchar_t* what, int value)
{
	ZObj::GenerateInternalError(0, what, L"Barcode/Common/RleImageBinarizator", __FILE__, __LINE__, value);
}

// Half away from zero.
int rounded(double value)
{
	return static_cast<int>(value >= 0 ? value + 0.5 : value - 0.5);
}

std::vector<std::pair<int, int>> runsOf(const TRunWord* line)
{
	std::vector<std::pair<int, int>> runs;
	for (; *line != RleLineEnd; line++) {
		runs.emplace_back(RunStart(*line), RunEnd(*line));
	}
	return runs;
}

// The mean of the table's decided entries of grid line j over the lines [from, to); `count` of them.
double meanEdge(const ZObj::CFastArray<int, 1000>& table, int n, int from, int to, int j, int& count)
{
	double sum = 0;
	count = 0;
	for (int i = from; i < to; i++) {
		const int v = table[(n + 1) * i + j];
		if (v != -1) {
			sum += v;
			count++;
		}
	}
	return count > 0 ? sum / count : 0;
}

} // namespace

void CModuleCell::SetRect(const CRect& rect)
{
	Rect = rect;
	HorizontalMargin = rect.Width() > 2 ? 1 : 0;
	VerticalMargin = rect.Height() > 2 ? 1 : 0;
	BlackCount = 0;
}

void CModuleCell::AddSegment(const CHorizontalOrVerticalSegment& segment)
{
	if (Rect.IsEmpty() || segment.GetOrientation() == CHorizontalOrVerticalSegment::O_Vertical) {
		binarizatorError(L"segment into an empty cell or a vertical segment", segment.x1);
	}
	const int y = segment.y1;
	if (y < Rect.top + VerticalMargin || y > Rect.bottom - VerticalMargin - 1) {
		return;
	}
	const int from = std::max(std::min(segment.x1, segment.x2), Rect.left + HorizontalMargin);
	const int to = std::min(std::max(segment.x1, segment.x2), Rect.right - HorizontalMargin - 1);
	BlackCount += std::max(0, to - from + 1);
}

bool CModuleCell::IsBlack() const
{
	const int area = (Rect.Width() - 2 * HorizontalMargin) * (Rect.Height() - 2 * VerticalMargin);
	return 2 * BlackCount >= area;
}

CRLEImageBinarizator::CRLEImageBinarizator(const CRLEImageHolder& image_)
	: image(image_), transposed(CRLEImageData::Transpose(*image_)), columns(0), rows(0)
{}

bool CRLEImageBinarizator::Binarize(const CRect& rect, int columns_, int rows_)
{
	columns = columns_;
	rows = rows_;
	cells.clear();
	// The rectangle inside the image and a grid of at least one pixel per cell.
	if (rect.left < 0 || rect.top < 0 || rect.right > image->Width || rect.bottom > image->LineCount ||
		rect.left >= rect.right || rect.top >= rect.bottom || columns <= 0 || rows <= 0) {
		return false;
	}
	const double w = static_cast<double>(rect.Width()) / columns;
	const double h = static_cast<double>(rect.Height()) / rows;
	if (w < 1 || h < 1) {
		return false;
	}
	// Edges between columns, then between rows (on the transposed image).
	cells.assign(static_cast<size_t>(columns) * rows, CModuleCell());
	FindGridEdges(*image, rect, horizontalEdges, columns);
	FindGridEdges(*transposed, CRect(rect.top, rect.left, rect.bottom, rect.right), verticalEdges, rows);
	// Each cell's rectangle: the measured edges where enough lines found them and they are about a
	// module apart, else the nominal ones.
	const int enoughLines = rounded(w / 2);
	const int enoughColumns = rounded(h / 2);
	for (int c = 0; c < columns * rows; c++) {
		const int column = c % columns;
		const int row = c / columns;
		const int lineFrom = rounded(row * h);
		const int lineTo = rounded((row + 1) * h);
		const int columnFrom = rounded(column * w);
		const int columnTo = rounded((column + 1) * w);
		int left = rect.left + columnFrom;
		int right = rect.left + columnTo;
		int top = rect.top + lineFrom;
		int bottom = rect.top + lineTo;
		int count = 0;
		const double measuredLeft = meanEdge(horizontalEdges, columns, lineFrom, lineTo, column, count);
		const int l = count > enoughLines ? rounded(measuredLeft) : left;
		const double measuredRight = meanEdge(horizontalEdges, columns, lineFrom, lineTo, column + 1, count);
		const int r = count > enoughLines ? rounded(measuredRight) : right;
		const double measuredTop = meanEdge(verticalEdges, rows, columnFrom, columnTo, row, count);
		const int t = count > enoughColumns ? rounded(measuredTop) : top;
		const double measuredBottom = meanEdge(verticalEdges, rows, columnFrom, columnTo, row + 1, count);
		const int b = count > enoughColumns ? rounded(measuredBottom) : bottom;
		const double slackW = std::max(0.5, w / 2);
		const double slackH = std::max(0.5, h / 2);
		if (r - l >= rounded(w - slackW) && r - l <= rounded(w + slackW)) {
			left = l;
			right = r;
		}
		if (b - t >= rounded(h - slackH) && b - t <= rounded(h + slackH)) {
			top = t;
			bottom = b;
		}
		const CRect cellRect(left, top, right, bottom);
		if (cellRect.IsEmpty()) {
			binarizatorError(L"empty cell", c);
		}
		cells[c].SetRect(cellRect);
	}
	// Every run offered to the cells around it.
	const TRunWord* line = image->Line(rect.top);
	const TRunWord* end = image->Runs() + image->RunWords;
	for (int y = rect.top; y < rect.bottom; y++) {
		const int i = y - rect.top;
		const int row = std::min(static_cast<int>(std::floor((i + 0.5) / h)), rows - 1);
		for (const std::pair<int, int>& run : runsOf(line)) {
			if (run.second <= rect.left || run.first >= rect.right) {
				continue;
			}
			const CHorizontalOrVerticalSegment segment(CPoint(run.first, y), CPoint(run.second - 1, y));
			const int c1 = static_cast<int>(std::floor((run.first - rect.left) / w));
			const int c2 = static_cast<int>(std::floor((run.second - rect.left - 1) / w));
			for (int r = std::max(0, row - 1); r <= std::min(row + 1, rows - 1); r++) {
				for (int c = std::max(0, c1 - 1); c <= std::min(c2 + 1, columns - 1); c++) {
					cells[static_cast<size_t>(r) * columns + c].AddSegment(segment);
				}
			}
		}
		line = SkipRleLines(line, end, 1);
	}
	return true;
}

void CRLEImageBinarizator::FindGridEdges(const CRLEImageData& image, const CRect& rect,
										 ZObj::CFastArray<int, 1000>& table, int n)
{
	// The nominal cell width e; edges are searched from half a cell to one and a half cells on.
	const int L = rect.left;
	const int R = rect.right;
	const double e = static_cast<double>(R - L) / n;
	const int f = rounded(1.5 * e);
	const int g = rounded(0.5 * e);
	table.DeleteAll();
	const TRunWord* line = image.Line(rect.top);
	const TRunWord* end = image.Runs() + image.RunWords;
	// Every line, grid line by grid line.
	for (int y = rect.top; y < rect.bottom; y++) {
		const std::vector<std::pair<int, int>> runs = runsOf(line);
		line = SkipRleLines(line, end, 1);
		int prev = rounded(L - e);
		for (int j = 0; j <= n; j++) {
			const int x = rounded(L + j * e);
			// The last run starting at or before x, and the first run ending after it.
			const std::pair<int, int>* before = nullptr;
			const std::pair<int, int>* after = nullptr;
			for (const std::pair<int, int>& run : runs) {
				if (run.first <= x) {
					before = &run;
				}
				if (after == nullptr && run.second > x) {
					after = &run;
				}
			}
			int candidate = L;
			if (before != nullptr && e < 2 * (before->second - before->first)) {
				candidate = before->second <= x ? before->second : before->first;
			}
			const int k1 = rounded((x - candidate) / e);
			int left = candidate + rounded(k1 * e);
			if (left > x) {
				left = L;
			}
			candidate = R;
			if (after != nullptr && e < 2 * (after->second - after->first)) {
				candidate = x <= after->first ? after->first : after->second;
			}
			const int k2 = rounded((candidate - x) / e);
			int right = candidate - rounded(k2 * e);
			if (right < x) {
				right = R;
			}
			const bool leftBad = k1 != 0 || left - prev < g;
			const bool rightGood = k2 == 0 && right - prev <= f;
			const double devL = std::fabs(e - (left - prev));
			const double devR = std::fabs(e - (right - prev));
			int taken = -1;
			if (x - left < e && !(leftBad && rightGood) && (devL < devR || (!leftBad && !rightGood))) {
				taken = left;
			} else if (right - x < e && (leftBad || rightGood) && (devR < devL || (leftBad && rightGood))) {
				taken = right;
			} else if (left == right) {
				taken = x;
			}
			table.Add(taken);
			prev = taken == -1 ? x : taken;
		}
	}
}

void CModuleGridWriter::SetCell(int x, int y, const CModuleCell& cell)
{
	x += OffsetX;
	y += OffsetY;
	if (Transposed) {
		std::swap(x, y);
	}
	const int width = Transposed ? rect.Height() : rect.Width();
	const long long index = x + static_cast<long long>(y) * width;
	if (x < 0 || y < 0 || index >= static_cast<long long>(matrix.size())) {
		binarizatorError(L"cell outside the matrix", x);
	}
	matrix[static_cast<size_t>(index)] = cell;
}

} // namespace Barcodes_PAVO4
