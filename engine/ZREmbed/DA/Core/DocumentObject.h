#pragma once
// Document objects: the nodes of the analysed document tree (containers, paragraphs, text blocks,
// pictures, frames). A document object is an image object with a block kind code, the line height and
// line pitch of its text, and a node of the neighbour graph: the list of the ends of its graph links,
// which are deleted with the object.

#include "ImageObject.h"

#include <ZObj/List.h>

namespace DAEmbed_PAVO4 {

// Block kind codes.
enum TDocumentObjectKind : int32_t {
	DOK_Container = 0,
	DOK_Paragraph = 1,
	DOK_Text = 2,
	DOK_Picture = 3,
	DOK_Frame = 4,
	DOK_Excluded = 5,
	DOK_Other = 6,
};

// The neighbour-graph part of a document object: the list of the ends of the links that touch it (the
// graph's node, a plain list of link ends). A class of its own, because the object's tree part is a list
// too: GraphNode() and FromGraphNode() convert without ambiguity. Deleting the node deletes the links.
class CDocumentGraphNodeBase : public ZObj::CList<ZObj::CListNodeBase> {};

class CDocumentObject : public CImageObject, public CDocumentGraphNodeBase {
public:
	// An empty object of the given kind; kind 5 is refused (internal error).
	explicit CDocumentObject(int32_t kind);
	// A leaf made from a layout object: rectangle and flags copied, kind derived from the flags; a
	// paragraph gives its mean line height and pitch, any other object its height and pitch 0. Counters,
	// region and children are not copied.
	static CDocumentObject* InitFromImageObject(const CImageObject& source);
	~CDocumentObject() override;

	int32_t Kind;
	int32_t LineHeight;
	int32_t LinePitch;

	CDocumentObject* GetDocumentObject() override { return this; }
	const CDocumentObject* GetConstDocumentObject() const override { return this; }
	bool GetLineMeasures(int32_t& lineHeight, int32_t& linePitch) const override
	{
		lineHeight = LineHeight;
		linePitch = LinePitch;
		return true;
	}

	// Links the child at the end, growing the rectangle; children of kinds 0 to 2 update the line height and
	// pitch as averages weighted by area.
	void AddChild(CDocumentObject* child);
	// Splits the object into a run of siblings (inserted before it) wherever its region breaks: a
	// rectangle below the previous one's bottom or beside it. The object needs a parent.
	void SplitAtRegionBreaks();

	// The kind code of a flags word.
	static int32_t KindFromFlags(uint32_t kindFlags);

	// The object's node in the neighbour graph, and the object of a graph node.
	CDocumentGraphNodeBase& GraphNode() { return *this; }
	const CDocumentGraphNodeBase& GraphNode() const { return *this; }
	static CDocumentObject* FromGraphNode(ZObj::CListBase* node)
	{
		return node == nullptr ? nullptr : static_cast<CDocumentObject*>(static_cast<CDocumentGraphNodeBase*>(node));
	}

private:
	// Areas of the children of kinds 1 and 2 (all) and 1 (paragraphs), descending into containers.
	void SumChildAreas(int32_t& textArea, int32_t& paragraphArea) const;
};

// The kind constructor's refusal of kind 5 raises an internal error; so do these helpers on a non-document
// object.
inline CDocumentObject* AsDocumentObject(CImageObject* object)
{
	return object == nullptr ? nullptr : object->GetDocumentObject();
}

} // namespace DAEmbed_PAVO4
