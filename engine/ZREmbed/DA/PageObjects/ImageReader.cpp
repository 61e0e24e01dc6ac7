#include "ImageReader.h"

#include "ImageObjectClassifier.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Layout/LineBuilder.h>
#include <ZREmbed/DA/Segmentation/ConnectedComponents.h>
#include <ZREmbed/DA/Segmentation/WordBuilder.h>
#include <ZREmbed/DA/Structure/Fuzzy.h>

#include <ZObj/Exceptions.h>
#include <ZObj/Rational.h>

#include <algorithm>
#include <climits>

namespace DAEmbed_PAVO4 {

using PAVO4::TRleRun;
using ZObj::CArray;
using ZObj::CRect;
using ZObj::rational;

namespace {

const uint32_t TextKinds = 0x1200;
const uint32_t AreaTextMark = 0x800000;
// Kinds of the words that go into line building.
const uint32_t WordKinds = 0x8080;

enum TGrowSide { G_Up, G_Down, G_Left, G_Right };

// The integer nearest to x / y for y > 0, halves going up.
int32_t nearest(int64_t x, int64_t y)
{
	ZOBJ_ASSERT(y > 0);
	return static_cast<int32_t>((x + y / 2) / y);
}

int64_t areaOf(const CRect& r)
{
	return static_cast<int64_t>(r.Width()) * r.Height();
}

int32_t clampToInt(int64_t value)
{
	return static_cast<int32_t>(std::min<int64_t>(value, INT_MAX));
}

// The area scores: 0 up to lo, rising to 1 at hi (down to 0 for the falling ramp), and the fuzzy or.
rational FuzzyRampUp(int32_t v, int32_t lo, int32_t hi)
{
	return RisingMembershipInt(lo, hi, v);
}

rational FuzzyRampDown(const rational& v, const rational& lo, const rational& hi)
{
	return FallingMembershipRational(lo, hi, v);
}

rational FuzzyOr(const rational& a, const rational& b)
{
	return a + b - a * b;
}

} // namespace

CImageObjectsReader::CImageObjectsReader(const CHugeRLEImage* pageImage)
	: copyComponents(0), componentsOnly(0), pageImage(pageImage), daFlag0(CDAParameters::Current().IsCjk),
	  resolution(CDAParameters::Current().Resolution), daFlag2(CDAParameters::Current().Flag20)
{
	ZOBJ_ASSERT(pageImage != nullptr);
}

void CImageObjectsReader::Read()
{
	ExtractComponents(*pageImage, &components, true);
	SplitComponentsBySize();
	if (componentsOnly != 0) {
		return;
	}
	BuildLightLines();
	if (!lines.HasChildren()) {
		return;
	}
	BuildFilledLineImage();
	GrowAreas();
	ScoreAreas();
	CollectAreaObjects();
}

void CImageObjectsReader::BuildLightLines()
{
	// Words: gaps and sizes of light letters on a dark field.
	CWordBuilderParams words(daFlag0 ? 1 : 0);
	words.AlignedGap = ScaleByResolution(1, 16);
	words.MaxGap = ScaleByResolution(1, 8);
	words.GapToCrossRatio = rational(1, 4);
	words.CrossOverlapRatio = rational(1, 2);
	words.MinCrossSize = ScaleByResolution(3, 72);
	words.SmallLength = ScaleByResolution(1, 100);
	CWordBuilder(&largeObjects, &words, true).Build();
	largeObjects.SortChildrenByPosition();
	CImageObjectClassifier classifier;
	classifier.Init(nullptr, daFlag2 ? 1 : 0, daFlag0 ? 1 : 0);
	classifier.Classify(&largeObjects, nullptr, nullptr, nullptr, true);
	largeObjects.CopyMatchingChildrenTo(&lines, WordKinds);
	// Lines: wider gaps than on paper.
	CLineBuilderParams lineParams(daFlag0 ? 1 : 0);
	lineParams.MinGap = ScaleByResolution(1, 10);
	lineParams.WordGap = ScaleByResolution(1, 10);
	lineParams.GapRatio = rational(7, 3);
	CImageObject noSeparators;
	CLineBuilder(&lines, &noSeparators, &noSeparators, &lineParams, true).Build();
	SelectLinesOnDarkField();
}

void CImageObjectsReader::SplitComponentsBySize()
{
	const int32_t limit = nearest(resolution, 60);
	CImageObject* next = nullptr;
	for (CImageObject* c = components.GetFirstChild(); c != nullptr; c = next) {
		next = c->GetNextSibling();
		CImageObject& target = std::max(c->Width(), c->Height()) > limit ? largeObjects : smallObjects;
		if (copyComponents != 0) {
			target.AddChildLast(c->Clone());
		} else {
			c->Detach();
			target.AddChildLast(c);
		}
	}
}

int64_t CImageObjectsReader::blackIn(const CHugeRLEImage& image, const CRect& rect) const
{
	const int32_t left = std::max(rect.left, 0);
	const int32_t right = std::min(rect.right, image.Width());
	int64_t black = 0;
	if (left >= right) {
		return 0;
	}
	for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, image.Height()); y++) {
		int pieces = 0;
		int length = 0;
		PAVO4::RleLinesCountInColumns(image.Line(y), 1, left, right, pieces, length);
		black += length;
	}
	return black;
}

bool CImageObjectsReader::IsLineOnDarkField(const CImageObject& line) const
{
	int64_t a = areaOf(line.Rect());
	int64_t b = blackIn(*pageImage, line.Rect());
	const int64_t k1 = daFlag2 ? 3 : 4;
	const int64_t k2 = daFlag2 ? 4 : 5;
	if (k1 * (a - b) > k2 * line.PixelCount) {
		return false;
	}
	if (b >= nearest(11 * a, 20)) {
		return true;
	}
	if (3 * b < a) {
		return false;
	}
	const int32_t s = std::max(nearest(resolution, 30), 1);
	const int64_t num = daFlag2 ? 1 : 3;
	const int64_t den = daFlag2 ? 2 : 5;
	const CRect box = line.Rect();
	for (int side = G_Up; side <= G_Right; side++) {
		for (int k = 0; k < 5; k++) {
			CRect band = box;
			switch (side) {
			case G_Up:
				band.bottom = box.top - k * s;
				band.top = band.bottom - s;
				break;
			case G_Down:
				band.top = box.bottom + k * s;
				band.bottom = band.top + s;
				break;
			case G_Left:
				band.right = box.left - k * s;
				band.left = band.right - s;
				break;
			default:
				band.left = box.right + k * s;
				band.right = band.left + s;
				break;
			}
			const int64_t nominal = static_cast<int64_t>(side <= G_Down ? box.Width() : box.Height()) * s;
			const int64_t black = blackIn(*pageImage, band);
			if (5 * black < 4 * nominal) {
				break;
			}
			b += black;
			a += nominal;
		}
		if (side < G_Right && b * den >= num * a) {
			return true;
		}
	}
	return b * den >= num * a;
}

void CImageObjectsReader::SelectLinesOnDarkField()
{
	const int32_t minWidth = resolution / 10;
	const int32_t minHeight = resolution / 20;
	const int32_t maxHeight = 8 * resolution / 10;
	const int32_t d = resolution / 6;
	const int32_t e = resolution / 2;
	CImageObject* next = nullptr;
	for (CImageObject* line = lines.GetFirstChild(); line != nullptr; line = next) {
		next = line->GetNextSibling();
		const int64_t w = line->Width();
		const int64_t h = line->Height();
		const bool shaped = h < d ? 2 * w > 3 * h : (h < e ? w > 2 * h : w > 3 * h);
		if ((line->KindFlags & TextKinds) == 0 || w < minWidth || h < minHeight || h > maxHeight || !shaped ||
			!IsLineOnDarkField(*line)) {
			delete line;
			continue;
		}
		line->KindFlags |= AreaTextMark;
	}
	lines.SortChildrenByPosition();
}

void CImageObjectsReader::BuildFilledLineImage()
{
	const CHugeRLEImage& page = *pageImage;
	const int32_t height = page.Height();
	const int32_t width = page.Width();
	const int32_t g1 = nearest(resolution, 150);
	const int32_t g2 = nearest(resolution, 30);
	CArray<const CImageObject*> pending;
	for (const CImageObject* line = lines.GetFirstChild(); line != nullptr; line = line->GetNextSibling()) {
		pending.Add(line);
	}
	std::stable_sort(pending.begin(), pending.end(),
					 [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
	CHugeRLEImageBuilder* body = CHugeRLEImageBuilder::Create();
	CHugeRLEImage built;
	try {
		body->Init(CHugeRLEImage::RunCount(page), height, width);
		CArray<const CImageObject*> active;
		CArray<TRleRun> mask;
		mask.Add(PAVO4::RleTerminator());
		// Work rows: every row holds at most one run per two columns plus the terminator.
		CArray<TRleRun> united;
		CArray<TRleRun> clipped;
		united.SetSize(width + 4);
		clipped.SetSize(width + 4);
		int next = 0;
		int32_t lastBottom = -32768;
		for (int32_t y = 0; y < height; y++) {
			const int32_t nextTop = next < pending.Size() ? pending[next]->top : 0x7FFF;
			bool changed = false;
			while (next < pending.Size() && pending[next]->top <= y) {
				const CImageObject* entering = pending[next++];
				int at = 0;
				while (at < active.Size() && active[at]->left < entering->left) {
					at++;
				}
				active.InsertAt(at, entering);
				changed = true;
			}
			int32_t smallest = INT_MAX;
			for (const CImageObject* line : active) {
				smallest = std::min(smallest, line->bottom);
			}
			if (smallest <= y) {
				for (int k = active.Size() - 1; k >= 0; k--) {
					if (active[k]->bottom <= y) {
						active.DeleteAt(k);
					}
				}
				changed = true;
			}
			if (changed) {
				smallest = INT_MAX;
				for (const CImageObject* line : active) {
					smallest = std::min(smallest, line->bottom);
				}
				if (smallest != INT_MAX) {
					lastBottom = smallest;
				}
				// The active lines' spans, overlapping or touching ones merged.
				mask.DeleteAll();
				for (const CImageObject* line : active) {
					const int16_t l = static_cast<int16_t>(std::max(line->left, 0));
					const int16_t r = static_cast<int16_t>(std::min(line->right, width));
					if (l >= r) {
						continue;
					}
					if (!mask.IsEmpty() && mask.Last().End >= l) {
						mask.Last().End = std::max(mask.Last().End, r);
					} else {
						mask.Add(TRleRun{l, r});
					}
				}
				mask.Add(PAVO4::RleTerminator());
			}
			TRleRun* out = body->BeginLine();
			if (y < nextTop - resolution && y > lastBottom + resolution) {
				*out++ = PAVO4::RleTerminator();
			} else {
				PAVO4::RleLinesUnion(mask.GetPtr(), page.Line(y), united.GetPtr());
				PAVO4::RleLinesRemoveNarrowRuns(united.GetPtr(), 1, g1, clipped.GetPtr());
				out = PAVO4::RleLinesCloseGaps(clipped.GetPtr(), 1, g2, out);
			}
			body->EndLine(out);
		}
	} catch (...) {
		CHugeRLEImageBuilder::Destroy(body);
		throw;
	}
	CHugeRLEImage::AssignBuilt(maskImage, body);
}

void CImageObjectsReader::grow(CRect& rect, int side, int32_t limit) const
{
	const int32_t s = std::max(nearest(resolution, 30), 1);
	const int64_t extent = side <= G_Down ? rect.Width() : rect.Height();
	const int64_t need = nearest(95 * extent * s, 100);
	const int32_t height = maskImage.Height();
	const int32_t width = maskImage.Width();
	for (;;) {
		CRect band = rect;
		switch (side) {
		case G_Up:
			if (!(limit < rect.top)) {
				return;
			}
			band.bottom = rect.top;
			band.top = rect.top - s;
			break;
		case G_Down:
			if (!(rect.bottom < limit)) {
				return;
			}
			band.top = rect.bottom;
			band.bottom = rect.bottom + s;
			break;
		case G_Left:
			if (!(limit < rect.left)) {
				return;
			}
			band.right = rect.left;
			band.left = rect.left - s;
			break;
		default:
			if (!(rect.right < limit)) {
				return;
			}
			band.left = rect.right;
			band.right = rect.right + s;
			break;
		}
		if (blackIn(maskImage, band) < need) {
			return;
		}
		switch (side) {
		case G_Up:
			if (rect.top - s < 1) {
				rect.top = 0;
				return;
			}
			rect.top -= s;
			break;
		case G_Down:
			if (rect.bottom + s >= height) {
				rect.bottom = height;
				return;
			}
			rect.bottom += s;
			break;
		case G_Left:
			if (rect.left - s < 1) {
				rect.left = 0;
				return;
			}
			rect.left -= s;
			break;
		default:
			if (rect.right + s >= width) {
				rect.right = width;
				return;
			}
			rect.right += s;
			break;
		}
	}
}

void CImageObjectsReader::GrowUp(CRect& rect, int32_t limit) const
{
	grow(rect, G_Up, limit);
}

void CImageObjectsReader::GrowDown(CRect& rect, int32_t limit) const
{
	grow(rect, G_Down, limit);
}

void CImageObjectsReader::GrowLeft(CRect& rect, int32_t limit) const
{
	grow(rect, G_Left, limit);
}

void CImageObjectsReader::GrowRight(CRect& rect, int32_t limit) const
{
	grow(rect, G_Right, limit);
}

void CImageObjectsReader::GrowAreaStrips(const CRect& line, int32_t limitTop, CArray<CRect>& strips) const
{
	CRect r = line;
	GrowUp(r, limitTop);
	GrowDown(r, INT_MAX);
	const int32_t s = std::max(nearest(10 * static_cast<int64_t>(resolution), 72), 1);
	strips.DeleteAll();
	if (r.Height() <= s) {
		strips.Add(r);
	} else {
		int32_t y = r.top;
		while (2 * s + y < r.bottom) {
			strips.Add(CRect(r.left, y, r.right, y + s));
			y += s;
		}
		const int32_t mid = (y + r.bottom) / 2;
		strips.Add(CRect(r.left, y, r.right, mid));
		strips.Add(CRect(r.left, mid, r.right, r.bottom));
	}
	for (CRect& strip : strips) {
		GrowLeft(strip, INT_MIN);
		GrowRight(strip, INT_MAX);
	}
}

PAVO4::CRectRegion& CImageObjectsReader::AddStripsToArea(const CArray<CRect>& strips)
{
	const CRect& s0 = strips.First();
	const CRect& sn = strips.Last();
	for (PAVO4::CRectRegion& area : areas) {
		if (area.IsEmpty()) {
			continue;
		}
		const CRect& first = area[0];
		const CRect& last = area[area.Size() - 1];
		const bool intoFirst = first.top <= sn.bottom && sn.top <= first.top && sn.bottom <= first.bottom &&
							   first.left < sn.right && sn.left < first.right;
		const bool fromLast = s0.top <= last.bottom && last.top <= s0.top && last.bottom <= s0.bottom &&
							  s0.left < last.right && last.left < s0.right;
		if (intoFirst || fromLast) {
			for (const CRect& strip : strips) {
				area.AddRect(strip);
			}
			return area;
		}
	}
	areas.Append();
	PAVO4::CRectRegion& area = areas.Last();
	for (const CRect& strip : strips) {
		area.AddRect(strip);
	}
	return area;
}

void CImageObjectsReader::GrowAreas()
{
	const int32_t width = std::max(pageImage->Width(), 0);
	CArray<int32_t> skyline;
	skyline.Add(0, width);
	CImageObject scratch;
	lines.CopyMatchingChildrenTo(&scratch, AllKinds);
	CArray<CRect> strips;
	for (CImageObject* line = scratch.GetFirstChild(); line != nullptr; line = line->GetNextSibling()) {
		const int32_t left = std::max(line->left, 0);
		const int32_t right = std::min(line->right, width);
		int32_t top0 = left < right ? INT_MAX : 0x7FFFFFFF;
		for (int32_t x = left; x < right && top0 > 0; x++) {
			top0 = std::min(top0, skyline[x]);
		}
		GrowAreaStrips(line->Rect(), top0, strips);
		for (const CRect& strip : strips) {
			for (int32_t x = std::max(strip.left, 0); x < std::min(strip.right, width); x++) {
				skyline[x] = std::max(skyline[x], strip.bottom);
			}
		}
		const PAVO4::CRectRegion& area = AddStripsToArea(strips);
		const int32_t areaBottom = area.LastBottom();
		CImageObject* next = nullptr;
		for (CImageObject* other = line->GetNextSibling(); other != nullptr && other->top <= areaBottom; other = next) {
			next = other->GetNextSibling();
			if (area.ContainsRect(other->Rect())) {
				delete other;
			}
		}
	}
}

void CImageObjectsReader::ScoreAreas()
{
	const int64_t a2 = static_cast<int64_t>(resolution) * resolution;
	const int32_t minArea = nearest(6 * a2, 100);
	for (int k = areas.Size() - 1; k >= 0; k--) {
		const PAVO4::CRectRegion& region = areas[k];
		int64_t area = 0;
		for (int i = 0; i < region.Size(); i++) {
			area += areaOf(region[i]);
		}
		if (area < minArea || region.IsEmpty()) {
			areas.DeleteAt(k);
			continue;
		}
		const int32_t top = region.FirstTop();
		const int32_t bottom = region.LastBottom();
		int64_t covered = 0;
		int32_t maxWidth = 0;
		for (const CImageObject* line = lines.GetFirstChild(); line != nullptr; line = line->GetNextSibling()) {
			if (line->bottom <= top) {
				continue;
			}
			if (region.ContainsRect(line->Rect())) {
				covered += areaOf(line->Rect());
				maxWidth = std::max(maxWidth, line->Width());
			} else if (line->top >= bottom) {
				break;
			}
		}
		int32_t specks = 0;
		for (const CImageObject* speck = smallObjects.GetFirstChild(); speck != nullptr;
			 speck = speck->GetNextSibling()) {
			if (speck->bottom <= top) {
				continue;
			}
			if (region.ContainsRect(speck->Rect())) {
				specks++;
			} else if (speck->top >= bottom) {
				break;
			}
		}
		// An area holds the line it grew from; one without any covers no light text.
		if (covered == 0) {
			areas.DeleteAt(k);
			continue;
		}
		const rational f1 = FuzzyRampUp(clampToInt(covered), clampToInt(a2 / 25), clampToInt(6 * a2 / 100));
		const rational f2 = FuzzyRampUp(maxWidth, resolution / 5, resolution / 2);
		const rational f3 = FuzzyOr(f1, f2);
		const rational f4 =
			FuzzyRampDown(rational(static_cast<int64_t>(specks), covered), rational(9, 100), rational(11, 100));
		const rational f5 = FuzzyRampUp(clampToInt(area), minArea, nearest(a2, 7));
		if (!(f3 * f4 * f5 > rational(1, 2))) {
			areas.DeleteAt(k);
		}
	}
	for (const PAVO4::CRectRegion& region : areas) {
		for (int i = 0; i < region.Size(); i++) {
			const CRect& r = region[i];
			CImageObject* strip = new CImageObject(r, AreaTextMark);
			strip->PixelCount = r.Width() * r.Height();
			strip->RunCount = r.Height();
			strip->TopEdgePixelCount = r.Width();
			strip->MaxRunLength = r.Width();
			strip->HoleCount = 0;
			areaStrips.AddChildLast(strip);
		}
	}
	areaStrips.SortChildrenByPosition();
}

void CImageObjectsReader::CollectAreaObjects()
{
	const CImageObject* cursor = areaStrips.GetFirstChild();
	CImageObject* next = nullptr;
	for (CImageObject* p = largeObjects.GetFirstChild(); p != nullptr; p = next) {
		next = p->GetNextSibling();
		while (cursor != nullptr && cursor->bottom <= p->top) {
			cursor = cursor->GetNextSibling();
		}
		if (cursor == nullptr) {
			break;
		}
		int64_t covered = 0;
		for (const CImageObject* strip = cursor; strip != nullptr && strip->top < p->bottom;
			 strip = strip->GetNextSibling()) {
			const int64_t w = std::max(0, std::min(strip->right, p->right) - std::max(strip->left, p->left));
			const int64_t h = std::max(0, std::min(strip->bottom, p->bottom) - std::max(strip->top, p->top));
			covered += w * h;
		}
		if (covered >= areaOf(p->Rect())) {
			p->Detach();
			p->KindFlags |= AreaTextMark;
			areaObjects.AddChildLast(p);
		}
	}
}

} // namespace DAEmbed_PAVO4
