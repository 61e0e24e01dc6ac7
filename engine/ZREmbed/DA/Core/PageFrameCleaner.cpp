#include "PageFrameCleaner.h"

#include "DAHistogram.h"
#include "DAParameters.h"

#include <ZREmbed/DA/PageObjects/ImagePar.h>
#include <ZREmbed/DA/Segmentation/RXYCBlock.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

const int32_t OpenEnd = 2147483647;
const CRect Unbounded(-32768, -32768, 32767, 32767);
// Main text: lines and frames of text size.
const uint32_t LineKinds = IOF_HorzLine | IOF_VertLine;
// Objects that are never margin noise: persistent objects and frames.
const uint32_t KeptKinds = IOF_Persistent | IOF_Frame;
// Lines, separators of text size and excluded objects.
const uint32_t StructureKinds = IOF_Excluded | IOF_VertLine | IOF_SmallText | IOF_HorzLine;

int64_t area(const CRect& r)
{
	return static_cast<int64_t>(r.Width()) * r.Height();
}

bool overlaps(const CRect& a, const CRect& b)
{
	return a.right > b.left && b.right > a.left && a.bottom > b.top && b.bottom > a.top;
}

bool inside(const CRect& inner, const CRect& outer)
{
	return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
		   inner.bottom <= outer.bottom;
}

int64_t overlapArea(const CRect& a, const CRect& b)
{
	const int64_t w = std::max<int64_t>(0, static_cast<int64_t>(std::min(a.right, b.right)) - std::max(a.left, b.left));
	const int64_t h = std::max<int64_t>(0, static_cast<int64_t>(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top));
	return w * h;
}

// Few runs and few top edges for the size: a plain shape such as a bar, a blob or a frame.
bool hasSimpleOutline(const CImageObject& o)
{
	const int64_t w = o.Width();
	const int64_t h = o.Height();
	const int64_t runs = o.RunCount;
	const int64_t tops = o.TopEdgePixelCount;
	return (3 * runs < 4 * h && 3 * tops < 4 * w) || 3 * (runs + tops) < 4 * (w + h);
}

void lineMeasures(const CImageObject& paragraph, int64_t& height, int64_t& pitch)
{
	const CImageParagraph* p = dynamic_cast<const CImageParagraph*>(&paragraph);
	height = p != nullptr ? p->AverageLineHeight : paragraph.Height();
	pitch = p != nullptr ? p->LineSpacing : 0;
}

// A box that starts inverted over the page and grows; an empty walk leaves the whole page.
struct TFrameBox {
	CRect Box;
	TFrameBox(int32_t width, int32_t height) : Box(width, height, 0, 0) {}
	void AddX(int32_t a, int32_t b)
	{
		Box.left = std::min(Box.left, a);
		Box.right = std::max(Box.right, b);
	}
	void AddY(int32_t a, int32_t b)
	{
		Box.top = std::min(Box.top, a);
		Box.bottom = std::max(Box.bottom, b);
	}
	CRect Normalized() const
	{
		CRect r = Box;
		if (r.left > r.right) {
			std::swap(r.left, r.right);
		}
		if (r.top > r.bottom) {
			std::swap(r.top, r.bottom);
		}
		return r;
	}
};

void addCoverage(CDAHistogram& histogram, int32_t a, int32_t b, int32_t value)
{
	const int32_t from = std::clamp(a, histogram.First(), histogram.Last());
	const int32_t to = std::clamp(b, histogram.First(), histogram.Last());
	if (from < to) {
		histogram.Counter(from) += value;
		histogram.Counter(to) -= value;
	}
}

} // namespace

CPageFrameCleanerParams::CPageFrameCleanerParams()
	: MinCount(5), RatioNumerator(3), RatioDenominator(1), Margin(ScaleByResolution(4, 72))
{}

CPageFrameCleaner::CPageFrameCleaner(const CPageFrameCleanerParams* params, CImageObject* leftovers,
									 const CHugeRLEPageImages* images)
	: params(params), leftovers(leftovers), images(images), contentFrame(Unbounded), textFrame(Unbounded), wideText(0),
	  block(nullptr)
{
	if (params == nullptr || leftovers == nullptr || images == nullptr || params->RatioDenominator <= 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: params == nullptr || leftovers == nullptr || images == nullptr || "
								 L"params->RatioDenominator <= 0",
								 0);
	}
}

int64_t CPageFrameCleaner::k(int64_t value) const
{
	return value * params->RatioNumerator / params->RatioDenominator;
}

void CPageFrameCleaner::Run(CRXYCBlock* target)
{
	if (target == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: target == nullptr", 0);
	}
	block = target;
	objectsRect = block->Words.ChildrenBoundingRect(AllKinds);
	wideText = static_cast<int32_t>(k(params->Margin));
	BuildTextFrame();
	WidenTextFrame();
	BuildContentFrame();
	BuildContentFrame();
	CollectMarginAreas();
	MoveMarginObjects();
	DeleteOuterObjects();
	delete marginAreas.ExtractChildren(AllKinds);
	block = nullptr;
}

bool CPageFrameCleaner::IsAtSideEdge(const CImageObject& o) const
{
	const int32_t m = params->Margin;
	if (m < o.left && o.right < pageWidth() - m) {
		return false;
	}
	if (!o.HasChildren()) {
		return true;
	}
	int count = 0;
	int children = 0;
	for (const CImageObject* c = o.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		children++;
		count += IsAtSideEdge(*c) ? 1 : 0;
	}
	return count >= children / 2;
}

bool CPageFrameCleaner::isParagraphNoise(const CImageObject& o, int64_t w, int64_t h) const
{
	int64_t lh = 0;
	int64_t pitch = 0;
	lineMeasures(o, lh, pitch);
	const CRect& c = objectsRect;
	if (lh <= params->Margin || w < k(lh) || 4LL * o.RunCount < k(h)) {
		return true;
	}
	const bool central = o.left >= c.left + lh && o.right <= c.right - lh && overlaps(o, contentFrame);
	if (!central) {
		if (w < 2 * k(lh) || w < wideText / 3) {
			return true;
		}
		if (w < 4 * k(lh)) {
			int64_t areas = 0;
			int64_t heights = 0;
			for (const CImageObject* line = o.GetFirstChild(); line != nullptr; line = line->GetNextSibling()) {
				areas += area(*line);
				heights += line->Height();
			}
			if (areas < 2 * k(lh) * heights) {
				return true;
			}
		}
	}
	if (w >= std::max<int64_t>(2 * k(lh), wideText / 2)) {
		return false;
	}
	return IsAtSideEdge(o);
}

bool CPageFrameCleaner::IsMarginNoise(const CImageObject& o) const
{
	const uint32_t flags = o.KindFlags;
	const int64_t w = o.Width();
	const int64_t h = o.Height();
	const int32_t m = params->Margin;
	const CRect& c = objectsRect;
	if ((flags & KeptKinds) != 0) {
		return false;
	}
	if ((flags & IOF_Picture) != 0) {
		const bool l = o.left < c.left + m;
		const bool r = o.right > c.right - m;
		const bool t = o.top < c.top + m;
		const bool b = o.bottom > c.bottom - m;
		if ((r && b) || (t && (r || l)) || (l && b)) {
			return true;
		}
		if ((r || l) && h > (5 * w) / 2) {
			return true;
		}
		if (t || b) {
			if (h > 2 * w) {
				return true;
			}
			if (hasSimpleOutline(o) && 8LL * o.PixelCount < w * h) {
				return true;
			}
		}
		return IsAtSideEdge(o);
	}
	if ((flags & IOF_Paragraph) != 0) {
		return isParagraphNoise(o, w, h);
	}
	if ((flags & IOM_AnyWord) != 0 && (flags & IOM_AnyLine) == 0) {
		return true;
	}
	if ((flags & StructureKinds) == 0) {
		return false;
	}
	if (h <= m || o.RunCount < m * h) {
		return true;
	}
	if (o.left >= c.left + h && o.right <= c.right - h && overlaps(o, contentFrame)) {
		return false;
	}
	return w < 2 * k(h);
}

void CPageFrameCleaner::BuildTextFrame()
{
	TFrameBox box(pageWidth(), pageHeight());
	for (const CImageObject* o = block->Words.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if (IsMarginNoise(*o) || IsAtSideEdge(*o)) {
			continue;
		}
		const int64_t w = o->Width();
		const int64_t h = o->Height();
		bool main = (o->KindFlags & IOF_Frame) != 0;
		if ((o->KindFlags & IOF_Paragraph) != 0) {
			int64_t lh = 0;
			int64_t pitch = 0;
			lineMeasures(*o, lh, pitch);
			main = w > 15 * lh || h > 4 * (lh + pitch);
		} else if ((o->KindFlags & LineKinds) != 0) {
			main = main || w > 15 * h;
		}
		if (main) {
			box.AddX(o->left, o->right);
			box.AddY(o->top, o->bottom);
		}
	}
	textFrame = box.Normalized();
}

void CPageFrameCleaner::WidenTextFrame()
{
	const int32_t width = pageWidth();
	const int32_t height = pageHeight();
	if (width <= 0 || height <= 0) {
		return;
	}
	CDAHistogram xa(0, width);
	CDAHistogram xb(0, width);
	CDAHistogram ya(0, height);
	CDAHistogram yb(0, height);
	auto add = [&](const CRect& r, bool both) {
		addCoverage(xb, r.left, r.right, r.Height());
		addCoverage(yb, r.top, r.bottom, r.Width());
		if (both) {
			addCoverage(xa, r.left, r.right, r.Height());
			addCoverage(ya, r.top, r.bottom, r.Width());
		}
	};
	for (const CImageObject* o = leftovers->GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if ((o->KindFlags & IOF_PictureContent) == 0) {
			continue;
		}
		if (!o->HasChildren()) {
			add(*o, true);
		}
		for (const CImageObject* c = o->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			add(*c, true);
		}
	}
	for (const CImageObject* o = block->Objects.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if ((o->KindFlags & (IOF_HorzSeparator | IOF_VertSeparator)) != 0) {
			add(*o, false);
		}
	}
	xa.Accumulate(0, width);
	xb.Accumulate(0, width);
	ya.Accumulate(0, height);
	yb.Accumulate(0, height);
	const int64_t tx = (3LL * height) / 4;
	const int64_t ty = (3LL * width) / 4;
	auto column = [&](int32_t x) { return xb.At(x) > tx && 3LL * xa.At(x) > 2 * tx; };
	auto row = [&](int32_t y) { return yb.At(y) > ty && 3LL * ya.At(y) > 2 * ty; };
	CRect& b = textFrame;
	int32_t found = 0;
	for (int32_t x = 0; x < b.left; x++) {
		if (column(x)) {
			found = x;
			break;
		}
	}
	b.left = found;
	found = 0;
	for (int32_t y = 0; y < b.top; y++) {
		if (row(y)) {
			found = y;
			break;
		}
	}
	b.top = found;
	found = width;
	for (int32_t x = width; x > b.right; x--) {
		if (column(x)) {
			found = x;
			break;
		}
	}
	b.right = found;
	found = height;
	for (int32_t y = height; y > b.bottom; y--) {
		if (row(y)) {
			found = y;
			break;
		}
	}
	b.bottom = found;
	if (b.left > b.right) {
		std::swap(b.left, b.right);
	}
	if (b.top > b.bottom) {
		std::swap(b.top, b.bottom);
	}
}

void CPageFrameCleaner::BuildContentFrame()
{
	TFrameBox box(pageWidth(), pageHeight());
	int64_t paragraphArea = 0;
	int64_t heights = 0;
	for (const CImageObject* o = block->Words.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if (!inside(*o, textFrame) || IsMarginNoise(*o)) {
			continue;
		}
		const bool paragraph = (o->KindFlags & IOF_Paragraph) != 0;
		if (paragraph) {
			box.AddY(o->top, o->bottom);
		} else {
			const int32_t middle = o->top + (o->bottom - o->top) / 2;
			box.AddY(middle, middle);
		}
		const int32_t w = o->Width();
		if ((o->KindFlags & IOF_Picture) != 0 || IsAtSideEdge(*o)) {
			box.AddX(o->left + w / 4, o->right - w / 4);
		} else {
			box.AddX(o->left, o->right);
			if (paragraph) {
				paragraphArea += area(*o);
				heights += o->Height();
			}
		}
	}
	contentFrame = box.Normalized();
	const int64_t w = contentFrame.Width();
	if (heights > 0 && (area(contentFrame)) / 3 < paragraphArea && (w * heights) / 3 < paragraphArea) {
		wideText = static_cast<int32_t>(std::max<int64_t>(wideText, paragraphArea / heights));
	}
}

void CPageFrameCleaner::CollectMarginAreas()
{
	const CRect& a = contentFrame;
	if (a.left < a.right) {
		marginAreas.AddChildLast(new CImageObject(CRect(0, 0, a.left, OpenEnd)));
		marginAreas.AddChildLast(new CImageObject(CRect(a.right, 0, OpenEnd, OpenEnd)));
	}
	auto pieces = [](const CImageObject& o) { return std::max(1, o.ChildCount()); };
	for (const CImageObject* l = leftovers->GetFirstChild(); l != nullptr; l = l->GetNextSibling()) {
		if ((l->KindFlags & IOF_PictureContent) != 0) {
			marginAreas.AddChildLast(l->Clone());
			continue;
		}
		if (std::min(l->Width(), l->Height()) < params->Margin || l->PixelCount == 0) {
			continue;
		}
		int count = 0;
		for (const CImageObject* o = block->Words.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
			if (overlaps(*o, *l) && IsMarginNoise(*o)) {
				count += pieces(*o);
			}
		}
		for (const CImageObject* o = leftovers->GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
			if (o != l && overlaps(*o, *l)) {
				count += pieces(*o);
			}
		}
		if (count > params->MinCount) {
			marginAreas.AddChildLast(l->Clone());
		}
	}
}

bool CPageFrameCleaner::AreaChildOverlaps(const CImageObject& z, const CImageObject& x)
{
	if ((x.KindFlags & IOF_Inverted) != 0) {
		return false;
	}
	for (const CImageObject* c = z.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		const bool notInside = c->left < x.left || c->top < x.top - 1 || c->right > x.right || c->bottom > x.bottom + 1;
		const bool crosses = c->left < x.right - 1 && x.left < c->right - 1 && c->top < x.bottom && x.top < c->bottom;
		const bool dense = 3 * area(*c) < 16LL * c->PixelCount;
		if (notInside && crosses && dense && 10 * overlapArea(*c, x) > std::min(area(*c), area(x))) {
			return true;
		}
	}
	return false;
}

void CPageFrameCleaner::MoveMarginObjects()
{
	const CRect& a = contentFrame;
	auto move = [&](CImageObject* o) {
		o->Detach();
		leftovers->AddChildLast(o);
	};
	CImageObject* o = block->Words.GetFirstChild();
	while (o != nullptr) {
		CImageObject* next = o->GetNextSibling();
		if (!IsMarginNoise(*o)) {
			o = next;
			continue;
		}
		const int64_t w = o->Width();
		const int64_t h = o->Height();
		if (w * h > 2 * overlapArea(*o, textFrame)) {
			move(o);
			o = next;
			continue;
		}
		if ((o->KindFlags & IOF_Picture) != 0 &&
			((hasSimpleOutline(*o) && 8LL * o->PixelCount < w * h) || (o->RunCount < 2 * h && 2 * w < h))) {
			move(o);
			o = next;
			continue;
		}
		const int32_t middle = o->top + (o->bottom - o->top) / 2;
		const bool cut =
			!inside(*o, a) && ((o->KindFlags & IOM_AnyWordOrParagraph) == 0 || (a.top <= middle && middle <= a.bottom));
		CImageObject reach(o->Rect(), o->KindFlags);
		if (!overlaps(*o, a)) {
			if (o->bottom <= a.top) {
				reach.bottom = a.top;
			} else if (o->top >= a.bottom) {
				reach.top = a.bottom;
			}
			if (o->right <= a.left) {
				reach.right = a.left;
			} else if (o->left >= a.right) {
				reach.left = a.right;
			}
		}
		for (const CImageObject* z = marginAreas.GetFirstChild(); z != nullptr; z = z->GetNextSibling()) {
			const CRect widened(z->left == OpenEnd ? z->left : z->left - 1, z->top - 1,
								z->right == OpenEnd ? z->right : z->right + 1,
								z->bottom == OpenEnd ? z->bottom : z->bottom + 1);
			if (!inside(*o, widened)) {
				continue;
			}
			const bool covered = !z->HasChildren() || 8LL * z->ChildrenAreaInRect(*o) > area(*o) ||
								 8LL * z->ChildrenAreaInRect(reach) > area(reach);
			if (covered && (cut || AreaChildOverlaps(*z, *o) || AreaChildOverlaps(*z, reach))) {
				move(o);
				break;
			}
		}
		o = next;
	}
}

void CPageFrameCleaner::DeleteOuterObjects()
{
	const CRect& a = contentFrame;
	const int32_t m = params->Margin;
	CImageObject* o = block->Objects.GetFirstChild();
	while (o != nullptr) {
		CImageObject* next = o->GetNextSibling();
		if (static_cast<int64_t>(o->right) + m <= a.left || static_cast<int64_t>(a.right) + m <= o->left ||
			o->bottom <= a.top || a.bottom <= o->top) {
			delete o;
		}
		o = next;
	}
}

} // namespace DAEmbed_PAVO4
