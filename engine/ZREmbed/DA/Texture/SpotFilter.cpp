#include "SpotFilter.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstring>

namespace DAEmbed_PAVO4 {

namespace {

bool RectLess(const ZObj::CRect& a, const ZObj::CRect& b)
{
	if (a.left != b.left) {
		return a.left < b.left;
	}
	if (a.top != b.top) {
		return a.top < b.top;
	}
	if (a.right != b.right) {
		return a.right < b.right;
	}
	return a.bottom < b.bottom;
}

bool SameRect(const ZObj::CRect& a, const ZObj::CRect& b)
{
	return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// First position whose rectangle is not below `rect`.
int LowerBound(const CTextureAreaArray& active, const ZObj::CRect& rect)
{
	int low = 0;
	int high = active.Size();
	while (low < high) {
		const int middle = low + (high - low) / 2;
		if (RectLess(active[middle].Rect, rect)) {
			low = middle + 1;
		} else {
			high = middle;
		}
	}
	return low;
}

// The area may go: it lies inside the texture area and is within its speck limits.
bool IsRemovableIn(const CSimpleConnArea& area, const CTextureArea& texture)
{
	const ZObj::CRect& t = texture.Rect;
	return t.left <= area.left && area.right <= t.right && t.top <= area.top && area.bottom <= t.bottom &&
		   area.PixelCount <= texture.SpeckPixels &&
		   std::max(area.right - area.left, area.bottom - area.top) <= texture.SpeckSize;
}

int LabelledRowLength(const TAreaLabelledRun* row)
{
	int length = 0;
	while (!IsLabelledTerminator(row[length])) {
		length++;
	}
	return length + 1;
}

} // namespace

void MakeAreaEvents(const CTextureAreaArray& areas, ZObj::CArray<CAreaEvent>& events)
{
	events.DeleteAll();
	events.SetBufferSize(2 * areas.Size());
	for (const CTextureArea& area : areas) {
		if (area.Rect.top >= area.Rect.bottom) {
			continue;
		}
		events.Add(CAreaEvent{true, area});
		events.Add(CAreaEvent{false, area});
	}
	std::sort(events.begin(), events.end(), [](const CAreaEvent& a, const CAreaEvent& b) { return a.Row() < b.Row(); });
}

int FindActiveArea(const CTextureAreaArray& active, const CTextureArea& area)
{
	const int position = LowerBound(active, area.Rect);
	if (position < active.Size() && SameRect(active[position].Rect, area.Rect)) {
		return position;
	}
	if (position > 0 && SameRect(active[position - 1].Rect, area.Rect)) {
		return position - 1;
	}
	return -1;
}

void ApplyAreaEvent(CTextureAreaArray& active, const CAreaEvent& event)
{
	if (event.IsStart) {
		active.InsertAt(LowerBound(active, event.Area.Rect), event.Area);
		return;
	}
	const int index = FindActiveArea(active, event.Area);
	if (index >= 0) {
		active.DeleteAt(index);
	}
}

void RemoveSpecksInAreas(const CRleRowsView& image, const CTextureAreaArray& areas, int lookAhead,
						 const CConnectedChecker& checker, ZObj::CArray<TRleRun>& out)
{
	ZOBJ_ASSERT(areas.Size() > 0);
	// A row's areas are final only when at least the row below it has been labelled.
	lookAhead = std::max(lookAhead, 1);
	const int height = image.Height();
	const int width = image.Width();
	const int rowRoom = (width + 3) / 2;
	out.DeleteAll();
	out.SetBufferSize(image.RunCount() + height + rowRoom);

	ZObj::CArray<TAreaLabelledRun> window;
	window.SetSize(static_cast<int>(std::min<long long>(static_cast<long long>(lookAhead) + 1, height + 1)) * rowRoom);
	TAreaLabelledRun* const buffer = window.GetPtr();

	CSimpleConnAreaList collected;
	CSimpleConnAreaTracker tracker;
	tracker.Init(collected, width, buffer, checker);

	ZObj::CArray<CAreaEvent> events;
	MakeAreaEvents(areas, events);
	CTextureAreaArray active;

	int fed = std::min(lookAhead, height);
	for (int y = 0; y < fed; y++) {
		tracker.AddRow(image.Row(y));
	}
	tracker.RepointExternalRows();

	int y = 0;
	CSimpleConnAreaList finished;
	for (int k = 0; k <= events.Size(); k++) {
		const int limit = k < events.Size() ? std::min(events[k].Row(), height) : height;
		for (; y < limit; y++) {
			if (fed < height) {
				tracker.AddRow(image.Row(fed));
				tracker.RepointExternalRows();
			}
			fed++;
			// Write row y, the oldest row of the window.
			int cursor = 0;
			const TAreaLabelledRun* element = buffer;
			for (; !IsLabelledTerminator(*element); element++) {
				CSimpleConnArea* area = element->Area;
				if (area->bottom == y + 1 && area->Owner() == &collected) {
					finished.AddLast(area);
				}
				while (cursor < active.Size() && active[cursor].Rect.right < element->End) {
					cursor++;
				}
				bool removed = false;
				for (int t = cursor; t < active.Size() && active[t].Rect.left < area->right; t++) {
					if (IsRemovableIn(*area, active[t])) {
						removed = true;
						break;
					}
				}
				if (!removed) {
					out.Add(TRleRun{element->Start, element->End});
				}
			}
			out.Add(PAVO4::RleTerminator());
			finished.DeleteAll();
			// Drop the row: the rest of the window moves to the buffer start.
			const int dropped = LabelledRowLength(buffer);
			const long long kept = tracker.CurRow - (buffer + dropped);
			ZOBJ_ASSERT(kept >= 0);
			std::memmove(static_cast<void*>(buffer), static_cast<const void*>(buffer + dropped),
						 static_cast<std::size_t>(kept) * sizeof(TAreaLabelledRun));
			tracker.CurRow -= dropped;
			tracker.PrevRow = tracker.PrevRow - buffer >= dropped ? tracker.PrevRow - dropped : buffer;
		}
		if (k < events.Size()) {
			ApplyAreaEvent(active, events[k]);
		}
	}
	ZOBJ_ASSERT(active.IsEmpty());
}

PAVO4::CRleImage RemoveSpecksInAreas(const PAVO4::CRleImage& image, const CTextureAreaArray& areas, int lookAhead,
									 const CConnectedChecker& checker)
{
	ZOBJ_ASSERT(!image.IsNull());
	const CRleRowsView view(image.Rows(), image.Height(), image.Width());
	ZObj::CArray<TRleRun> rows;
	RemoveSpecksInAreas(view, areas, lookAhead, checker, rows);
	return PAVO4::CRleImage::FromRows(rows.GetPtr(), image.Height(), image.Width());
}

} // namespace DAEmbed_PAVO4
