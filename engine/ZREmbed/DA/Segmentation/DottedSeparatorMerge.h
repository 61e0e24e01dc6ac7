#pragma once
// A column of dot pairs, one pair per text row, reported as a vertical dotted separator splits what is one
// block of text into a left and a right block. When such a separator has exactly one block on each side,
// the blocks' lines pair up row by row and the dots come in pairs on those rows, the separator and the
// left block are merged into the right block.

#include <ZREmbed/DA/Core/DocumentObject.h>

#include <vector>

namespace DAEmbed_PAVO4 {

// Runs the merge over the container's children; a merge restarts the walk from the first child.
void MergeAcrossDottedSeparators(CDocumentObject* container);
// True when the separator and its left neighbour were merged into its right neighbour.
bool MergeAcrossDottedSeparator(CDocumentObject* separator);
bool CanMergeAcrossSeparator(CDocumentObject* right, const CDocumentObject* separator, CDocumentObject* left);
bool DoLinesAlignAcross(CDocumentObject* right, const CDocumentObject* separator, CDocumentObject* left);
bool IsDottedBetweenRows(const std::vector<const CImageObject*>& lines, const CDocumentObject* separator);
// Keeps the nearest neighbour of the list and those not much farther, the nearest one last.
void KeepNearestNeighbours(const CDocumentObject* separator, std::vector<CDocumentObject*>& list);

} // namespace DAEmbed_PAVO4
