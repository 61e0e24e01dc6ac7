#include "Barcode1DExtractor.h"

#include "BarcodePostnetSymbolsFinder.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace DAEmbed_PAVO4 {

namespace {

// Flag bits the linear locator tests.
const uint32_t PersistentObject = 0x40000000;
const uint32_t ContainerObject = 0x40;
const uint32_t SeparatorBits = 0xC;
const uint32_t VerticalSeparatorBits = 0x20000028;
const uint32_t TextWordBits = 0x2400;
const uint32_t AnyWordBits = 0x2400 | 0x1200;
const uint32_t NotTextBits = 0x40008000;
// Edge moves of more than this many pixels between rows are not the same bar edge.
const int32_t MaxEdgeShift = 2;

// Measures of a component in a candidate's own frame: long and short side, runs counted along the bar and
// across it.
struct TBarMeasures {
	int32_t Long, Short, Along, Across;
};

TBarMeasures Measure(const CImageObject& c, bool horizontal)
{
	const int32_t w = c.right - c.left, h = c.bottom - c.top;
	return horizontal ? TBarMeasures{h, w, c.RunCount, c.TopEdgePixelCount}
					  : TBarMeasures{w, h, c.TopEdgePixelCount, c.RunCount};
}

void DeleteIf(CBarcodeList& list, const std::function<bool(CBarcode&)>& test)
{
	for (CBarcode* c = list.First(); c != nullptr;) {
		CBarcode* next = CBarcodeList::Next(c);
		if (test(*c)) {
			delete c;
		}
		c = next;
	}
}

int64_t OverlapArea(const TRect16& a, const TRect16& b)
{
	return IntersectRects16(a, b).Area();
}

} // namespace

CBarcode1DExtractor::CBarcode1DExtractor(const CBarcodeRecognitionParams& request, const CBarcodePage& page,
										 const TRect16& searchArea)
	: minBarSize(8), defaultLimitNumerator(13), defaultLimitDenominator(10), defaultBarLimitCap(INT32_MAX),
	  request(request), page(page), searchArea(searchArea)
{}

CBarcode1DExtractor::~CBarcode1DExtractor() {}

bool CBarcode1DExtractor::IsRequested() const
{
	return (request.TypeMask & LinearBarcodeBits) != 0;
}

void CBarcode1DExtractor::RestrictRequest(CBarcodeRecognitionParams& record, bool vertical) const
{
	record.TypeMask &= LinearBarcodeBits;
	record.OrientationMask &= vertical ? VerticalReading : HorizontalReading;
}

void CBarcode1DExtractor::Extract(ZObj::CArray<TBarcodeHypothesis>& output, int32_t minLength, int32_t minBarLength)
{
	if (!IsRequested()) {
		return;
	}
	minBarSize = std::max(page.Resolution / 16, 8);
	output.DeleteAll();
	const CImageObject& words = page.Root(CBarcodePage::WordRoot);
	std::vector<const CImageObject*> textWords;
	for (const CImageObject* child = words.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if ((child->KindFlags & TextWordBits) != 0) {
			textWords.push_back(child);
		}
	}
	AddWordCandidates(words);
	const CImageObject& setAside = page.Root(CBarcodePage::SetAsideRoot);
	if ((request.OrientationMask & HorizontalReading) != 0) {
		addComponentBars(setAside, horizontalCandidates, true);
	}
	if ((request.OrientationMask & VerticalReading) != 0) {
		addComponentBars(setAside, verticalCandidates, false);
	}
	AddContainerCandidates(setAside);
	AddExtraCandidates(page.Root(CBarcodePage::ComponentRoot));
	finishCandidates(horizontalCandidates, false);
	trimCandidates(horizontalCandidates, horizontalBars, false);
	finishCandidates(verticalCandidates, true);
	trimCandidates(verticalCandidates, verticalBars, true);
	for (CBarcode* c : verticalCandidates) {
		c->Transpose();
	}
	resolveDirectionConflicts();
	applyDefaultSizeLimits(textWords, minLength, minBarLength);
	collectResults(output);
}

// ---- Bar tests

bool CBarcode1DExtractor::IsHorizontalBarWord(const CImageObject& object) const
{
	const int32_t w = object.right - object.left, h = object.bottom - object.top;
	const int64_t r = object.RunCount, k = object.TopEdgePixelCount;
	const bool shape = (2 * w < r && 3 * k < 2 * r) || (k >= w / 2 && 2 * k < 3 * r);
	return shape && h > minBarSize;
}

bool CBarcode1DExtractor::IsVerticalBarWord(const CImageObject& object) const
{
	const int32_t w = object.right - object.left, h = object.bottom - object.top;
	const int64_t r = object.RunCount, k = object.TopEdgePixelCount;
	const bool shape = (2 * h < k && 3 * r < 2 * k) || (r >= h / 2 && 2 * r < 3 * k);
	return shape && w > minBarSize;
}

bool CBarcode1DExtractor::IsSolidBarComponent(const CImageObject& component, bool horizontal) const
{
	const TBarMeasures m = Measure(component, horizontal);
	const int32_t resolution = page.Resolution;
	if (m.Long < resolution / 16 || m.Long < 2 * m.Short - 1 || m.Short < (resolution + 32) / 64 ||
		m.Across > m.Short + m.Long / 3) {
		return false;
	}
	if (m.Long < 5 * m.Short) {
		const int64_t area = static_cast<int64_t>(m.Long) * m.Short;
		if (m.Along > m.Long + m.Short / 4 ||
			component.PixelCount < (9 + std::min(component.HoleCount, 5)) * area / 16) {
			return false;
		}
	}
	return true;
}

bool CBarcode1DExtractor::IsBarGroupComponent(const CImageObject& component, bool horizontal) const
{
	if (IsSolidBarComponent(component, horizontal)) {
		return false;
	}
	const TBarMeasures m = Measure(component, horizontal);
	const int64_t area = static_cast<int64_t>(m.Long) * m.Short;
	return m.Long >= page.Resolution / 32 && m.Long >= 2 * m.Short - 1 && component.HoleCount <= m.Short / 8 &&
		   m.Along <= m.Short / 2 + m.Long + 1 && component.PixelCount >= area / 4 && m.Across <= 2 * m.Short + 3;
}

bool CBarcode1DExtractor::IsAcceptable(const CBarcode& candidate) const
{
	const int64_t w = candidate.Width(), h = candidate.Height();
	const int64_t b = candidate.BlackPixels, r = candidate.RunCount, k = candidate.TopEdgeCount;
	const int64_t d = page.Resolution / 6;
	if (w < minBarSize && 2 * w < h) {
		return false; // a lone bar
	}
	if (r < std::max(2 * h, w) || r - h <= 0) {
		return false;
	}
	if (k < 3 * w && w * h > 6 * b) {
		return false; // less than a sixth black
	}
	if (b / r > d) {
		return false; // runs too long for bars
	}
	const int64_t meanGap = (w * h - b) / (r - h);
	if (k < 3 * w && meanGap > d) {
		return false;
	}
	if (k < 3 * w) {
		return r >= 2 * k;
	}
	// Many top edges: slanted bars. R >= 2 (1 - |s|) K, exactly.
	const ZObj::rational s = candidate.Slant();
	const int64_t num = std::abs(static_cast<int64_t>(s.Numerator())), den = s.Denominator();
	return r * den >= 2 * (den - num) * k;
}

// ---- Candidates

void CBarcode1DExtractor::AddWordCandidates(const CImageObject& root)
{
	for (const CImageObject* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if ((child->KindFlags & PersistentObject) != 0) {
			continue;
		}
		if (IsHorizontalBarWord(*child)) {
			AddHorizontalCandidate(*child, true);
		}
		if (IsVerticalBarWord(*child)) {
			AddVerticalCandidate(*child, true);
		}
	}
}

void CBarcode1DExtractor::AddContainerCandidates(const CImageObject& root)
{
	for (const CImageObject* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if ((child->KindFlags & ContainerObject) != 0) {
			AddChildCandidates(*child);
		}
	}
}

void CBarcode1DExtractor::AddChildCandidates(const CImageObject& object)
{
	for (const CImageObject* child = object.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (IsHorizontalBarWord(*child)) {
			AddHorizontalCandidate(*child, true);
		}
		if (IsVerticalBarWord(*child)) {
			AddVerticalCandidate(*child, true);
		}
	}
}

void CBarcode1DExtractor::edgeStatistics(const CImageObject& object, int32_t& count, int32_t& sum) const
{
	count = 0;
	sum = 0;
	const TRect16 rect = ObjectRect16(object);
	if (rect.IsEmpty() || rect.ToRect() != object.Rect() || rect.Height() < 2) {
		return;
	}
	for (int32_t y = rect.top; y + 1 < rect.bottom; y++) {
		const TRleRun* below = page.Row(y + 1);
		for (const TRleRun* run = page.Row(y); !PAVO4::IsRleTerminator(*run) && run->Start <= rect.right; run++) {
			if (run->End <= rect.left) {
				continue;
			}
			// First run below that ends at or after this run's start (runs ascend: the pointer only moves on).
			while (!PAVO4::IsRleTerminator(*below) && below->End < run->Start) {
				below++;
			}
			if (PAVO4::IsRleTerminator(*below) || below->Start > run->End) {
				continue;
			}
			const TRleRun* last = below;
			while (!PAVO4::IsRleTerminator(last[1]) && last[1].Start <= run->End) {
				last++;
			}
			const int32_t startShift = run->Start - below->Start;
			const int32_t endShift = run->End - last->End;
			if (std::abs(startShift) <= MaxEdgeShift) {
				count++;
				sum += startShift;
			}
			if (std::abs(endShift) <= MaxEdgeShift) {
				count++;
				sum += endShift;
			}
		}
	}
}

void CBarcode1DExtractor::addCandidate(const CImageObject& object, int32_t edgeCount, int32_t edgeSum, bool vertical,
									   CBarcodeList& list)
{
	CBarcode* candidate = new CBarcode(object, edgeCount, edgeSum);
	if (vertical) {
		candidate->Transpose();
	}
	list.AddLast(candidate);
	barsOf(vertical).Add(candidate->Rect);
}

void CBarcode1DExtractor::AddHorizontalCandidate(const CImageObject& object, bool withEdgeStatistics)
{
	if ((request.OrientationMask & HorizontalReading) == 0) {
		return;
	}
	int32_t count = 0, sum = 0;
	if (withEdgeStatistics) {
		edgeStatistics(object, count, sum);
	}
	addCandidate(object, count, sum, false, horizontalCandidates);
}

void CBarcode1DExtractor::AddVerticalCandidate(const CImageObject& object, bool withEdgeStatistics)
{
	if ((request.OrientationMask & VerticalReading) == 0) {
		return;
	}
	int32_t count = 0, sum = 0;
	if (withEdgeStatistics) {
		edgeStatistics(object, count, sum);
	}
	addCandidate(object, count, sum, true, verticalCandidates);
}

void CBarcode1DExtractor::addComponentBars(const CImageObject& root, CBarcodeList& list, bool horizontal)
{
	for (const CImageObject* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const uint32_t flags = child->KindFlags;
		if ((flags & SeparatorBits) == 0 || ((flags & VerticalSeparatorBits) != 0) != horizontal) {
			continue;
		}
		const int32_t w = child->right - child->left, h = child->bottom - child->top;
		const bool bar = horizontal ? 4 * w < h && h > minBarSize : 4 * h < w && w > minBarSize;
		if (bar) {
			addCandidate(*child, 0, 0, !horizontal, list);
		}
	}
}

void CBarcode1DExtractor::addSolidComponentBars(CBarcodeList& list, bool vertical)
{
	const CImageObject& components = page.Root(CBarcodePage::ComponentRoot);
	for (const CImageObject* c = components.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if (IsSolidBarComponent(*c, !vertical)) {
			addCandidate(*c, 0, 0, vertical, list);
		}
	}
}

void CBarcode1DExtractor::addBarGroupComponents(const CBarcodeList& candidates, bool vertical, CBarcodeList& out)
{
	const CImageObject& components = page.Root(CBarcodePage::ComponentRoot);
	for (const CImageObject* c = components.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		TRect16 rect = ObjectRect16(*c);
		if (vertical) {
			rect.Transpose();
		}
		bool inside = false;
		for (const CBarcode* candidate : candidates) {
			if (rect.IsInside(candidate->Rect)) {
				inside = true;
				break;
			}
		}
		if (!inside && IsBarGroupComponent(*c, !vertical)) {
			addCandidate(*c, 0, 0, vertical, out);
		}
	}
}

void CBarcode1DExtractor::removeTextDuplicates(CBarcodeList& list) const
{
	const CImageObject& words = page.Root(CBarcodePage::WordRoot);
	DeleteIf(list, [&](CBarcode& candidate) {
		for (const CImageObject* word = words.GetFirstChild(); word != nullptr; word = word->GetNextSibling()) {
			const uint32_t flags = word->KindFlags;
			if (!candidate.Rect.IsInside(ObjectRect16(*word)) || (flags & AnyWordBits) == 0 ||
				(flags & NotTextBits) != 0) {
				continue;
			}
			if (word->CountChildren(AllKinds) <= 4 && (flags & TextWordBits) == 0) {
				continue;
			}
			for (const CImageObject* letter = word->GetFirstChild(); letter != nullptr;
				 letter = letter->GetNextSibling()) {
				if (ObjectRect16(*letter) == candidate.Rect) {
					return true; // a letter of recognised text
				}
			}
		}
		return false;
	});
}

void CBarcode1DExtractor::finishCandidates(CBarcodeList& list, bool vertical)
{
	CBarcodeBuilder strict(false, page.Resolution);
	strict.Build(list);
	DeleteIf(list, [&](CBarcode& c) { return !IsAcceptable(c); });
	CBarcodeList extra;
	ExtendCandidates(list, vertical, extra);
	list.AddListLast(extra);
	// Quiet zones on both ends.
	const int32_t margin = page.Resolution / 40;
	for (CBarcode* c : list) {
		const int32_t left = c->Rect.left - margin;
		c->Rect =
			TRect16(left, c->Rect.top, std::max(left, c->Rect.right + margin), std::max(c->Rect.top, c->Rect.bottom));
	}
}

void CBarcode1DExtractor::ExtendCandidates(CBarcodeList& list, bool vertical, CBarcodeList& out)
{
	if ((request.OrientationMask & (vertical ? VerticalReading : HorizontalReading)) == 0) {
		return;
	}
	for (const CBarcode* c : list) {
		out.AddLast(new CBarcode(*c));
	}
	CBarcodeList pieces;
	addSolidComponentBars(pieces, vertical);
	addBarGroupComponents(list, vertical, pieces);
	if (!vertical) {
		removeTextDuplicates(pieces);
	}
	out.AddListLast(pieces);
	addComponentBars(page.Root(CBarcodePage::SetAsideRoot), out, !vertical);
	CBarcodeBuilder lenient(true, page.Resolution);
	lenient.Build(out);
	DeleteIf(out, [&](CBarcode& c) {
		if (!IsAcceptable(c)) {
			return true;
		}
		for (const CBarcode* old : list) {
			if (old->Rect == c.Rect) {
				return true;
			}
		}
		return false;
	});
}

void CBarcode1DExtractor::trimCandidates(CBarcodeList& list, const ZObj::CArray<TRect16>& bars, bool vertical) const
{
	const int32_t width = vertical ? page.Height : page.Width;
	const int32_t height = vertical ? page.Width : page.Height;
	for (CBarcode* c = list.First(); c != nullptr;) {
		CBarcode* next = CBarcodeList::Next(c);
		const TRect16 clipped = c->Rect.IsEmpty() ? TRect16() : IntersectRects16(c->Rect, TRect16(0, 0, width, height));
		if (clipped.IsEmpty()) {
			// Wholly outside the page: nothing to trim or read.
			delete c;
		} else {
			c->Rect = clipped;
			TrimToCoveredRows(*c, bars);
		}
		c = next;
	}
}

void CBarcode1DExtractor::TrimToCoveredRows(CBarcode& candidate, const ZObj::CArray<TRect16>& bars)
{
	const TRect16 rect = candidate.Rect;
	if (rect.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: rect.IsEmpty()", 0);
	}
	const int32_t h = rect.Height();
	// Covered width per row through a difference array.
	std::vector<int64_t> cover(h + 1, 0);
	int64_t total = 0;
	for (const TRect16& bar : bars) {
		const TRect16 piece = IntersectRects16(bar, rect);
		if (piece.IsEmpty()) {
			continue;
		}
		const int32_t w = piece.Width();
		cover[piece.top - rect.top] += w;
		cover[piece.bottom - rect.top] -= w;
		total += static_cast<int64_t>(w) * piece.Height();
	}
	for (int32_t i = 1; i <= h; i++) {
		cover[i] += cover[i - 1];
	}
	const int64_t threshold = total / h / 8;
	int32_t length = 0, best = 0, start = 0;
	for (int32_t i = 0; i <= h; i++) {
		if (cover[i] > threshold) {
			length++;
		} else {
			if (length > best) {
				best = length;
				start = i - length;
			}
			length = 0;
		}
	}
	candidate.Rect = TRect16(rect.left, rect.top + start, rect.right, rect.top + start + best);
}

void CBarcode1DExtractor::resolveDirectionConflicts()
{
	for (CBarcode* h = horizontalCandidates.First(); h != nullptr;) {
		CBarcode* nextH = CBarcodeList::Next(h);
		bool hDeleted = false;
		for (CBarcode* v = verticalCandidates.First(); v != nullptr && !hDeleted;) {
			CBarcode* nextV = CBarcodeList::Next(v);
			if (!h->Rect.IsEmpty() && !v->Rect.IsEmpty() && h->Rect.Overlaps(v->Rect)) {
				const int64_t overlap = OverlapArea(h->Rect, v->Rect);
				const int64_t areaH = h->Rect.Area(), areaV = v->Rect.Area();
				if (4 * overlap > 3 * areaV) {
					delete v;
				} else if (4 * overlap > 3 * areaH) {
					delete h;
					hDeleted = true;
				} else if (2 * overlap > areaV) {
					delete v;
				} else if (2 * overlap > areaH) {
					delete h;
					hDeleted = true;
				}
			}
			v = nextV;
		}
		h = nextH;
	}
}

void CBarcode1DExtractor::applyDefaultSizeLimits(const std::vector<const CImageObject*>& textWords, int32_t minLength,
												 int32_t minBarLength)
{
	if ((minLength != -1 && minBarLength != -1) || textWords.empty()) {
		return;
	}
	int64_t width = 0, area = 0;
	for (const CImageObject* word : textWords) {
		const int64_t w = word->right - word->left;
		width += w;
		area += w * (word->bottom - word->top);
	}
	if (width == 0) {
		return;
	}
	const int64_t meanHeight = (area + (area >= 0 ? width / 2 : -(width / 2))) / width;
	const int64_t n = std::min<int64_t>(static_cast<int64_t>(textWords.size()), 64);
	// k = numerator n / (denominator 64); the limits are floor(2 k Hm) and floor(k Hm).
	const int64_t kNum = defaultLimitNumerator * n, kDen = defaultLimitDenominator * 64;
	const int64_t minLengthHere = minLength == -1 ? 2 * kNum * meanHeight / kDen : 0;
	const int64_t minBarHere = minBarLength == -1 ? std::min<int64_t>(kNum * meanHeight / kDen, defaultBarLimitCap) : 0;
	DeleteIf(horizontalCandidates, [&](CBarcode& c) { return c.Width() < minLengthHere || c.Height() < minBarHere; });
	DeleteIf(verticalCandidates, [&](CBarcode& c) { return c.Width() < minBarHere || c.Height() < minLengthHere; });
}

void CBarcode1DExtractor::collectResults(ZObj::CArray<TBarcodeHypothesis>& output) const
{
	const CBarcodeList* lists[2] = {&horizontalCandidates, &verticalCandidates};
	for (int direction = 0; direction < 2; direction++) {
		if (lists[direction]->IsEmpty()) {
			continue;
		}
		CBarcodeRecognitionParams record = request;
		RestrictRequest(record, direction == 1);
		if ((record.OrientationMask & (direction == 1 ? VerticalReading : HorizontalReading)) == 0) {
			ZOBJ_INTERNAL_ERROR_TEXT(
				L"unexpected: (record.OrientationMask & (direction == 1 ? VerticalReading : HorizontalReading)) == 0",
				0);
		}
		for (const CBarcode* c : *lists[direction]) {
			// Rows no bar covers leave nothing to read.
			if (!c->Rect.IsEmpty()) {
				output.Add(TBarcodeHypothesis::Make(*c, c->Rect, record));
			}
		}
	}
}

// ---- Patch codes

bool CPatchCodeExtractor::IsRequested() const
{
	return (request.TypeMask & BarcodePatchCodeBit) != 0;
}

void CPatchCodeExtractor::RestrictRequest(CBarcodeRecognitionParams& record, bool vertical) const
{
	record.TypeMask &= BarcodePatchCodeBit;
	record.OrientationMask &= vertical ? VerticalReading : HorizontalReading;
}

bool CPatchCodeExtractor::IsAcceptable(const CBarcode& candidate) const
{
	const int64_t w = candidate.Width(), h = candidate.Height();
	const int64_t b = candidate.BlackPixels, r = candidate.RunCount, k = candidate.TopEdgeCount;
	const int64_t d = page.Resolution / 4;
	if (w < minBarSize && h < w) {
		return false;
	}
	if (r < std::max(2 * h, w) || r - h <= 0) {
		return false;
	}
	if (k < 3 * w && w * h > 6 * b) {
		return false;
	}
	if (b / r > d) {
		return false;
	}
	const int64_t meanGap = (w * h - b) / (r - h);
	if (k < 3 * w && meanGap > d) {
		return false;
	}
	if (k < 3 * w) {
		return 2 * r >= 5 * k;
	}
	const ZObj::rational s = candidate.Slant();
	const int64_t num = std::abs(static_cast<int64_t>(s.Numerator())), den = s.Denominator();
	return r * den >= 2 * (den - num) * k;
}

// ---- Postnet

CPostnetExtractor::CPostnetExtractor(const CBarcodeRecognitionParams& request, const CBarcodePage& page,
									 const TRect16& searchArea)
	: CBarcode1DExtractor(request, page, searchArea)
{
	defaultLimitNumerator = 12;
	defaultLimitDenominator = 10;
	// Postnet bars are printed 0.115 to 0.135 inch tall whatever the size of the address text beside them,
	// which is often taller: a limit from the text height alone would drop every such code.
	defaultBarLimitCap = page.Resolution / 10;
}

CPostnetExtractor::~CPostnetExtractor() {}

bool CPostnetExtractor::IsRequested() const
{
	return (request.TypeMask & BarcodePostnetBit) != 0;
}

void CPostnetExtractor::RestrictRequest(CBarcodeRecognitionParams& record, bool vertical) const
{
	record.TypeMask &= BarcodePostnetBit;
	record.OrientationMask &= vertical ? VerticalReading : HorizontalReading;
}

bool CPostnetExtractor::IsAcceptable(const CBarcode& candidate) const
{
	const int64_t w = candidate.Width(), h = candidate.Height();
	if (w < minBarSize && 2 * w < h) {
		return false;
	}
	if (candidate.RunCount < 4 * h) {
		return false;
	}
	return candidate.BlackPixels <= w * h / 2;
}

void CPostnetExtractor::AddExtraCandidates(const CImageObject& root)
{
	// Whole symbols found among the raw components start as candidates of their own.
	CPostnetSymbolsFinder finder(root);
	ZObj::CArray<CPostnetSymbolCandidate> horizontal, vertical;
	finder.Find(horizontal, vertical);
	for (int direction = 0; direction < 2; direction++) {
		for (const CPostnetSymbolCandidate& symbol : direction == 0 ? horizontal : vertical) {
			std::unique_ptr<CImageObject> object(new CImageObject(symbol.Rect.ToRect()));
			object->PixelCount = symbol.BlackPixels;
			object->RunCount = symbol.RunCount;
			object->TopEdgePixelCount = symbol.TopEdgeCount;
			object->MaxRunLength = symbol.LongestRun;
			object->HoleCount = symbol.HoleCount;
			object->BuildChildrenRegion();
			symbolObjects.push_back(std::move(object));
			if (direction == 0) {
				AddHorizontalCandidate(*symbolObjects.back(), true);
			} else {
				AddVerticalCandidate(*symbolObjects.back(), true);
			}
		}
	}
}

} // namespace DAEmbed_PAVO4
