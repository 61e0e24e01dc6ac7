#pragma once
// Folding one document object into a neighbouring one: the neighbour graph, the object tree and the
// rectangles are updated in one operation and the first object disappears.

#include <ZREmbed/DA/Core/DocumentObject.h>

namespace DAEmbed_PAVO4 {

// Deletes the links between source and target, moves the source's other links to the target, and hands
// the source's leaves to the target (kind 0: each leaf placed by the rows it shares with the target's
// children; kind 1: the leaves become its children); the source is deleted. A target of another kind is an
// internal error.
void MergeNeighbouringObjects(CDocumentObject* source, CDocumentObject* target);

} // namespace DAEmbed_PAVO4
