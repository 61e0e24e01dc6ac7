#include <ZREmbed/DA/BarcodesFinder/ObjectBuilder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DAEmbed_PAVO4;

namespace {

// Numbers on a line; a number swallows the neighbours within reach, a sum grows its reach.
struct TItem : ZObj::CListNode<TItem> {
	TItem(int at, int size) : at(at), size(size) {}
	int at;
	int size;
};
typedef ZObj::CList<TItem> CItemList;

class CTestBuilder : public CAbstractObjectBuilder<TItem> {
public:
	bool grow = true;
	std::vector<std::string> calls;

protected:
	void Prepare(CItemList& list) override
	{
		calls.push_back("prepare");
		SortList(list, [](const TItem& a, const TItem& b) { return a.at < b.at; });
	}
	bool CanGrow(TItem*) override
	{
		calls.push_back("can-grow");
		return grow;
	}
	bool TryMerge(TItem*& current, TItem* other) override
	{
		calls.push_back("merge " + std::to_string(current->at) + "<" + std::to_string(other->at));
		if (std::abs(other->at - current->at) > current->size) {
			return false;
		}
		// The smaller position survives.
		TItem* keep = other->at < current->at ? other : current;
		TItem* gone = keep == other ? current : other;
		keep->size += gone->size;
		delete gone;
		current = keep;
		return true;
	}
	bool IsInForwardRange(const TItem* current, const TItem* next) override
	{
		calls.push_back("forward");
		return next->at - current->at <= 2 * current->size;
	}
	bool IsInBackwardRange(const TItem* current, const TItem* previous) override
	{
		calls.push_back("backward");
		return current->at - previous->at <= 2 * current->size;
	}
};

std::string Positions(const CItemList& list)
{
	std::string text;
	for (const TItem* item : list) {
		text += std::to_string(item->at) + ":" + std::to_string(item->size) + " ";
	}
	return text;
}

} // namespace

TEST(ObjectBuilderTest, EmptyOneAndNonGrowingLists)
{
	{
		CItemList list;
		CTestBuilder builder;
		builder.Build(list);
		EXPECT_EQ(std::vector<std::string>{"prepare"}, builder.calls);
	}
	{
		CItemList list;
		list.AddLast(new TItem(5, 1));
		CTestBuilder builder;
		builder.Build(list);
		EXPECT_EQ((std::vector<std::string>{"prepare", "can-grow"}), builder.calls);
	}
	{
		CItemList list;
		for (int at : {30, 10, 20}) {
			list.AddLast(new TItem(at, 50));
		}
		CTestBuilder builder;
		builder.grow = false;
		builder.Build(list);
		EXPECT_EQ("10:50 20:50 30:50 ", Positions(list));
		EXPECT_EQ((std::vector<std::string>{"prepare", "can-grow", "can-grow", "can-grow"}), builder.calls);
	}
}

TEST(ObjectBuilderTest, MergesForwardAndBackwardUntilNothingMoves)
{
	struct Case {
		std::vector<std::pair<int, int>> items;
		std::string grouped;
	};
	const Case cases[] = {
		// 0 swallows 2, its reach grows to 3 and it swallows 3 in the same walk; 9 stays out of reach.
		{{{0, 2}, {2, 1}, {3, 1}, {9, 1}}, "0:4 9:1 "},
		// 0 (reach 2) cannot take 6; 6 swallows 10 forward, then 0 backward, which becomes the current
		// element; 19 stays out of reach.
		{{{0, 2}, {6, 6}, {10, 5}, {19, 1}}, "0:13 19:1 "},
		{{{0, 1}, {50, 1}}, "0:1 50:1 "},
	};
	for (const Case& c : cases) {
		CItemList list;
		for (auto it = c.items.rbegin(); it != c.items.rend(); ++it) {
			list.AddLast(new TItem(it->first, it->second));
		}
		CTestBuilder builder;
		builder.Build(list);
		EXPECT_EQ(c.grouped, Positions(list));
	}
}
