#include "SimpleConnArea.h"

#include <Manager/ZREmbedModule.h>

#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>

#include <algorithm>
#include <cstring>

namespace DAEmbed_PAVO4 {

using PAVO4::IsRleTerminator;
using PAVO4::RleTerminatorEnd;
using PAVO4::RleTerminatorStart;

namespace {

// Closed areas leave the tracker at least this often (in page rows), so that the areas alive stay few.
const int FlushPeriod = 32;

void** ThreadAreaPoolSlot()
{
	CZREmbedThreadContext* context = CurrentZREmbedModule().GetThreadContext();
	ZOBJ_ASSERT(context != nullptr);
	return &context->Slots[CZREmbedThreadContext::ConnAreaPool];
}

const TAreaLabelledRun LabelledTerminator = {RleTerminatorStart, RleTerminatorEnd, nullptr};

// Labelled elements a row of `width` pixels can need: its most runs plus the terminator.
int RowRoom(int width)
{
	return (std::max(width, 0) + 3) / 2;
}

int LabelAreas(int cellSize, const CRleRowsView& image, CConnectedObjectsProcessor& processor, const ZObj::CRect& rect,
			   const CConnectedChecker& checker)
{
	CSimpleConnAreaList collect;
	CSimpleConnAreaTracker tracker;
	tracker.Init(collect, image.Width(), nullptr, checker);
	return tracker.Run(cellSize, image, rect, processor);
}

} // namespace

CRleRowsView::CRleRowsView(const TRleRun* rows, int height, int width) : width(width)
{
	ZOBJ_ASSERT(height >= 0 && width >= 0 && (rows != nullptr || height == 0));
	starts.SetBufferSize(height + 1);
	const TRleRun* row = rows;
	for (int y = 0; y < height; y++) {
		starts.Add(row);
		row = PAVO4::RleNextRow(row);
	}
	starts.Add(row);
}

int CRleRowsView::RunCount() const
{
	if (starts.Size() < 2) {
		return 0;
	}
	const long long words = starts[starts.Size() - 1] - starts[0];
	return static_cast<int>(words - Height());
}

ZObj::IMemoryManager* CSimpleConnAreaBlockManagerCreator::Manager()
{
	void* pool = *ThreadAreaPoolSlot();
	ZOBJ_ASSERT(pool != nullptr);
	return static_cast<ZObj::IMemoryManager*>(pool);
}

CSimpleConnAreaPoolScope::CSimpleConnAreaPoolScope()
	: pool(static_cast<int>(sizeof(CSimpleConnArea)), static_cast<int>(sizeof(CSimpleConnArea)) * AreasPerPage,
		   ZObj::CurrentManager()),
	  slot(ThreadAreaPoolSlot()), previous(*slot)
{
	*slot = static_cast<ZObj::IMemoryManager*>(&pool);
}

CSimpleConnAreaPoolScope::~CSimpleConnAreaPoolScope()
{
	*slot = previous;
}

CSimpleConnAreaTracker::CSimpleConnAreaTracker()
	: LiveAreaCount(0), CollectList(nullptr), ExternalRows(nullptr), CurRow(nullptr), PrevRow(nullptr), RowIndex(0),
	  Checker(nullptr), emptyRow(LabelledTerminator)
{}

void CSimpleConnAreaTracker::Init(CSimpleConnAreaList& collect, int width, TAreaLabelledRun* externalRows,
								  const CConnectedChecker& checker)
{
	CollectList = &collect;
	ExternalRows = externalRows;
	Checker = &checker;
	LiveAreaCount = 0;
	RowIndex = 0;
	emptyRow = LabelledTerminator;
	if (externalRows == nullptr) {
		for (ZObj::CFastArray<TAreaLabelledRun, InlineRowRoom>& rows : rowArrays) {
			rows.SetSize(std::max(RowRoom(width), 1));
		}
		CurRow = rowArrays[0].GetPtr();
		PrevRow = rowArrays[1].GetPtr();
		PrevRow[0] = LabelledTerminator;
	} else {
		CurRow = externalRows;
		PrevRow = &emptyRow;
	}
}

bool CSimpleConnAreaTracker::LabelRow(const TAreaLabelledRun* previous, const TRleRun* row, TAreaLabelledRun* out,
									  int y, const TRleRun** behind)
{
	bool merged = false;
	const TAreaLabelledRun* cursor = previous;
	for (; !IsRleTerminator(*row); row++) {
		const TRleRun run = *row;
		while (!IsLabelledTerminator(*cursor) && cursor->End < run.Start) {
			cursor++;
		}
		CSimpleConnArea* area = nullptr;
		CSimpleConnArea* root = nullptr;
		for (const TAreaLabelledRun* candidate = cursor;
			 !IsLabelledTerminator(*candidate) && candidate->Start <= run.End; candidate++) {
			const TRleRun above = {candidate->Start, candidate->End};
			if (!Checker->AreConnected(above, run)) {
				continue;
			}
			if (area == nullptr) {
				area = candidate->Area;
				continue;
			}
			if (root == nullptr) {
				root = area->Root();
			}
			CSimpleConnArea* other = candidate->Area->Root();
			if (other != root) {
				other->MergedInto = root;
				merged = true;
			}
		}
		if (area == nullptr) {
			area = new CSimpleConnArea();
			CollectList->AddLast(area);
			LiveAreaCount++;
		}
		if (area->top == INT_MAX) {
			area->top = y;
		}
		area->bottom = y + 1;
		area->left = std::min<int>(area->left, run.Start);
		area->right = std::max<int>(area->right, run.End);
		area->PixelCount += run.End - run.Start;
		*out++ = TAreaLabelledRun{run.Start, run.End, area};
	}
	*out = LabelledTerminator;
	if (behind != nullptr) {
		*behind = row + 1;
	}
	return merged;
}

const TRleRun* CSimpleConnAreaTracker::AddRow(const TRleRun* row)
{
	const TRleRun* behind = nullptr;
	const bool merged = LabelRow(PrevRow, row, CurRow, RowIndex, &behind);
	if (merged) {
		for (TAreaLabelledRun* element = CurRow; !IsLabelledTerminator(*element); element++) {
			element->Area = element->Area->Root();
		}
		for (const TAreaLabelledRun* element = PrevRow; !IsLabelledTerminator(*element); element++) {
			CSimpleConnArea* area = element->Area;
			if (area->MergedInto == nullptr || area->Owner() == &DeadAreas) {
				continue;
			}
			CSimpleConnArea* root = area->Root();
			root->UnionRect(*root, *area);
			root->PixelCount += area->PixelCount;
			LiveAreaCount--;
			DeadAreas.AddLast(area);
		}
	}
	TAreaLabelledRun* written = CurRow;
	if (ExternalRows == nullptr) {
		DeadAreas.DeleteAll();
		std::swap(CurRow, PrevRow);
	} else {
		PrevRow = written;
		while (!IsLabelledTerminator(*CurRow)) {
			CurRow++;
		}
		CurRow++;
	}
	RowIndex++;
	return behind;
}

void CSimpleConnAreaTracker::RepointExternalRows()
{
	if (DeadAreas.IsEmpty()) {
		return;
	}
	for (TAreaLabelledRun* element = ExternalRows; element < CurRow; element++) {
		if (!IsLabelledTerminator(*element)) {
			element->Area = element->Area->Root();
		}
	}
	DeadAreas.DeleteAll();
}

void CSimpleConnAreaTracker::Flush(CConnectedObjectsProcessor& processor, int y, int bottom)
{
	CSimpleConnAreaList kept;
	if (y < bottom - 1) {
		for (const TAreaLabelledRun* element = PrevRow; !IsLabelledTerminator(*element); element++) {
			if (element->Area->Owner() == CollectList) {
				kept.AddLast(element->Area);
			}
		}
	}
	processor.ProcessObjects(*CollectList);
	ZOBJ_ASSERT(CollectList->IsEmpty());
	CollectList->AddListLast(kept);
}

int CSimpleConnAreaTracker::Run(int cellSize, const CRleRowsView& image, const ZObj::CRect& rect,
								CConnectedObjectsProcessor& processor)
{
	ZOBJ_ASSERT(cellSize > 0);
	// Rows outside the image have nothing to label.
	const int top = std::max<int>(rect.top, 0);
	const int bottom = std::min<int>(rect.bottom, image.Height());
	const int left = std::max<int>(rect.left, 0);
	const int right = std::min<int>(rect.right, image.Width());
	const TRleRun emptyInput = PAVO4::RleTerminator();
	for (int y = 0; y < top; y++) {
		AddRow(&emptyInput);
	}
	const bool wholeRows = left == 0 && right == image.Width();
	ZObj::CArray<TRleRun> clipped;
	if (!wholeRows) {
		clipped.SetSize(std::max(RowRoom(right - left), 1));
	}
	for (int stripeTop = top; stripeTop < bottom;) {
		const long long next = (static_cast<long long>(stripeTop) + cellSize + cellSize - 1) / cellSize * cellSize;
		const int stripeEnd = static_cast<int>(std::min<long long>(bottom, next));
		for (int y = stripeTop; y < stripeEnd; y++) {
			const TRleRun* row = image.Row(y);
			if (!wholeRows) {
				if (left < right) {
					PAVO4::RleLineCropColumns(row, 1, left, right, 0, clipped.GetPtr());
				} else {
					clipped[0] = emptyInput;
				}
				row = clipped.GetPtr();
			}
			AddRow(row);
			if (ExternalRows != nullptr) {
				RepointExternalRows();
			}
			if (y == stripeEnd - 1 || y % FlushPeriod == 0) {
				Flush(processor, y, bottom);
			}
		}
		if (stripeEnd > cellSize) {
			processor.OnStripeDone(stripeEnd - cellSize);
		} else if (stripeEnd == bottom) {
			processor.OnStripeDone(stripeEnd);
		}
		stripeTop = stripeEnd;
	}
	return LiveAreaCount;
}

int LabelAreas4(int cellSize, const CRleRowsView& image, CConnectedObjectsProcessor& processor, const ZObj::CRect& rect)
{
	const CConnected4Checker checker;
	return LabelAreas(cellSize, image, processor, rect, checker);
}

int LabelAreas8(int cellSize, const CRleRowsView& image, CConnectedObjectsProcessor& processor, const ZObj::CRect& rect)
{
	const CConnected8Checker checker;
	return LabelAreas(cellSize, image, processor, rect, checker);
}

} // namespace DAEmbed_PAVO4
