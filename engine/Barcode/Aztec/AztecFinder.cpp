// The bull's-eye search of the Aztec preparer and the measurement of its modules on the module grid.

#include "AztecImagePreparer.h"

#include <Barcode/Matrix/BarcodeUtils2D.h>
#include <Barcode/Matrix/MapOfHeights.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Barcodes_PAVO4 {

namespace {

// The central window spans 20/151 of the image on each side of its centre (the largest symbol, 151
// modules, has a 15-module core, so its core is always inside).
const int CentralWindowNumerator = 20, CentralWindowDenominator = 151;
// Rings checked beyond the centre module: the 5th passes only on a full symbol's 11-module ring.
const int LastRing = 5, CompactRingCount = 4;
// The retry cleanings take runs and gaps up to these shares (over 151) of the image's size.
const int CleaningShares[] = {1, 2, 4};
// Module radii of the bull's-eye around its centre module.
const int CompactRadius = 4, FullRadius = 6;
// A widening step may change the module size by at most this many pixels.
const int MaxModuleJump = 2;

ZObj::rational absolute(const ZObj::rational& r)
{
	return r < ZObj::rational(0) ? -r : r;
}

// Clamps the rectangle to the image's pixels (right and bottom at most the last column and line); true
// when nothing had to change.
bool clipRectToImage(CRect& rect, const CRLEImageData& image)
{
	const CRect original = rect;
	rect.left = std::max(rect.left, 0);
	rect.top = std::max(rect.top, 0);
	rect.right = std::min(rect.right, image.Width - 1);
	rect.bottom = std::min(rect.bottom, image.LineCount - 1);
	return rect.left == original.left && rect.top == original.top && rect.right == original.right &&
		   rect.bottom == original.bottom;
}

// A map of heights over the window; false when the window holds no pixels to map.
bool buildMap(CMapOfHeights& map, CRect window, const CRLEImageData& image)
{
	clipRectToImage(window, image);
	if (window.left >= window.right || window.top >= window.bottom) {
		return false;
	}
	map.Build(window);
	return map.MaximumX() >= 0;
}

int oddLevel(int height)
{
	return height % 2 != 0 ? height : height - 1;
}

} // namespace

int RoundRational(const ZObj::rational& value)
{
	return RoundHalfUp(value.Numerator(), value.Denominator());
}

CAztecFinderInfo CAztecFinderInfo::GetTransposed() const
{
	CAztecFinderInfo t;
	t.Region = Region.Transposed();
	t.FinderRect = CRect(FinderRect.top, FinderRect.left, FinderRect.bottom, FinderRect.right);
	t.BitHeight = BitWidth;
	t.BitWidth = BitHeight;
	t.IsFull = IsFull;
	return t;
}

CAztecRegion CAztecImagePreparer::FindCentralRegion(const CRLEImageHolder& image)
{
	const int w = image->Width, h = image->LineCount;
	const int cx = w / 2, cy = h / 2;
	const int ax = (CentralWindowNumerator * w + CentralWindowDenominator - 1) / CentralWindowDenominator;
	const int ay = (CentralWindowNumerator * h + CentralWindowDenominator - 1) / CentralWindowDenominator;
	const CRect window(cx - ax, cy - ay, std::max(cx + ax, cx - ax), std::max(cy + ay, cy - ay));
	CMapOfHeights map(image);
	if (!buildMap(map, window, *image)) {
		return CAztecRegion();
	}
	const int level = oddLevel(map.MaximumHeight());
	if (level < 1) {
		return CAztecRegion();
	}
	return CAztecRegion(map.GetPlateauRegion(level));
}

bool CAztecImagePreparer::CheckNextRing(const CMapOfHeights& map, const CRect& centre, int level, int ring,
										const CAztecRegion& previous, CAztecRegion& next)
{
	if (level < 1) {
		return false;
	}
	// The module size implied by ring k - 1 (2k - 1 modules) against the one implied by ring k (2k + 1).
	const ZObj::rational tolerance(centre.right - centre.left, 3);
	const CRect p = previous.GetBoundingRect();
	const ZObj::rational pw(p.right - p.left, 2 * ring - 1), ph(p.bottom - p.top, 2 * ring - 1);
	next = CAztecRegion(map.GetPlateauRegion(level));
	const CRect n = next.GetBoundingRect();
	const ZObj::rational nw(n.right - n.left, 2 * ring + 1), nh(n.bottom - n.top, 2 * ring + 1);
	return absolute(nw - pw) <= tolerance && absolute(nh - ph) <= tolerance;
}

bool CAztecImagePreparer::FindBullsEye(const CRLEImageHolder& image, CAztecFinderInfo& finder)
{
	const CAztecRegion centre = FindCentralRegion(image);
	if (centre.IsEmpty()) {
		return false;
	}
	const CRect b0 = centre.GetBoundingRect();
	const int w0 = b0.right - b0.left, h0 = b0.bottom - b0.top;
	const CRect window(b0.left - 7 * w0, b0.top - 7 * h0, std::max(b0.right + 7 * w0, b0.left - 7 * w0),
					   std::max(b0.bottom + 7 * h0, b0.top - 7 * h0));
	CMapOfHeights map(image);
	if (!buildMap(map, window, *image)) {
		return false;
	}
	const int q = oddLevel(map.MaximumHeight());
	// Rings around the centre module while their module size stays the centre's; a compact bull's-eye
	// ends after its fourth ring.
	finder.IsFull = true;
	CAztecRegion region = centre;
	for (int k = 1; k <= LastRing; k++) {
		CAztecRegion next;
		if (CheckNextRing(map, b0, q - k, k, region, next)) {
			region = next;
			continue;
		}
		if (k != CompactRingCount) {
			return false;
		}
		finder.IsFull = false;
		break;
	}
	// The last ring spans 11 or 7 modules; the bull's-eye one module more on each side.
	const int n = finder.IsFull ? 11 : 7;
	const CRect bp = region.GetBoundingRect();
	finder.BitHeight = ZObj::rational(bp.bottom - bp.top, n);
	finder.BitWidth = ZObj::rational(bp.right - bp.left, n);
	finder.Region = region;
	const int dw = RoundRational(finder.BitWidth), dh = RoundRational(finder.BitHeight);
	finder.FinderRect =
		CRect(bp.left - dw, bp.top - dh, std::max(bp.right + dw, bp.left - dw), std::max(bp.bottom + dh, bp.top - dh));
	return true;
}

void CAztecImagePreparer::CleanImage(CRLEImageHolder& copy, const ZObj::rational& lineThreshold,
									 const ZObj::rational& columnThreshold)
{
	const int r1 = std::max(RoundRational(lineThreshold), 0);
	CRLEImageData::RemoveThinRuns(copy, r1);
	CRLEImageData::CloseShortGaps(copy, r1);
	copy = CRLEImageData::Transpose(*copy);
	const int r2 = std::max(RoundRational(columnThreshold), 0);
	CRLEImageData::RemoveThinRuns(copy, r2);
	CRLEImageData::CloseShortGaps(copy, r2);
	copy = CRLEImageData::Transpose(*copy);
}

bool CAztecImagePreparer::FindFinder(const CRLEImageHolder& image, CAztecFinderInfo& finder)
{
	if (FindBullsEye(image, finder)) {
		return true;
	}
	// Specks and cracks break the rings: retry on copies without runs and gaps of growing size.
	const int w = image->Width, h = image->LineCount;
	for (int share : CleaningShares) {
		CRLEImageHolder copy = image;
		CleanImage(copy, ZObj::rational(share * w, 151), ZObj::rational(share * h, 151));
		if (!copy.IsNull() && copy->CountBlackPixels() > 0 && FindBullsEye(copy, finder)) {
			return true;
		}
	}
	const CRect b0 = FindCentralRegion(image).GetBoundingRect();
	const int bw = b0.right - b0.left, bh = b0.bottom - b0.top;
	const ZObj::rational thresholds[2][2] = {{ZObj::rational(bw / 2), ZObj::rational(bh / 2)},
											 {ZObj::rational(2 * bw / 3), ZObj::rational(2 * bh / 3)}};
	for (const auto& t : thresholds) {
		CRLEImageHolder copy = image;
		CleanImage(copy, t[0], t[1]);
		if (!copy.IsNull() && copy->CountBlackPixels() > 0 && FindBullsEye(copy, finder)) {
			return true;
		}
	}
	return false;
}

bool CAztecImagePreparer::FindFinderAnyPolarity(const CRLEImageHolder& image, CAztecFinderInfo& finder, bool& inverted)
{
	if (FindFinder(image, finder)) {
		inverted = false;
		return true;
	}
	CRLEImageHolder copy = image;
	InvertImage(copy, true);
	if (!copy.IsNull() && copy->Width > 0 && copy->LineCount > 0 && FindFinder(copy, finder)) {
		inverted = true;
		return true;
	}
	return false;
}

void CAztecImagePreparer::ComputeSkewFromRegion(const CAztecRegion& region, ZObj::rational& a, ZObj::rational& b)
{
	CornerQuad quad;
	if (!CConvexPointsFinder::FindCorners(quad, region.Stretches())) {
		return;
	}
	const CPoint& p0 = quad.Points[0];
	const CPoint& p1 = quad.Points[1];
	const CPoint& p2 = quad.Points[2];
	const CPoint& p3 = quad.Points[3];
	if (p2.x == p3.x || p1.x == p0.x || p3.y == p0.y || p2.y == p1.y) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"degenerate bull's-eye corners", 0);
	}
	// Mean drift of the left and right sides per line, of the top and bottom sides per column.
	a = (ZObj::rational(p3.x - p0.x, p3.y - p0.y) + ZObj::rational(p2.x - p1.x, p2.y - p1.y)) / ZObj::rational(2);
	b = (ZObj::rational(p1.y - p0.y, p1.x - p0.x) + ZObj::rational(p2.y - p3.y, p2.x - p3.x)) / ZObj::rational(2);
	const ZObj::rational negligible(1, 40);
	if (absolute(a) < negligible) {
		a = ZObj::rational(0);
	}
	if (absolute(b) < negligible) {
		b = ZObj::rational(0);
	}
	// The columns are sheared first, which changes the rows' slope.
	b = b / (ZObj::rational(1) - a * b);
}

bool CAztecImagePreparer::MeasureSkew(const CRLEImageHolder& image, ZObj::rational& a, ZObj::rational& b,
									  bool& inverted)
{
	CAztecFinderInfo info;
	if (!FindFinderAnyPolarity(image, info, inverted)) {
		return false;
	}
	a = ZObj::rational(0);
	b = ZObj::rational(0);
	ComputeSkewFromRegion(info.Region, a, b);
	return true;
}

bool CAztecImagePreparer::CollectFinderGridLines(const CRLEImageHolder& image, const CAztecFinderInfo& finder,
												 CAztecGridLines& rows, CAztecGridLines& columns)
{
	const int rw = RoundRational(finder.BitWidth), rh = RoundRational(finder.BitHeight);
	const CRect& f = finder.FinderRect;
	const int left = f.left - rw, top = f.top - rh;
	CRect search(left, top, std::max(f.right + rw, left), std::max(f.bottom + rh, top));
	if (!clipRectToImage(search, *image)) {
		return false;
	}
	CollectAztecGridLines(*image, search, finder.BitHeight, rows);
	const CRLEImageHolder transposed = CRLEImageData::Transpose(*image);
	CollectAztecGridLines(*transposed, CRect(search.top, search.left, search.bottom, search.right), finder.BitWidth,
						  columns);
	const int needed = finder.IsFull ? 14 : 10;
	return rows.Size() >= needed && columns.Size() >= needed;
}

namespace {

// Indexes of the largest line at or before v and of the smallest at or after it; false when one side
// has none.
bool bracket(const CAztecGridLines& lines, int v, int& lo, int& hi)
{
	lo = -1;
	hi = -1;
	for (int i = 0; i < lines.Size(); i++) {
		if (lines[i] <= v) {
			lo = i;
		}
		if (hi < 0 && lines[i] >= v) {
			hi = i;
		}
	}
	// Among equal positions the first index.
	while (lo > 0 && lines[lo - 1] == lines[lo]) {
		lo--;
	}
	return lo >= 0 && hi >= 0;
}

} // namespace

bool CAztecImagePreparer::MeasureFinderModules(const CRLEImageHolder& image, CAztecFinderInfo& finder)
{
	CAztecGridLines rows, columns;
	if (!CollectFinderGridLines(image, finder, rows, columns)) {
		return false;
	}
	const CRect& f = finder.FinderRect;
	const int cy = (f.top + f.bottom) / 2, cx = (f.left + f.right) / 2;
	int loY, hiY, loX, hiX;
	if (!bracket(rows, cy, loY, hiY) || !bracket(columns, cx, loX, hiX)) {
		return false;
	}
	ZObj::rational height(rows[hiY] - rows[loY]), width(columns[hiX] - columns[loX]);
	const int radius = finder.IsFull ? FullRadius : CompactRadius;
	CRect window;
	// Widen one module line at a time on every side; the module size must stay consistent.
	for (int k = 0; k < radius; k++) {
		if (loX - 1 - k < 0 || loY - 1 - k < 0 || hiX + 1 + k >= columns.Size() || hiY + 1 + k >= rows.Size()) {
			return false;
		}
		window = CRect(columns[loX - 1 - k], rows[loY - 1 - k], columns[hiX + 1 + k], rows[hiY + 1 + k]);
		const int n = 3 + 2 * k;
		const ZObj::rational newHeight(window.bottom - window.top, n), newWidth(window.right - window.left, n);
		if (absolute(newHeight - height) > ZObj::rational(MaxModuleJump) ||
			absolute(newWidth - width) > ZObj::rational(MaxModuleJump)) {
			return false;
		}
		height = newHeight;
		width = newWidth;
	}
	finder.FinderRect = window;
	finder.BitHeight = height;
	finder.BitWidth = width;
	return true;
}

} // namespace Barcodes_PAVO4
