#include "ZeltTools/ZeltFormats/Src/YamlParserZF.h"

#include <ZObj/File.h>
#include <ZObj/Memory.h>
#include <ZObj/Message.h>

#include <yaml.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>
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

// Most values of a document are short ASCII texts (numbers, names): those are widened here, which spares
// them the general decoder; the rest goes through it.
ZObj::CUnicodeString valueText(const char* text, size_t length)
{
	const size_t ShortText = 64;
	if (length <= ShortText) {
		wchar_t wide[ShortText];
		size_t i = 0;
		while (i < length && static_cast<unsigned char>(text[i]) < 0x80) {
			wide[i] = static_cast<wchar_t>(text[i]);
			i++;
		}
		if (i == length) {
			return ZObj::CUnicodeString(wide, static_cast<int>(length));
		}
	}
	return ZObj::CUnicodeString(text, static_cast<int>(length), ZObj::CP_UTF8_);
}

// The texts of MSG_ZF_YAML_PROBLEM_LINE_COLUMN and MSG_ZF_YAML_CONTEXT_LINE_COLUMN.
ZObj::CUnicodeString lineColumnText(const char* what, const char* text, size_t line, size_t column)
{
	return ZObj::CUnicodeString::Format(L"%S: %s (line %lu, column %lu)", what, fromUtf8(text).Ptr(),
										static_cast<unsigned long>(line), static_cast<unsigned long>(column));
}

[[noreturn]] void raiseParseError(const ZObj::CUnicodeString& details)
{
	// Error texts outlive the tree being built: they go to the heap, not to its arena.
	const ZObj::CMemoryManagerSwitcher heap;
	ZObj::GenerateCheck(msgParseError(), L"YAML parse error: %1", details.Ptr());
}

// Well-formed UTF-8 without zero bytes, which the text reader would decode and encode back unchanged: such
// files go to libyaml as they are.
bool isPlainUtf8(const unsigned char* bytes, size_t size)
{
	const std::uint64_t ones = 0x0101010101010101ull;
	const std::uint64_t highs = 0x8080808080808080ull;
	size_t i = 0;
	while (i < size) {
		// Runs of ASCII without zero bytes, eight bytes at a time.
		while (size - i >= 8) {
			std::uint64_t word;
			std::memcpy(&word, bytes + i, sizeof(word));
			if (((word | ((word - ones) & ~word)) & highs) != 0) {
				break;
			}
			i += 8;
		}
		if (i >= size) {
			break;
		}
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

// The memory of one tree: its nodes, strings and arrays, carved from a few large chunks. A tree of a large
// document is hundreds of thousands of small blocks, which the C heap would hand out and take back one by
// one. The arena counts the blocks still held (a string copied out of the tree keeps it alive, wherever it
// goes) and gives all its chunks back at once when the last one is freed. Blocks are taken only by the
// thread that builds the tree, while the builder holds the arena; they may be freed by any thread.
//
// Taking a block costs no atomic operation: while the builder holds the arena, the shared count stands at
// a bias far above any block count, less the blocks freed; the builder counts its blocks on its own and
// gives up the rest of the bias when it is done, which leaves the count of the blocks still held.
class CTreeArena : public ZObj::IMemoryManager {
public:
	explicit CTreeArena(ZObj::IMemoryManager* parentManager)
		: parent(parentManager), chunks(nullptr), next(nullptr), end(nullptr), chunkSize(FirstChunkSize), taken(0),
		  held(BuilderBias)
	{}
	CTreeArena(const CTreeArena&) = delete;
	CTreeArena& operator=(const CTreeArena&) = delete;

	void* Alloc(int size) override
	{
		if (size < 0) {
			ZObj::ThrowMemoryException();
		}
		const std::size_t rounded = roundUp(static_cast<std::size_t>(size));
		char* block;
		if (rounded > static_cast<std::size_t>(end - next)) {
			block = rounded > chunkSize / 4 ? addChunk(rounded, false) : addChunk(rounded, true);
		} else {
			block = next;
			next += rounded;
		}
		taken++;
		return block;
	}
	void Free(void* block) override
	{
		if (block != nullptr) {
			release();
		}
	}
	// A string kept for as long as the arena, made on the parent manager: a node's tag or file name. Kept
	// strings are not counted as blocks, so they do not keep the arena alive themselves.
	const ZObj::CUnicodeString* Keep(const char* utf8)
	{
		const ZObj::CMemoryManagerSwitcher useParent(parent);
		kept.emplace_back(fromUtf8(utf8));
		return &kept.back();
	}
	const ZObj::CUnicodeString* Keep(const ZObj::CUnicodeString& text)
	{
		const ZObj::CMemoryManagerSwitcher useParent(parent);
		kept.push_back(text);
		return &kept.back();
	}
	// Gives up the builder's hold, taken when the arena was made; no block is taken afterwards.
	void Done() { release(BuilderBias - taken); }

private:
	// Chunks are listed through their first bytes; the room is kept aligned as blocks must be.
	struct CChunk {
		CChunk* previous;
	};
	static constexpr std::size_t FirstChunkSize = 16 * 1024;
	static constexpr std::size_t LargestChunkSize = 1024 * 1024;
	static constexpr std::size_t ChunkHeader = static_cast<std::size_t>(ZObj::BlockAlignment);
	static_assert(sizeof(CChunk) <= ChunkHeader, "the chunk link must fit its room");
	static constexpr long long BuilderBias = 1LL << 62;

	ZObj::IMemoryManager* const parent;
	CChunk* chunks;
	char* next;
	char* end;
	std::size_t chunkSize;
	long long taken;
	std::atomic<long long> held;
	// A deque, so that the kept strings stay where they are.
	std::deque<ZObj::CUnicodeString> kept;

	~CTreeArena() override
	{
		while (chunks != nullptr) {
			CChunk* previous = chunks->previous;
			parent->Free(chunks);
			chunks = previous;
		}
	}

	static std::size_t roundUp(std::size_t size)
	{
		const std::size_t alignment = static_cast<std::size_t>(ZObj::BlockAlignment);
		return (size + alignment - 1) & ~(alignment - 1);
	}

	// A chunk for a block of `size` bytes. A current chunk takes over the rest of the new one; a large block
	// gets a chunk of its own behind the current one, which stays in use.
	char* addChunk(std::size_t size, bool current)
	{
		const std::size_t room = current ? chunkSize : size;
		if (room > static_cast<std::size_t>(INT_MAX) - ChunkHeader) {
			ZObj::ThrowMemoryException();
		}
		CChunk* chunk = static_cast<CChunk*>(parent->Alloc(static_cast<int>(room + ChunkHeader)));
		char* first = reinterpret_cast<char*>(chunk) + ChunkHeader;
		if (current || chunks == nullptr) {
			chunk->previous = chunks;
			chunks = chunk;
		} else {
			chunk->previous = chunks->previous;
			chunks->previous = chunk;
		}
		if (current) {
			next = first + size;
			end = first + room;
			chunkSize = std::min(chunkSize * 2, LargestChunkSize);
		}
		return first;
	}

	void release(long long count = 1)
	{
		if (held.fetch_sub(count, std::memory_order_acq_rel) == count) {
			delete this;
		}
	}
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Nodes

IYamlBaseNode::~IYamlBaseNode() = default;

void* IYamlBaseNode::operator new(std::size_t size)
{
	return ZObj::doAlloc(size);
}

void IYamlBaseNode::operator delete(void* block)
{
	ZObj::doFree(block);
}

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
	: names(_tag, _fileName), value(_value), line(_line)
{}

CYamlScalarNode::CYamlScalarNode(const ZObj::CUnicodeString* _tag, int _line, const ZObj::CUnicodeString* _fileName)
	: names(_tag, _fileName), line(_line)
{}

CYamlSequenceNode::CYamlSequenceNode(const ZObj::CUnicodeString& _tag, int _line, const ZObj::CUnicodeString& _fileName)
	: names(_tag, _fileName), line(_line)
{}

CYamlSequenceNode::CYamlSequenceNode(const ZObj::CUnicodeString* _tag, int _line, const ZObj::CUnicodeString* _fileName)
	: names(_tag, _fileName), line(_line)
{}

CYamlSequenceNode::~CYamlSequenceNode() = default;

void CYamlSequenceNode::AddChild(IYamlBaseNode* child)
{
	children.Add(ZObj::CPtr<IYamlBaseNode>(child));
}

CYamlMappingNode::CYamlMappingNode(const ZObj::CUnicodeString& _tag, int _line, const ZObj::CUnicodeString& _fileName)
	: names(_tag, _fileName), line(_line)
{}

CYamlMappingNode::CYamlMappingNode(const ZObj::CUnicodeString* _tag, int _line, const ZObj::CUnicodeString* _fileName)
	: names(_tag, _fileName), line(_line)
{}

CYamlMappingNode::~CYamlMappingNode() = default;

int CYamlMappingNode::find(const ZObj::CUnicodeString& key, unsigned hash) const
{
	if (index.IsEmpty()) {
		return -1;
	}
	const unsigned mask = static_cast<unsigned>(index.Size() - 1);
	for (unsigned cell = hash & mask;; cell = (cell + 1) & mask) {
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
	addElement(ZObj::CUnicodeString(key), ZObj::CPtr<IYamlBaseNode>(value));
}

void CYamlMappingNode::addElement(ZObj::CUnicodeString&& key, ZObj::CPtr<IYamlBaseNode>&& value)
{
	const unsigned hash = keyHash(key);
	const int existing = find(key, hash);
	if (existing >= 0) {
		values[existing] = std::move(value);
		return;
	}
	keys.Add(std::move(key));
	values.Add(std::move(value));
	if (index.Size() < 2 * keys.Size()) {
		rebuildIndex(index.IsEmpty() ? 8 : index.Size() * 2);
	} else {
		const unsigned mask = static_cast<unsigned>(index.Size() - 1);
		unsigned cell = hash & mask;
		while (index[static_cast<int>(cell)] != 0) {
			cell = (cell + 1) & mask;
		}
		index[static_cast<int>(cell)] = keys.Size();
	}
}

IYamlBaseNode* CYamlMappingNode::GetElement(const ZObj::CUnicodeString& key) const
{
	const int found = find(key, keyHash(key));
	return found >= 0 ? values[found].Ptr() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Parser

struct CYamlParser::CBuildState {
	// Nodes (by libyaml's 1-based index) on the path from the root to the node being built.
	ZObj::CArray<char> onPath;
	int depth = 0;
	long nodes = 0;
	// The tree's arena, which keeps the tags and the file name its nodes refer to.
	CTreeArena* arena = nullptr;
	const ZObj::CUnicodeString* fileName = nullptr;
	const ZObj::CUnicodeString* noTag = nullptr;
	// The few tags a document uses, converted once: every node of a tag then shares one string.
	std::vector<std::pair<std::string, const ZObj::CUnicodeString*>> tags;
	// The tag last met for scalars, sequences and mappings.
	int lastTag[3] = {-1, -1, -1};
	// Mapping keys repeat through a document: each distinct key is converted once and shared. The views
	// point into the libyaml document, which outlives the build.
	std::unordered_map<std::string_view, ZObj::CUnicodeString> keys;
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
	CTreeArena* arena = new CTreeArena(ZObj::CurrentManager());
	try {
		state.arena = arena;
		state.fileName = arena->Keep(fileName);
		state.noTag = arena->Keep("");
		ZObj::CPtr<IYamlBaseNode> root;
		{
			ZObj::CMemoryManagerSwitcher useArena(arena);
			root = createNode(roots[documentIndex], document);
		}
		build = nullptr;
		arena->Done();
		return root;
	} catch (...) {
		build = nullptr;
		arena->Done();
		throw;
	}
}

const ZObj::CUnicodeString& CYamlParser::tagOf(const yaml_node_t* node, ZObj::CUnicodeString& converted) const
{
	const char* bytes = reinterpret_cast<const char*>(node->tag);
	if (build == nullptr) {
		converted = fromUtf8(bytes);
		return converted;
	}
	if (bytes == nullptr) {
		return *build->noTag;
	}
	// Nodes of one kind nearly always share their tag: the last one met for the kind is tried first.
	int& last = build->lastTag[node->type == YAML_SCALAR_NODE ? 0 : node->type == YAML_SEQUENCE_NODE ? 1 : 2];
	if (last >= 0 && std::strcmp(build->tags[static_cast<size_t>(last)].first.c_str(), bytes) == 0) {
		return *build->tags[static_cast<size_t>(last)].second;
	}
	for (size_t i = 0; i < build->tags.size(); i++) {
		if (std::strcmp(build->tags[i].first.c_str(), bytes) == 0) {
			last = static_cast<int>(i);
			return *build->tags[i].second;
		}
	}
	build->tags.emplace_back(bytes, build->arena->Keep(bytes));
	last = static_cast<int>(build->tags.size() - 1);
	return *build->tags.back().second;
}

ZObj::CUnicodeString CYamlParser::keyOf(const yaml_node_t* node) const
{
	const char* text = reinterpret_cast<const char*>(node->data.scalar.value);
	// The key ends at its first zero character, as a C string does.
	const std::string_view bytes(text, strnlen(text, node->data.scalar.length));
	if (build == nullptr) {
		return ZObj::CUnicodeString(bytes.data(), static_cast<int>(bytes.size()), ZObj::CP_UTF8_);
	}
	auto known = build->keys.find(bytes);
	if (known == build->keys.end()) {
		known = build->keys
					.emplace(bytes, ZObj::CUnicodeString(bytes.data(), static_cast<int>(bytes.size()), ZObj::CP_UTF8_))
					.first;
	}
	return known->second;
}

ZObj::CPtr<IYamlBaseNode> CYamlParser::createNode(yaml_node_t* node, yaml_document_t* document) const
{
	ZOBJ_ASSERT(node != nullptr);
	ZObj::CUnicodeString converted;
	const ZObj::CUnicodeString& tag = tagOf(node, converted);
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
	const int line = static_cast<int>(node->start_mark.line);
	// Under a build the tag is one the arena keeps.
	CYamlScalarNode* scalar = build != nullptr ? new CYamlScalarNode(&tag, line, build->fileName)
											   : new CYamlScalarNode(tag, ZObj::CUnicodeString(), line, fileName);
	ZObj::CPtr<IYamlBaseNode> result(scalar);
	scalar->value = valueText(text, length);
	return result;
}

ZObj::CPtr<IYamlBaseNode> CYamlParser::createSequenceNode(const ZObj::CUnicodeString& tag, yaml_node_t* node,
														  yaml_document_t* document) const
{
	ZOBJ_ASSERT(node->type == YAML_SEQUENCE_NODE);
	const int line = static_cast<int>(node->start_mark.line);
	CYamlSequenceNode* sequence = build != nullptr ? new CYamlSequenceNode(&tag, line, build->fileName)
												   : new CYamlSequenceNode(tag, line, fileName);
	ZObj::CPtr<IYamlBaseNode> result(sequence);
	sequence->children.SetBufferSize(static_cast<int>(node->data.sequence.items.top - node->data.sequence.items.start));
	for (yaml_node_item_t* item = node->data.sequence.items.start; item < node->data.sequence.items.top; item++) {
		sequence->children.Add(buildChild(*item, document));
	}
	return result;
}

ZObj::CPtr<IYamlBaseNode> CYamlParser::createMappingNode(const ZObj::CUnicodeString& tag, yaml_node_t* node,
														 yaml_document_t* document) const
{
	ZOBJ_ASSERT(node->type == YAML_MAPPING_NODE);
	const int line = static_cast<int>(node->start_mark.line);
	CYamlMappingNode* mapping = build != nullptr ? new CYamlMappingNode(&tag, line, build->fileName)
												 : new CYamlMappingNode(tag, line, fileName);
	ZObj::CPtr<IYamlBaseNode> result(mapping);
	const int pairs = static_cast<int>(node->data.mapping.pairs.top - node->data.mapping.pairs.start);
	mapping->keys.SetBufferSize(pairs);
	mapping->values.SetBufferSize(pairs);
	for (yaml_node_pair_t* pair = node->data.mapping.pairs.start; pair < node->data.mapping.pairs.top; pair++) {
		yaml_node_t* keyNode = yaml_document_get_node(document, pair->key);
		ZOBJ_ASSERT(keyNode != nullptr);
		ZOBJ_ASSERT(yaml_document_get_node(document, pair->value) != nullptr);
		if (keyNode->type != YAML_SCALAR_NODE) {
			const ZObj::CMemoryManagerSwitcher heap;
			ZObj::GenerateCheck(msgComplexKey(), L"A YAML mapping key must be a scalar.");
		}
		ZObj::CUnicodeString key = keyOf(keyNode);
		mapping->addElement(std::move(key), buildChild(pair->value, document));
	}
	return result;
}

} // namespace ZeltFormats
