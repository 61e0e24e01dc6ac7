#include "BlackSeparators.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace DAEmbed_PAVO4 {

using PAVO4::TRleRun;
using ZObj::CRect;
using ZObj::int64;

namespace {

// Kind bits of the text that vertical rules are tested against.
const uint32_t CrossingTextKinds = IOF_Word | IOF_HorzLine | IOF_VertWord | IOF_VertLine | IOF_SmallText;

struct TRun {
	int32_t Start;
	int32_t End;
};

// Rectangles sorted by top; the ones covering row y.
class CRectList {
public:
	void Add(const CRect& r)
	{
		if (!r.IsEmpty()) {
			rects.push_back(r);
		}
	}
	void Sort()
	{
		std::stable_sort(rects.begin(), rects.end(), [](const CRect& a, const CRect& b) { return a.top < b.top; });
	}
	bool Empty() const { return rects.empty(); }
	template <class TVisit> bool ForActive(int32_t y, TVisit visit) const
	{
		bool any = false;
		for (const CRect& r : rects) {
			if (r.top > y) {
				break;
			}
			if (y < r.bottom) {
				visit(r);
				any = true;
			}
		}
		return any;
	}

private:
	std::vector<CRect> rects;
};

void eraseFilter(std::vector<TRun>& runs, const CRect& r)
{
	const int32_t l = r.left;
	const int32_t rr = r.right;
	std::vector<TRun> out;
	for (TRun run : runs) {
		if (run.End <= l - 1 || run.Start >= rr + 1) {
			out.push_back(run);
		} else if (run.Start >= l - 1 && run.End <= rr + 1) {
			continue;
		} else if (run.Start < l - 1 && run.End <= rr + 1) {
			out.push_back(TRun{run.Start, l});
		} else if (run.Start >= l - 1 && run.End > rr + 1) {
			out.push_back(TRun{std::max(run.Start, rr), run.End});
		} else {
			// Longer than the rule on both sides: a stroke crossing it.
			out.push_back(run);
		}
	}
	runs.swap(out);
}

void dropFilter(std::vector<TRun>& runs, const CRect& r)
{
	runs.erase(std::remove_if(runs.begin(), runs.end(),
							  [&](const TRun& run) { return run.Start >= r.left - 1 && run.End <= r.right + 1; }),
			   runs.end());
}

void stripFilter(std::vector<TRun>& runs, const CRect& r, int32_t t)
{
	runs.erase(std::remove_if(runs.begin(), runs.end(),
							  [&](const TRun& run) {
								  return run.Start >= r.left && run.End <= r.right && run.End - run.Start <= t;
							  }),
			   runs.end());
}

void fillFilter(std::vector<TRun>& runs, const CRect& r)
{
	size_t first = 0;
	while (first < runs.size() && runs[first].End < r.left) {
		first++;
	}
	size_t last = runs.size();
	while (last > 0 && runs[last - 1].Start >= r.right) {
		last--;
	}
	if (first + 1 >= last) {
		return;
	}
	int32_t end = runs[first].End;
	for (size_t i = first + 1; i < last; i++) {
		end = std::max(end, runs[i].End);
	}
	runs[first].End = end;
	runs.erase(runs.begin() + static_cast<long>(first) + 1, runs.begin() + static_cast<long>(last));
}

} // namespace

void EditRunLengthImage(CHugeRLEImage& image, const CImageObject& rules, const CImageObject& darkAreas)
{
	if ((!rules.HasChildren() && !darkAreas.HasChildren()) || image.IsEmpty()) {
		return;
	}
	const int32_t t = ScaleByResolution(1, 30);
	CRectList erase, drop, strip, fill;
	for (const CImageObject* rule = rules.GetFirstChild(); rule != nullptr; rule = rule->GetNextSibling()) {
		const int64 B = rule->PixelCount;
		const int64 s = std::min(rule->Width(), rule->Height());
		const int64 n = std::max(rule->RunCount, rule->TopEdgePixelCount);
		CRect r = rule->Rect();
		if (16 * B > 15 * s * n) {
			r.left--;
			r.right++;
		}
		(B > 2 * s * n / 5 ? erase : drop).Add(r);
	}
	for (const CImageObject* area = darkAreas.GetFirstChild(); area != nullptr; area = area->GetNextSibling()) {
		fill.Add(area->Rect());
		strip.Add(CRect(area->left, std::max(area->top - t, 0), area->right, area->top));
		strip.Add(CRect(area->left, area->bottom, area->right, area->bottom + t));
	}
	for (CRectList* list : {&erase, &drop, &strip, &fill}) {
		list->Sort();
	}
	const int32_t height = image.Height();
	CHugeRLEImageBuilder* body = CHugeRLEImageBuilder::Create();
	body->Init(CHugeRLEImage::RunCount(image) + height + 1, height, image.Width());
	std::vector<TRun> runs;
	for (int32_t y = 0; y < height; y++) {
		const TRleRun* line = image.Line(y);
		runs.clear();
		for (const TRleRun* run = line; !PAVO4::IsRleTerminator(*run); run++) {
			runs.push_back(TRun{run->Start, run->End});
		}
		erase.ForActive(y, [&](const CRect& r) { eraseFilter(runs, r); });
		drop.ForActive(y, [&](const CRect& r) { dropFilter(runs, r); });
		strip.ForActive(y, [&](const CRect& r) { stripFilter(runs, r, t); });
		fill.ForActive(y, [&](const CRect& r) { fillFilter(runs, r); });
		TRleRun* out = body->BeginLine();
		for (const TRun& run : runs) {
			*out++ = TRleRun{static_cast<int16_t>(run.Start), static_cast<int16_t>(run.End)};
		}
		*out++ = PAVO4::RleTerminator();
		body->EndLine(out);
	}
	CHugeRLEImage::AssignBuilt(image, body);
}

void TransposeSeparatorObject(CImageObject* object)
{
	const int32_t oldWidth = object->Width();
	object->SetRect(CRect(object->top, object->left, object->bottom, object->right));
	object->RunCount = object->RunCount > 0 ? object->PixelCount / object->RunCount : std::max(0, oldWidth);
}

void CSeparatorCrossingCheck::Run(CImageObject* separators)
{
	SplitAtCrossings(separators);
	MarkSeparatorsCrossingText(separators);
}

void CSeparatorCrossingCheck::SplitAtCrossings(CImageObject* separators)
{
	const int32_t m = 10 * Length;
	separators->SortChildrenByPosition();
	std::vector<CImageObject*> verticals;
	std::vector<CImageObject*> horizontals;
	for (CImageObject* s = separators->GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		if ((s->KindFlags & IOF_VertSeparator) != 0) {
			verticals.push_back(s);
		}
		if ((s->KindFlags & IOF_HorzSeparator) != 0) {
			horizontals.push_back(s);
		}
	}
	size_t first = 0;
	for (CImageObject* h : horizontals) {
		while (first < verticals.size() && verticals[first]->bottom < h->top) {
			first++;
		}
		for (size_t i = first; i < verticals.size() && verticals[i]->top < h->bottom; i++) {
			CImageObject* v = verticals[i];
			if (!(v->left < h->right - m && h->left < v->right - m && v->top < h->bottom - m &&
				  h->top < v->bottom - m)) {
				continue;
			}
			const int32_t y = (h->top + h->bottom) / 2;
			const int64 H = v->Height();
			const int64 k = y - v->top;
			// A rule without height has nothing to share out.
			if (H <= 0) {
				continue;
			}
			CImageObject* upper = v->Clone();
			upper->bottom = y;
			upper->PixelCount = static_cast<int32_t>(v->PixelCount * k / H);
			upper->RunCount = static_cast<int32_t>(v->RunCount * k / H);
			upper->HoleCount = static_cast<int32_t>(v->HoleCount * k / H);
			v->top = y;
			v->PixelCount -= upper->PixelCount;
			v->RunCount -= upper->RunCount;
			v->HoleCount -= upper->HoleCount;
			separators->AddChildLast(upper);
		}
	}
}

void CSeparatorCrossingCheck::MarkSeparatorsCrossingText(CImageObject* separators)
{
	const int32_t L = Length;
	CImageObject text;
	if (Text != nullptr) {
		Text->CopyMatchingChildrenTo(&text, CrossingTextKinds);
	}
	text.SortChildren(CompareImageObjectsByLeft);
	separators->SortChildren(CompareImageObjectsByLeft);
	const CImageObject* from = text.GetFirstChild();
	for (CImageObject* s = separators->GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		if ((s->KindFlags & IOF_VertSeparator) == 0) {
			continue;
		}
		while (from != nullptr && from->right < s->left - L) {
			from = from->GetNextSibling();
		}
		int events = 0;
		bool mark = false;
		for (const CImageObject* t = from; t != nullptr && t->left < s->right + L && !mark; t = t->GetNextSibling()) {
			if (std::max(s->left - t->right, t->left - s->right) > L || !(s->top < t->top && t->bottom < s->bottom)) {
				continue;
			}
			const int32_t p = std::min(s->left - t->left, t->right - s->right);
			const int32_t th = t->Height();
			if (p >= th && 3 * th < t->Width()) {
				mark = true;
			} else if (p >= th / 2 && (t->KindFlags & IOF_SmallText) != 0 && th < t->Width()) {
				mark = true;
			} else if (s->left < t->right - 2 && t->left < s->right - 2) {
				events++;
			} else if (t->left <= s->right) {
				for (const CImageObject* u = t->GetNextSibling(); u != nullptr && u->left < s->right + L;
					 u = u->GetNextSibling()) {
					const int32_t uh = u->Height();
					const int32_t overlap = std::min(u->bottom, t->bottom) - std::max(u->top, t->top);
					if (2 * uh >= th && 2 * th >= uh && 2 * overlap >= std::max(uh, th)) {
						events++;
						break;
					}
				}
			}
			mark = mark || events >= 3;
		}
		if (mark) {
			s->KindFlags |= IOF_CrossesText;
		}
	}
}

} // namespace DAEmbed_PAVO4
