#include "../Core/DATestSupport.h"

#include <ZREmbed/DA/Structure/Build.h>

#include <ZObj/Tree.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DAEmbed_PAVO4;

namespace {

// A minimal tree node with a vertical extent, standing in for the grouped objects.
struct TNode : ZObj::CTree<TNode> {
	std::string name;
	int top = 0;
	int bottom = 0;
	TNode() {}
	TNode(const std::string& name, int top, int bottom) : name(name), top(top), bottom(bottom) {}
	int Top() const { return top; }
	int Bottom() const { return bottom; }
};

// Joins a candidate into the current node when the rule says so; may replace the current node by a new one.
class CRecordingBuilder : public CAbstractObjectBuilder<TNode, TNode> {
public:
	explicit CRecordingBuilder(TNode* source) : source(source) {}

	std::vector<std::string> calls;
	int starts = 0;
	std::string replaceWhenAttaching;

	void StartBuild(TNode*) override { starts++; }
	// Names starting with '~' never start a group.
	bool IsSeed(TNode* child) override { return child->name[0] != '~'; }
	bool TryAttach(TNode** current, TNode* candidate) override
	{
		calls.push_back((*current)->name + "<" + candidate->name);
		// Names ending in '!' never join; everything else within the range joins.
		if (candidate->name.back() == '!' || (*current)->name.back() == '!') {
			return false;
		}
		(*current)->top = std::min((*current)->top, candidate->top);
		(*current)->bottom = std::max((*current)->bottom, candidate->bottom);
		(*current)->name += "+" + candidate->name;
		delete candidate;
		if (!replaceWhenAttaching.empty() && (*current)->name.find(replaceWhenAttaching) != std::string::npos) {
			TNode* replacement = new TNode("R(" + (*current)->name + ")", (*current)->top, (*current)->bottom);
			(*current)->GetParent()->InsertChildBefore(*current, replacement);
			delete *current;
			*current = replacement;
			replaceWhenAttaching.clear();
		}
		return true;
	}
	void Build() override { BuildFromChildren(source); }

private:
	TNode* source;
};

TNode* add(TNode& parent, const std::string& name, int top, int bottom)
{
	TNode* node = new TNode(name, top, bottom);
	parent.AddChildLast(node);
	return node;
}

std::vector<std::string> namesOf(const TNode& parent)
{
	std::vector<std::string> names;
	for (TNode* child = parent.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		names.push_back(child->name);
	}
	return names;
}

} // namespace

TEST(StructureBuilder, EmptyContainerOnlyStarts)
{
	TNode root;
	CRecordingBuilder builder(&root);
	builder.Build();
	EXPECT_EQ(1, builder.starts);
	EXPECT_TRUE(builder.calls.empty());
}

TEST(StructureBuilder, OutOfRangeSeedsGetNoCalls)
{
	TNode root;
	add(root, "a", 0, 10);
	add(root, "b", 10, 20);
	add(root, "c", 30, 40);
	CRecordingBuilder builder(&root);
	builder.Build();
	EXPECT_TRUE(builder.calls.empty());
	EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), namesOf(root));
}

TEST(StructureBuilder, GrowsSeedsAndSurvivesDeletedCandidates)
{
	TNode root;
	add(root, "a", 0, 10);
	add(root, "b", 5, 12);
	add(root, "c", 9, 14);
	add(root, "x!", 13, 20);
	add(root, "d", 30, 40);
	CRecordingBuilder builder(&root);
	builder.Build();
	// a takes b and c in one forward sweep (c fetched before b was deleted); a grown to 14 then reaches x!,
	// which refuses; the forward sweep is repeated after the change, then the backward sweep finds nothing.
	EXPECT_EQ((std::vector<std::string>{"a<b", "a+b<c", "a+b+c<x!", "a+b+c<x!", "x!<a+b+c"}), builder.calls);
	EXPECT_EQ((std::vector<std::string>{"a+b+c", "x!", "d"}), namesOf(root));
}

TEST(StructureBuilder, BackwardAttachRestartsForwardSweep)
{
	TNode root;
	add(root, "~p", 0, 6);
	add(root, "s", 5, 10);
	add(root, "q!", 9, 12);
	CRecordingBuilder builder(&root);
	builder.Build();
	EXPECT_EQ((std::vector<std::string>{"s<q!", "s<~p", "s+~p<q!", "q!<s+~p"}), builder.calls);
	EXPECT_EQ((std::vector<std::string>{"s+~p", "q!"}), namesOf(root));
}

TEST(StructureBuilder, ReplacedCurrentContinuesFromReplacement)
{
	TNode root;
	add(root, "a", 0, 10);
	add(root, "b", 5, 12);
	add(root, "c", 20, 30);
	add(root, "d", 25, 35);
	CRecordingBuilder builder(&root);
	builder.replaceWhenAttaching = "a+b";
	builder.Build();
	// After the replacement the walk goes on with R(a+b)'s successor c, which takes d.
	EXPECT_EQ((std::vector<std::string>{"R(a+b)", "c+d"}), namesOf(root));
	EXPECT_EQ((std::vector<std::string>{"a<b", "c<d"}), builder.calls);
}

namespace {

// Joins every candidate in range into the current object.
class CJoinAll : public CAbstractLineBuilder {
public:
	explicit CJoinAll(CImageObject* source) : CAbstractLineBuilder(source) {}
	bool TryAttach(CImageObject** current, CImageObject* candidate) override
	{
		(*current)->Absorb(candidate);
		return true;
	}
};

} // namespace

TEST(StructureBuilder, ImageObjectsGroupByVerticalRange)
{
	DATest::RunInAnalysis(300, [&] {
		CImageObject container;
		container.AddChildLast(new CImageObject(CRect(0, 0, 10, 10)));
		container.AddChildLast(new CImageObject(CRect(20, 5, 30, 15)));
		container.AddChildLast(new CImageObject(CRect(0, 14, 10, 25)));
		container.AddChildLast(new CImageObject(CRect(0, 40, 10, 50)));
		CJoinAll builder(&container);
		EXPECT_EQ(&container, builder.Source());
		builder.Build();
		ASSERT_EQ(2, container.CountChildren(AllKinds));
		EXPECT_EQ(CRect(0, 0, 30, 25), container.GetFirstChild()->Rect());
		EXPECT_EQ(CRect(0, 40, 10, 50), container.GetLastChild()->Rect());
		EXPECT_INTERNAL_ERROR(CJoinAll(nullptr));
	});
}
