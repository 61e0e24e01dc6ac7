#include "BarcodePDF417Extractor.h"

#include <ZREmbed/DA/PageObjects/PointsToPixels.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace DAEmbed_PAVO4 {

namespace {

// (p + q/2) / q for p > 0, (p - q/2) / q otherwise: halves away from zero.
int64_t RoundAway(int64_t p, int64_t q)
{
	return p > 0 ? (p + q / 2) / q : (p - q / 2) / q;
}

int32_t TallestComponent(const CBarcodeFragment& f)
{
	int32_t tallest = 0;
	for (const TRect16& r : f.ComponentRects) {
		tallest = std::max(tallest, r.Height());
	}
	return tallest;
}

// Component rectangles at least two thirds of the tallest, by left edge.
void TallComponents(const CBarcodeFragment& f, std::vector<TRect16>& out)
{
	if (!out.empty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: !out.empty()", 0);
	}
	const int32_t tall = 2 * TallestComponent(f) / 3;
	for (const TRect16& r : f.ComponentRects) {
		if (r.Height() >= tall) {
			out.push_back(r);
		}
	}
	std::stable_sort(out.begin(), out.end(), [](const TRect16& a, const TRect16& b) { return a.left < b.left; });
}

int64_t MeanRun(const CBarcodeFragment& f)
{
	return RoundAway(f.BlackPixels, std::max(f.RunCount, 1));
}

} // namespace

class CBarcodePDF417Extractor::CBarcodePDF417Builder : public CAbstractObjectBuilder<CBarcodeFragment> {
public:
	CBarcodePDF417Builder(const CBarcodePDF417Extractor& owner, bool tolerant)
		: owner(owner), gap(owner.gap()), tolerant(tolerant)
	{}

protected:
	void Prepare(CFragmentList& list) override { SortFragments(list, true); }
	bool CanGrow(CBarcodeFragment*) override { return true; }
	bool IsInForwardRange(const CBarcodeFragment* current, const CBarcodeFragment* next) override
	{
		return next->Rect.top <= current->Rect.bottom + 2 * gap;
	}
	bool IsInBackwardRange(const CBarcodeFragment* current, const CBarcodeFragment* previous) override
	{
		return current->Rect.top <= previous->Rect.bottom + 2 * gap;
	}
	bool TryMerge(CBarcodeFragment*& current, CBarcodeFragment* other) override
	{
		CBarcodeFragment& c = *current;
		CBarcodeFragment& x = *other;
		const bool contained =
			x.Rect.IsInside(c.Rect) && (c.Region.ContainsRect(x.Rect.ToRect()) || c.Region.ContainsRegion(x.Region));
		if (!contained && !owner.AreStackedRows(c, x) && !owner.AreSideBySide(c, x, tolerant)) {
			return false;
		}
		const bool currentFirst = c.Rect.top < x.Rect.top || (c.Rect.top == x.Rect.top && c.Rect.left < x.Rect.left);
		if (currentFirst) {
			c.Absorb(x);
			delete other;
		} else {
			x.Absorb(c);
			delete current;
			current = other;
		}
		return true;
	}

private:
	const CBarcodePDF417Extractor& owner;
	int32_t gap;
	bool tolerant;
};

CBarcodePDF417Extractor::CBarcodePDF417Extractor(const CBarcodePage& page, const TRect16& searchArea,
												 const CBarcodeRecognitionParams& request)
	: CBarcode2DExtractor(page, searchArea, request, true)
{}

int32_t CBarcodePDF417Extractor::gap() const
{
	return PointsToPixels(6, page.Resolution);
}

void CBarcodePDF417Extractor::RestrictRequest(CBarcodeRecognitionParams& copy, const CBarcodeFragment&,
											  bool vertical) const
{
	copy.TypeMask = BarcodePdf417Bit;
	copy.OrientationMask = vertical ? VerticalReading : HorizontalReading;
}

bool CBarcodePDF417Extractor::IsFirstRootFragment(const CImageObject& object) const
{
	const int32_t w = object.right - object.left, h = object.bottom - object.top;
	return 4 * w < h && h > minFragmentSide;
}

bool CBarcodePDF417Extractor::IsFirstRootSecondFragment(const CImageObject& object) const
{
	const int32_t w = object.right - object.left, h = object.bottom - object.top;
	return 4 * h < w && w > minFragmentSide;
}

bool CBarcodePDF417Extractor::IsSecondRootFragment(const CImageObject& object) const
{
	const TImageObjectKindWeight kind = GetImageObjectKind(object);
	if (2 * kind.Denominator >= 3 * kind.Numerator) {
		return true; // not a text word
	}
	if ((object.KindFlags & 0x8000) != 0) {
		return true;
	}
	if ((object.KindFlags & 0x40000000) != 0) {
		return false;
	}
	const int64_t area = static_cast<int64_t>(object.right - object.left) * (object.bottom - object.top);
	return 20 * static_cast<int64_t>(object.PixelCount) >= 9 * area;
}

bool CBarcodePDF417Extractor::IsCandidateFragment(const CBarcodeFragment& f) const
{
	const int64_t w = f.Width(), h = f.Height();
	const int32_t side = minFragmentSide;
	if (w < side || h < side) {
		return false;
	}
	const int64_t runs = f.RunCount;
	if (runs < 18 * h) {
		if (runs <= h) {
			return false;
		}
		if (f.ComponentRects.IsEmpty()) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: f.ComponentRects.IsEmpty()", 0);
		}
		if (runs < 20 * static_cast<int64_t>(TallestComponent(f))) {
			return false;
		}
	}
	if (f.TopEdgeCount < 3 * w / 5) {
		return false;
	}
	const int64_t area = f.RegionArea();
	if (area > 6 * static_cast<int64_t>(f.BlackPixels)) {
		return false;
	}
	const int64_t meanRun = runs == 0 ? 0 : RoundAway(f.BlackPixels, runs);
	if (meanRun > w / 8) {
		return false;
	}
	if (runs <= h) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: runs <= h", 0);
	}
	return RoundAway(area - f.BlackPixels, runs - h) <= w / 8;
}

bool CBarcodePDF417Extractor::AreStackedRows(const CBarcodeFragment& a, const CBarcodeFragment& b) const
{
	const int32_t g = gap();
	const bool aroundA = b.Rect.left >= a.Rect.left - g && b.Rect.right <= a.Rect.right + g;
	const bool aroundB = a.Rect.left >= b.Rect.left - g && a.Rect.right <= b.Rect.right + g;
	if (!aroundA && !aroundB) {
		return false;
	}
	const int32_t m = std::min(a.Width(), b.Width()), big = std::max(a.Width(), b.Width());
	if (m <= 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: m <= 0", 0);
	}
	if (big > 17 * m) {
		return false;
	}
	return CBarcodeFragment::IsNear(a, b, 0, std::max(g / 6, 1));
}

bool CBarcodePDF417Extractor::AreSideBySide(const CBarcodeFragment& a, const CBarcodeFragment& b, bool tolerant) const
{
	const TRect16& ra = a.Rect;
	const TRect16& rb = b.Rect;
	if (std::max(ra.left - rb.right, rb.left - ra.right) > page.Resolution / 5) {
		return false;
	}
	if (!(ra.top < rb.bottom && ra.bottom > rb.top)) {
		return false;
	}
	const int64_t r = std::min(MeanRun(a), MeanRun(b));
	const int32_t hMin = std::min(ra.Height(), rb.Height()), hMax = std::max(ra.Height(), rb.Height());
	const int64_t reach = tolerant ? std::min<int64_t>(2 * hMin / 3, 16 * r) : std::min<int64_t>(hMin / 4, 12 * r);
	if (!CBarcodeFragment::IsNear(a, b, static_cast<int32_t>(reach), 0)) {
		return false;
	}
	const int32_t cx = std::abs((ra.left + ra.right) / 2 - (rb.left + rb.right) / 2);
	const int32_t cy = std::abs(ra.top + ra.bottom - rb.top - rb.bottom) / 2;
	const bool nested = (ra.top >= rb.top && ra.bottom <= rb.bottom) || (rb.top >= ra.top && rb.bottom <= ra.bottom);
	if (nested || 10 * cy <= cx) {
		return tolerant ? hMax < 3 * hMin : 4 * hMax < 5 * hMin;
	}
	// Rows offset vertically: only a consistent slant of tall components joins them.
	if (!tolerant || !ra.Overlaps(rb) || cy >= 5 * cx) {
		return false;
	}
	std::vector<TRect16> tallA, tallB;
	TallComponents(a, tallA);
	TallComponents(b, tallB);
	if (tallA.empty() || tallB.empty()) {
		return false;
	}
	if (tallA.size() == 1 && tallB.size() == 1) {
		const int32_t h1 = tallA[0].Height(), h2 = tallB[0].Height();
		return std::abs(h1 - h2) < std::max(std::max(h1, h2) / 20, 2);
	}
	std::vector<TRect16> all = ra.left < rb.left ? tallA : tallB;
	const std::vector<TRect16>& rest = ra.left < rb.left ? tallB : tallA;
	all.insert(all.end(), rest.begin(), rest.end());
	bool topsUp = true, bottomsUp = true, topsDown = true, bottomsDown = true;
	for (size_t i = 1; i < all.size(); i++) {
		topsUp = topsUp && all[i].top >= all[i - 1].top;
		bottomsUp = bottomsUp && all[i].bottom >= all[i - 1].bottom;
		topsDown = topsDown && all[i].top <= all[i - 1].top;
		bottomsDown = bottomsDown && all[i].bottom <= all[i - 1].bottom;
	}
	return topsUp || bottomsUp || topsDown || bottomsDown;
}

void CBarcodePDF417Extractor::GroupFragments(CFragmentList& list)
{
	CBarcodePDF417Builder strict(*this, false);
	strict.Build(list);
	CFragmentList copies;
	for (const CBarcodeFragment* f : list) {
		copies.AddLast(new CBarcodeFragment(*f));
	}
	CBarcodePDF417Builder tolerant(*this, true);
	tolerant.Build(copies);
	auto key = [](const TRect16& r) {
		return static_cast<uint64_t>(static_cast<uint16_t>(r.left)) |
			   static_cast<uint64_t>(static_cast<uint16_t>(r.top)) << 16 |
			   static_cast<uint64_t>(static_cast<uint16_t>(r.right)) << 32 |
			   static_cast<uint64_t>(static_cast<uint16_t>(r.bottom)) << 48;
	};
	std::unordered_set<uint64_t> strictRects;
	for (const CBarcodeFragment* f : list) {
		strictRects.insert(key(f->Rect));
	}
	for (CBarcodeFragment* f = copies.First(); f != nullptr;) {
		CBarcodeFragment* next = CFragmentList::Next(f);
		if (strictRects.count(key(f->Rect)) != 0) {
			delete f;
		}
		f = next;
	}
	list.AddListLast(copies);
}

} // namespace DAEmbed_PAVO4
