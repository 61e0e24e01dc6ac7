#pragma once
// The items (rectangles, regions) whose rows cover the current line of a top-to-bottom pass, kept up to
// date as the line moves down. Moving forward costs the events of the rows passed plus one walk over the
// active items; moving back restarts from row 0.

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <vector>

namespace Image {

// TItem is copied by value; TRows gives its rows: `int Top(const TItem&)`, `int Bottom(const TItem&)`
// (bottom exclusive).
template <class TItem, class TRows> class CSweepLine {
public:
	// Bit 0 of a change set: some item left the list; bit 1: some item was added (at the end, in event
	// order, so callers re-sort the list by their own key when bit 1 is set).
	static const unsigned Removed = 1;
	static const unsigned Added = 2;

	CSweepLine(const std::vector<TItem>& items, std::vector<TItem>& active, TRows rows = TRows())
		: active(active), rows(rows), nextEvent(0), current(-1)
	{
		events.reserve(items.size() * 2);
		for (const TItem& item : items) {
			events.push_back(CEvent{item, false, rows.Top(item)});
			events.push_back(CEvent{item, true, rows.Bottom(item)});
		}
		std::stable_sort(events.begin(), events.end(), [](const CEvent& a, const CEvent& b) { return a.Key < b.Key; });
	}

	// Makes the active list hold the items whose rows hold `row` (0 or more) and says what changed.
	unsigned MoveToLine(int row)
	{
		if (row < 0) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"negative row", 0);
		}
		if (row == current) {
			return 0;
		}
		int first = current + 1;
		if (current < 0 || row < current) {
			nextEvent = 0;
			active.clear();
			first = 0;
		}
		unsigned change = 0;
		for (int j = first; j <= row; j++) {
			change |= step(j);
		}
		current = row;
		return change;
	}

private:
	struct CEvent {
		TItem Item;
		bool End;
		int Key;
	};

	std::vector<CEvent> events;
	std::vector<TItem>& active;
	TRows rows;
	std::size_t nextEvent;
	int current;

	unsigned step(int j)
	{
		unsigned change = 0;
		// Items that begin above row 0 are active from row 0 on, like the rows of theirs that lie inside.
		while (j > 0 && nextEvent < events.size() && events[nextEvent].Key < j) {
			nextEvent++;
		}
		const std::size_t before = active.size();
		active.erase(
			std::remove_if(active.begin(), active.end(), [&](const TItem& item) { return rows.Bottom(item) == j; }),
			active.end());
		if (active.size() != before) {
			change |= Removed;
		}
		for (std::size_t e = nextEvent; e < events.size() && events[e].Key <= j; e++) {
			if (!events[e].End && rows.Bottom(events[e].Item) > j) {
				active.push_back(events[e].Item);
				change |= Added;
			}
		}
		return change;
	}
};

} // namespace Image
