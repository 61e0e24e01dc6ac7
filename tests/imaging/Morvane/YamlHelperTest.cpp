#include "Morvane/src/YamlHelper.h"

#include "MorvaneTestTools.h"

using Morvane::CYamlHelperNode;
using namespace MorvaneTest;

namespace {

std::string keysOf(const CYamlHelperNode& node)
{
	ZObj::CArray<ZObj::CUnicodeString> keys;
	node.GetKeys(keys);
	std::vector<std::string> sorted;
	for (int i = 0; i < keys.Size(); i++) {
		sorted.push_back(Narrow(keys[i]));
	}
	std::sort(sorted.begin(), sorted.end());
	std::string result;
	for (const std::string& key : sorted) {
		result += key + ";";
	}
	return result;
}

TEST(YamlHelperTest, WalksByKeyAndIndex)
{
	const CYamlHelperNode root = Morvane::OpenYamlString(L"Packages: [a, b, c]\nName: model\nMap: {x: 1, y: 2}\n");
	EXPECT_EQ(keysOf(root), "Map;Name;Packages;");
	EXPECT_EQ(Narrow(root.GetChild(L"Name").GetScalarValue()), "model");
	const CYamlHelperNode packages = root.GetChild(L"Packages");
	EXPECT_EQ(packages.GetSequenceSize(), 3);
	EXPECT_EQ(Narrow(packages.GetSequenceElement(2).GetScalarValue()), "c");
	EXPECT_EQ(Narrow(packages.GetSequenceElement(2).GetPath()), "/Packages/2/");
	// Past the end: a missing node whose path ends in the index.
	const CYamlHelperNode beyond = packages.GetSequenceElement(5);
	EXPECT_TRUE(beyond.IsMissing());
	EXPECT_EQ(Narrow(beyond.GetPath()), "/Packages/5/");
	// A single value counts as a sequence of one, element 0 being itself.
	const CYamlHelperNode name = root.GetChild(L"Name");
	EXPECT_EQ(name.GetSequenceSize(), 1);
	EXPECT_EQ(Narrow(name.GetSequenceElement(0).GetPath()), "/Name/");
	EXPECT_TRUE(name.GetSequenceElement(1).IsMissing());
	EXPECT_EQ(root.GetChild(L"Map").GetSequenceSize(), 1);
	// Missing keys read as empty.
	const CYamlHelperNode missing = root.GetChild(L"Absent");
	EXPECT_EQ(missing.GetSequenceSize(), 0);
	EXPECT_EQ(keysOf(missing), "");
	EXPECT_TRUE(missing.GetChild(L"deeper").IsMissing());
	EXPECT_EQ(Narrow(missing.GetChild(L"deeper").GetPath()), "/Absent/deeper/");
	EXPECT_EQ(ErrorOf([&] { packages.GetSequenceElement(-1); }), "internal");
}

TEST(YamlHelperTest, WrongKindsNameFileAndPath)
{
	const CYamlHelperNode root = Morvane::OpenYamlString(L"list: [1, 2]\nvalue: 3\n");
	const std::string label = Narrow(Morvane::YamlInMemoryLabel());
	const struct {
		std::function<void()> call;
		const char* error;
		const char* path;
	} cases[] = {
		{[&] { root.GetChild(L"absent").GetScalarValue(); }, "ERR_MV_YAMLHELPER_SCALAR_EXPECTED", "/absent/"},
		{[&] { root.GetChild(L"list").GetScalarValue(); }, "ERR_MV_YAMLHELPER_SCALAR_EXPECTED", "/list/"},
		{[&] { keysOf(root.GetChild(L"list")); }, "ERR_MV_YAMLHELPER_MAPPING_EXPECTED", "/list/"},
		{[&] { root.GetChild(L"value").GetChild(L"x"); }, "ERR_MV_YAMLHELPER_MAPPING_EXPECTED", "/value/"},
		{[&] { root.GetChild(L"value").ThrowInvalidValue(); }, "ERR_MV_YAMLHELPER_INVALID_VALUE", "/value/"},
	};
	for (const auto& item : cases) {
		EXPECT_EQ(ErrorOf(item.call), item.error) << item.path;
		const std::string text = ErrorTextOf(item.call);
		EXPECT_NE(text.find(label), std::string::npos) << text;
		EXPECT_NE(text.find(item.path), std::string::npos) << text;
	}
	// An unacceptable value is quoted as written, placeholders included.
	for (const char* value : {"%1", "50%2x", "plain"}) {
		const CYamlHelperNode node = Morvane::OpenYamlString(Wide(std::string("v: '") + value + "'\n")).GetChild(L"v");
		const std::string text = ErrorTextOf([&] { node.ThrowInvalidValue(); });
		EXPECT_NE(text.find(std::string("'") + value + "'"), std::string::npos) << text;
	}
}

TEST(YamlHelperTest, SeveralDocumentsGiveASequence)
{
	const CYamlHelperNode root = Morvane::OpenYamlString(L"--- a\n--- b\n");
	EXPECT_EQ(root.GetSequenceSize(), 2);
	EXPECT_EQ(Narrow(root.GetSequenceElement(1).GetScalarValue()), "b");
	EXPECT_EQ(root.GetNode()->GetSourceLineNumber(), -1);
	EXPECT_TRUE(Morvane::OpenYamlString(L"").IsMissing());
}

TEST(YamlHelperTest, IncludesAreFollowedNextToTheIncludingFile)
{
	CScratchFolder folder;
	std::system(("mkdir -p '" + folder.File("sub") + "'").c_str());
	folder.Write("main.yaml", "models: !include sub/models.yaml\nplain: 1\n");
	folder.Write("sub/models.yaml", "first: !include second.yaml\nlocal: here\n");
	folder.Write("sub/second.yaml", "[x, y]\n");
	const CYamlHelperNode root = Morvane::OpenYamlFile(Wide(folder.File("main.yaml")));
	const CYamlHelperNode models = root.GetChild(L"models");
	EXPECT_EQ(Narrow(models.GetChild(L"local").GetScalarValue()), "here");
	EXPECT_EQ(Narrow(models.GetPath()), "/models/@" + folder.File("main.yaml") + "->/");
	EXPECT_EQ(Narrow(models.GetNode()->GetSourceFileName()), folder.File("sub/models.yaml"));
	const CYamlHelperNode second = models.GetChild(L"first");
	EXPECT_EQ(second.GetSequenceSize(), 2);
	EXPECT_EQ(Narrow(second.GetSequenceElement(1).GetScalarValue()), "y");
	EXPECT_EQ(Narrow(second.GetSequenceElement(1).GetPath()),
			  "/models/@" + folder.File("main.yaml") + "->/first/@" + folder.File("sub/models.yaml") + "->/1/");
}

TEST(YamlHelperTest, IncludeCyclesAreRefused)
{
	CScratchFolder folder;
	folder.Write("self.yaml", "!include self.yaml\n");
	folder.Write("a.yaml", "next: !include b.yaml\n");
	folder.Write("b.yaml", "back: !include a.yaml\n");
	folder.Write("root.yaml", "!include a.yaml\n");
	EXPECT_EQ(ErrorOf([&] { Morvane::OpenYamlFile(Wide(folder.File("self.yaml"))); }), "ERR_MV_YAMLHELPER_BAD_INCLUDE");
	EXPECT_EQ(ErrorOf([&] { Morvane::OpenYamlFile(Wide(folder.File("a.yaml"))).GetChild(L"next").GetChild(L"back"); }),
			  "ERR_MV_YAMLHELPER_BAD_INCLUDE");
	EXPECT_EQ(
		ErrorOf([&] { Morvane::OpenYamlFile(Wide(folder.File("root.yaml"))).GetChild(L"next").GetChild(L"back"); }),
		"ERR_MV_YAMLHELPER_BAD_INCLUDE");
	// A long chain of distinct files ends at the bound.
	for (int i = 0; i < 40; i++) {
		folder.Write("chain" + std::to_string(i) + ".yaml", "!include chain" + std::to_string(i + 1) + ".yaml\n");
	}
	folder.Write("chain40.yaml", "end\n");
	EXPECT_EQ(ErrorOf([&] { Morvane::OpenYamlFile(Wide(folder.File("chain0.yaml"))); }),
			  "ERR_MV_YAMLHELPER_BAD_INCLUDE");
	// The same file included twice side by side is no cycle.
	folder.Write("twice.yaml", "a: !include leaf.yaml\nb: !include leaf.yaml\n");
	folder.Write("leaf.yaml", "v\n");
	const CYamlHelperNode twice = Morvane::OpenYamlFile(Wide(folder.File("twice.yaml")));
	EXPECT_EQ(Narrow(twice.GetChild(L"b").GetScalarValue()), "v");
}

} // namespace
