#include <ZObj/BitSet.h>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

using namespace ZObj;

namespace {

template <class TSet> std::vector<int> Members(const TSet& set)
{
	std::vector<int> result;
	for (int i = set.FirstElement(); i >= 0; i = set.NextElement(i)) {
		result.push_back(i);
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

} // namespace

TEST(BitSetTest, TablesFollowTheirRules)
{
	for (int byte = 0; byte < 256; byte++) {
		EXPECT_EQ(BitSetElementsTable[byte], __builtin_popcount(byte));
		EXPECT_EQ(BitSetFirstElementsTable[byte], byte == 0 ? -1 : __builtin_ctz(byte));
	}
	for (int i = 0; i < 32; i++) {
		EXPECT_EQ(BitSetNextMaskTable[i], i == 31 ? 0u : 0xFFFFFFFFu << (i + 1));
	}
}

TEST(BitSetTest, FixedSetMatchesReferenceOnRandomOperations)
{
	std::mt19937 random(12345);
	CBitSet<1024> a, b;
	std::set<int> ra, rb;
	for (int step = 0; step < 4000; step++) {
		const int bit = static_cast<int>(random() % 1024);
		switch (random() % 6) {
		case 0:
		case 1:
			a.Set(bit);
			ra.insert(bit);
			break;
		case 2:
			a.Reset(bit);
			ra.erase(bit);
			break;
		case 3:
			b.Set(bit);
			rb.insert(bit);
			break;
		case 4:
			b.Reset(bit);
			rb.erase(bit);
			break;
		default:
			EXPECT_EQ(a.Has(bit), ra.count(bit) == 1);
		}
	}
	EXPECT_EQ(Members(a), std::vector<int>(ra.begin(), ra.end()));
	EXPECT_EQ(a.Count(), static_cast<int>(ra.size()));

	std::set<int> united(ra), common, difference;
	united.insert(rb.begin(), rb.end());
	for (int i : ra) {
		(rb.count(i) ? common : difference).insert(i);
	}
	EXPECT_EQ(Members(a | b), std::vector<int>(united.begin(), united.end()));
	EXPECT_EQ(Members(a & b), std::vector<int>(common.begin(), common.end()));
	EXPECT_EQ(Members(a - b), std::vector<int>(difference.begin(), difference.end()));
	EXPECT_EQ(a.Intersects(b), !common.empty());
	EXPECT_EQ((~a).Count(), 1024 - static_cast<int>(ra.size()));
	EXPECT_FALSE((~a).Intersects(a));
	EXPECT_TRUE((a | b).Has(a));
}

TEST(BitSetTest, WidthsThatAreNotWholeWords)
{
	CBitSet<70> set;
	set.Set(69);
	set.Set(0);
	EXPECT_EQ(Members(set), (std::vector<int>{0, 69}));
	const CBitSet<70> complement = ~set;
	EXPECT_EQ(complement.Count(), 68);
	EXPECT_EQ(complement.NextElement(68), -1);
	CBitSet<70> full;
	full.Fill();
	EXPECT_EQ(full.Count(), 70);
	EXPECT_EQ(CBitSet<64>::WordCount, 2);
	EXPECT_EQ(CBitSet<256>::WordCount, 8);
	EXPECT_EQ(sizeof(CBitSet<1024>), 128u);
	EXPECT_TRUE(RaisesInternalError([] {
		CBitSet<70> s;
		s.Set(70);
	}));
	EXPECT_TRUE(RaisesInternalError([] {
		CBitSet<64> s;
		s.Has(-1);
	}));
}

TEST(BitSetTest, DynamicSetGrowsZeroFilledAndNeverReadsBeyond)
{
	CDynamicBitSet<> set;
	EXPECT_EQ(set.GetWordCount(), 1);
	EXPECT_FALSE(set.Has(5000));
	EXPECT_FALSE(set.Has(-1));
	EXPECT_EQ(set.GetWordCount(), 1);
	std::set<int> reference;
	std::mt19937 random(99);
	for (int step = 0; step < 500; step++) {
		const int bit = static_cast<int>(random() % 3000);
		if (random() % 3 == 0) {
			set.Reset(bit);
			reference.erase(bit);
		} else {
			set.Set(bit);
			reference.insert(bit);
		}
	}
	EXPECT_EQ(Members(set), std::vector<int>(reference.begin(), reference.end()));
	EXPECT_EQ(set.Count(), static_cast<int>(reference.size()));
	EXPECT_EQ(set.FindNext(*reference.rbegin()), -1);

	CDynamicBitSet<> copy(set);
	EXPECT_TRUE(copy == set);
	CDynamicBitSet<25> other;
	other = set;
	EXPECT_TRUE(other == set);
	CDynamicBitSet<> moved(std::move(copy));
	EXPECT_TRUE(moved == set);
	EXPECT_TRUE(copy.IsEmpty());

	// Different word counts compare by members.
	CDynamicBitSet<> small, large;
	small.Set(3);
	large.Set(3);
	large.Set(200);
	large.Reset(200);
	EXPECT_TRUE(small == large);
	small |= large;
	EXPECT_EQ(small.GetWordCount(), 1);
	large.Set(100);
	small |= large;
	EXPECT_TRUE(small.Has(100));
	small -= large;
	EXPECT_TRUE(small.IsEmpty());
}
