#include "QRCodeFactory.h"

#include "MicroQRCode.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>

namespace Barcodes_PAVO4 {

namespace {

int roundAway(double value)
{
	return static_cast<int>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

void internalError(const wchar_t* text, int value, int line)
{
	ZObj::GenerateInternalError(0, text, L"", __FILE__, line, value);
}

bool isKnown(const CReferencePoint& point)
{
	return point.x != -1 && point.y != -1;
}

} // namespace

bool CQRCodeFactory::SampleRect(const CRect& rect, int columns, int rows, std::vector<unsigned char>& dark)
{
	if (binarizator == nullptr) {
		binarizator.reset(new CRLEImageBinarizator(image));
	}
	if (!binarizator->Binarize(rect, columns, rows)) {
		return false;
	}
	dark.resize(static_cast<size_t>(columns) * rows);
	for (int i = 0; i < columns * rows; i++) {
		dark[i] = binarizator->Cell(i % columns, i / columns).IsBlack() ? 1 : 0;
	}
	return true;
}

CQRCodeFactory::CQRCodeFactory(const CRLEImageHolder& image_, const CRect& symbolRect_,
							   const CQRCodeFinderPatterns& patterns_, bool micro_)
	: image(image_), patterns(patterns_), micro(micro_), detectorInput(image_), symbolRect(symbolRect_), N(-1)
{}

std::unique_ptr<CQRCode> CQRCodeFactory::CreateSymbol()
{
	if (!patterns.IsValid(micro)) {
		return nullptr;
	}
	const int v = DetermineVersion();
	if (v == -1) {
		return nullptr;
	}
	if ((micro && v >= MicroQRVersionCount) || (!micro && v < MicroQRVersionCount)) {
		return nullptr;
	}
	N = GetQRSymbolSize(v);
	return micro ? CreateMicroQRCode(v) : CreateQRCode(v);
}

int CQRCodeFactory::ReadVersionBlock(const CRect& rect, int columns, int rows, bool topRight, int& distance)
{
	std::vector<unsigned char> cells;
	if (!SampleRect(rect, columns, rows, cells)) {
		return -1;
	}
	int word = 0;
	for (int i = 0; i < 18; i++) {
		const int entry = topRight ? (i % 3) + 3 * (i / 3) : (i / 6) + 3 * (i % 6);
		if (cells[i]) {
			word |= 1 << entry;
		}
	}
	return DecodeVersionInformation(word, distance);
}

int CQRCodeFactory::DetermineVersion()
{
	if (micro) {
		double mx = 0;
		double my = 0;
		patterns[0].GetModuleSize(mx, my);
		if (mx <= 0 || my <= 0) {
			internalError(L"QR module size of 0", 0, __LINE__);
		}
		const int size =
			roundAway(0.5 * ((symbolRect.right - symbolRect.left) / mx + (symbolRect.bottom - symbolRect.top) / my));
		return GetQRVersionIndexBySize(size);
	}
	const CQRCodePattern& p0 = patterns[0];
	const CQRCodePattern& p1 = patterns[1];
	const CQRCodePattern& p2 = patterns[2];
	const double mx = ((p0.right - p0.left) + (p2.right - p2.left)) / 14.0;
	const double my = ((p0.bottom - p0.top) + (p1.bottom - p1.top)) / 14.0;
	const int spanX = p2.right - p0.left;
	const int spanY = p1.bottom - p0.top;
	if (mx <= 0 || spanX <= 0 || my <= 0 || spanY <= 0) {
		internalError(L"QR module size or span of 0", spanX, __LINE__);
	}
	const int size = roundAway(0.5 * (spanX / mx + spanY / my));
	const int v = GetQRVersionIndexBySize(size);
	if (v < 10) {
		return v;
	}
	double mx2 = 0;
	double my2 = 0;
	p2.GetModuleSize(mx2, my2);
	const int topLeft = p2.left - roundAway(4 * mx2);
	int dTop = 0;
	const int vTop = ReadVersionBlock(CRect(topLeft, p2.top, topLeft + roundAway(3 * mx2), p2.top + roundAway(6 * my2)),
									  3, 6, true, dTop);
	if (vTop != -1 && dTop <= 1) {
		return vTop;
	}
	double mx1 = 0;
	double my1 = 0;
	p1.GetModuleSize(mx1, my1);
	const int leftTop = p1.top - roundAway(4 * my1);
	int dLeft = 0;
	const int vLeft = ReadVersionBlock(
		CRect(p1.left, leftTop, p1.left + roundAway(6 * mx1), leftTop + roundAway(3 * my1)), 6, 3, false, dLeft);
	if (vLeft != -1 && dLeft <= 1) {
		return vLeft;
	}
	return vTop == vLeft ? vTop : -1;
}

std::unique_ptr<CQRCode> CQRCodeFactory::CreateMicroQRCode(int v)
{
	if (!micro || v >= MicroQRVersionCount) {
		internalError(L"not a Micro QR version", v, __LINE__);
	}
	std::vector<unsigned char> dark;
	if (!SampleRect(symbolRect, N, N, dark)) {
		return nullptr;
	}
	return std::unique_ptr<CQRCode>(new CMicroQRCode(v, dark));
}

int CQRCodeFactory::BuildReferenceGrid(int v, CReferenceGrid& grid) const
{
	CQRCodeAlignmentPatternsPositions positions;
	positions.SetVersion(v);
	const int n = positions.GetPositionsCount();
	const int S = n + 2;
	grid.assign(S, std::vector<CReferencePoint>(S));
	grid[0][0].moduleX = 0;
	grid[0][0].moduleY = 0;
	grid[0][0].x = patterns[0].left;
	grid[0][0].y = patterns[0].top;
	grid[0][S - 1].moduleX = N;
	grid[0][S - 1].moduleY = 0;
	grid[0][S - 1].x = patterns[2].right;
	grid[0][S - 1].y = patterns[2].top;
	grid[S - 1][0].moduleX = 0;
	grid[S - 1][0].moduleY = N;
	grid[S - 1][0].x = patterns[1].left;
	grid[S - 1][0].y = patterns[1].bottom;
	for (int r = 1; r <= n; r++) {
		for (int c = 1; c <= n; c++) {
			CReferencePoint& point = grid[r][c];
			point.moduleX = positions.GetPosition(c - 1);
			point.moduleY = positions.GetPosition(r - 1);
			const bool finder = (r == 1 && c == 1) || (r == 1 && c == n) || (r == n && c == 1);
			point.searched = !finder;
		}
	}
	FillMissingModulePoints(grid);
	return S;
}

void CQRCodeFactory::FillMissingModulePoints(CReferenceGrid& grid)
{
	const int S = static_cast<int>(grid.size());
	for (int r = 0; r < S; r++) {
		for (int c = 0; c < S; c++) {
			CReferencePoint& point = grid[r][c];
			if (point.moduleX == -1) {
				point.moduleX = grid[r == 0 ? 1 : r - 1][c].moduleX;
			}
			if (point.moduleY == -1) {
				point.moduleY = grid[r][c == 0 ? 1 : c - 1].moduleY;
			}
			if (point.moduleX == -1 || point.moduleY == -1) {
				internalError(L"QR reference point without module source", r * S + c, __LINE__);
			}
		}
	}
}

void CQRCodeFactory::FillMissingImagePoints(CReferenceGrid& grid)
{
	const int S = static_cast<int>(grid.size());
	for (int r = 0; r < S; r++) {
		for (int c = 0; c < S; c++) {
			CReferencePoint& point = grid[r][c];
			if (point.x == -1) {
				point.x = grid[r == 0 ? 1 : r - 1][c].x;
			}
			if (point.y == -1) {
				point.y = grid[r][c == 0 ? 1 : c - 1].y;
			}
			if (point.x == -1 || point.y == -1) {
				internalError(L"QR reference point without image source", r * S + c, __LINE__);
			}
		}
	}
}

void CQRCodeFactory::LocatePoint(const CReferencePoint& reference, CReferencePoint& target, double px, double py) const
{
	if (isKnown(target)) {
		return;
	}
	if (!isKnown(reference)) {
		internalError(L"QR reference point unknown", 0, __LINE__);
	}
	const int x = reference.x + roundAway(px * (target.moduleX - reference.moduleX));
	const int y = reference.y + roundAway(py * (target.moduleY - reference.moduleY));
	target.x = x;
	target.y = y;
	if (!target.searched) {
		return;
	}
	CRect window(x - roundAway(3 * px), y - roundAway(3 * py), x + roundAway(4 * px), y + roundAway(4 * py));
	window.left = std::max(window.left, 0);
	window.top = std::max(window.top, 0);
	window.right = std::min(window.right, image->Width);
	window.bottom = std::min(window.bottom, image->LineCount);
	if (window.left >= window.right || window.top >= window.bottom) {
		return;
	}
	std::vector<CQRCodePattern> found;
	if (CQRCodePatternsDetector::FindPatterns(detectorInput, window, QPK_Alignment, found) == 1) {
		const CPoint origin = found[0].GetModuleOrigin();
		target.x = origin.x;
		target.y = origin.y;
	}
}

void CQRCodeFactory::LocateInnerPoint(CReferenceGrid& grid, int row, int column) const
{
	const int S = static_cast<int>(grid.size());
	if (row < 1 || row > S - 2 || column < 1 || column > S - 2 || isKnown(grid[row][column])) {
		return;
	}
	const int neighbours[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
	const CReferencePoint* reference = nullptr;
	int rr = 0;
	int rc = 0;
	for (const auto& step : neighbours) {
		const CReferencePoint& point = grid[row + step[0]][column + step[1]];
		if (isKnown(point) && point.searched) {
			reference = &point;
			rr = row + step[0];
			rc = column + step[1];
			break;
		}
	}
	if (reference == nullptr) {
		internalError(L"QR inner point without reference", row * S + column, __LINE__);
	}
	const int diagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
	const CReferencePoint* second = nullptr;
	for (const auto& step : diagonals) {
		const int r = rr + step[0];
		const int c = rc + step[1];
		if (r >= 0 && r < S && c >= 0 && c < S && isKnown(grid[r][c])) {
			second = &grid[r][c];
			break;
		}
	}
	if (second == nullptr || second->moduleX == reference->moduleX || second->moduleY == reference->moduleY) {
		internalError(L"QR inner point without second point", row * S + column, __LINE__);
	}
	const double px = static_cast<double>(reference->x - second->x) / (reference->moduleX - second->moduleX);
	const double py = static_cast<double>(reference->y - second->y) / (reference->moduleY - second->moduleY);
	LocatePoint(*reference, grid[row][column], px, py);
}

void CQRCodeFactory::LocateReferencePoints(CReferenceGrid& grid) const
{
	const int S = static_cast<int>(grid.size());
	if (S < 4) {
		return;
	}
	double mx0 = 0, my0 = 0, mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;
	patterns[0].GetModuleSize(mx0, my0);
	patterns[1].GetModuleSize(mx1, my1);
	patterns[2].GetModuleSize(mx2, my2);
	grid[S - 2][1].x = patterns[1].right - roundAway(mx1);
	grid[S - 2][1].y = patterns[1].top;
	grid[1][S - 2].x = patterns[2].left;
	grid[1][S - 2].y = patterns[2].bottom - roundAway(my2);
	grid[1][1].x = patterns[0].right - roundAway(mx0);
	grid[1][1].y = patterns[0].bottom - roundAway(my0);
	const double u = static_cast<double>(symbolRect.right - symbolRect.left) / N;
	const double w = static_cast<double>(symbolRect.bottom - symbolRect.top) / N;
	LocatePoint(grid[0][0], grid[1][2], u, w);
	LocatePoint(grid[0][0], grid[2][1], u, w);
	if (S == 4) {
		LocatePoint(grid[0][0], grid[2][2], u, w);
	}
	for (int r = 1; r <= S - 2; r++) {
		for (int c = 1; c <= S - 2; c++) {
			LocateInnerPoint(grid, r, c);
			LocateInnerPoint(grid, r + 1, c);
		}
	}
}

std::unique_ptr<CQRCode> CQRCodeFactory::CreateQRCode(int v)
{
	if (micro || v < MicroQRVersionCount) {
		internalError(L"not a QR version", v, __LINE__);
	}
	CReferenceGrid grid;
	const int S = BuildReferenceGrid(v, grid);
	LocateReferencePoints(grid);
	FillMissingImagePoints(grid);
	std::vector<unsigned char> modules(static_cast<size_t>(N) * N, 0);
	std::vector<unsigned char> cells;
	for (int r = 0; r + 1 < S; r++) {
		for (int c = 0; c + 1 < S; c++) {
			const CReferencePoint& A = grid[r][c];
			const CReferencePoint& B = grid[r][c + 1];
			const CReferencePoint& C = grid[r + 1][c];
			const CReferencePoint& D = grid[r + 1][c + 1];
			const CRect rect((A.x + C.x) / 2, (A.y + B.y) / 2, (B.x + D.x) / 2, (C.y + D.y) / 2);
			const int columns = D.moduleX - A.moduleX;
			const int rows = D.moduleY - A.moduleY;
			if (!SampleRect(rect, columns, rows, cells)) {
				return nullptr;
			}
			for (int i = 0; i < columns * rows; i++) {
				const int x = A.moduleX + i % columns;
				const int y = A.moduleY + i / columns;
				modules[static_cast<size_t>(y) * N + x] = cells[i];
			}
		}
	}
	return std::unique_ptr<CQRCode>(new CQRCode(v, modules));
}

} // namespace Barcodes_PAVO4
