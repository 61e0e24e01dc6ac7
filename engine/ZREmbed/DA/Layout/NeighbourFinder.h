#pragma once
// The neighbour graph of the blocks of one page: for every block, the blocks that lie directly right, left,
// above and below it, as links whose ends store the direction. Right neighbours are searched on the
// rectangles as they are; the blocks below are the right neighbours of a search on transposed rectangles.
// Text blocks are then grown towards their neighbours by a small margin.

#include "Graph.h"

#include <ZREmbed/DA/Core/DocumentObject.h>

#include <ZObj/FastArray.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

// Lengths in pixels at the current analysis resolution.
struct CNeighbourFinderParams {
	CNeighbourFinderParams();

	// Overlap that two objects must exceed to be right/left (above/below) neighbours.
	int32_t HorizontalTolerance;
	int32_t VerticalTolerance;
	// Lower bound of the side expansion of a text block, and the expansion above and below (1/72 inch).
	int32_t MinSideMargin;
	int32_t VerticalMargin;
	// Cap of the overlap that hides a farther candidate (1/4 inch).
	int32_t ShadowLimit;
	// Written by the text-block expansion.
	int32_t CurrentLeftMargin;
	int32_t CurrentRightMargin;
};

class CNeighbourFinder {
public:
	explicit CNeighbourFinder(CNeighbourFinderParams* params);
	CNeighbourFinder(const CNeighbourFinder&) = delete;
	CNeighbourFinder& operator=(const CNeighbourFinder&) = delete;

	// A new root container (kind 0, owned by the caller) holding a block for every object of `source`
	// (the object's children move into it) and for the separators of `extras` that are no text underlines,
	// linked to their neighbours; text blocks are expanded.
	CDocumentObject* Build(CImageObject* source, CImageObject* extras);
	// Links the children of `target` again from scratch, creating no objects.
	void Rebuild(CDocumentObject* target);
	// Links `object` to the siblings that lie right of it and are not hidden behind a nearer one.
	void FindRightNeighbours(CDocumentObject* object);

	int32_t GapAbove(CDocumentObject* block) const;
	int32_t GapLeft(CDocumentObject* block) const;
	int32_t GapRight(CDocumentObject* block) const;
	// Grows a text block (and its children) towards its neighbours.
	void ExpandTextBlock(CDocumentObject* block);

private:
	CDocumentObject* target;
	ZObj::CFastArray<CDocumentObject*, 40> candidates;
	CNeighbourFinderParams* params;
	int32_t tolerance;

	void linkAll(bool vertical);
	bool isTextUnderline(const CImageObject& extra, const CDocumentObject& root) const;
};

// The document object of a graph node (every node of the graph is a document object).
inline CDocumentObject* DocumentOfNode(CGraphNode* node)
{
	return static_cast<CDocumentObject*>(static_cast<CDocumentGraphNodeBase*>(node));
}

inline CGraphNode* NodeOf(CDocumentObject* object)
{
	return static_cast<CDocumentGraphNodeBase*>(object);
}

} // namespace DAEmbed_PAVO4
