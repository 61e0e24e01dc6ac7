#include "NeighbouringObjectsMerger.h"

#include <ZREmbed/DA/Layout/Graph.h>
#include <ZREmbed/DA/Layout/LeafTree.h>

#include <ZObj/Array.h>
#include <ZObj/Exceptions.h>

namespace DAEmbed_PAVO4 {

namespace {

int32_t kindOf(CImageObject* object)
{
	const CDocumentObject* document = object->GetDocumentObject();
	return document != nullptr ? document->Kind : -1;
}

bool sharesRows(const CImageObject& a, const CImageObject& b)
{
	return a.bottom > b.top && b.bottom > a.top;
}

// Places a leaf into a container: into the first paragraph sharing its rows, onto the first text object
// sharing them (the leaf is then dropped), or as a new object of its own.
void placeIntoContainer(CImageObject* leaf, CDocumentObject* target)
{
	target->Rect() |= leaf->Rect();
	for (CImageObject* child = target->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if (!sharesRows(*leaf, *child)) {
			continue;
		}
		child->Rect() |= leaf->Rect();
		const int32_t kind = kindOf(child);
		if (kind == DOK_Text) {
			delete leaf;
			return;
		}
		if (kind == DOK_Paragraph) {
			leaf->Detach();
			child->AddChildLast(leaf);
			return;
		}
	}
	target->AddChild(CDocumentObject::InitFromImageObject(*leaf));
	delete leaf;
}

} // namespace

void MergeNeighbouringObjects(CDocumentObject* source, CDocumentObject* target)
{
	ZOBJ_ASSERT(source != nullptr && target != nullptr && source != target);
	CGraphNode* sourceNode = &source->GraphNode();
	CGraphNode* targetNode = &target->GraphNode();
	// Links between the two go.
	for (CGraphLink* link = CGraphLink::FirstOf(targetNode); link != nullptr;) {
		CGraphLink* next = link->NextOf(targetNode);
		if (link->OtherNode(targetNode) == sourceNode) {
			delete link;
		}
		link = next;
	}
	// The source's other links now end at the target.
	for (CGraphLink* link = CGraphLink::FirstOf(sourceNode); link != nullptr;) {
		CGraphLink* next = link->NextOf(sourceNode);
		if (link->OtherNode(sourceNode) == targetNode) {
			delete link;
		} else {
			link->MoveEnd(sourceNode, targetNode);
		}
		link = next;
	}
	source->Detach();
	// The leaves, in tree order, into a temporary list that frees them if anything fails.
	CImageObject leaves;
	if (!source->HasChildren()) {
		leaves.AddChildLast(source);
	} else {
		ZObj::CArray<CImageObject*> found;
		for (CImageObject* leaf = CLeafTree::FirstLeafOf<CImageObject>(source); leaf != nullptr;
			 leaf = CLeafTree::NextLeafOf<CImageObject>(leaf, source)) {
			found.Add(leaf);
		}
		for (CImageObject* leaf : found) {
			leaf->Detach();
			leaves.AddChildLast(leaf);
		}
		delete source;
	}
	ZOBJ_ASSERT(target->Kind == DOK_Container || target->Kind == DOK_Paragraph);
	while (CImageObject* leaf = leaves.GetFirstChild()) {
		if (target->Kind == DOK_Paragraph) {
			leaf->Detach();
			target->Rect() |= leaf->Rect();
			target->AddChildLast(leaf);
		} else {
			placeIntoContainer(leaf, target);
		}
	}
	target->SortChildrenByPosition();
}

} // namespace DAEmbed_PAVO4
