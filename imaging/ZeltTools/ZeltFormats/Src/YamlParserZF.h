#pragma once
// YAML documents as trees of counted nodes, loaded with libyaml. Every node remembers its tag, the line it
// starts on (counted from 0) and the file it came from, so that readers can say where a bad value sits.
// Node trees copy every string and do not refer to the parser that built them. The nodes, strings and arrays
// of one tree come from a memory arena of their own, given back at once when the last of them is freed (a
// string copied out of a tree keeps that arena alive).

#include <ZObj/Array.h>
#include <ZObj/Object.h>
#include <ZObj/UnicodeString.h>

#include <cstddef>

#define ZELTFORMATS_API __attribute__((visibility("default")))

struct yaml_document_s;
struct yaml_node_s;

namespace ZeltFormats {

class CYamlScalarNode;
class CYamlSequenceNode;
class CYamlMappingNode;

// Node kinds; note that the sequence comes first.
enum TYamlNodeType { YNT_Sequence = 0, YNT_Mapping = 1, YNT_Scalar = 2 };

class ZELTFORMATS_API IYamlBaseNode : public virtual ZObj::IObject {
public:
	virtual TYamlNodeType GetNodeType() const = 0;
	virtual const ZObj::CUnicodeString& GetTag() const = 0;
	// -1 for a node that no document holds (the sequence of several documents' roots).
	virtual int GetSourceLineNumber() const = 0;
	// Empty for text parsed from memory.
	virtual ZObj::CUnicodeString GetSourceFileName() const = 0;
	~IYamlBaseNode() override;

	// Nodes come from the current memory manager, so that a tree is built in its parser's arena.
	static void* operator new(std::size_t size);
	static void operator delete(void* block);

	// The same object as the concrete kind, or null when it is of another kind.
	ZObj::CPtr<CYamlScalarNode> AsScalarNode();
	ZObj::CPtr<const CYamlScalarNode> AsScalarNode() const;
	ZObj::CPtr<CYamlSequenceNode> AsSequenceNode();
	ZObj::CPtr<const CYamlSequenceNode> AsSequenceNode() const;
	ZObj::CPtr<CYamlMappingNode> AsMappingNode();
	ZObj::CPtr<const CYamlMappingNode> AsMappingNode() const;
};

// The tag and file name of a node: strings of its own, or strings that its tree's arena keeps for all the
// nodes of the tree (the arena outlives each of them), so that building a node copies no counted string.
class ZELTFORMATS_API CYamlNodeNames {
public:
	CYamlNodeNames(const ZObj::CUnicodeString& tag, const ZObj::CUnicodeString& fileName)
		: ownTag(tag), ownFileName(fileName), tagText(&ownTag), fileNameText(&ownFileName)
	{}
	CYamlNodeNames(const ZObj::CUnicodeString* sharedTag, const ZObj::CUnicodeString* sharedFileName)
		: tagText(sharedTag), fileNameText(sharedFileName)
	{}
	CYamlNodeNames(const CYamlNodeNames&) = delete;
	CYamlNodeNames& operator=(const CYamlNodeNames&) = delete;

	const ZObj::CUnicodeString& Tag() const { return *tagText; }
	const ZObj::CUnicodeString& FileName() const { return *fileNameText; }

private:
	ZObj::CUnicodeString ownTag;
	ZObj::CUnicodeString ownFileName;
	const ZObj::CUnicodeString* tagText;
	const ZObj::CUnicodeString* fileNameText;
};

class ZELTFORMATS_API CYamlScalarNode : public IYamlBaseNode {
public:
	CYamlScalarNode(const ZObj::CUnicodeString& tag, const ZObj::CUnicodeString& value, int line,
					const ZObj::CUnicodeString& fileName);

	TYamlNodeType GetNodeType() const override { return YNT_Scalar; }
	const ZObj::CUnicodeString& GetTag() const override { return names.Tag(); }
	int GetSourceLineNumber() const override { return line; }
	ZObj::CUnicodeString GetSourceFileName() const override { return names.FileName(); }
	const ZObj::CUnicodeString& GetValue() const { return value; }

private:
	friend class CYamlParser;
	CYamlNodeNames names;
	ZObj::CUnicodeString value;
	int line;

	CYamlScalarNode(const ZObj::CUnicodeString* tag, int line, const ZObj::CUnicodeString* fileName);
};

class ZELTFORMATS_API CYamlSequenceNode : public IYamlBaseNode {
public:
	CYamlSequenceNode(const ZObj::CUnicodeString& tag, int line, const ZObj::CUnicodeString& fileName);
	~CYamlSequenceNode() override;

	TYamlNodeType GetNodeType() const override { return YNT_Sequence; }
	const ZObj::CUnicodeString& GetTag() const override { return names.Tag(); }
	int GetSourceLineNumber() const override { return line; }
	ZObj::CUnicodeString GetSourceFileName() const override { return names.FileName(); }

	void AddChild(IYamlBaseNode* child);
	int GetChildrenCount() const { return children.Size(); }
	// An index outside the children is an internal error.
	const ZObj::CPtr<IYamlBaseNode>& GetChild(int index) const
	{
		ZOBJ_ASSERT(index >= 0 && index < GetChildrenCount());
		return children[index];
	}

private:
	friend class CYamlParser;
	CYamlNodeNames names;
	ZObj::CArray<ZObj::CPtr<IYamlBaseNode>> children;
	int line;

	CYamlSequenceNode(const ZObj::CUnicodeString* tag, int line, const ZObj::CUnicodeString* fileName);
};

// Keys are unique: adding an existing key replaces its value. Elements are enumerated in storage order
// (the order of first insertion), which callers may not rely on as document order.
class ZELTFORMATS_API CYamlMappingNode : public IYamlBaseNode {
public:
	CYamlMappingNode(const ZObj::CUnicodeString& tag, int line, const ZObj::CUnicodeString& fileName);
	~CYamlMappingNode() override;

	TYamlNodeType GetNodeType() const override { return YNT_Mapping; }
	const ZObj::CUnicodeString& GetTag() const override { return names.Tag(); }
	int GetSourceLineNumber() const override { return line; }
	ZObj::CUnicodeString GetSourceFileName() const override { return names.FileName(); }

	void AddElement(const ZObj::CUnicodeString& key, IYamlBaseNode* value);
	// The node stored under the key, or null.
	IYamlBaseNode* GetElement(const ZObj::CUnicodeString& key) const;
	int GetElementsCount() const { return keys.Size(); }
	const ZObj::CUnicodeString& GetKey(int index) const
	{
		ZOBJ_ASSERT(index >= 0 && index < GetElementsCount());
		return keys[index];
	}
	const ZObj::CPtr<IYamlBaseNode>& GetValue(int index) const
	{
		ZOBJ_ASSERT(index >= 0 && index < GetElementsCount());
		return values[index];
	}

private:
	friend class CYamlParser;
	CYamlNodeNames names;
	ZObj::CArray<ZObj::CUnicodeString> keys;
	ZObj::CArray<ZObj::CPtr<IYamlBaseNode>> values;
	// Open-addressing index over the keys: element index + 1, 0 for a free cell; its size is a power of
	// two at least twice the element count.
	ZObj::CArray<int> index;
	int line;

	CYamlMappingNode(const ZObj::CUnicodeString* tag, int line, const ZObj::CUnicodeString* fileName);
	int find(const ZObj::CUnicodeString& key, unsigned hash) const;
	void addElement(ZObj::CUnicodeString&& key, ZObj::CPtr<IYamlBaseNode>&& value);
	void rebuildIndex(int cells);
};

// Loads every document of a YAML stream and builds node trees of them on request. One parser serves one
// thread at a time and can be reused; a failed parse keeps the documents read before the failing one.
class ZELTFORMATS_API CYamlParser {
public:
	CYamlParser();
	virtual ~CYamlParser();
	CYamlParser(const CYamlParser&) = delete;
	CYamlParser& operator=(const CYamlParser&) = delete;

	// flags are passed through to the text reader; 0 serves every caller.
	void ParseFile(const ZObj::CUnicodeString& path, unsigned flags);
	void ParseString(const ZObj::CUnicodeString& text);
	void empty();

	int GetDocumentsCount() const { return documents.Size(); }
	// A fresh tree of the document at the index (internal error outside 0 .. count-1).
	ZObj::CPtr<IYamlBaseNode> RootNode(int index) const;

	ZObj::CPtr<IYamlBaseNode> createNode(yaml_node_s* node, yaml_document_s* document) const;
	ZObj::CPtr<IYamlBaseNode> createScalarNode(const ZObj::CUnicodeString& tag, yaml_node_s* node) const;
	ZObj::CPtr<IYamlBaseNode> createSequenceNode(const ZObj::CUnicodeString& tag, yaml_node_s* node,
												 yaml_document_s* document) const;
	ZObj::CPtr<IYamlBaseNode> createMappingNode(const ZObj::CUnicodeString& tag, yaml_node_s* node,
												yaml_document_s* document) const;

protected:
	void parseString(const ZObj::CString& text);
	// Loads UTF-8 bytes (no byte-order mark); they are not kept.
	void parseBytes(const unsigned char* bytes, size_t size);

private:
	// Bounds a tree build, so that aliases that refer to their own ancestors, or that multiply each other
	// into an enormous tree, are refused instead of exhausting the stack or the memory.
	struct CBuildState;

	ZObj::CArray<yaml_node_s*> roots;
	ZObj::CArray<yaml_document_s*> documents;
	ZObj::CUnicodeString fileName;
	mutable CBuildState* build;

	ZObj::CPtr<IYamlBaseNode> buildChild(int nodeIndex, yaml_document_s* document) const;
	// The node's tag: the build's shared string, or `converted` when no build is under way.
	const ZObj::CUnicodeString& tagOf(const yaml_node_s* node, ZObj::CUnicodeString& converted) const;
	ZObj::CUnicodeString keyOf(const yaml_node_s* node) const;
};

} // namespace ZeltFormats
