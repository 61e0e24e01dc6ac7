#include "ZeltTools/ZeltFormats/Src/YamlParserZF.h"

#include <ZObj/File.h>
#include <ZObj/Memory.h>
#include <ZObj/Message.h>

#include <yaml.h>

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace ZeltFormats {

namespace {

// Nesting deeper than this is refused: the tree is built recursively.
const int MaxTreeDepth = 1000;
// Aliases copy their anchored subtree at every use; a document that expands beyond this many nodes is
// refused rather than built.
const long MaxTreeNodes = 1000000;

const ZObj::CMessage& msgParseError()
{
	static const ZObj::CMessage message("ERR_ZF_YAML_PARSE_ERROR");
	return message;
}

const ZObj::CMessage& msgComplexKey()
{
	static const ZObj::CMessage message("ERR_ZF_YAML_MAPPING_NODE_WITH_COMPLEX_KEY");
	return message;
}

ZObj::CUnicodeString fromUtf8(const char* text)
{
	if (text == nullptr) {
		return ZObj::CUnicodeString();
	}
	return ZObj::CUnicodeString(text, static_cast<int>(std::strlen(text)), ZObj::CP_UTF8_);
}

// The texts of MSG_ZF_YAML_PROBLEM_LINE_COLUMN and MSG_ZF_YAML_CONTEXT_LINE_COLUMN.
ZObj::CUnicodeString lineColumnText(const char* what, const char* text, size_t line, size_t column)
{
	return ZObj::CUnicodeString::Format(L"%S: %s (line %lu, column %lu)", what, fromUtf8(text).Ptr(),
										static_cast<unsigned long>(line), static_cast<unsigned long>(column));
}

[[noreturn]] void raiseParseError(const ZObj::CUnicodeString& details)
{
	ZObj::GenerateCheck(msgParseError(), L"YAML parse error: %1", details.Ptr());
}

// Well-formed UTF-8 without zero bytes, which the text reader would decode and encode back unchanged: such
// files go to libyaml as they are.
bool isPlainUtf8(const unsigned char* bytes, size_t size)
{
	size_t i = 0;
	while (i < size) {
		const unsigned char lead = bytes[i];
		if (lead >= 0x01 && lead < 0x80) {
			i++;
			continue;
		}
		int extra = 0;
		unsigned code = 0;
		unsigned lowest = 0;
		if (lead >= 0xC2 && lead < 0xE0) {
			extra = 1;
			code = lead & 0x1Fu;
			lowest = 0x80;
		} else if (lead >= 0xE0 && lead < 0xF0) {
			extra = 2;
			code = lead & 0x0Fu;
			lowest = 0x800;
		} else if (lead >= 0xF0 && lead < 0xF5) {
			extra = 3;
			code = lead & 0x07u;
			lowest = 0x10000;
		} else {
			return false;
		}
		if (size - i <= static_cast<size_t>(extra)) {
			return false;
		}
		for (int k = 1; k <= extra; k++) {
			const unsigned char next = bytes[i + k];
			if ((next & 0xC0u) != 0x80u) {
				return false;
			}
			code = (code << 6) | (next & 0x3Fu);
		}
		if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
			return false;
		}
		i += static_cast<size_t>(extra) + 1;
	}
	return true;
}

unsigned keyHash(const ZObj::CUnicodeString& key)
{
	return ZObj::GetUnicodeStringHash(key);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Nodes

IYamlBaseNode::~IYamlBaseNode() = default;

ZObj::CPtr<CYamlScalarNode> IYamlBaseNode::AsScalarNode()
{
	return ZObj::CPtr<CYamlScalarNode>(dynamic_cast<CYamlScalarNode*>(this));
}

ZObj::CPtr<const CYamlScalarNode> IYamlBaseNode::AsScalarNode() const
{
	return ZObj::CPtr<const CYamlScalarNode>(dynamic_cast<const CYamlScalarNode*>(this));
}

ZObj::CPtr<CYamlSequenceNode> IYamlBaseNode::AsSequenceNode()
{
	return ZObj::CPtr<CYamlSequenceNode>(dynamic_cast<CYamlSequenceNode*>(this));
}

ZObj::CPtr<const CYamlSequenceNode> IYamlBaseNode::AsSequenceNode() const
{
	return ZObj::CPtr<const CYamlSequenceNode>(dynamic_cast<const CYamlSequenceNode*>(this));
}

ZObj::CPtr<CYamlMappingNode> IYamlBaseNode::AsMappingNode()
{
	return ZObj::CPtr<CYamlMappingNode>(dynamic_cast<CYamlMappingNode*>(this));
}

ZObj::CPtr<const CYamlMappingNode> IYamlBaseNode::AsMappingNode() const
{
	return ZObj::CPtr<const CYamlMappingNode>(dynamic_cast<const CYamlMappingNode*>(this));
}

CYamlScalarNode::CYamlScalarNode(const ZObj::CUnicodeString& _tag, const ZObj::CUnicodeString& _value, int _line,
								 const ZObj::CUnicodeString& _fileName)
	: tag(_tag), value(_value), line(_line), fileName(_fileName)
{}

CYamlSequenceNode::CYamlSequenceNode(const ZObj::CUnicodeString& _tag, int _line, const ZObj::CUnicodeString& _fileName)
	: tag(_tag), line(_line), fileName(_fileName)
{}

CYamlSequenceNode::~CYamlSequenceNode() = default;

void CYamlSequenceNode::AddChild(IYamlBaseNode* child)
{
	children.Add(ZObj::CPtr<IYamlBaseNode>(child));
}

CYamlMappingNode::CYamlMappingNode(const ZObj::CUnicodeString& _tag, int _line, const ZObj::CUnicodeString& _fileName)
	: tag(_tag), line(_line), fileName(_fileName)
{}

CYamlMappingNode::~CYamlMappingNode() = default;

int CYamlMappingNode::find(const ZObj::CUnicodeString& key) const
{
	if (index.IsEmpty()) {
		return -1;
	}
	const unsigned mask = static_cast<unsigned>(index.Size() - 1);
	for (unsigned cell = keyHash(key) & mask;; cell = (cell + 1) & mask) {
		const int entry = index[static_cast<int>(cell)];
		if (entry == 0) {
			return -1;
		}
		if (keys[entry - 1] == key) {
			return entry - 1;
		}
	}
}

void CYamlMappingNode::rebuildIndex(int cells)
{
	index.SetSize(cells);
	for (int i = 0; i < cells; i++) {
		index[i] = 0;
	}
	const unsigned mask = static_cast<unsigned>(cells - 1);
	for (int i = 0; i < keys.Size(); i++) {
		unsigned cell = keyHash(keys[i]) & mask;
		while (index[static_cast<int>(cell)] != 0) {
			cell = (cell + 1) & mask;
		}
		index[static_cast<int>(cell)] = i + 1;
	}
}

void CYamlMappingNode::AddElement(const ZObj::CUnicodeString& key, IYamlBaseNode* value)
{
	const int existing = find(key);
	if (existing >= 0) {
		values[existing] = value;
		return;
	}
	keys.Add(key);
	values.Add(ZObj::CPtr<IYamlBaseNode>(value));
	if (index.Size() < 2 * keys.Size()) {
		rebuildIndex(index.IsEmpty() ? 8 : index.Size() * 2);
	} else {
		const unsigned mask = static_cast<unsigned>(index.Size() - 1);
		unsigned cell = keyHash(key) & mask;
		while (index[static_cast<int>(cell)] != 0) {
			cell = (cell + 1) & mask;
		}
		index[static_cast<int>(cell)] = keys.Size();
	}
}

IYamlBaseNode* CYamlMappingNode::GetElement(const ZObj::CUnicodeString& key) const
{
	const int found = find(key);
	return found >= 0 ? values[found].Ptr() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Parser

struct CYamlParser::CBuildState {
	// Nodes (by libyaml's 1-based index) on the path from the root to the node being built.
	ZObj::CArray<char> onPath;
	int depth = 0;
	long nodes = 0;
	// The few tags a document uses, converted once: every node of a tag then shares one string.
	std::vector<std::pair<std::string, ZObj::CUnicodeString>> tags;
};

CYamlParser::CYamlParser() : build(nullptr) {}

CYamlParser::~CYamlParser()
{
	empty();
}

void CYamlParser::empty()
{
	for (yaml_document_t* document : documents) {
		yaml_document_delete(document);
		ZObj::doFree(document);
	}
	documents.DeleteAll();
	roots.DeleteAll();
}

void CYamlParser::ParseFile(const ZObj::CUnicodeString& path, unsigned)
{
	fileName = path;
	ZObj::CFile file(path, ZObj::CFile::OpenForReading);
	const ZObj::int64 length = file.GetLength();
	if (length > INT_MAX) {
		ZObj::ThrowMemoryException();
	}
	std::vector<unsigned char> bytes(static_cast<size_t>(length));
	const int delivered = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<int>(bytes.size()));
	file.Close();
	bytes.resize(static_cast<size_t>(delivered));
	const size_t bom = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
	if (isPlainUtf8(bytes.data() + bom, bytes.size() - bom)) {
		parseBytes(bytes.data() + bom, bytes.size() - bom);
		return;
	}
	// UTF-16, zero characters or damaged UTF-8: the text reader's rules decide what the text is.
	const ZObj::CString text = ZObj::DecodeText(bytes.data(), static_cast<int>(bytes.size())).ToUtf8();
	parseBytes(reinterpret_cast<const unsigned char*>(text.Ptr()), static_cast<size_t>(text.Length()));
}

void CYamlParser::ParseString(const ZObj::CUnicodeString& text)
{
	fileName.Empty();
	parseString(text.ToUtf8());
}

namespace {

// The libyaml parser record, on the current memory manager, released on every path.
class CParserHolder {
public:
	CParserHolder() : parser(static_cast<yaml_parser_t*>(ZObj::doAlloc(sizeof(yaml_parser_t))))
	{
		std::memset(parser, 0, sizeof(yaml_parser_t));
		if (yaml_parser_initialize(parser) != 1) {
			ZObj::doFree(parser);
			ZOBJ_INTERNAL_ERROR_TEXT(L"the YAML parser could not be set up", 0);
		}
	}
	~CParserHolder()
	{
		yaml_parser_delete(parser);
		ZObj::doFree(parser);
	}
	CParserHolder(const CParserHolder&) = delete;
	CParserHolder& operator=(const CParserHolder&) = delete;
	yaml_parser_t* Get() { return parser; }

private:
	yaml_parser_t* parser;
};

} // namespace

void CYamlParser::parseString(const ZObj::CString& text)
{
	parseBytes(reinterpret_cast<const unsigned char*>(text.Ptr()), static_cast<size_t>(text.Length()));
}

void CYamlParser::parseBytes(const unsigned char* bytes, size_t size)
{
	empty();
	CParserHolder parser;
	yaml_parser_set_input_string(parser.Get(), bytes, size);
	for (;;) {
		yaml_document_t* document = static_cast<yaml_document_t*>(ZObj::doAlloc(sizeof(yaml_document_t)));
		std::memset(document, 0, sizeof(yaml_document_t));
		if (yaml_parser_load(parser.Get(), document) != 1) {
			ZObj::doFree(document);
			const yaml_parser_t* p = parser.Get();
			ZObj::CUnicodeString details(L"\n\t");
			details += lineColumnText("problem", p->problem, p->problem_mark.line, p->problem_mark.column);
			details += L"\n\t";
			details += lineColumnText("context", p->context, p->context_mark.line, p->context_mark.column);
			raiseParseError(details);
		}
		yaml_node_t* root = yaml_document_get_root_node(document);
		if (root == nullptr) {
			yaml_document_delete(document);
			ZObj::doFree(document);
			break;
		}
		try {
			documents.Add(document);
		} catch (...) {
			yaml_document_delete(document);
			ZObj::doFree(document);
			throw;
		}
		roots.Add(root);
	}
}

ZObj::CPtr<IYamlBaseNode> CYamlParser::RootNode(int documentIndex) const
{
	ZOBJ_ASSERT(documentIndex >= 0 && documentIndex < GetDocumentsCount());
	yaml_document_t* document = documents[documentIndex];
	CBuildState state;
	const int nodeCount = static_cast<int>(document->nodes.top - document->nodes.start);
	state.onPath.SetSize(nodeCount + 1);
	for (int i = 0; i <= nodeCount; i++) {
		state.onPath[i] = 0;
	}
	build = &state;
	try {
		ZObj::CPtr<IYamlBaseNode> root = createNode(roots[documentIndex], document);
		build = nullptr;
		return root;
	} catch (...) {
		build = nullptr;
		throw;
	}
}

ZObj::CUnicodeString CYamlParser::tagOf(const yaml_node_t* node) const
{
	const char* bytes = reinterpret_cast<const char*>(node->tag);
	if (build == nullptr || bytes == nullptr) {
		return fromUtf8(bytes);
	}
	for (const auto& known : build->tags) {
		if (known.first == bytes) {
			return known.second;
		}
	}
	const ZObj::CUnicodeString tag = fromUtf8(bytes);
	build->tags.emplace_back(bytes, tag);
	return tag;
}

ZObj::CPtr<IYamlBaseNode> CYamlParser::createNode(yaml_node_t* node, yaml_document_t* document) const
{
	ZOBJ_ASSERT(node != nullptr);
	const ZObj::CUnicodeString tag = tagOf(node);
	switch (node->type) {
	case YAML_MAPPING_NODE:
		return createMappingNode(tag, node, document);
	case YAML_SEQUENCE_NODE:
		return createSequenceNode(tag, node, document);
	case YAML_SCALAR_NODE:
		return createScalarNode(tag, node);
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of node->type", 0);
	}
}

ZObj::CPtr<IYamlBaseNode> CYamlParser::buildChild(int nodeIndex, yaml_document_t* document) const
{
	yaml_node_t* child = yaml_document_get_node(document, nodeIndex);
	ZOBJ_ASSERT(child != nullptr);
	if (build == nullptr) {
		return createNode(child, document);
	}
	const int slot = nodeIndex;
	ZOBJ_ASSERT(slot >= 0 && slot < build->onPath.Size());
	if (build->onPath[slot] != 0) {
		raiseParseError(ZObj::CUnicodeString::Format(L"an alias refers to a node that contains it (line %lu)",
													 static_cast<unsigned long>(child->start_mark.line)));
	}
	if (build->depth >= MaxTreeDepth) {
		raiseParseError(ZObj::CUnicodeString::Format(L"nodes nested deeper than %d (line %lu)", MaxTreeDepth,
													 static_cast<unsigned long>(child->start_mark.line)));
	}
	if (++build->nodes > MaxTreeNodes) {
		raiseParseError(ZObj::CUnicodeString::Format(L"aliases expand the document beyond %ld nodes", MaxTreeNodes));
	}
	build->onPath[slot] = 1;
	build->depth++;
	ZObj::CPtr<IYamlBaseNode> result;
	try {
		result = createNode(child, document);
	} catch (...) {
		build->onPath[slot] = 0;
		build->depth--;
		throw;
	}
	build->onPath[slot] = 0;
	build->depth--;
	return result;
}

ZObj::CPtr<IYamlBaseNode> CYamlParser::createScalarNode(const ZObj::CUnicodeString& tag, yaml_node_t* node) const
{
	ZOBJ_ASSERT(node->type == YAML_SCALAR_NODE);
	// The value ends at its first zero character, as a C string does.
	const char* text = reinterpret_cast<const char*>(node->data.scalar.value);
	const size_t length = strnlen(text, node->data.scalar.length);
	const ZObj::CUnicodeString value(text, static_cast<int>(length), ZObj::CP_UTF8_);
	return ZObj::CPtr<IYamlBaseNode>(
		new CYamlScalarNode(tag, value, static_cast<int>(node->start_mark.line), fileName));
}

ZObj::CPtr<IYamlBaseNode> CYamlParser::createSequenceNode(const ZObj::CUnicodeString& tag, yaml_node_t* node,
														  yaml_document_t* document) const
{
	ZOBJ_ASSERT(node->type == YAML_SEQUENCE_NODE);
	ZObj::CPtr<CYamlSequenceNode> sequence(
		new CYamlSequenceNode(tag, static_cast<int>(node->start_mark.line), fileName));
	for (yaml_node_item_t* item = node->data.sequence.items.start; item < node->data.sequence.items.top; item++) {
		ZObj::CPtr<IYamlBaseNode> child = buildChild(*item, document);
		sequence->AddChild(child);
	}
	return ZObj::CPtr<IYamlBaseNode>(sequence.Ptr());
}

ZObj::CPtr<IYamlBaseNode> CYamlParser::createMappingNode(const ZObj::CUnicodeString& tag, yaml_node_t* node,
														 yaml_document_t* document) const
{
	ZOBJ_ASSERT(node->type == YAML_MAPPING_NODE);
	ZObj::CPtr<CYamlMappingNode> mapping(new CYamlMappingNode(tag, static_cast<int>(node->start_mark.line), fileName));
	for (yaml_node_pair_t* pair = node->data.mapping.pairs.start; pair < node->data.mapping.pairs.top; pair++) {
		yaml_node_t* keyNode = yaml_document_get_node(document, pair->key);
		ZOBJ_ASSERT(keyNode != nullptr);
		ZOBJ_ASSERT(yaml_document_get_node(document, pair->value) != nullptr);
		if (keyNode->type != YAML_SCALAR_NODE) {
			ZObj::GenerateCheck(msgComplexKey(), L"A YAML mapping key must be a scalar.");
		}
		const char* keyText = reinterpret_cast<const char*>(keyNode->data.scalar.value);
		const ZObj::CUnicodeString key(keyText, static_cast<int>(strnlen(keyText, keyNode->data.scalar.length)),
									   ZObj::CP_UTF8_);
		ZObj::CPtr<IYamlBaseNode> value = buildChild(pair->value, document);
		mapping->AddElement(key, value);
	}
	return ZObj::CPtr<IYamlBaseNode>(mapping.Ptr());
}

} // namespace ZeltFormats
