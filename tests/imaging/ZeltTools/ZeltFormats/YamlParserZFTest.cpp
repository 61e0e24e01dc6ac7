#include "ZeltTools/ZeltFormats/Src/YamlParserZF.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>

using namespace ZeltFormats;

namespace {

// A node tree written as text: scalars as their value, sequences as [a,b], mappings as {k:v,...} with
// the keys sorted; a tag other than the default one of the kind is written before the node as <tag>.
std::string describe(const IYamlBaseNode* node)
{
	if (node == nullptr) {
		return "null";
	}
	auto narrow = [](const ZObj::CUnicodeString& text) {
		const ZObj::CString utf8 = text.ToUtf8();
		return std::string(utf8.Ptr(), static_cast<size_t>(utf8.Length()));
	};
	std::string tag = narrow(node->GetTag());
	std::string result;
	switch (node->GetNodeType()) {
	case YNT_Scalar:
		if (tag != "tag:yaml.org,2002:str") {
			result = "<" + tag + ">";
		}
		return result + narrow(node->AsScalarNode()->GetValue());
	case YNT_Sequence: {
		if (tag != "tag:yaml.org,2002:seq") {
			result = "<" + tag + ">";
		}
		ZObj::CPtr<const CYamlSequenceNode> sequence = node->AsSequenceNode();
		result += "[";
		for (int i = 0; i < sequence->GetChildrenCount(); i++) {
			result += (i > 0 ? "," : "") + describe(sequence->GetChild(i));
		}
		return result + "]";
	}
	case YNT_Mapping: {
		if (tag != "tag:yaml.org,2002:map") {
			result = "<" + tag + ">";
		}
		ZObj::CPtr<const CYamlMappingNode> mapping = node->AsMappingNode();
		std::vector<std::string> items;
		for (int i = 0; i < mapping->GetElementsCount(); i++) {
			items.push_back(narrow(mapping->GetKey(i)) + ":" + describe(mapping->GetValue(i)));
		}
		std::sort(items.begin(), items.end());
		result += "{";
		for (size_t i = 0; i < items.size(); i++) {
			result += (i > 0 ? "," : "") + items[i];
		}
		return result + "}";
	}
	}
	return "?";
}

// Every document of the text, separated by " | ", or "error <message id>".
std::string parse(const std::string& text)
{
	CYamlParser parser;
	try {
		parser.ParseString(ZObj::CUnicodeString(text.c_str(), static_cast<int>(text.size()), ZObj::CP_UTF8_));
		std::string result;
		for (int i = 0; i < parser.GetDocumentsCount(); i++) {
			result += (i > 0 ? " | " : "") + describe(parser.RootNode(i));
		}
		return result;
	} catch (ZObj::CException* exception) {
		std::string result = "error ";
		result += exception->Kind() == ZObj::EK_Check ? static_cast<ZObj::CCheckException*>(exception)->Message().Name()
													  : std::to_string(static_cast<int>(exception->Kind()));
		exception->Delete();
		return result;
	}
}

TEST(YamlParserZFTest, DocumentsBecomeTrees)
{
	const std::pair<std::string, std::string> table[] = {
		{"", ""},
		{"# only a comment\n", ""},
		{"a: 1\nb: [x, y]\n", "{a:1,b:[x,y]}"},
		{"- one\n- two: 2\n  three: 3\n- [nested, [deeper]]\n", "[one,{three:3,two:2},[nested,[deeper]]]"},
		{"plain\n", "plain"},
		// A later key replaces an earlier one.
		{"a: 1\na: 2\n", "{a:2}"},
		// Aliases copy the anchored node.
		{"x: &list [1, 2]\ny: *list\n", "{x:[1,2],y:[1,2]}"},
		{"base: &b {k: v}\nuse: [*b, *b]\n", "{base:{k:v},use:[{k:v},{k:v}]}"},
		// Tags are kept: local ones as written, standard ones expanded.
		{"inc: !include other.yaml\nn: !!int 5\n", "{inc:<!include>other.yaml,n:<tag:yaml.org,2002:int>5}"},
		// A scalar ends at an escaped zero character.
		{"\"a\\0b\"\n", "a"},
		{"text: \"caf\\u00e9\"\n", "{text:caf\xc3\xa9}"},
		// Several documents.
		{"--- 1\n--- [2]\n--- {three: 3}\n", "1 | [2] | {three:3}"},
		// Errors.
		{"a: [1, 2\n", "error ERR_ZF_YAML_PARSE_ERROR"},
		{"a: *missing\n", "error ERR_ZF_YAML_PARSE_ERROR"},
		{"? [complex, key]\n: value\n", "error ERR_ZF_YAML_MAPPING_NODE_WITH_COMPLEX_KEY"},
		// An alias inside the node it names cannot be copied into a tree.
		{"&self [a, *self]\n", "error ERR_ZF_YAML_PARSE_ERROR"},
		{"&m {k: *m}\n", "error ERR_ZF_YAML_PARSE_ERROR"},
	};
	for (const auto& row : table) {
		EXPECT_EQ(parse(row.first), row.second) << row.first;
	}
}

// Aliases of aliases multiply; such a document is refused instead of being built.
TEST(YamlParserZFTest, ExpandingAliasesAreBounded)
{
	std::string text = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
	for (char name = 'b'; name <= 'i'; name++) {
		const std::string previous(1, static_cast<char>(name - 1));
		text += std::string(1, name) + ": &" + name + " [*" + previous + ", *" + previous + ", *" + previous + ", *" +
				previous + ", *" + previous + ", *" + previous + ", *" + previous + ", *" + previous + ", *" +
				previous + ", *" + previous + "]\n";
	}
	EXPECT_EQ(parse(text), "error ERR_ZF_YAML_PARSE_ERROR");
	std::string deep;
	for (int i = 0; i < 5000; i++) {
		deep += "[";
	}
	EXPECT_EQ(parse(deep + std::string(5000, ']')), "error ERR_ZF_YAML_PARSE_ERROR");
}

TEST(YamlParserZFTest, NodesKnowKindLineAndFile)
{
	const std::string path = "/tmp/zeltformats_lines.yaml";
	std::ofstream(path) << "first: 1\nlist:\n  - a\n  - b\n";
	CYamlParser parser;
	parser.ParseFile(ZObj::CUnicodeString(path.c_str(), static_cast<int>(path.size()), ZObj::CP_UTF8_), 0);
	ZObj::CPtr<IYamlBaseNode> root = parser.RootNode(0);
	EXPECT_EQ(root->GetNodeType(), YNT_Mapping);
	EXPECT_EQ(root->GetSourceLineNumber(), 0);
	IYamlBaseNode* list = root->AsMappingNode()->GetElement(L"list");
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(list->GetNodeType(), YNT_Sequence);
	EXPECT_EQ(list->GetSourceLineNumber(), 2);
	EXPECT_EQ(list->AsSequenceNode()->GetChild(1)->GetSourceLineNumber(), 3);
	EXPECT_EQ(std::wstring(list->GetSourceFileName().Ptr()), L"/tmp/zeltformats_lines.yaml");
	EXPECT_TRUE(list->AsScalarNode().IsNull());
	EXPECT_EQ(root->AsMappingNode()->GetElement(L"missing"), nullptr);
	std::remove(path.c_str());

	// Text parsed afterwards reports no file, and only its own documents remain.
	parser.ParseString(L"x");
	EXPECT_EQ(parser.GetDocumentsCount(), 1);
	EXPECT_TRUE(parser.RootNode(0)->GetSourceFileName().IsEmpty());
	// Trees outlive the parser.
	ZObj::CPtr<IYamlBaseNode> kept = parser.RootNode(0);
	parser.empty();
	EXPECT_EQ(std::wstring(kept->AsScalarNode()->GetValue().Ptr()), L"x");
	for (int index : {0, -1}) {
		try {
			parser.RootNode(index);
			ADD_FAILURE();
		} catch (ZObj::CException* exception) {
			EXPECT_EQ(exception->Kind(), ZObj::EK_Internal);
			exception->Delete();
		}
	}
}

// A tree's memory goes when its last node or string does, whichever thread frees it and in whatever order:
// a value copied out, a subtree kept after its root, and a value longer than the tree's usual blocks.
TEST(YamlParserZFTest, TreeMemoryLastsAsLongAsAnyPartOfIt)
{
	const std::string longValue(30000, 'v');
	const std::string text = "big: " + longValue + "\nlist: [a, b]\nsmall: s\n";
	ZObj::CUnicodeString copied;
	ZObj::CPtr<IYamlBaseNode> list;
	{
		CYamlParser parser;
		parser.ParseString(ZObj::CUnicodeString(text.c_str(), static_cast<int>(text.size()), ZObj::CP_UTF8_));
		ZObj::CPtr<IYamlBaseNode> root = parser.RootNode(0);
		copied = root->AsMappingNode()->GetElement(L"big")->AsScalarNode()->GetValue();
		list = root->AsMappingNode()->GetElement(L"list");
		ZObj::CPtr<IYamlBaseNode> second = parser.RootNode(0);
		EXPECT_EQ(describe(second), describe(root));
		std::thread([&second] { second = nullptr; }).join();
	}
	EXPECT_EQ(describe(list), "[a,b]");
	std::thread([&list] { list = nullptr; }).join();
	ASSERT_EQ(copied.Length(), static_cast<int>(longValue.size()));
	EXPECT_EQ(copied[0], L'v');
	EXPECT_EQ(copied[copied.Length() - 1], L'v');
}

TEST(YamlParserZFTest, ParseErrorsTellLineAndColumn)
{
	CYamlParser parser;
	try {
		parser.ParseString(L"a: 1\nb: 2\nc: [x, }\n");
		ADD_FAILURE();
	} catch (ZObj::CException* exception) {
		const std::wstring text = exception->Text().Ptr();
		EXPECT_NE(text.find(L"line 2"), std::wstring::npos) << std::string(exception->Text().ToUtf8().Ptr());
		exception->Delete();
	}
}

} // namespace
