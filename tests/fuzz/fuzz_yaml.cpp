// Fuzz target of YAML documents read from memory: the text parses into a tree or is refused with the
// parser's error, and the walk over the tree by key and index fails only with the walker's errors.

#include "FuzzSupport.h"

#include "Morvane/src/YamlHelper.h"

namespace {

// Nodes visited per input at most: aliases may make a small text a large tree.
const int MaxVisitedNodes = 20000;
const int MaxWalkDepth = 64;

void walk(const Morvane::CYamlHelperNode& node, int depth, int& budget)
{
	if (node.IsMissing() || depth > MaxWalkDepth || --budget < 0) {
		return;
	}
	switch (node.GetNode()->GetNodeType()) {
	case ZeltFormats::YNT_Scalar:
		node.GetScalarValue();
		break;
	case ZeltFormats::YNT_Mapping: {
		ZObj::CArray<ZObj::CUnicodeString> keys;
		node.GetKeys(keys);
		for (const ZObj::CUnicodeString& key : keys) {
			walk(node.GetChild(key), depth + 1, budget);
		}
		break;
	}
	case ZeltFormats::YNT_Sequence:
		for (int i = 0; i < node.GetSequenceSize(); i++) {
			walk(node.GetSequenceElement(i), depth + 1, budget);
		}
		break;
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	LectraFuzz::RunRefusingCleanly([&] {
		const ZObj::CUnicodeString text(reinterpret_cast<const char*>(data), static_cast<int>(size), ZObj::CP_UTF8_);
		const Morvane::CYamlHelperNode root = Morvane::OpenYamlString(text);
		int budget = MaxVisitedNodes;
		walk(root, 0, budget);
	});
	return 0;
}
