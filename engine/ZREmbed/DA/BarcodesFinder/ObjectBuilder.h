#pragma once
// The grouping loop the locators share: over a sorted list, each element in turn tries to swallow its
// neighbours in range, forward then backward, until nothing more merges. A builder supplies the order and
// the decisions; a merge unlinks and deletes the swallowed element and may replace the current one.

#include <ZObj/List.h>

#include <algorithm>
#include <vector>

namespace DAEmbed_PAVO4 {

template <class T, class TList = ZObj::CList<T>> class CAbstractObjectBuilder {
public:
	virtual ~CAbstractObjectBuilder() {}

	// Runs the grouping once over the list (not owned).
	void Build(TList& list)
	{
		Prepare(list);
		T* current = list.First();
		while (current != nullptr) {
			if (CanGrow(current)) {
				while (growForward(current) || growBackward(current)) {
				}
			}
			current = TList::Next(current);
		}
	}

protected:
	virtual void Prepare(TList& list) = 0;
	virtual bool CanGrow(T* current) = 0;
	// Whether `other` was merged (and deleted); `current` may be replaced by the merge.
	virtual bool TryMerge(T*& current, T* other) = 0;
	virtual bool IsInForwardRange(const T* current, const T* next) = 0;
	virtual bool IsInBackwardRange(const T* current, const T* previous) = 0;

	// Relinks the list in the order of `less` (a stable sort: equal keys keep their order).
	template <class TLess> static void SortList(TList& list, TLess less)
	{
		std::vector<T*> items;
		for (T* node = list.First(); node != nullptr; node = TList::Next(node)) {
			items.push_back(node);
		}
		std::stable_sort(items.begin(), items.end(), [&](const T* a, const T* b) { return less(*a, *b); });
		list.DetachAll();
		for (T* node : items) {
			list.AddLast(node);
		}
	}

private:
	bool growForward(T*& current)
	{
		T* next = TList::Next(current);
		if (next == nullptr || !IsInForwardRange(current, next)) {
			return false;
		}
		bool merged = false;
		for (T* x = next; x != nullptr && IsInForwardRange(current, x);) {
			// The successor is taken first: a merged x is gone afterwards.
			T* after = TList::Next(x);
			if (x != current && TryMerge(current, x)) {
				merged = true;
			}
			x = after;
		}
		return merged;
	}

	bool growBackward(T*& current)
	{
		T* previous = TList::Previous(current);
		if (previous == nullptr || !IsInBackwardRange(current, previous)) {
			return false;
		}
		bool merged = false;
		for (T* x = previous; x != nullptr && IsInBackwardRange(current, x);) {
			T* before = TList::Previous(x);
			if (x != current && TryMerge(current, x)) {
				merged = true;
			}
			x = before;
		}
		return merged;
	}
};

} // namespace DAEmbed_PAVO4
