#include "BitonalSkewFinders.h"

#include <Image/ImageColor.h>
#include <Image/ImageTransformer.h>
#include <Image/Libraries/Toolset/RLEStrokesFilter.h>
#include <Image/TransformParams.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Image {

using ZObj::CPtr;
using ZObj::CRect;
using ZObj::rational;

namespace {

const char* const SquareSource = "Image/Services/Core/src/BlackSquareSkewAngleFinder";
const char* const SeparatorSource = "Image/Services/Core/src/SeparatorsSkewAngleFinder";
// Ratios of two pairs or two directions agree within this.
const rational RatioAgreement(1, 100);
const double MaxSeparatorAngle = 10.0;
const double MaxSeparatorSpread = 0.5;

int resolutionOf(const IImage* image, const char* source)
{
	const CPtr<IImageInfo> info = image->GetImageInfo();
	if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
		ZObj::GenerateInternalError(0, L"horizontal and vertical resolutions differ", L"", source, __LINE__, 0);
	}
	return info->GetHorizontalResolution();
}

void checkBitonal(const IImage* image, const char* source)
{
	if (image == nullptr || image->GetColorType() != CT_BW) {
		ZObj::GenerateInternalError(0, L"a bitonal page is needed", L"", source, __LINE__, 0);
	}
}

int roundAway(double value)
{
	return static_cast<int>(value < 0 ? value - 0.5 : value + 0.5);
}

rational mean(const rational& a, const rational& b)
{
	return (a + b) / rational(2);
}

bool agree(const rational& a, const rational& b)
{
	rational d = a - b;
	if (d < rational(0)) {
		d = -d;
	}
	return !(RatioAgreement < d);
}

} // namespace

CBlackSquareSkewAngleFinder::CBlackSquareSkewAngleFinder(const IImage* page, int mask) : directions(mask)
{
	checkBitonal(page, SquareSource);
	resolutionOf(page, SquareSource);
	const CPtr<IMorphologicalFilteringParams> params =
		ZObj::CreateObject<IMorphologicalFilteringParams>("Image.MorphologicalFilteringParams");
	params->SetSize(2);
	params->SetOperation(2);
	params->SetDirection(3);
	image = TransformImageByName("Image.MorphologicalFilter", page, params, nullptr);
	if ((directions & (Rows | Columns)) == 0) {
		ZObj::GenerateInternalError(0, L"no direction of squares to search", L"", SquareSource, __LINE__, 0);
	}
	const int r = resolutionOf(image, SquareSource);
	minimalSide = r == 0 ? 10 : std::max(10, (r + 4) / 8);
}

bool CBlackSquareSkewAngleFinder::IsBlackSquare(const CConnectedArea& area) const
{
	const ZObj::int64 w = area.right - area.left;
	const ZObj::int64 h = area.bottom - area.top;
	const ZObj::int64 n = area.PixelCount;
	const ZObj::int64 r = area.StrokeCount;
	const ZObj::int64 t = n - area.VerticalContactCount;
	return w >= minimalSide && h >= minimalSide && 10 * n >= 7 * w * h && 2 * h <= 3 * w && 2 * w <= 3 * h &&
		   r <= 2 * h && t <= 2 * w && 2 * r <= 3 * t && 2 * t <= 3 * r;
}

void CBlackSquareSkewAngleFinder::FindBlackSquares()
{
	CConnectedAreasRoot root;
	ZObj::CArray<TStrokeArea> table;
	BuildConnectedAreas(image, root, table);
	for (CConnectedArea* area = root.GetFirstChild(); area != nullptr; area = area->Next()) {
		if (IsBlackSquare(*area)) {
			squares.push_back(CRect(area->left, area->top, area->right, area->bottom));
		}
	}
}

bool CBlackSquareSkewAngleFinder::TestPair(const CRect& p, const CRect& q, bool rows, rational& ratio, bool& passed)
{
	passed = false;
	const int wp = p.right - p.left, wq = q.right - q.left;
	const int hp = p.bottom - p.top, hq = q.bottom - q.top;
	if (std::abs(wp - wq) > std::max(wp, wq) / 3 || std::abs(hp - hq) > std::max(hp, hq) / 3) {
		return false;
	}
	// L/U: the square first along the direction; M/D: the other.
	const bool pFirst = rows ? p.right < q.left : p.bottom < q.top;
	const CRect& a = pFirst ? p : q;
	const CRect& b = pFirst ? q : p;
	const int gap = rows ? b.left - a.right : b.top - a.bottom;
	const int side = rows ? std::max(a.right - a.left, b.right - b.left) : std::max(a.bottom - a.top, b.bottom - b.top);
	if (gap <= 5 * side) {
		return false;
	}
	const ZObj::int64 dx = (b.left + b.right) / 2 - (a.left + a.right) / 2;
	const ZObj::int64 dy = (b.top + b.bottom) / 2 - (a.top + a.bottom) / 2;
	const ZObj::int64 along = rows ? dx : dy;
	const ZObj::int64 across = rows ? dy : dx;
	if (along <= 0) {
		ZObj::GenerateInternalError(0, L"second square not beyond the first", L"", SquareSource, __LINE__, 0);
	}
	ratio = rows ? rational(across, along) : rational(-across, along);
	passed = along >= 5 * std::abs(across);
	return true;
}

int CBlackSquareSkewAngleFinder::estimateDirection(bool rows, rational& ratio) const
{
	ratio = rational(0);
	std::vector<CRect> sorted = squares;
	std::stable_sort(sorted.begin(), sorted.end(), [rows](const CRect& a, const CRect& b) {
		return rows ? (a.top + a.bottom) / 2 < (b.top + b.bottom) / 2 : (a.left + a.right) / 2 < (b.left + b.right) / 2;
	});
	const std::size_t n = sorted.size();
	rational qa, qb;
	bool passA = false, passB = false;
	TestPair(sorted[0], sorted[1], rows, qa, passA);
	if (!(n == 2 || (n == 3 && passA))) {
		TestPair(sorted[n - 2], sorted[n - 1], rows, qb, passB);
	}
	int support = 0;
	if (passA && passB) {
		if (agree(qa, qb)) {
			ratio = mean(qa, qb);
			support = 2;
		}
	} else if (passA || passB) {
		ratio = passA ? qa : qb;
		support = 1;
	}
	// Slopes are kept to four decimals.
	if (support > 0) {
		const ZObj::int64 t = static_cast<ZObj::int64>(std::floor(ratio.ToDouble() * 10000 + 0.5));
		ratio = rational(t, 10000);
	}
	return support;
}

void CBlackSquareSkewAngleFinder::EstimateSkewAngle()
{
	if (squares.size() < 2) {
		return;
	}
	rational qh, qv;
	const int sh = (directions & Rows) ? estimateDirection(true, qh) : 0;
	const int sv = (directions & Columns) ? estimateDirection(false, qv) : 0;
	rational q;
	if (sh == sv) {
		if (agree(qh, qv)) {
			q = mean(qh, qv);
			support = sh;
		}
	} else {
		q = sh > sv ? qh : qv;
		support = std::max(sh, sv);
	}
	if (support == 0) {
		q = rational(0);
	}
	angle = std::atan(q.ToDouble()) * 180 / M_PI;
}

void CBlackSquareSkewAngleFinder::FindSkewAngle()
{
	squares.clear();
	angle = 0;
	support = 0;
	FindBlackSquares();
	EstimateSkewAngle();
}

int CBlackSquareSkewAngleFinder::GetSkewAngle(double& result) const
{
	result = angle;
	return support;
}

void CBlackSquareSkewAngleFinder::GetSquares(ZObj::CArray<CRect>& out) const
{
	out.DeleteAll();
	for (const CRect& square : squares) {
		out.Add(square);
	}
}

CSeparatorsSkewAngleFinder::CSeparatorsSkewAngleFinder(const IImage* page, int passes) : flags(passes)
{
	checkBitonal(page, SeparatorSource);
	image = const_cast<IImage*>(page);
	if ((flags & (Horizontal | Vertical)) == 0) {
		ZObj::GenerateInternalError(0, L"no separator direction to search", L"", SeparatorSource, __LINE__, 0);
	}
	int dpi = resolutionOf(page, SeparatorSource);
	if (dpi == 0) {
		dpi = 100;
	}
	strokeLength = std::max(1, roundAway(0.1 * dpi));
	minimumLength = std::max(1, roundAway(1.6 * dpi));
	maximumThickness = std::max(1, roundAway(0.2 * dpi));
	margin = std::max(1, roundAway(0.2 * dpi));
}

bool CSeparatorsSkewAngleFinder::FitLine(const CSeparatorArea& area, double& angle, double& thickness)
{
	const double n = area.Pixels;
	if (n <= 0) {
		return false;
	}
	const double mx = area.SumX / n;
	const double vx = area.SumXX / n - mx * mx;
	if (vx <= 0) {
		return false;
	}
	const double my = area.SumY / n;
	const double cxy = area.SumXY / n - mx * my;
	const double raw = cxy / vx * 10000;
	const double slope = (raw < 0 ? std::ceil(raw - 0.5) : std::floor(raw + 0.5)) / 10000;
	angle = std::atan(slope) * 180 / M_PI;
	if (std::fabs(angle) > MaxSeparatorAngle) {
		return false;
	}
	const double residual = area.SumYY / n - my * my - cxy * cxy / vx;
	const double c = std::cos(std::atan(slope));
	thickness = std::sqrt(12 * c * c * std::max(0.0, residual) + 1);
	const double w = area.Rect.right - area.Rect.left;
	const double h = area.Rect.bottom - area.Rect.top;
	return n / (std::sqrt(w * w + h * h) * thickness) >= 0.4;
}

int CSeparatorsSkewAngleFinder::Estimate(const std::vector<double>& angles, bool halfPage, double& result)
{
	if (angles.size() < 2) {
		return 0;
	}
	double sum = 0, squares = 0;
	for (const double a : angles) {
		sum += a;
		squares += a * a;
	}
	const double m = sum / static_cast<double>(angles.size());
	const double deviation = std::sqrt(std::max(0.0, squares / static_cast<double>(angles.size()) - m * m));
	if (std::fabs(m) > MaxSeparatorAngle || deviation > MaxSeparatorSpread) {
		return 0;
	}
	result = m;
	return halfPage ? 2 : 1;
}

int CSeparatorsSkewAngleFinder::runPass(const CPtr<IImage>& page, double& passAngle) const
{
	const CPtr<IImage> strokes = FilterRleStrokes(page, 0, strokeLength, nullptr);
	const CPtr<IImage> lines = FilterRleStrokes(strokes, 1, 3, nullptr);
	const CPtr<IImageInfo> info = lines->GetImageInfo();
	const int width = info->GetWidth();
	const int height = info->GetHeight();
	CConnectedAreasRoot root;
	ZObj::CArray<TStrokeArea> table;
	BuildConnectedAreas(lines, root, table);
	// Moments per area, in the order the areas were made.
	std::vector<CSeparatorArea> areas;
	std::unordered_map<const CConnectedArea*, std::size_t> index;
	for (CConnectedArea* area = root.GetFirstChild(); area != nullptr; area = area->Next()) {
		index.emplace(area, areas.size());
		areas.emplace_back();
		areas.back().Rect = CRect(area->left, area->top, area->right, area->bottom);
	}
	int y = 0;
	for (const TStrokeArea& entry : table) {
		if (entry.IsTerminator()) {
			y++;
			continue;
		}
		CSeparatorArea& a = areas[index.at(entry.Area)];
		const double length = entry.End - entry.Start;
		const double xc = (entry.Start + entry.End - 1) / 2.0;
		// The sum of i^2 over the run's columns.
		const auto squares = [](double k) { return k * (k + 1) * (2 * k + 1) / 6; };
		a.Pixels += entry.End - entry.Start;
		a.SumX += length * xc;
		a.SumY += length * y;
		a.SumXX += squares(entry.End - 1) - (entry.Start > 0 ? squares(entry.Start - 1) : 0);
		a.SumXY += length * xc * y;
		a.SumYY += length * y * static_cast<double>(y);
	}
	std::vector<double> angles;
	bool halfPage = false;
	for (const CSeparatorArea& a : areas) {
		const double w = a.Rect.right - a.Rect.left;
		const double h = a.Rect.bottom - a.Rect.top;
		const double diagonal = std::sqrt(w * w + h * h);
		if (a.Rect.top < margin || a.Rect.bottom > height - margin || diagonal < minimumLength) {
			continue;
		}
		double fitted = 0, thickness = 0;
		if (FitLine(a, fitted, thickness) && thickness <= maximumThickness) {
			angles.push_back(fitted);
			halfPage = halfPage || diagonal >= width / 2;
		}
	}
	return Estimate(angles, halfPage, passAngle);
}

void CSeparatorsSkewAngleFinder::FindSkew()
{
	double h = 0, v = 0;
	const int sh = (flags & Horizontal) ? runPass(image, h) : 0;
	int sv = 0;
	if (flags & Vertical) {
		const CImageColor black = CImageColor::Black();
		sv = runPass(RotateImage(image, rational(90, 1), &black, nullptr), v);
	}
	if (sh == sv) {
		if (std::fabs(h - v) <= MaxSeparatorSpread) {
			angle = (h + v) / 2;
			status = sh;
		} else {
			status = 0;
		}
	} else {
		status = std::max(sh, sv);
		angle = sh > sv ? h : v;
	}
}

int CSeparatorsSkewAngleFinder::GetResult(double& result) const
{
	result = angle;
	return status;
}

} // namespace Image
