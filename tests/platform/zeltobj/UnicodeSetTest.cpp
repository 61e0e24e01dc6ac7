#include <ZObj/UnicodeSet.h>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

using namespace ZObj;

namespace {

std::vector<int> Members(const CUnicodeSet& set)
{
	std::vector<int> result;
	for (int code = set.FirstElement(); code >= 0; code = set.NextElement(code)) {
		result.push_back(code);
	}
	return result;
}

std::vector<int> Members(const std::set<int>& set)
{
	return std::vector<int>(set.begin(), set.end());
}

int AllocatedPages(const CUnicodeSet& set)
{
	int count = 0;
	for (int i = 0; i < CUnicodeSet::PageCount; i++) {
		count += set.GetPage(i) != nullptr ? 1 : 0;
	}
	return count;
}

// A random code point, sometimes beyond U+FFFF or negative, biased to a few pages.
wchar_t RandomCode(std::mt19937& random)
{
	switch (random() % 8) {
	case 0:
		return static_cast<wchar_t>(0x10000 + random() % 0x100000);
	case 1:
		return static_cast<wchar_t>(-1 - static_cast<int>(random() % 5));
	case 2:
		return static_cast<wchar_t>(0xFFFF - random() % 3);
	default:
		return static_cast<wchar_t>((random() % 4) * 0x4000 + random() % 3000);
	}
}

bool InRange(wchar_t ch)
{
	return ch >= 0 && ch <= 0xFFFF;
}

} // namespace

TEST(UnicodeSetTest, MatchesReferenceOnRandomOperations)
{
	std::mt19937 random(2024);
	CUnicodeSet a, b;
	std::set<int> ra, rb;
	for (int step = 0; step < 8000; step++) {
		const wchar_t ch = RandomCode(random);
		switch (random() % 10) {
		case 0:
		case 1:
		case 2:
			a.Add(ch);
			if (InRange(ch)) {
				ra.insert(ch);
			}
			break;
		case 3:
			a.Remove(ch);
			ra.erase(ch);
			break;
		case 4:
		case 5:
			b.Add(ch);
			if (InRange(ch)) {
				rb.insert(ch);
			}
			break;
		case 6: {
			const wchar_t last = static_cast<wchar_t>(ch + static_cast<int>(random() % 2100));
			b.AddRange(ch, last);
			for (int code = ch < 0 ? 0 : ch; code <= last && code <= 0xFFFF; code++) {
				rb.insert(code);
			}
			break;
		}
		default:
			ASSERT_EQ(a.Has(ch), InRange(ch) && ra.count(ch) == 1) << static_cast<int>(ch);
		}
	}
	EXPECT_EQ(Members(a), Members(ra));
	EXPECT_EQ(Members(b), Members(rb));
	EXPECT_EQ(a.Count(), static_cast<int>(ra.size()));

	std::set<int> united(ra), common, difference;
	united.insert(rb.begin(), rb.end());
	for (int code : ra) {
		(rb.count(code) ? common : difference).insert(code);
	}
	CUnicodeSet u(a);
	u |= b;
	EXPECT_EQ(Members(u), Members(united));
	CUnicodeSet i(a);
	i &= b;
	EXPECT_EQ(Members(i), Members(common));
	CUnicodeSet d(a);
	d -= b;
	EXPECT_EQ(Members(d), Members(difference));
	EXPECT_EQ(a.Intersects(b), !common.empty());
	EXPECT_TRUE(u.Has(a));
	EXPECT_TRUE(u.Has(b));
	EXPECT_EQ(u.Has(d), true);

	const CUnicodeSet complement = ~a;
	EXPECT_EQ(complement.Count(), 0x10000 - static_cast<int>(ra.size()));
	EXPECT_FALSE(complement.Intersects(a));
	EXPECT_FALSE(complement.Has(static_cast<wchar_t>(0x10000)));
	EXPECT_TRUE((complement | a) == ~CUnicodeSet());
	EXPECT_TRUE(~~a == a);
}

TEST(UnicodeSetTest, CodePointsBeyondTheBmpAreNeverMembers)
{
	CUnicodeSet set;
	set.Add(static_cast<wchar_t>(0x1F600));
	set.Add(static_cast<wchar_t>(0x10FFFF));
	set.Add(static_cast<wchar_t>(0x7FFFFFFF));
	set.Add(static_cast<wchar_t>(-1));
	EXPECT_TRUE(set.IsEmpty());
	EXPECT_EQ(AllocatedPages(set), 0);
	set.Invert();
	EXPECT_EQ(set.Count(), 0x10000);
	EXPECT_TRUE(set.Has(static_cast<wchar_t>(0xFFFF)));
	EXPECT_FALSE(set.Has(static_cast<wchar_t>(0x10000)));
	EXPECT_FALSE(set.Has(static_cast<wchar_t>(0x1F600)));
	EXPECT_FALSE(set.Has(static_cast<wchar_t>(-5)));
	set.AddRange(static_cast<wchar_t>(0xFFF0), static_cast<wchar_t>(0x20000));
	EXPECT_EQ(set.Count(), 0x10000);
	CUnicodeSet range;
	range.AddRange(static_cast<wchar_t>(-10), static_cast<wchar_t>(3));
	EXPECT_EQ(Members(range), (std::vector<int>{0, 1, 2, 3}));
}

TEST(UnicodeSetTest, PagesAreLazyAndCopiesSkipEmptyPages)
{
	CUnicodeSet set(L"abc\x3000");
	EXPECT_EQ(AllocatedPages(set), 2);
	EXPECT_TRUE(set.Has(L'b'));
	EXPECT_TRUE(set.Has(CUnicodeString(L"cab")));
	EXPECT_FALSE(set.Has(CUnicodeString(L"abd")));
	EXPECT_TRUE(set.HasOneOf(CUnicodeString(L"xyz\x3000")));
	EXPECT_FALSE(set.HasOneOf(CUnicodeString(L"xyz")));

	set.Remove(L'\x3000');
	EXPECT_EQ(AllocatedPages(set), 2); // an emptied page may stay
	const CUnicodeSet copy(set);
	EXPECT_EQ(AllocatedPages(copy), 1);
	EXPECT_TRUE(copy == set);

	CUnicodeSet target(L"\x4e00\x9fa5");
	target = set;
	EXPECT_EQ(AllocatedPages(target), 1);
	EXPECT_TRUE(target == set);

	CUnicodeSet cjkPunctuation;
	cjkPunctuation.AddRange(L'\x3000', L'\x303F');
	cjkPunctuation |= L'\x30FC';
	EXPECT_EQ(cjkPunctuation.Count(), 65);
	cjkPunctuation.RemoveRange(L'\x3001', L'\x303E');
	EXPECT_EQ(Members(cjkPunctuation), (std::vector<int>{0x3000, 0x303F, 0x30FC}));
	cjkPunctuation.Empty();
	EXPECT_EQ(AllocatedPages(cjkPunctuation), 0);
}

TEST(UnicodeSetTest, PagesComeFromTheAllocatorWhateverManagerIsCurrent)
{
	CUnicodeSetPage* page = CUnicodeSetAllocator::Alloc();
	EXPECT_TRUE(page->IsEmpty());
	EXPECT_EQ(ManagerOfBlock(page), ProcessHeap());
	CUnicodeSetAllocator::Free(page);
	CUnicodeSetAllocator::Free(nullptr);
}
