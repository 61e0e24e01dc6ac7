// Region algebra: per-line set operations, band-wise combination and the geometric transforms.

#include "RegionBuild.h"

#include <ZObj/IntervalLists.h>

#include <algorithm>

namespace Rgn {

// ---- per-line operations ----------------------------------------------------------------------------

namespace {

struct TStrokeTraits {
	using TInterval = CStroke;
	static long long Start(const CStroke& stroke) { return stroke.Start; }
	static long long End(const CStroke& stroke) { return stroke.End; }
	static CStroke Make(long long start, long long end)
	{
		return MakeStroke(static_cast<int32>(start), static_cast<int32>(end));
	}
	static CStroke Terminator() { return TerminatorStroke(); }
	static bool IsTerminator(const CStroke& stroke) { return Rgn::IsTerminator(stroke); }
	static constexpr long long MinusInfinity = MinRow;
	static constexpr long long PlusInfinity = MaxRow;
};

using TLines = ZObj::CIntervalLists<TStrokeTraits>;

} // namespace

int IntersectLines(const CStroke* a, const CStroke* b, CStroke* output)
{
	return TLines::Intersect(a, b, output);
}

int UniteLines(const CStroke* a, const CStroke* b, CStroke* output)
{
	return TLines::Unite(a, b, output);
}

int XorLines(const CStroke* a, const CStroke* b, CStroke* output)
{
	return TLines::Xor(a, b, output);
}

int ComplementLine(const CStroke* a, CStroke* output)
{
	return TLines::Complement(a, output);
}

int SubtractLines(const CStroke* a, const CStroke* b, CStroke* output)
{
	return TLines::Subtract(a, b, output);
}

int HalveLine(const CStroke* a, CStroke* output, int32 startOffset, int32 endOffset)
{
	return TLines::Map(a, output, [startOffset, endOffset](const CStroke& stroke, long long& start, long long& end) {
		start = FloorDiv(static_cast<int64>(stroke.Start) + startOffset, 2);
		end = FloorDiv(static_cast<int64>(stroke.End) + endOffset, 2);
	});
}

int HalveLineExpand(const CStroke* a, CStroke* output)
{
	return HalveLine(a, output, 0, 1);
}

int HalveLineShrink(const CStroke* a, CStroke* output)
{
	return HalveLine(a, output, 1, 0);
}

int DilateLine(const CStroke* a, CStroke* output, int32 amount)
{
	return TLines::Map(a, output, [amount](const CStroke& stroke, long long& start, long long& end) {
		start = ClampToInt32(static_cast<int64>(stroke.Start) - amount);
		end = ClampToInt32(static_cast<int64>(stroke.End) + amount);
	});
}

// ---- combination ------------------------------------------------------------------------------------

namespace {

void combineInto(const CRegion& a, const CRegion& b, TLineOperation operation, CRegionBuilder& builder)
{
	WalkBandPairs(a, b, [&](const CBandPair& pair) {
		const int position = builder.Reserve(pair.LengthA + pair.LengthB + 1);
		const int count = operation(pair.A, pair.B, builder.At(position));
		builder.Commit(pair.Top, position, count);
		return true;
	});
	builder.Finish();
}

} // namespace

void CRegion::Combine(const CRegion& other, TLineOperation operation)
{
	CRegionBuilder builder;
	combineInto(*this, other, operation, builder);
	takeArrays(builder.Index, builder.Strokes);
}

CRegion CRegion::CombineToNew(const CRegion& a, const CRegion& b, TLineOperation operation)
{
	CRegionBuilder builder;
	combineInto(a, b, operation, builder);
	CRegion result;
	result.takeArrays(builder.Index, builder.Strokes);
	return result;
}

void CRegion::AddRect(const ZObj::CRect& rect)
{
	const int last = index.Size() - 2;
	const int32 d = index[last].Row;
	if (rect.top >= d && isBandEmpty(last)) {
		// Appending below the region needs no combining pass.
		strokes.DeleteLast();
		index.DeleteAt(index.Size() - 2, 2);
		appendRect(rect, d);
		return;
	}
	CRegion single;
	single.SetToRect(rect);
	Combine(single, UniteLines);
}

// ---- moves and resolution changes -------------------------------------------------------------------

void CRegion::Offset(int32 dx, int32 dy)
{
	const int n = index.Size();
	CBandEntry* bands = index.GetPtr();
	for (int k = 1; k + 1 < n; k++) {
		bands[k].Row = WrapAdd(bands[k].Row, dy);
	}
	CStroke* s = strokes.GetPtr();
	for (int i = 0; i < strokes.Size(); i++) {
		if (!IsTerminator(s[i])) {
			s[i].Start = WrapAdd(s[i].Start, dx);
			s[i].End = WrapAdd(s[i].End, dx);
		}
	}
	changed();
}

void CRegion::ZoomIn2()
{
	const int n = index.Size();
	CBandEntry* bands = index.GetPtr();
	for (int k = 1; k + 1 < n; k++) {
		bands[k].Row = WrapAdd(bands[k].Row, bands[k].Row);
	}
	CStroke* s = strokes.GetPtr();
	for (int i = 0; i < strokes.Size(); i++) {
		if (!IsTerminator(s[i])) {
			s[i].Start = WrapAdd(s[i].Start, s[i].Start);
			s[i].End = WrapAdd(s[i].End, s[i].End);
		}
	}
	changed();
}

void CRegion::ZoomOut2(TLineOperation vertical, TLineTransform halving)
{
	// Output row k stands for the input rows 2k and 2k + 1.
	const int32 LastHalfRow = MaxRow / 2;
	CRegionBuilder builder;
	builder.AddEmptyBand(MinRow);
	const int bandCount = index.Size() - 1;
	for (int k = 0; k < bandCount; k++) {
		const int64 y0 = index[k].Row;
		const int64 y1 = index[k + 1].Row;
		const int64 c0 = -FloorDiv(-y0, 2);
		const int64 c1 = FloorDiv(y1, 2);
		if (c0 < c1) {
			const int position = builder.Reserve(patternSize(k));
			const int count = halving(pattern(k), builder.At(position));
			builder.Commit(static_cast<int32>(c0), position, count);
		}
		if (k + 1 < bandCount && (y1 & 1) != 0) {
			// The row pair (y1 - 1, y1) straddles two bands.
			const int position = builder.Reserve(patternSize(k) + patternSize(k + 1) + 1);
			CStroke* out = builder.At(position);
			vertical(pattern(k), pattern(k + 1), out);
			const int count = halving(out, out);
			builder.Commit(static_cast<int32>(FloorDiv(y1, 2)), position, count);
		}
	}
	// Rows from LastHalfRow on are always empty in the result.
	if (builder.Index.Last().Row == LastHalfRow) {
		builder.Strokes.SetSize(builder.Index.Last().FirstStroke);
		builder.Index.DeleteLast();
	}
	builder.AddEmptyBand(LastHalfRow);
	builder.Finish();
	takeArrays(builder.Index, builder.Strokes);
}

namespace {

// floor(value * numerator / denominator) with a positive denominator, clamped into 32 bits.
int32 scaleCoordinate(int32 value, int32 numerator, int32 denominator)
{
	return ClampToInt32(FloorDiv(static_cast<int64>(value) * numerator, denominator));
}

} // namespace

void CRegion::Scale(int32 xNumerator, int32 xDenominator, int32 yNumerator, int32 yDenominator)
{
	ZOBJ_ASSERT(xDenominator > 0 && yDenominator > 0);
	// The region's rectangles and its box.
	ZObj::CArray<ZObj::CRect> rects;
	GetRects(rects);
	const ZObj::CRect bounds = GetBoundingBox();
	// thin parts widened to one pixel must not pass the scaled box.
	const int32 maxX = scaleCoordinate(bounds.right, xNumerator, xDenominator);
	const int32 maxY = scaleCoordinate(bounds.bottom, yNumerator, yDenominator);
	// Each rectangle scaled; one that collapsed is widened to a pixel within the scaled box.
	for (int i = rects.Size() - 1; i >= 0; i--) {
		ZObj::CRect& r = rects[i];
		r.left = scaleCoordinate(r.left, xNumerator, xDenominator);
		r.right = scaleCoordinate(r.right, xNumerator, xDenominator);
		r.top = scaleCoordinate(r.top, yNumerator, yDenominator);
		r.bottom = scaleCoordinate(r.bottom, yNumerator, yDenominator);
		if (r.right == r.left) {
			r.right = std::min(maxX, r.right + 1);
		}
		if (r.bottom == r.top) {
			r.bottom = std::min(maxY, r.bottom + 1);
		}
		if (r.right <= r.left || r.bottom <= r.top) {
			rects.DeleteAt(i);
		}
	}
	// The region rebuilt from the scaled rectangles.
	SetFromRects(rects);
}

// ---- dilation and transposition ---------------------------------------------------------------------

void CRegion::DilateHorizontally(int32 amount)
{
	if (amount == 0) {
		return;
	}
	CRegionBuilder builder;
	const int bandCount = index.Size() - 1;
	for (int k = 0; k < bandCount; k++) {
		const int position = builder.Reserve(patternSize(k));
		const int count = DilateLine(pattern(k), builder.At(position), amount);
		builder.Commit(index[k].Row, position, count);
	}
	builder.Finish();
	takeArrays(builder.Index, builder.Strokes);
}

void InflateRects(ZObj::CArray<ZObj::CRect>& rects, int32 dx, int32 dy)
{
	for (int i = rects.Size() - 1; i >= 0; i--) {
		ZObj::CRect& r = rects[i];
		const int32 left = ClampToInt32(static_cast<int64>(r.left) - dx);
		const int32 top = ClampToInt32(static_cast<int64>(r.top) - dy);
		const int32 right = std::max(ClampToInt32(static_cast<int64>(r.right) + dx), left);
		const int32 bottom = std::max(ClampToInt32(static_cast<int64>(r.bottom) + dy), top);
		r = ZObj::CRect(left, top, right, bottom);
		if (right <= left || bottom <= top) {
			rects.DeleteAt(i);
		}
	}
}

void CRegion::Transpose()
{
	ZObj::CArray<ZObj::CRect> rects;
	GetRects(rects);
	for (ZObj::CRect& r : rects) {
		r = ZObj::CRect(r.top, r.left, r.bottom, r.right);
	}
	SetFromRects(rects);
}

void CRegion::Dilate(int32 dx, int32 dy)
{
	if (dx == 0 && dy == 0) {
		return;
	}
	if (dy == 0) {
		DilateHorizontally(dx);
	} else if (dy > 0) {
		ZObj::CArray<ZObj::CRect> rects;
		GetRects(rects);
		InflateRects(rects, dx, dy);
		SetFromRects(rects);
	} else {
		DilateHorizontally(dx);
		Transpose();
		DilateHorizontally(dy);
		Transpose();
	}
}

void CRegion::DilateVertically(int32 amount)
{
	if (amount == 0) {
		return;
	}
	if (amount > 0) {
		ZObj::CArray<ZObj::CRect> rects;
		GetRects(rects);
		for (ZObj::CRect& r : rects) {
			r.top = ClampToInt32(static_cast<int64>(r.top) - amount);
			r.bottom = ClampToInt32(static_cast<int64>(r.bottom) + amount);
		}
		SetFromRects(rects);
	} else {
		Transpose();
		DilateHorizontally(amount);
		Transpose();
	}
}

void CRegion::ShiftLines(const ZObj::CArray<int32>& offsets, int32 y)
{
	const int n = offsets.Size();
	if (n == 0) {
		return;
	}
	ZOBJ_ASSERT(static_cast<int64>(y) + n < MaxRow);
	CRegionBuilder builder;
	const int bandCount = index.Size() - 1;
	int band = 0;
	for (; band < bandCount && index[band].Row < y; band++) {
		builder.AddBand(index[band].Row, pattern(band), patternSize(band));
	}
	// Rows y .. y + n - 1, each from the band that holds it, moved by its offset; equal neighbours merge.
	int holder = findBand(y);
	for (int k = 0; k < n; k++) {
		const int32 row = y + k;
		while (index[holder + 1].Row <= row) {
			holder++;
		}
		const int length = patternSize(holder);
		const int position = builder.Reserve(length);
		CStroke* out = builder.At(position);
		const CStroke* source = pattern(holder);
		const int32 shift = offsets[k];
		for (int i = 0; i + 1 < length; i++) {
			out[i] = MakeStroke(WrapAdd(source[i].Start, shift), WrapAdd(source[i].End, shift));
		}
		out[length - 1] = TerminatorStroke();
		builder.Commit(row, position, length);
	}
	const int32 after = y + n;
	const int tail = findBand(after);
	builder.AddBand(after, pattern(tail), patternSize(tail));
	for (int k = tail + 1; k < bandCount; k++) {
		builder.AddBand(index[k].Row, pattern(k), patternSize(k));
	}
	builder.Finish();
	takeArrays(builder.Index, builder.Strokes);
}

} // namespace Rgn
