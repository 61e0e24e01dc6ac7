#pragma once
// Walking YAML trees by key and index without testing node kinds at every step. A missing key or index
// gives a missing node, which reads as an empty key list and a sequence of size 0 and fails only when a
// scalar or a mapping is demanded of it. Errors name the file and the location path of the node
// ("/Packages/3/"). Nodes tagged "!include" are replaced by the root of the YAML file they name, found
// next to the including file; include chains are bounded and a file that includes itself, directly or
// through others, is refused.

#include "Morvane/src/MorvaneApi.h"
#include "ZeltTools/ZeltFormats/Src/YamlParserZF.h"

#include <ZObj/Array.h>

namespace Morvane {

// A value: copied freely, each step returns new nodes and leaves the receiver as it was.
class MORVANE_API CYamlHelperNode {
public:
	// A missing node with an empty file name and the path "/".
	CYamlHelperNode();
	// Stores the three and resolves includes.
	CYamlHelperNode(ZeltFormats::IYamlBaseNode* node, const ZObj::CUnicodeString& fileName,
					const ZObj::CUnicodeString& path);

	bool IsMissing() const { return node.IsNull(); }
	ZeltFormats::IYamlBaseNode* GetNode() const { return node.Ptr(); }
	const ZObj::CUnicodeString& GetFileName() const { return fileName; }
	const ZObj::CUnicodeString& GetPath() const { return path; }

	// The scalar's text; anything else is ERR_MV_YAMLHELPER_SCALAR_EXPECTED.
	ZObj::CUnicodeString GetScalarValue() const;
	// The keys of a mapping (none for a missing node); anything else is ERR_MV_YAMLHELPER_MAPPING_EXPECTED.
	void GetKeys(ZObj::CArray<ZObj::CUnicodeString>& keys) const;
	// The element under the key, missing when absent; a scalar or sequence is
	// ERR_MV_YAMLHELPER_MAPPING_EXPECTED.
	CYamlHelperNode GetChild(const ZObj::CUnicodeString& key) const;
	// A single scalar or mapping counts as a sequence of one.
	int GetSequenceSize() const;
	// A negative index is an internal error.
	CYamlHelperNode GetSequenceElement(int index) const;
	// For callers that find the scalar's value unacceptable: ERR_MV_YAMLHELPER_INVALID_VALUE.
	[[noreturn]] void ThrowInvalidValue() const;

private:
	ZObj::CPtr<ZeltFormats::IYamlBaseNode> node;
	ZObj::CUnicodeString fileName;
	ZObj::CUnicodeString path;
	// The files included on the way to this node, each followed by a line feed, so that an include of a
	// file already on the way is recognised.
	ZObj::CUnicodeString includeChain;
	int includeDepth;

	CYamlHelperNode(ZeltFormats::IYamlBaseNode* node, const ZObj::CUnicodeString& fileName,
					const ZObj::CUnicodeString& path, const ZObj::CUnicodeString& includeChain, int includeDepth);
	CYamlHelperNode step(ZeltFormats::IYamlBaseNode* child, const ZObj::CUnicodeString& childPath) const;
	void resolveIncludes();
};

// Parses a file or a text; the root, null without documents, or a sequence of the roots of several.
MORVANE_API ZObj::CPtr<ZeltFormats::IYamlBaseNode> LoadYamlFile(const ZObj::CUnicodeString& path);
MORVANE_API ZObj::CPtr<ZeltFormats::IYamlBaseNode> LoadYamlString(const ZObj::CUnicodeString& text);
MORVANE_API ZObj::CPtr<ZeltFormats::IYamlBaseNode> GetYamlRootNode(const ZeltFormats::CYamlParser& parser);
// The root as a helper node; text from memory is named by the label of YamlInMemoryLabel.
MORVANE_API CYamlHelperNode OpenYamlFile(const ZObj::CUnicodeString& path);
MORVANE_API CYamlHelperNode OpenYamlString(const ZObj::CUnicodeString& text);
// The text that stands for the file name of YAML parsed from memory (MSG_MV_YAMLHELPER_YAML_IN_MEMORY).
MORVANE_API ZObj::CUnicodeString YamlInMemoryLabel();

} // namespace Morvane
