#include "BoxSeparatorExtractor.h"

#include "StructureErrors.h"

#include <ZREmbed/DA/Segmentation/ConnectedComponents.h>

#include <ZREmbed/DA/Core/DAParameters.h>

#include <ZObj/FastArray.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace DAEmbed_PAVO4 {

namespace {

using ZObj::rational;

const wchar_t* const BseUnit = L"ZREmbed/DA/Src/BSE";
const wchar_t* const BoxUnit = L"ZREmbed/DA/Src/BoxSeparatorExtractor";

typedef ZObj::CFastArray<CImageObject*, 32> CObjectList;

// a x b <= c x d for rationals and integers, exactly.
bool productAtMost(long long value, const rational& ratio, long long limit)
{
	return value * ratio.Numerator() <= limit * ratio.Denominator();
}

void runSeparatorBuilder(CImageObject* container, const CSeparatorBuilderParams& params)
{
	CSeparatorBuilder builder(container, &params, nullptr);
	builder.Build();
}

void destroyWhere(CImageObject* container, bool (*test)(const CBoxSeparatorExtractor&, const CImageObject*),
				  const CBoxSeparatorExtractor& record)
{
	CImageObject* c = container->GetFirstChild();
	while (c != nullptr) {
		CImageObject* next = c->GetNextSibling();
		if (test(record, c)) {
			delete c;
		}
		c = next;
	}
}

// Removes the extra row of the two-row union from the black count.
void correctBlackCounts(CImageObject* container)
{
	for (CImageObject* c = container->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		c->PixelCount = std::max(c->PixelCount - c->Width(), c->Width());
	}
}

// The short-line rules shared by FilterShortLines and FilterPieces, before the aspect rule.
bool failsShortRules(const CBoxSeparatorExtractor& r, const CImageObject* c)
{
	const long long w = c->Width();
	const long long h = c->Height();
	const long long q = std::max(14 * (c->RunCount - w / std::max(r.MinPieceRun, 1)), 12 * h);
	const long long m = std::max<long long>(h, 7) * w + c->PixelCount;
	return w < r.MinShortLength || h > 2 * r.MaxThickness / 3 || q * c->MaxRunLength > 8 * m ||
		   2 * w < c->TopEdgePixelCount;
}

bool overlaps(const CImageObject* a, const CImageObject* b)
{
	return a->left < b->right && b->left < a->right && a->top < b->bottom && b->top < a->bottom;
}

} // namespace

CBoxSeparatorExtractor::CBoxSeparatorExtractor(int r)
	: GapClose(0), MinRun(ScaleByResolution(1, 30, r)), MinLineRun(ScaleByResolution(1, 10, r)), LineGapClose(0),
	  MinPieceRun(ScaleByResolution(1, 20, r)), PieceLength(ScaleByResolution(2, 5, r)), MinLength(r), MinLength2(r),
	  MinAspect(15), Limit9(9), Limit30(30), MinShortLength(ScaleByResolution(1, 10, r)),
	  MinJoinedLength(ScaleByResolution(1, 5, r)), QuarterRatio(1, 4), RunRatio(10, 1),
	  MaxThickness(ScaleByResolution(1, 5, r)), ThicknessScale(ScaleByResolution(1, 20, r)), LengthSquareScale(8 * r),
	  Resolution(0), CallerWords{0, 0}, GivenSeparators(nullptr), GivenSeparators2(nullptr)
{
	JoinParams.AlignTolerance = ScaleByResolution(1, 30, r);
	JoinParams.GapUnit = ScaleByResolution(1, 20, r);
	JoinParams.MinLength = ScaleByResolution(20, 72, r);
	PieceJoinParams.AlignTolerance = ScaleByResolution(1, 50, r);
	PieceJoinParams.GapUnit = ScaleByResolution(1, 50, r);
	PieceJoinParams.MinLength = ScaleByResolution(1, 2, r);
}

int CBoxSeparatorExtractor::sparseRule(const CImageObject* k) const
{
	const long long w = k->Width();
	const long long h = k->Height();
	const long long black = k->PixelCount;
	const long long n = QuarterRatio.Numerator();
	const long long d = QuarterRatio.Denominator();
	if (h > MaxThickness || w <= Limit9 * h) {
		return 1;
	}
	if (w < Limit30 * h) {
		return black * d < w * h * n ? 1 : 0;
	}
	return 5 * black * d < 2 * w * h * n ? 1 : 2;
}

bool CBoxSeparatorExtractor::IsSparsePiece(const CImageObject* k) const
{
	return sparseRule(k) == 1;
}

bool CBoxSeparatorExtractor::IsSparseLine(const CImageObject* k) const
{
	const int rule = sparseRule(k);
	if (rule != 2) {
		return rule == 1;
	}
	return k->TopEdgePixelCount < 10LL * k->RunCount;
}

bool CBoxSeparatorExtractor::IsLineLike(const CImageObject* c, bool wide) const
{
	const long long w = c->Width();
	const long long h = c->Height();
	const long long v = c->TopEdgePixelCount;
	const long long black = c->PixelCount;
	if (!wide && 3 * v > 4 * w) {
		return false;
	}
	if (3 * v > 4 * (w + c->RunCount)) {
		return false;
	}
	const long long runs = wide ? c->RunCount - black / std::max(PieceLength, 1) : c->RunCount;
	if (runs - 2 * w / std::max(MinPieceRun, 1) > std::min(black / std::max(c->MaxRunLength, 1) + 1, h)) {
		return false;
	}
	rational rho(3, 2);
	if (h <= ThicknessScale) {
		// Falls from RunRatio at h = 0 to 3/2 at h = ThicknessScale.
		const rational slope = (RunRatio * rational(2) - rational(3)) / rational(2);
		rho = RunRatio - slope * rational(static_cast<int>(h), std::max(ThicknessScale, 1));
	}
	return rational(static_cast<int>(runs)) <= rho * rational(static_cast<int>(h));
}

bool CBoxSeparatorExtractor::isLongLineReject(const CImageObject* c) const
{
	const long long w = c->Width();
	const long long h = c->Height();
	return w <= MinLength || w <= MinAspect * h || w * w <= h * LengthSquareScale;
}

void CBoxSeparatorExtractor::FilterLongLines(CImageObject* container, CImageObject* rejectTarget)
{
	CImageObject* c = container->GetFirstChild();
	while (c != nullptr) {
		CImageObject* next = c->GetNextSibling();
		if (isLongLineReject(c)) {
			if (rejectTarget != nullptr) {
				c->Detach();
				rejectTarget->AddChildLast(c);
			} else {
				delete c;
			}
		} else if (c->Width() < 3 * (MinAspect * c->Height()) / 2 && !IsLineLike(c, true)) {
			delete c;
		}
		c = next;
	}
}

void CBoxSeparatorExtractor::FilterShortLines(CImageObject* container)
{
	destroyWhere(
		container,
		[](const CBoxSeparatorExtractor& r, const CImageObject* c) {
			return failsShortRules(r, c) ||
				   (c->Width() < (c->Height() * r.MinAspect * 3) / 2 && !r.IsLineLike(c, false));
		},
		*this);
	JoinLinePieces(container);
	destroyWhere(
		container, [](const CBoxSeparatorExtractor& r, const CImageObject* c) { return r.IsSparseLine(c); }, *this);
	correctBlackCounts(container);
}

void CBoxSeparatorExtractor::JoinLinePieces(CImageObject* container)
{
	container->SortChildrenByPosition();
	runSeparatorBuilder(container, PieceJoinParams);
	destroyWhere(
		container,
		[](const CBoxSeparatorExtractor& r, const CImageObject* c) { return c->Width() < r.MinJoinedLength; }, *this);
	if (GivenSeparators != nullptr) {
		for (const CImageObject* g = GivenSeparators->GetFirstChild(); g != nullptr; g = g->GetNextSibling()) {
			container->AddChildLast(g->Clone());
		}
	}
	container->SortChildrenByPosition();
	runSeparatorBuilder(container, JoinParams);
}

void CBoxSeparatorExtractor::JoinPiecesLoosely(CImageObject* container)
{
	container->SortChildrenByPosition();
	CSeparatorBuilderParams loose;
	loose.AlignTolerance = ScaleByResolution(1, 75, Resolution);
	loose.GapUnit = ScaleByResolution(1, 75, Resolution);
	loose.MinLength = ScaleByResolution(1, 3, Resolution);
	runSeparatorBuilder(container, loose);
}

void CBoxSeparatorExtractor::FilterPieces(CImageObject* container)
{
	destroyWhere(
		container,
		[](const CBoxSeparatorExtractor& r, const CImageObject* c) {
			if (failsShortRules(r, c)) {
				return true;
			}
			const long long w = c->Width();
			const long long h = c->Height();
			// Pieces more than 85 % black may be three times as thick for their length.
			const rational aspect =
				17 * w * h < 20LL * c->PixelCount ? rational(r.MinAspect, 3) : rational(r.MinAspect);
			return !productAtMost(h, aspect, w) && !r.IsLineLike(c, false);
		},
		*this);
}

void CBoxSeparatorExtractor::RemoveCrossedBars(CImageObject* bars, CImageObject* lines)
{
	if (bars == nullptr) {
		return;
	}
	CImageObject* bar = bars->GetFirstChild();
	while (bar != nullptr) {
		CImageObject* next = bar->GetNextSibling();
		const long long w = bar->Width();
		const long long h = bar->Height();
		if (h < Resolution / 25 || w < MinLength || 8LL * bar->PixelCount < 7 * w * h) {
			delete bar;
		}
		bar = next;
	}
	const CImageObject* start = lines->GetFirstChild();
	bar = bars->GetFirstChild();
	while (bar != nullptr) {
		CImageObject* next = bar->GetNextSibling();
		while (start != nullptr && start->bottom <= bar->top) {
			start = start->GetNextSibling();
		}
		bool crossed = false;
		for (const CImageObject* line = start; line != nullptr && line->top < bar->bottom;
			 line = line->GetNextSibling()) {
			crossed = crossed || overlaps(line, bar);
		}
		if (crossed) {
			delete bar;
		}
		bar = next;
	}
}

void CBoxSeparatorExtractor::removeDuplicates(CImageObject* lines) const
{
	CImageObject* start = lines->GetFirstChild();
	for (CImageObject* a = lines->GetFirstChild(); a != nullptr; a = a->GetNextSibling()) {
		while (start != nullptr && start->top < a->top - 1) {
			start = start->GetNextSibling();
		}
		if (start == nullptr) {
			return;
		}
		CImageObject* b = start;
		while (b != nullptr && b->top < a->bottom) {
			CImageObject* next = b->GetNextSibling();
			const bool within = a->left - 1 <= b->left && b->right <= a->right + 1 && b->bottom <= a->bottom + 1;
			const bool inColumns = a->left <= b->left && b->right <= a->right && b->bottom >= a->top;
			if (b != a && (within || inColumns)) {
				if (b == start) {
					start = next;
				}
				delete b;
			}
			b = next;
		}
	}
}

namespace {

// The row labeller with the aligned linking rule: a run continues a component only when both of its ends
// lie within two pixels of the ends of a run above, so a bar grows only while its rows keep nearly the
// same ends and strokes touching it from above or below start components of their own.
class CAlignedRunLabeller {
public:
	explicit CAlignedRunLabeller(CImageObject* target, int width) : target(target), row(0)
	{
		const int capacity = (width + 3) / 2 + 1;
		first.SetSize(capacity);
		second.SetSize(capacity);
		current = first.GetPtr();
		previous = second.GetPtr();
		previous[0] = TLabelledRun{PAVO4::RleTerminatorStart, PAVO4::RleTerminatorEnd, nullptr};
	}
	~CAlignedRunLabeller() { parked.DeleteAllChildren(); }
	CAlignedRunLabeller(const CAlignedRunLabeller&) = delete;
	CAlignedRunLabeller& operator=(const CAlignedRunLabeller&) = delete;

	void LabelLineAligned(const PAVO4::TRleRun* runs)
	{
		bool merged = false;
		const int count = LabelRunsAligned(runs, merged);
		current[count] = TLabelledRun{PAVO4::RleTerminatorStart, PAVO4::RleTerminatorEnd, nullptr};
		if (merged) {
			foldMerged();
		}
		parked.DeleteAllChildren();
		std::swap(current, previous);
		row++;
	}

	// Labels the runs of the current line into `current`: a run continues the components of the runs
	// above that start and end within two pixels of it. Returns the number of runs; `merged` tells
	// whether a run joined two components.
	int LabelRunsAligned(const PAVO4::TRleRun* runs, bool& merged)
	{
		const int y = row;
		int count = 0;
		const TLabelledRun* above = previous;
		for (const PAVO4::TRleRun* run = runs; !PAVO4::IsRleTerminator(*run); run++) {
			const int s = run->Start;
			const int e = run->End;
			while (!IsLabelledRowEnd(*above) && above->End < s) {
				above++;
			}
			CConnectedComponent* component = nullptr;
			int overlap = 0;
			for (const TLabelledRun* a = above; !IsLabelledRowEnd(*a) && a->Start <= e; a++) {
				if (std::abs(a->Start - s) > 2 || std::abs(a->End - e) > 2) {
					continue;
				}
				CConnectedComponent* live = LiveComponent(a->Component);
				if (component == nullptr) {
					component = live;
					overlap = std::min<int>(a->End, e) - std::max<int>(a->Start, s);
					continue;
				}
				overlap += std::min<int>(a->End, e) - a->Start;
				if (live == component) {
					component->HoleCount++;
				} else {
					live->UnionParent = component;
					merged = true;
				}
			}
			if (component == nullptr) {
				component = new CConnectedComponent(CRect(s, y, e, y + 1));
				target->AddChildLast(component);
			}
			component->left = std::min(component->left, s);
			component->right = std::max(component->right, e);
			component->bottom = y + 1;
			component->RunCount++;
			component->PixelCount += e - s;
			component->TopEdgePixelCount += e - s - overlap;
			component->MaxRunLength = std::max(component->MaxRunLength, e - s);
			current[count++] = TLabelledRun{static_cast<int16_t>(s), static_cast<int16_t>(e), component};
		}
		return count;
	}

private:
	CImageObject* target;
	ZObj::CArray<TLabelledRun> first;
	ZObj::CArray<TLabelledRun> second;
	TLabelledRun* current;
	TLabelledRun* previous;
	CImageObject parked;
	int row;

	void foldMerged()
	{
		for (TLabelledRun* r = current; !IsLabelledRowEnd(*r); r++) {
			r->Component = LiveComponent(r->Component);
		}
		for (TLabelledRun* r = previous; !IsLabelledRowEnd(*r); r++) {
			CConnectedComponent* component = r->Component;
			if (component->UnionParent == nullptr || component->GetParentObject() == &parked) {
				continue;
			}
			CConnectedComponent* live = LiveComponent(component);
			live->Rect() |= component->Rect();
			live->AddCounters(*component);
			component->Detach();
			parked.AddChildLast(component);
		}
	}
};

// A row of run-length runs with room for the worst case of a row of `width` pixels.
class CRowBuffer {
public:
	explicit CRowBuffer(int width) { runs.SetSize((width + 3) / 2 + 2); }
	PAVO4::TRleRun* Data() { return runs.GetPtr(); }
	void SetEmpty() { runs[0] = PAVO4::RleTerminator(); }

private:
	ZObj::CArray<PAVO4::TRleRun> runs;
};

// The columns of [0, width) that no active mask area covers, as one run row.
void FreeColumns(const ZObj::CArray<const CImageObject*>& active, int width, PAVO4::TRleRun* out)
{
	ZObj::CArray<CRect> areas;
	for (int i = 0; i < active.Size(); i++) {
		areas.Add(active[i]->Rect());
	}
	std::sort(areas.GetPtr(), areas.GetPtr() + areas.Size(),
			  [](const CRect& a, const CRect& b) { return a.left < b.left; });
	int x = 0;
	for (int i = 0; i < areas.Size() && x < width; i++) {
		const int left = std::max(areas[i].left, 0);
		if (left > x) {
			*out++ = PAVO4::TRleRun{static_cast<int16_t>(x), static_cast<int16_t>(std::min(left, width))};
		}
		x = std::max(x, areas[i].right);
	}
	if (x < width) {
		*out++ = PAVO4::TRleRun{static_cast<int16_t>(x), static_cast<int16_t>(width)};
	}
	*out = PAVO4::RleTerminator();
}

} // namespace

void CBoxSeparatorExtractor::ScanLines(CImageObject* lineTarget, CImageObject* pieceTarget, CImageObject* longTarget)
{
	const int width = Image.Width();
	const int height = Image.Height();
	if (width <= 0 || height <= 0) {
		return;
	}
	CRunComponentLabeller lineLabeller;
	lineLabeller.Init(lineTarget, width, nullptr, 0);
	CRunComponentLabeller pieceLabeller;
	pieceLabeller.Init(pieceTarget, width, nullptr, 0);
	std::unique_ptr<CAlignedRunLabeller> barLabeller;
	if (longTarget != nullptr) {
		barLabeller.reset(new CAlignedRunLabeller(longTarget, width));
	}
	// The comb cuts runs into pieces of at most PieceLength pixels, one pixel apart.
	const bool withComb = 0 < PieceLength && PieceLength < width;
	CRowBuffer comb(width);
	if (withComb) {
		PAVO4::TRleRun* out = comb.Data();
		for (int s = 0; s < width; s = std::min(s + PieceLength, width) + 1) {
			*out++ = PAVO4::TRleRun{static_cast<int16_t>(s), static_cast<int16_t>(std::min(s + PieceLength, width))};
		}
		*out = PAVO4::RleTerminator();
	}
	CRowBuffer first(width);
	CRowBuffer second(width);
	CRowBuffer kept(width);
	CRowBuffer work(width);
	CRowBuffer united(width);
	CRowBuffer labelled(width);
	CRowBuffer free(width);
	first.SetEmpty();
	PAVO4::TRleRun* previous = first.Data();
	PAVO4::TRleRun* current = second.Data();
	ZObj::CArray<const CImageObject*> active;
	const CImageObject* nextMask = Masks.GetFirstChild();

	for (int y = 0; y < height; y++) {
		// The runs long enough to take part, outside the mask areas.
		const PAVO4::TRleRun* source = Image.Line(y);
		if (GapClose > 0) {
			PAVO4::RleLinesCloseGaps(source, 1, GapClose, work.Data());
			source = work.Data();
		}
		PAVO4::RleLinesRemoveNarrowRuns(source, 1, MinRun, kept.Data());
		while (nextMask != nullptr && nextMask->top <= y) {
			active.Add(nextMask);
			nextMask = nextMask->GetNextSibling();
		}
		for (int i = active.Size() - 1; i >= 0; i--) {
			if (active[i]->bottom <= y) {
				active.DeleteAt(i);
			}
		}
		if (active.Size() > 0) {
			FreeColumns(active, width, free.Data());
			PAVO4::RleLinesIntersection(kept.Data(), free.Data(), work.Data());
			PAVO4::RleLinesRemoveNarrowRuns(work.Data(), 1, MinPieceRun, current);
		} else {
			PAVO4::RleLinesRemoveNarrowRuns(kept.Data(), 1, MinPieceRun, current);
		}
		// Two rows united, so a line stepping one row at a time stays one component.
		PAVO4::RleLinesUnion(previous, current, united.Data());
		if (withComb) {
			PAVO4::RleLinesIntersection(united.Data(), comb.Data(), labelled.Data());
			pieceLabeller.LabelLine(labelled.Data());
		}
		const PAVO4::TRleRun* lineRow = united.Data();
		if (MinLineRun > MinPieceRun) {
			PAVO4::RleLinesRemoveNarrowRuns(lineRow, 1, MinLineRun, labelled.Data());
			lineRow = labelled.Data();
		}
		if (LineGapClose > 0) {
			PAVO4::RleLinesCloseGaps(lineRow, 1, LineGapClose, work.Data());
			lineRow = work.Data();
		}
		lineLabeller.LabelLine(lineRow);
		if (barLabeller) {
			PAVO4::RleLinesCloseGaps(united.Data(), 1, JoinParams.AlignTolerance, work.Data());
			PAVO4::RleLinesRemoveNarrowRuns(work.Data(), 1, MinLength, labelled.Data());
			barLabeller->LabelLineAligned(labelled.Data());
		}
		std::swap(previous, current);
	}
}

void CBoxSeparatorExtractor::ExtractLines(CImageObject* givenSeparators, CImageObject* givenSeparators2,
										  const CImageObject* maskSource, CImageObject* lineTarget,
										  CImageObject* rejectTarget, CImageObject* barTarget)
{
	DA_STRUCT_CHECK(givenSeparators != nullptr && givenSeparators2 != nullptr, BseUnit);
	GivenSeparators = givenSeparators;
	GivenSeparators2 = givenSeparators2;
	// Mask areas, widened a little and clipped to the image.
	const CRect imageRect(0, 0, Image.Width(), Image.Height());
	if (maskSource != nullptr) {
		for (const CImageObject* m = maskSource->GetFirstChild(); m != nullptr; m = m->GetNextSibling()) {
			CImageObject* area = m->Clone();
			area->left -= 2;
			area->right = std::max(area->right + 2, area->left);
			area->top -= 4;
			area->bottom = std::max(area->bottom + 4, area->top);
			CRect clipped;
			clipped.IntersectRect(area->Rect(), imageRect);
			area->SetRect(clipped);
			Masks.AddChildLast(area);
		}
	}
	Masks.SortChildrenByPosition();

	CImageObject pieces;
	ScanLines(lineTarget, &pieces, barTarget);
	FilterShortLines(lineTarget);
	FilterPieces(&pieces);
	JoinPiecesLoosely(&pieces);
	destroyWhere(
		&pieces, [](const CBoxSeparatorExtractor& r, const CImageObject* c) { return r.IsSparsePiece(c); }, *this);
	correctBlackCounts(&pieces);
	FilterLongLines(lineTarget, rejectTarget);
	destroyWhere(
		&pieces,
		[](const CBoxSeparatorExtractor& r, const CImageObject* k) {
			return r.isLongLineReject(k) ||
				   (k->Width() < 3 * (r.MinAspect * k->Height()) / 2 && !r.IsLineLike(k, true));
		},
		*this);
	pieces.SortChildrenByPosition();
	lineTarget->SortChildrenByPosition();
	lineTarget->MergeSortedChildren(&pieces);
	removeDuplicates(lineTarget);
	if (barTarget != nullptr) {
		barTarget->SortChildrenByPosition();
		RemoveCrossedBars(barTarget, lineTarget);
	}
	if (rejectTarget != nullptr) {
		rejectTarget->SortChildrenByPosition();
	}
}

CBoxSideParams::CBoxSideParams()
	: MinSideLength(ScaleByResolution(1, 8)), MaxSideGap(ScaleByResolution(1, 2)),
	  SideTolerance(ScaleByResolution(1, 50))
{}

namespace {

int compareByLeft(const CImageObject* a, const CImageObject* b)
{
	return a->left < b->left ? -1 : (a->left > b->left ? 1 : 0);
}

int compareByLeftThenTop(const CImageObject* a, const CImageObject* b)
{
	return a->left != b->left ? (a->left < b->left ? -1 : 1) : a->top - b->top;
}

int compareByTopThenLeft(const CImageObject* a, const CImageObject* b)
{
	return CompareImageObjectsByPosition(a, b);
}

// Vertical candidates whose two ends meet horizontal lines.
void MarkVerticalSides(const CObjectList& verticals, CImageObject* horizontals, int t)
{
	CImageObject* start = horizontals->GetFirstChild();
	for (int i = 0; i < verticals.Size() && start != nullptr; i++) {
		CImageObject* v = verticals[i];
		for (CImageObject* h = start; h != nullptr; h = h->GetNextSibling()) {
			if (h->bottom < v->top - t) {
				start = h;
				continue;
			}
			if (h->top > v->top + t) {
				break;
			}
			if (!(h->right + t > v->left && v->right + t > h->left && h->top <= v->bottom + t)) {
				continue;
			}
			CImageObject* bottomLine = nullptr;
			for (CImageObject* h2 = h; h2 != nullptr && h2->top <= v->bottom + t; h2 = h2->GetNextSibling()) {
				if (h2->right + t > v->left && v->right + t > h2->left && h2->bottom > v->bottom - t) {
					bottomLine = h2;
					break;
				}
			}
			if (bottomLine != nullptr) {
				v->KindFlags |= IOF_VertSeparator;
				h->KindFlags |= IOF_HorzSeparator;
				bottomLine->KindFlags |= IOF_HorzSeparator;
			}
		}
	}
}

// Horizontal candidates whose two ends meet vertical lines (verticals sorted by left, then top).
void MarkHorizontalSides(const CObjectList& horizontals, CImageObject* verticals, int t)
{
	CImageObject* start = verticals->GetFirstChild();
	for (int i = 0; i < horizontals.Size() && start != nullptr; i++) {
		CImageObject* h = horizontals[i];
		for (CImageObject* v = start; v != nullptr; v = v->GetNextSibling()) {
			if (v->right < h->left - t) {
				start = v;
				continue;
			}
			if (v->left > h->left + t) {
				break;
			}
			if (!(v->bottom + t > h->top && h->bottom + t > v->top && v->left <= h->right + t)) {
				continue;
			}
			CImageObject* rightSide = nullptr;
			for (CImageObject* u = v; u != nullptr && u->left <= h->right + t; u = u->GetNextSibling()) {
				if (u->bottom + t > h->top && h->bottom + t > u->top && u->right > h->right - t) {
					rightSide = u;
					break;
				}
			}
			if (rightSide != nullptr) {
				h->KindFlags |= IOF_HorzSeparator;
				v->KindFlags |= IOF_VertSeparator;
				rightSide->KindFlags |= IOF_VertSeparator;
			}
		}
	}
}

void moveBackUnmarked(CImageObject* from, CImageObject* to)
{
	CImageObject* c = from->GetFirstChild();
	while (c != nullptr) {
		CImageObject* next = c->GetNextSibling();
		if ((c->KindFlags & (IOF_HorzSeparator | IOF_VertSeparator)) == 0) {
			c->Detach();
			to->AddChildLast(c);
		}
		c = next;
	}
}

} // namespace

void ConfirmBoxSides(const CBoxSideParams& params, CImageObject* horizontalCandidates, CImageObject* verticalCandidates,
					 CImageObject* horizontalSeparators, CImageObject* verticalSeparators)
{
	DA_STRUCT_CHECK(horizontalCandidates != nullptr && verticalCandidates != nullptr &&
						horizontalSeparators != nullptr && verticalSeparators != nullptr,
					BoxUnit);
	const int t = params.SideTolerance;
	CObjectList horizontals;
	for (CImageObject* c = horizontalCandidates->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		horizontals.Add(c);
	}
	std::stable_sort(horizontals.GetPtr(), horizontals.GetPtr() + horizontals.Size(),
					 [](const CImageObject* a, const CImageObject* b) { return compareByLeft(a, b) < 0; });
	horizontalSeparators->MergeSortedChildren(horizontalCandidates);
	CObjectList verticals;
	for (CImageObject* c = verticalCandidates->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		verticals.Add(c);
	}
	while (CImageObject* c = verticalCandidates->GetFirstChild()) {
		c->Detach();
		verticalSeparators->AddChildLast(c);
	}
	verticalSeparators->SortChildren(compareByLeftThenTop);

	MarkVerticalSides(verticals, horizontalSeparators, t);
	MarkHorizontalSides(horizontals, verticalSeparators, t);

	moveBackUnmarked(horizontalSeparators, horizontalCandidates);
	moveBackUnmarked(verticalSeparators, verticalCandidates);
	horizontalCandidates->SortChildrenByPosition();
	horizontalSeparators->SortChildrenByPosition();
	verticalCandidates->SortChildren(compareByTopThenLeft);
	verticalSeparators->SortChildren(compareByTopThenLeft);
}

} // namespace DAEmbed_PAVO4
