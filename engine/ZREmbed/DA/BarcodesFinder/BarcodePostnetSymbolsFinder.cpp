#include "BarcodePostnetSymbolsFinder.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

namespace {

// Symbols of fewer bars are not Postnet codes.
const size_t MinSymbolBars = 6;

bool ComesBefore(const TRect16& a, const TRect16& b)
{
	return a.top < b.top || (a.top == b.top && a.left < b.left);
}

// Tops, or else bottoms, of two bars at most twice the wider one's width apart.
bool AreAligned(const TRect16& a, const TRect16& b)
{
	const int32_t reach = 2 * std::max(a.Width(), b.Width());
	return std::abs(a.top - b.top) <= reach || std::abs(a.bottom - b.bottom) <= reach;
}

class CPosnetSymbolBuilder : public CAbstractObjectBuilder<CPosnetSymbolObject> {
protected:
	void Prepare(CPosnetSymbolList& list) override
	{
		SortList(list, [](const CPosnetSymbolObject& a, const CPosnetSymbolObject& b) {
			return ComesBefore(a.Rect, b.Rect);
		});
	}
	bool CanGrow(CPosnetSymbolObject*) override { return true; }
	bool IsInForwardRange(const CPosnetSymbolObject* x, const CPosnetSymbolObject* n) override
	{
		const bool notAfter = n->Rect.top < x->Rect.top || (n->Rect.top == x->Rect.top && n->Rect.left <= x->Rect.left);
		return notAfter || AreAligned(x->Bars.back(), n->Bars.front());
	}
	bool IsInBackwardRange(const CPosnetSymbolObject* x, const CPosnetSymbolObject* p) override
	{
		return ComesBefore(x->Rect, p->Rect) || AreAligned(x->Bars.front(), p->Bars.back());
	}
	bool TryMerge(CPosnetSymbolObject*& current, CPosnetSymbolObject* other) override
	{
		CPosnetSymbolObject& x = *current;
		const CPosnetSymbolObject& y = *other;
		if (!joins(x, y)) {
			return false;
		}
		x.MergeFrom(y);
		delete other;
		return true;
	}

private:
	static bool joins(const CPosnetSymbolObject& x, const CPosnetSymbolObject& y)
	{
		if (CPostnetSymbolsFinder::AreAdjacentBars(x.Bars.front(), y.Bars.back()) ||
			CPostnetSymbolsFinder::AreAdjacentBars(y.Bars.front(), x.Bars.back())) {
			return true;
		}
		const TRect16& a = x.Rect;
		const TRect16& b = y.Rect;
		const int32_t e = 2 * std::max(a.Width(), b.Width());
		const int32_t d = std::abs(a.top - b.top), f = std::abs(a.bottom - b.bottom);
		const int32_t hMin = std::min(a.Height(), b.Height()), hMax = std::max(a.Height(), b.Height());
		if (d <= e || f <= e) {
			const bool nested = (a.left >= b.left && a.right <= b.right) || (b.left >= a.left && b.right <= a.right);
			return hMax <= 3 * hMin && nested;
		}
		if (hMin < std::max(d, f)) {
			return false;
		}
		const int32_t gap = std::max(a.left - b.right, b.left - a.right);
		return gap > 0 && gap <= hMin;
	}
};

} // namespace

CPosnetSymbolObject::CPosnetSymbolObject(const CImageObject& object, bool transposed)
{
	Rect = ObjectRect16(object);
	CopyCounters(object);
	if (transposed) {
		TransposeArea();
	}
	Bars.reserve(8);
	Bars.push_back(Rect);
}

void CPosnetSymbolObject::MergeFrom(const CPosnetSymbolObject& other)
{
	Rect = UniteRects16(Rect, other.Rect);
	AddCounters(other);
	Bars.insert(Bars.end(), other.Bars.begin(), other.Bars.end());
	std::stable_sort(Bars.begin(), Bars.end(), [](const TRect16& a, const TRect16& b) { return a.left < b.left; });
}

// Half bars of a legal code may be only 1.6 times as tall as wide (0.040 by 0.025 inch): a bar is at least one
// and a half times as long as wide, less a pixel for the rounding of both sides.
bool CPostnetSymbolsFinder::IsHorizontalCodeBar(const CImageObject& c)
{
	const int64_t w = c.right - c.left, h = c.bottom - c.top;
	return 2 * h >= 3 * w - 2 && h <= 8 * w + 8 && c.HoleCount == 0 && c.RunCount <= h + 1 &&
		   c.PixelCount >= h * w / 2 && c.TopEdgePixelCount <= w + h / 3;
}

bool CPostnetSymbolsFinder::IsVerticalCodeBar(const CImageObject& c)
{
	const int64_t w = c.right - c.left, h = c.bottom - c.top;
	return 2 * w >= 3 * h - 2 && w <= 8 * h + 8 && c.HoleCount == 0 && c.TopEdgePixelCount <= w + 1 &&
		   c.PixelCount >= w * h / 2 && c.RunCount <= h + w / 3;
}

bool CPostnetSymbolsFinder::AreAdjacentBars(const TRect16& u, const TRect16& v)
{
	if (!(u.top < v.bottom && v.top < u.bottom) || !AreAligned(u, v)) {
		return false;
	}
	const int32_t wMin = std::min(u.Width(), v.Width()), wMax = std::max(u.Width(), v.Width());
	const int32_t hMin = std::min(u.Height(), v.Height()), hMax = std::max(u.Height(), v.Height());
	if (2 * wMin < wMax || 3 * hMin < hMax) {
		return false;
	}
	const int32_t gap = std::max(u.left - v.right, v.left - u.right);
	return 2 * gap >= wMin && gap <= 3 * wMax;
}

CPostnetSymbolsFinder::CPostnetSymbolsFinder(const CImageObject& root)
{
	for (const CImageObject* c = root.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if (IsHorizontalCodeBar(*c)) {
			horizontalBars.push_back(c);
		}
		if (IsVerticalCodeBar(*c)) {
			verticalBars.push_back(c);
		}
	}
}

void CPostnetSymbolsFinder::findSymbols(const std::vector<const CImageObject*>& bars, bool vertical,
										ZObj::CArray<CPostnetSymbolCandidate>& out)
{
	CPosnetSymbolList list;
	for (const CImageObject* bar : bars) {
		list.AddLast(new CPosnetSymbolObject(*bar, vertical));
	}
	CPosnetSymbolBuilder builder;
	builder.Build(list);
	for (const CPosnetSymbolObject* symbol : list) {
		if (symbol->Bars.size() < MinSymbolBars) {
			continue;
		}
		CPostnetSymbolCandidate record = *symbol;
		if (vertical) {
			record.TransposeArea();
		}
		out.Add(record);
	}
}

void CPostnetSymbolsFinder::Find(ZObj::CArray<CPostnetSymbolCandidate>& horizontalSymbols,
								 ZObj::CArray<CPostnetSymbolCandidate>& verticalSymbols) const
{
	if (!horizontalSymbols.IsEmpty() || !verticalSymbols.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: !horizontalSymbols.IsEmpty() || !verticalSymbols.IsEmpty()", 0);
	}
	findSymbols(horizontalBars, false, horizontalSymbols);
	findSymbols(verticalBars, true, verticalSymbols);
}

} // namespace DAEmbed_PAVO4
