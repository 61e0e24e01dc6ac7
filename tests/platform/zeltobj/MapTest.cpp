#include <ZObj/HashTable.h>
#include <ZObj/Map.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <unordered_map>
#include <unordered_set>

using namespace ZObj;

TEST(MapTest, UpperPrimeNumber)
{
	auto isPrime = [](int n) {
		if (n < 2) {
			return false;
		}
		for (long long d = 2; d * d <= n; d++) {
			if (n % d == 0) {
				return false;
			}
		}
		return true;
	};
	int previous = 0;
	for (int n : {-5, 0, 1, 3, 4, 17, 18, 100, 1000, 65536, 1000000, 123456789}) {
		const int p = UpperPrimeNumber(n);
		EXPECT_TRUE(isPrime(p)) << n;
		EXPECT_GE(p, n);
		EXPECT_GE(p, previous);
		EXPECT_EQ(UpperPrimeNumber(p), p);
		previous = p;
	}
	EXPECT_EQ(UpperPrimeNumber(0x7FFFFFFF), 0x7FFFFFFF);
}

TEST(MapTest, MatchesUnorderedMapOnRandomOperations)
{
	std::mt19937 random(77);
	CMap<int, CUnicodeString> map;
	std::unordered_map<int, std::wstring> reference;
	for (int step = 0; step < 20000; step++) {
		const int key = static_cast<int>(random() % 3000) - 1500;
		switch (random() % 5) {
		case 0:
		case 1: {
			const CUnicodeString value = UnicodeStr(static_cast<int>(random()));
			map.Set(key, value);
			reference[key] = value.Ptr();
			break;
		}
		case 2:
			EXPECT_EQ(map.Delete(key), reference.erase(key) == 1);
			break;
		default: {
			const CUnicodeString* found = map.Lookup(key);
			const auto expected = reference.find(key);
			ASSERT_EQ(found != nullptr, expected != reference.end());
			if (found != nullptr) {
				EXPECT_EQ(std::wstring(found->Ptr()), expected->second);
			}
		}
		}
		ASSERT_EQ(map.Size(), static_cast<int>(reference.size()));
	}
	std::map<int, std::wstring> walked;
	for (THashPosition p = map.GetFirstPosition(); p != nullptr; p = map.GetNextPosition(p)) {
		EXPECT_TRUE(walked.emplace(map.GetKey(p), map.GetValue(p).Ptr()).second);
	}
	EXPECT_EQ(walked, (std::map<int, std::wstring>(reference.begin(), reference.end())));
	EXPECT_LE(map.Size(), map.BucketCount());

	// Deleting during a walk, taking the next position first.
	for (THashPosition p = map.GetFirstPosition(); p != nullptr;) {
		const THashPosition next = map.GetNextPosition(p);
		if (map.GetKey(p) % 2 == 0) {
			map.DeleteAt(p);
		}
		p = next;
	}
	for (const auto& entry : map) {
		EXPECT_NE(entry.Key % 2, 0);
	}
}

TEST(MapTest, StringKeysAndValueAccess)
{
	CMap<CUnicodeString, int> counts;
	for (const wchar_t* word : {L"a", L"b", L"a", L"c", L"a"}) {
		counts.GetOrCreate(CUnicodeString(word))++;
	}
	EXPECT_EQ(counts.Get(CUnicodeString(L"a")), 3);
	int value = -1;
	EXPECT_FALSE(counts.Lookup(CUnicodeString(L"z"), value));
	EXPECT_EQ(value, -1);
	EXPECT_TRUE(counts.Lookup(CUnicodeString(L"c"), value));
	EXPECT_EQ(value, 1);
	bool raised = false;
	try {
		counts.Get(CUnicodeString(L"z"));
	} catch (CException* exception) {
		raised = exception->Kind() == EK_Internal;
		exception->Delete();
	}
	EXPECT_TRUE(raised);

	CMap<CUnicodeString, int> copy;
	counts.CopyTo(copy);
	EXPECT_EQ(copy.Size(), 3);
	CMap<CUnicodeString, int> moved(std::move(copy));
	EXPECT_EQ(moved.Size(), 3);
	EXPECT_EQ(copy.Size(), 0);
	moved.DeleteAll();
	EXPECT_TRUE(moved.IsEmpty());

	CMap<CString, CString> narrow;
	narrow.Set(CString("key"), CString("value"));
	EXPECT_EQ(narrow.Get(CString("key")), CString("value"));
}

TEST(MapTest, HashTableMatchesUnorderedSet)
{
	std::mt19937 random(3);
	CHashTable<const void*> set;
	std::unordered_set<const void*> reference;
	static char anchors[512];
	for (int step = 0; step < 10000; step++) {
		const void* key = anchors + random() % 512;
		if (random() % 3 == 0) {
			EXPECT_EQ(set.Delete(key), reference.erase(key) == 1);
		} else {
			EXPECT_EQ(set.Add(key), reference.insert(key).second);
		}
		ASSERT_EQ(set.Size(), static_cast<int>(reference.size()));
	}
	std::set<const void*> walked;
	for (const auto& entry : set) {
		walked.insert(entry.Key);
		EXPECT_TRUE(set.Has(entry.Key));
	}
	EXPECT_EQ(walked, std::set<const void*>(reference.begin(), reference.end()));
}
