#include <ZObj/Array.h>
#include <ZObj/FastArray.h>
#include <ZObj/Sort.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace ZObj;

namespace {

// An element that counts its live instances and checks it is never used after destruction.
struct CTracked {
	static int Live;
	int value;
	CUnicodeString text;
	bool alive;

	CTracked() : value(0), alive(true) { Live++; }
	explicit CTracked(int v) : value(v), text(UnicodeStr(v)), alive(true) { Live++; }
	CTracked(const CTracked& other) : value(other.value), text(other.text), alive(true)
	{
		EXPECT_TRUE(other.alive);
		Live++;
	}
	CTracked(CTracked&& other) noexcept : value(other.value), text(std::move(other.text)), alive(true) { Live++; }
	CTracked& operator=(const CTracked& other)
	{
		value = other.value;
		text = other.text;
		return *this;
	}
	CTracked& operator=(CTracked&& other) noexcept
	{
		value = other.value;
		text = std::move(other.text);
		return *this;
	}
	~CTracked()
	{
		alive = false;
		Live--;
	}
	bool operator==(const CTracked& other) const { return value == other.value; }
};
int CTracked::Live = 0;

template <class TArray> std::vector<int> Values(const TArray& array)
{
	std::vector<int> result;
	for (int i = 0; i < array.Size(); i++) {
		result.push_back(array[i].value);
		EXPECT_EQ(array[i].text, UnicodeStr(array[i].value));
	}
	return result;
}

bool RaisesInternalError(void (*action)())
{
	try {
		action();
	} catch (CException* exception) {
		const bool internal = exception->Kind() == EK_Internal;
		exception->Delete();
		return internal;
	}
	return false;
}

// Random growth, inserts and deletes against std::vector, for both array kinds.
template <class TArray> void RunRandomOperations(unsigned seed)
{
	std::mt19937 random(seed);
	{
		TArray array;
		std::vector<int> reference;
		for (int step = 0; step < 3000; step++) {
			const int value = static_cast<int>(random() % 100000);
			const int size = static_cast<int>(reference.size());
			switch (random() % 7) {
			case 0:
			case 1:
				array.Add(CTracked(value));
				reference.push_back(value);
				break;
			case 2: {
				const int at = static_cast<int>(random() % (size + 1));
				const int count = 1 + static_cast<int>(random() % 3);
				array.InsertAt(at, CTracked(value), count);
				reference.insert(reference.begin() + at, count, value);
				break;
			}
			case 3:
				if (size > 0) {
					const int at = static_cast<int>(random() % size);
					const int count = 1 + static_cast<int>(random() % std::min(3, size - at));
					array.DeleteAt(at, count);
					reference.erase(reference.begin() + at, reference.begin() + at + count);
				}
				break;
			case 4:
				if (size > 0) {
					// Adding an element of the array itself, possibly while it grows.
					const int at = static_cast<int>(random() % size);
					array.Add(array[at]);
					reference.push_back(reference[at]);
				}
				break;
			case 5: {
				const int newSize = static_cast<int>(random() % (size + 5));
				array.SetSize(newSize);
				reference.resize(newSize, 0);
				break;
			}
			default:
				if (size > 0) {
					const int at = static_cast<int>(random() % size);
					array.InsertAt(at, array[size - 1]);
					reference.insert(reference.begin() + at, reference[size - 1]);
				}
			}
			ASSERT_EQ(array.Size(), static_cast<int>(reference.size()));
		}
		EXPECT_EQ(Values(array), reference);
		EXPECT_EQ(CTracked::Live, array.Size());
	}
	EXPECT_EQ(CTracked::Live, 0);
}

} // namespace

TEST(ArrayTest, NonTrivialElementsMatchReference)
{
	RunRandomOperations<CArray<CTracked>>(1);
	RunRandomOperations<CFastArray<CTracked, 4>>(2);
}

TEST(ArrayTest, IndexesAreChecked)
{
	EXPECT_TRUE(RaisesInternalError([] {
		CArray<int> array;
		array.Add(1);
		array[1];
	}));
	EXPECT_TRUE(RaisesInternalError([] {
		CArray<int> array;
		array[-1];
	}));
	EXPECT_TRUE(RaisesInternalError([] {
		CArray<int> array;
		array.Last();
	}));
	EXPECT_TRUE(RaisesInternalError([] {
		CFastArray<int, 2> array;
		array.SetSize(2);
		array.DeleteAt(1, 2);
	}));
	EXPECT_TRUE(RaisesInternalError([] {
		CArray<int> array;
		array.InsertAt(1, 5);
	}));
}

TEST(ArrayTest, CopyMoveFindAndBuffers)
{
	CStringArray names;
	names.Add(CUnicodeString(L"alpha"));
	names.Add(CUnicodeString(L"beta"));
	names.Add(CUnicodeString(L"gamma"));
	EXPECT_EQ(names.Find(CUnicodeString(L"beta")), 1);
	EXPECT_EQ(names.Find(CUnicodeString(L"delta")), CStringArray::NotFound);

	CStringArray copy;
	copy.Add(CUnicodeString(L"old"));
	names.CopyTo(copy);
	EXPECT_TRUE(copy == names);
	// Strings are shared by their reference count, not copied.
	EXPECT_EQ(copy[2].Ptr(), names[2].Ptr());

	CStringArray moved;
	copy.MoveTo(moved);
	EXPECT_EQ(copy.Size(), 0);
	EXPECT_EQ(moved.Size(), 3);
	EXPECT_EQ(moved.Last(), CUnicodeString(L"gamma"));

	CArray<int> numbers;
	numbers.SetBufferSize(100);
	EXPECT_GE(numbers.BufferSize(), 100);
	EXPECT_EQ(numbers.Size(), 0);
	numbers.Add(7, 3);
	numbers.InsertAt(1, 9);
	EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.end()), (std::vector<int>{7, 9, 7, 7}));
	numbers.DeleteAll();
	EXPECT_EQ(numbers.Size(), 0);
	EXPECT_GE(numbers.BufferSize(), 100);
	numbers.FreeBuffer();
	EXPECT_EQ(numbers.BufferSize(), 0);
}

TEST(ArrayTest, ObjectArrayHoldsReferences)
{
	struct CItem : IObject {
		explicit CItem(int* counter) : counter(counter) { ++*counter; }
		~CItem() override { --*counter; }
		int* counter;
	};
	int live = 0;
	{
		CObjectArray<CItem> items;
		CItem* first = new CItem(&live);
		items.Add(first);
		items.Add(new CItem(&live));
		for (int i = 0; i < 40; i++) {
			items.InsertAt(0, items.Last());
		}
		EXPECT_EQ(live, 2);
		EXPECT_EQ(items.Find(first), 40);
		EXPECT_EQ(first->RefCount(), 1);
		items.DeleteAt(0, 40);
		EXPECT_EQ(live, 2);
	}
	EXPECT_EQ(live, 0);
}

TEST(ArrayTest, FastArrayKeepsSmallContentsInline)
{
	CFastArray<int, 4> small;
	for (int i = 0; i < 4; i++) {
		small.Add(i);
	}
	EXPECT_TRUE(small.IsInline());
	const int* inlineData = small.GetPtr();
	EXPECT_GE(reinterpret_cast<const char*>(inlineData), reinterpret_cast<const char*>(&small));
	EXPECT_LT(reinterpret_cast<const char*>(inlineData), reinterpret_cast<const char*>(&small + 1));
	small.Add(4);
	EXPECT_FALSE(small.IsInline());
	EXPECT_GE(small.BufferSize(), 8);
	EXPECT_EQ(std::vector<int>(small.begin(), small.end()), (std::vector<int>{0, 1, 2, 3, 4}));

	CFastArray<int, 4> other(std::move(small));
	EXPECT_EQ(other.Size(), 5);
	EXPECT_TRUE(small.IsInline());
	EXPECT_EQ(small.Size(), 0);

	CFastArray<CTracked, 3> tracked;
	tracked.Add(CTracked(1));
	tracked.Add(CTracked(2));
	CFastArray<CTracked, 3> movedTracked(std::move(tracked));
	EXPECT_TRUE(movedTracked.IsInline());
	EXPECT_EQ(Values(movedTracked), (std::vector<int>{1, 2}));
	movedTracked.FreeBuffer();
	EXPECT_EQ(CTracked::Live, 0);

	CFastArray<float, 3, CurrentMemoryManager, true> aligned;
	EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned.GetPtr()) % 16, 0u);
	for (int i = 0; i < 50; i++) {
		aligned.Add(static_cast<float>(i));
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned.GetPtr()) % 16, 0u);
	}
}

TEST(ArrayTest, BuffersReturnToTheManagerThatGaveThem)
{
	CHeapManager heap;
	CArray<int> array;
	{
		CMemoryManagerSwitcher switcher(&heap);
		array.Add(1);
		EXPECT_EQ(ManagerOfBlock(array.GetPtr()), &heap);
	}
	for (int i = 0; i < 100; i++) {
		array.Add(i);
	}
	EXPECT_EQ(ManagerOfBlock(array.GetPtr()), CurrentManager());
	EXPECT_EQ(heap.BlockCount(), 0);
	CArray<int, ProcessHeapMemoryManager> onHeap;
	{
		CMemoryManagerSwitcher switcher(&heap);
		onHeap.Add(1);
	}
	EXPECT_EQ(ManagerOfBlock(onHeap.GetPtr()), ProcessHeap());
}

TEST(SortTest, MatchesStdSortOnRandomAndSkewedInputs)
{
	std::mt19937 random(5);
	for (int count : {0, 1, 2, 7, 8, 9, 10, 33, 1000, 5000}) {
		for (int spread : {1, 3, 1000000}) {
			std::vector<int> values(count);
			for (int& v : values) {
				v = static_cast<int>(random() % spread);
			}
			std::vector<int> expected(values);
			std::sort(expected.begin(), expected.end());
			std::vector<int> sorted(values);
			Sort(sorted.data(), count);
			EXPECT_EQ(sorted, expected) << count << " " << spread;
			std::vector<int> descending(expected.rbegin(), expected.rend());
			Sort(descending.data(), count);
			EXPECT_EQ(descending, expected);
			std::vector<int> reversedOrder(values);
			Sort(reversedOrder.data(), count, [](int a, int b) { return a > b; });
			EXPECT_EQ(std::vector<int>(reversedOrder.rbegin(), reversedOrder.rend()), expected);
		}
	}
	CStringArray words;
	for (const wchar_t* word :
		 {L"pear", L"apple", L"fig", L"banana", L"cherry", L"date", L"kiwi", L"lime", L"plum", L"grape"}) {
		words.Add(CUnicodeString(word));
	}
	Sort(words);
	for (int i = 1; i < words.Size(); i++) {
		EXPECT_LT(words[i - 1].Cmp(words[i]), 0);
	}
	double angles[] = {0.5, -1.0, 3.25, 0.0, 2.0};
	Sort<double>(angles, 5);
	EXPECT_EQ(angles[0], -1.0);
	EXPECT_EQ(angles[4], 3.25);
}
