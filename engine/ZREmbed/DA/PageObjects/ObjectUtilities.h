#pragma once
// Small operations on image objects for the neighbour search of the layout builders.

#include <ZREmbed/DA/Core/DocumentObject.h>

#include <ZObj/Array.h>

namespace DAEmbed_PAVO4 {

// Whether no other text or picture object of b's container lies between a and b: none contains a's
// centre (text) or overlaps a (picture), and none that shares enough rows with both has its centre
// column strictly between theirs.
bool IsPathClear(const CImageObject& a, const CImageObject& b);

// Appends the text objects of a document-object tree: a text object itself, the text children of a
// paragraph, and those found in the children of a container.
void CollectTextObjects(ZObj::CArray<CImageObject*>& found, CDocumentObject* object);

} // namespace DAEmbed_PAVO4
