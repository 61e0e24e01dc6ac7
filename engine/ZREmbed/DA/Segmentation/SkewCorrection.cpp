#include "SkewCorrection.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

using ZObj::CPoint;
using ZObj::CRect;
using ZObj::int64;
using ZObj::rational;

namespace {

// Slopes are measured in thousandths up to one (45 degrees) either way.
const int32_t SlopeScale = 1000;
// Skews up to this many thousandths are corrected; smaller than MinSkew + 1 are noise.
const int32_t MaxSkew = 200;
const int32_t MinSkew = 2;

typedef __int128 int128;

int64 floorDiv(int128 n, int128 d)
{
	int128 q = n / d;
	if ((n % d != 0) && ((n < 0) != (d < 0))) {
		q--;
	}
	return static_cast<int64>(q);
}

// round(n / d) with halves away from zero, d > 0.
int64 roundAway(int64 n, int64 d)
{
	return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

void checkDenominator(int32_t b)
{
	if (b == 0) {
		(void)rational(1, 0); // raises the divide-by-zero check error
	}
}

void rotatePoint(int32_t a, CPoint& point, int32_t b)
{
	const int128 b2 = 2 * static_cast<int128>(b) * b;
	const int128 cosNumerator = b2 - static_cast<int128>(a) * a;
	// sin = a / b = 2ab / 2b^2.
	const int128 sinNumerator = 2 * static_cast<int128>(a) * b;
	const int128 x = point.x;
	const int128 y = point.y;
	point.x = static_cast<int32_t>(floorDiv(x * cosNumerator + y * sinNumerator, b2));
	point.y = static_cast<int32_t>(floorDiv(y * cosNumerator - x * sinNumerator, b2));
}

void rotateTree(int32_t a, CImageObject* object, int32_t b)
{
	if (object->HasChildren()) {
		CRect u;
		for (CImageObject* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			rotateTree(a, child, b);
			u.UnionRect(u, *child);
		}
		object->SetRect(u);
		object->SortChildrenByPosition();
		return;
	}
	CPoint p1(object->left, object->top), p2(object->right, object->top);
	CPoint p3(object->left, object->bottom), p4(object->right, object->bottom);
	for (CPoint* p : {&p1, &p2, &p3, &p4}) {
		rotatePoint(a, *p, b);
	}
	const int32_t newLeft = std::min(p1.x, p3.x);
	const int32_t newTop = std::min(p1.y, p2.y);
	object->SetRect(CRect(newLeft, newTop, std::max({p2.x, p4.x, newLeft + 1}), std::max({p3.y, p4.y, newTop + 1})));
}

void rotateCentres(int32_t a, CImageObject* object, int32_t b)
{
	if (object->left < object->right && object->top < object->bottom) {
		CPoint centre((object->left + object->right) / 2, (object->top + object->bottom) / 2);
		rotatePoint(a, centre, b);
		const int32_t w = object->Width();
		const int32_t h = object->Height();
		const int32_t top = centre.y - h / 2;
		const int32_t left = centre.x - w / 2;
		object->SetRect(CRect(left, top, left + w, top + h));
	}
	for (CImageObject* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		rotateCentres(a, child, b);
	}
}

bool isWord(const CImageObject* o)
{
	return (o->KindFlags & IOM_AnyWord) != 0;
}

} // namespace

void RotatePoint(int32_t a, CPoint& point, int32_t b)
{
	checkDenominator(b);
	rotatePoint(a, point, b);
}

void RotateTree(int32_t a, CImageObject* object, int32_t b)
{
	checkDenominator(b);
	rotateTree(a, object, b);
}

void RotateCentres(int32_t a, CImageObject* object, int32_t b)
{
	checkDenominator(b);
	rotateCentres(a, object, b);
}

void UnskewObject(int32_t a, int32_t b, CImageObject* object)
{
	if (a != 0) {
		RotateTree(a, object, b);
	}
}

void UnskewBlock(CRXYCBlock* block, int32_t a, int32_t b)
{
	if (a == 0) {
		return;
	}
	checkDenominator(b);
	CRect u;
	for (CImageObject* w = block->Words.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
		rotateTree(a, w, b);
		if ((w->KindFlags & IOM_AnyWordOrParagraph) != 0) {
			u.UnionRect(u, *w);
		}
	}
	block->Words.SortChildrenByPosition();
	if (!u.IsEmpty()) {
		block->SetRect(u);
		block->Words.SetRect(u);
	}
	rotateCentres(a, &block->Objects, b);
	block->Slope += rational(a, b);
}

CDAHistogram* CreateSkewHistogram()
{
	return new CDAHistogram(-SlopeScale, SlopeScale);
}

void CorrectSkew(CDAHistogram& histogram, CRXYCBlock* block)
{
	const int32_t skew = EstimateSkew(histogram, block);
	if (skew != 0) {
		UnskewBlock(block, skew, SlopeScale);
	}
}

int32_t CollectPairShifts(CDAHistogram& histogram, const CRXYCBlock* block)
{
	histogram.Clear();
	const int32_t U = block->TextHeight;
	const int32_t Q = block->HorzGapThreshold;
	auto sizedLikeText = [U](const CImageObject* o) { return 2 * o->Height() >= U && o->Height() <= 2 * U; };
	int32_t pairs = 0;
	for (const CImageObject* A = block->Words.GetFirstChild(); A != nullptr; A = A->GetNextSibling()) {
		if (!isWord(A) || !sizedLikeText(A)) {
			continue;
		}
		// The nearest word beside A on its line.
		const CImageObject* C = nullptr;
		int32_t gap = INT32_MAX;
		for (const CImageObject* c = A->GetNextSibling(); c != nullptr && c->bottom > A->top; c = c->GetNextSibling()) {
			if (c->top >= A->bottom) {
				break;
			}
			if (!isWord(c) || !(A->Height() < 2 * c->Height() && c->Height() < 2 * A->Height())) {
				continue;
			}
			const int32_t g = std::max(c->left - A->right, A->left - c->right);
			if (g > 0 && g < gap) {
				gap = g;
				C = c;
			}
		}
		if (C == nullptr || !sizedLikeText(C) || 4 * gap < Q || gap > Q ||
			std::max({A->Width(), A->Height(), C->Width(), C->Height()}) < gap) {
			continue;
		}
		CRect r;
		r.UnionRect(*A, *C);
		const int32_t o = r.Height();
		// Words on two sides of a vertical rule are not one line.
		bool separated = false;
		for (const CImageObject* s = block->Objects.GetFirstChild(); s != nullptr && s->top < r.bottom;
			 s = s->GetNextSibling()) {
			if ((s->KindFlags & IOM_VertSeparators) != 0 && r.left < s->right - o / 4 && s->left < r.right - o / 4 &&
				r.top < s->bottom) {
				separated = true;
				break;
			}
		}
		if (separated) {
			continue;
		}
		int32_t u = (r.Width() + o - 1) / o;
		for (const CImageObject* x : {A, C}) {
			u -= (x->KindFlags & (IOF_LetterClass800 | IOF_SmallText)) != 0 ? 1 : 0;
		}
		if (u <= 0) {
			continue;
		}
		const int32_t d = (C->left + C->right) - (A->left + A->right);
		if (std::abs(d) <= 1) {
			continue;
		}
		const int32_t sign = d < 2 ? -1 : 1;
		const int32_t half = std::abs(d / 2);
		const int32_t t =
			sign * static_cast<int32_t>(roundAway(static_cast<int64>(SlopeScale) * (C->top - A->top), half));
		const int32_t m =
			sign * static_cast<int32_t>(roundAway(static_cast<int64>(SlopeScale) * (C->bottom - A->bottom), half));
		const int64 weight = static_cast<int64>(u) * half;
		const int32_t spread = static_cast<int32_t>(std::max<int64>(1, (weight / 2 + 2000) / weight));
		auto clamp = [&](int32_t x) { return std::min(std::max(x, histogram.First()), histogram.Last()); };
		histogram.Counter(clamp(std::min(t, m) - spread)) += u;
		histogram.Counter(clamp(std::max(t, m) + spread)) -= u;
		pairs++;
	}
	histogram.Accumulate(histogram.First(), histogram.Last());
	return pairs;
}

int32_t EstimateSkew(CDAHistogram& histogram, const CRXYCBlock* block)
{
	const int32_t U = block->TextHeight;
	if (U <= 0 || block->Width() < 4 * U) {
		return 0;
	}
	int64 markWidths = 0;
	for (const CImageObject* o = block->Objects.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if ((o->KindFlags & IOF_SeparatorMark) != 0 && o->Width() > o->Height()) {
			markWidths += o->Width();
		}
	}
	if (2 * static_cast<int64>(block->Height()) < markWidths) {
		return 0;
	}
	const int32_t n = CollectPairShifts(histogram, block);
	if (n <= 4) {
		return 0;
	}
	if (n <= 14 && 5 * n < block->Words.CountChildren(IOM_AnyWord)) {
		return 0;
	}
	// Centre of the first highest plateau.
	const int32_t f = histogram.FindMaximum(histogram.First(), histogram.Last());
	int32_t k = 0;
	while (f + k + 1 <= histogram.Last() && histogram.At(f + k + 1) == histogram.At(f)) {
		k++;
	}
	const int32_t p = f + (k + 1) / 2;
	int64 heights = 0;
	int64 widths = 0;
	for (const CImageObject* w = block->Words.GetFirstChild(); w != nullptr; w = w->GetNextSibling()) {
		if ((w->KindFlags & IOM_AnyWordOrParagraph) != 0) {
			heights += w->Height();
			widths += w->Width();
		}
	}
	if (4 * static_cast<int64>(histogram.At(p)) * heights < n * widths) {
		return 0;
	}
	int32_t v = f;
	if (v < 0) {
		const int32_t lastMaximum = histogram.FindLastMaximum(histogram.First(), histogram.Last());
		v = lastMaximum < 0 ? lastMaximum : 0;
	}
	const int32_t magnitude = std::abs(v);
	if (MinSkew < magnitude && magnitude <= MaxSkew &&
		std::max(U / 8, 2) < static_cast<int64>(std::max(block->Width(), block->Height())) * magnitude / SlopeScale) {
		return v;
	}
	return 0;
}

} // namespace DAEmbed_PAVO4
