#pragma once
// In-place sorting of arrays. The sort is not stable: equal elements may change their order. Below
// SelectionSortLimit elements it is a selection sort, above that a quicksort (median of three, recursion
// into the smaller part only, so the stack stays logarithmic) that finishes small parts by selection sort.
//
// `less(a, b)` answers whether a must come before b; the default uses operator<.

#include "Array.h"

#include <utility>

namespace ZObj {

// Parts of this size or smaller are sorted by selection: fewer moves than quicksort on tiny parts.
const int SelectionSortLimit = 8;

namespace SortDetail {

template <class T, class Less> void SelectionSort(T* data, int count, Less& less)
{
	for (int i = 0; i + 1 < count; i++) {
		int best = i;
		for (int j = i + 1; j < count; j++) {
			if (less(data[j], data[best])) {
				best = j;
			}
		}
		if (best != i) {
			std::swap(data[i], data[best]);
		}
	}
}

template <class T, class Less> void QuickSort(T* data, int count, Less& less)
{
	while (count > SelectionSortLimit) {
		// Median of three into data[0] as the pivot; it also guards both scans.
		const int middle = count / 2;
		if (less(data[middle], data[0])) {
			std::swap(data[middle], data[0]);
		}
		if (less(data[count - 1], data[0])) {
			std::swap(data[count - 1], data[0]);
		}
		if (less(data[count - 1], data[middle])) {
			std::swap(data[count - 1], data[middle]);
		}
		std::swap(data[0], data[middle]);
		// Hoare partition around data[0].
		int i = 0;
		int j = count;
		for (;;) {
			do {
				i++;
			} while (i < count && less(data[i], data[0]));
			do {
				j--;
			} while (less(data[0], data[j]));
			if (i >= j) {
				break;
			}
			std::swap(data[i], data[j]);
		}
		std::swap(data[0], data[j]);
		// data[0..j) <= pivot = data[j] <= data(j..count)
		const int leftCount = j;
		const int rightCount = count - j - 1;
		if (leftCount < rightCount) {
			QuickSort(data, leftCount, less);
			data += j + 1;
			count = rightCount;
		} else {
			QuickSort(data + j + 1, rightCount, less);
			count = leftCount;
		}
	}
	SelectionSort(data, count, less);
}

struct CDefaultLess {
	template <class T> bool operator()(const T& a, const T& b) const { return a < b; }
};

} // namespace SortDetail

template <class T, class Less> void Sort(T* data, int count, Less less)
{
	if (count > 1) {
		SortDetail::QuickSort(data, count, less);
	}
}

template <class T> void Sort(T* data, int count)
{
	Sort(data, count, SortDetail::CDefaultLess());
}

template <class T, class M, int A, class Less> void Sort(CArrayBody<T, M, A>& array, Less less)
{
	Sort(array.GetPtr(), array.Size(), less);
}

template <class T, class M, int A> void Sort(CArrayBody<T, M, A>& array)
{
	Sort(array.GetPtr(), array.Size(), SortDetail::CDefaultLess());
}

} // namespace ZObj
