#pragma once
// Reading order of the blocks of a page. Works on the column hierarchy (halves,
// bands, column chains) before it is flattened: every container is ordered
// inside itself, so the order a container gets among its siblings is decided at
// its parent's level. Geometry decides, except where a vertical white-space
// separator runs between two blocks: then the block on its left is read first.

#include <ZREmbed/DA/Core/ImageObject.h>

namespace DAEmbed_PAVO4 {

class CReadingOrderSorter {
public:
	// `source`: the container whose children with IOF_VertWhiteSeparator are the
	// white separators; not owned; null is an internal error.
	explicit CReadingOrderSorter(const CImageObject* source);
	CReadingOrderSorter(const CReadingOrderSorter&) = delete;
	CReadingOrderSorter& operator=(const CReadingOrderSorter&) = delete;

	// Orders the children of `container` and, recursively, of every child that is
	// a column container.
	void Sort(CImageObject* container);

	// Cuts one separator into the one-pixel-wide stretches between the blocks of
	// `container` that cross it; only stretches longer than two thirds of the
	// container (and than three units) are kept.
	void AddSeparatorSegments(const CImageObject* container, const CImageObject* separator, int unit);
	// Insertion pass over the position-sorted children; a full-width horizontal
	// rule is a barrier that later blocks do not move above.
	void OrderChildren(CImageObject* container);
	// True when r, which follows s, must be read before s.
	bool ShouldSwap(const CImageObject* s, const CImageObject* r) const;

	const CImageObject& Segments() const { return segments; }

private:
	const CImageObject* source;
	// A plain list of separator segments, emptied per level.
	CImageObject segments;
};

} // namespace DAEmbed_PAVO4
