#include "Morvane/src/YamlHelper.h"

#include <ZObj/FileSystem.h>
#include <ZObj/Message.h>

namespace Morvane {

using ZeltFormats::CYamlMappingNode;
using ZeltFormats::CYamlParser;
using ZeltFormats::CYamlScalarNode;
using ZeltFormats::CYamlSequenceNode;
using ZeltFormats::IYamlBaseNode;

namespace {

// The tag that makes a node stand for the root of another file.
const wchar_t IncludeTag[] = L"!include";
// Include chains longer than this are refused: far beyond any real configuration, short enough that a
// runaway chain of distinct files ends quickly.
const int MaxIncludeDepth = 32;

const ZObj::CMessage& msgScalarExpected()
{
	static const ZObj::CMessage message("ERR_MV_YAMLHELPER_SCALAR_EXPECTED");
	return message;
}

const ZObj::CMessage& msgMappingExpected()
{
	static const ZObj::CMessage message("ERR_MV_YAMLHELPER_MAPPING_EXPECTED");
	return message;
}

const ZObj::CMessage& msgInvalidValue()
{
	static const ZObj::CMessage message("ERR_MV_YAMLHELPER_INVALID_VALUE");
	return message;
}

const ZObj::CMessage& msgBadInclude()
{
	static const ZObj::CMessage message("ERR_MV_YAMLHELPER_BAD_INCLUDE");
	return message;
}

} // namespace

ZObj::CUnicodeString YamlInMemoryLabel()
{
	return ZObj::CUnicodeString(L"<YAML in memory>");
}

ZObj::CPtr<IYamlBaseNode> GetYamlRootNode(const CYamlParser& parser)
{
	const int count = parser.GetDocumentsCount();
	if (count == 0) {
		return nullptr;
	}
	if (count == 1) {
		return parser.RootNode(0);
	}
	ZObj::CPtr<CYamlSequenceNode> roots(new CYamlSequenceNode(ZObj::CUnicodeString(), -1, ZObj::CUnicodeString()));
	for (int i = 0; i < count; i++) {
		ZObj::CPtr<IYamlBaseNode> root = parser.RootNode(i);
		roots->AddChild(root);
	}
	return ZObj::CPtr<IYamlBaseNode>(roots.Ptr());
}

ZObj::CPtr<IYamlBaseNode> LoadYamlFile(const ZObj::CUnicodeString& path)
{
	CYamlParser parser;
	parser.ParseFile(path, 0);
	return GetYamlRootNode(parser);
}

ZObj::CPtr<IYamlBaseNode> LoadYamlString(const ZObj::CUnicodeString& text)
{
	CYamlParser parser;
	parser.ParseString(text);
	return GetYamlRootNode(parser);
}

CYamlHelperNode OpenYamlFile(const ZObj::CUnicodeString& path)
{
	ZObj::CPtr<IYamlBaseNode> root = LoadYamlFile(path);
	return CYamlHelperNode(root, path, L"/");
}

CYamlHelperNode OpenYamlString(const ZObj::CUnicodeString& text)
{
	ZObj::CPtr<IYamlBaseNode> root = LoadYamlString(text);
	return CYamlHelperNode(root, YamlInMemoryLabel(), L"/");
}

CYamlHelperNode::CYamlHelperNode() : path(L"/"), includeDepth(0) {}

CYamlHelperNode::CYamlHelperNode(IYamlBaseNode* _node, const ZObj::CUnicodeString& _fileName,
								 const ZObj::CUnicodeString& _path)
	: node(_node), fileName(_fileName), path(_path), includeDepth(0)
{
	resolveIncludes();
}

CYamlHelperNode::CYamlHelperNode(IYamlBaseNode* _node, const ZObj::CUnicodeString& _fileName,
								 const ZObj::CUnicodeString& _path, const ZObj::CUnicodeString& _includeChain,
								 int _includeDepth)
	: node(_node), fileName(_fileName), path(_path), includeChain(_includeChain), includeDepth(_includeDepth)
{
	resolveIncludes();
}

CYamlHelperNode CYamlHelperNode::step(IYamlBaseNode* child, const ZObj::CUnicodeString& childPath) const
{
	return CYamlHelperNode(child, fileName, childPath, includeChain, includeDepth);
}

void CYamlHelperNode::resolveIncludes()
{
	while (!node.IsNull() && node->GetTag() == IncludeTag) {
		path = path + L"@" + fileName + L"->/";
		const ZObj::CUnicodeString target = GetScalarValue();
		const ZObj::CUnicodeString includedFile =
			ZObj::FileSystem::CombinePath(ZObj::FileSystem::GetDrivePath(fileName), target);
		// The chain includes the file that holds the include, so a file that includes itself is caught at
		// once.
		if (includeChain.IsEmpty()) {
			includeChain = ZObj::FileSystem::CanonicalizePath(fileName) + L"\n";
		}
		const ZObj::CUnicodeString key = ZObj::FileSystem::CanonicalizePath(includedFile) + L"\n";
		if (includeDepth >= MaxIncludeDepth) {
			ZObj::GenerateCheck(msgBadInclude(), L"YAML includes nested too deeply in %1 at %2", fileName.Ptr(),
								path.Ptr());
		}
		const ZObj::CUnicodeString marked = ZObj::CUnicodeString(L"\n") + includeChain;
		if (marked.Find(ZObj::CUnicodeString(L"\n") + key) >= 0) {
			ZObj::GenerateCheck(msgBadInclude(), L"YAML file %1 includes itself at %2", includedFile.Ptr(), path.Ptr());
		}
		includeChain += key;
		includeDepth++;
		fileName = includedFile;
		CYamlParser parser;
		parser.ParseFile(fileName, 0);
		node = GetYamlRootNode(parser);
	}
}

ZObj::CUnicodeString CYamlHelperNode::GetScalarValue() const
{
	ZObj::CPtr<const CYamlScalarNode> scalar = node.IsNull() ? nullptr : node->AsScalarNode();
	if (scalar.IsNull()) {
		ZObj::GenerateCheck(msgScalarExpected(), L"A YAML scalar is expected in %1 at %2", fileName.Ptr(), path.Ptr());
	}
	return scalar->GetValue();
}

void CYamlHelperNode::GetKeys(ZObj::CArray<ZObj::CUnicodeString>& keys) const
{
	keys.DeleteAll();
	if (node.IsNull()) {
		return;
	}
	ZObj::CPtr<const CYamlMappingNode> mapping = node->AsMappingNode();
	if (mapping.IsNull()) {
		ZObj::GenerateCheck(msgMappingExpected(), L"A YAML mapping is expected in %1 at %2", fileName.Ptr(),
							path.Ptr());
	}
	keys.SetBufferSize(mapping->GetElementsCount());
	for (int i = 0; i < mapping->GetElementsCount(); i++) {
		keys.Add(mapping->GetKey(i));
	}
}

CYamlHelperNode CYamlHelperNode::GetChild(const ZObj::CUnicodeString& key) const
{
	const ZObj::CUnicodeString childPath = path + key + L"/";
	if (node.IsNull()) {
		return step(nullptr, childPath);
	}
	ZObj::CPtr<const CYamlMappingNode> mapping = node->AsMappingNode();
	if (mapping.IsNull()) {
		ZObj::GenerateCheck(msgMappingExpected(), L"A YAML mapping is expected in %1 at %2", fileName.Ptr(),
							path.Ptr());
	}
	return step(mapping->GetElement(key), childPath);
}

int CYamlHelperNode::GetSequenceSize() const
{
	if (node.IsNull()) {
		return 0;
	}
	ZObj::CPtr<const CYamlSequenceNode> sequence = node->AsSequenceNode();
	return sequence.IsNull() ? 1 : sequence->GetChildrenCount();
}

CYamlHelperNode CYamlHelperNode::GetSequenceElement(int index) const
{
	ZOBJ_ASSERT(index >= 0);
	const ZObj::CUnicodeString elementPath = path + ZObj::UnicodeStr(index) + L"/";
	if (node.IsNull()) {
		return step(nullptr, elementPath);
	}
	ZObj::CPtr<const CYamlSequenceNode> sequence = node->AsSequenceNode();
	if (sequence.IsNull()) {
		// A single value is element 0 of itself, with its own path.
		return index == 0 ? *this : step(nullptr, elementPath);
	}
	return step(index < sequence->GetChildrenCount() ? sequence->GetChild(index).Ptr() : nullptr, elementPath);
}

void CYamlHelperNode::ThrowInvalidValue() const
{
	// The value goes in as a parameter, so that a "%1" or "%2" in it is kept as written.
	const ZObj::CUnicodeString value = GetScalarValue();
	const ZObj::CUnicodeString where = fileName + L" at " + path;
	ZObj::GenerateCheck(msgInvalidValue(), L"Invalid YAML value '%1' in %2", value.Ptr(), where.Ptr());
}

} // namespace Morvane
