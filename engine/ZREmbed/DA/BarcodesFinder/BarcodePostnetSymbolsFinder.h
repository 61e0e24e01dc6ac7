#pragma once
// Postnet symbols among the raw components: bars of two heights standing on one line, too short and too
// few for the word and component tests of the linear locator, are chained into symbols; chains of at least
// six bars come out as symbol records, read along rows or along columns.

#include "BarcodeArea.h"
#include "ObjectBuilder.h"

#include <ZObj/Array.h>

#include <vector>

namespace DAEmbed_PAVO4 {

typedef CRectangularArea CPostnetSymbolCandidate;

// A symbol under construction: its area and the rectangles of its bars, by left edge.
class CPosnetSymbolObject : public CRectangularArea, public ZObj::CListNode<CPosnetSymbolObject> {
public:
	CPosnetSymbolObject(const CImageObject& object, bool transposed);
	std::vector<TRect16> Bars;

	void MergeFrom(const CPosnetSymbolObject& other);
};

typedef ZObj::CList<CPosnetSymbolObject> CPosnetSymbolList;

class CPostnetSymbolsFinder {
public:
	// Picks the bars of codes read along rows and of codes read along columns among the root's children.
	explicit CPostnetSymbolsFinder(const CImageObject& root);

	// Both outputs must be empty; records are in page coordinates.
	void Find(ZObj::CArray<CPostnetSymbolCandidate>& horizontalSymbols,
			  ZObj::CArray<CPostnetSymbolCandidate>& verticalSymbols) const;

	static bool IsHorizontalCodeBar(const CImageObject& c);
	static bool IsVerticalCodeBar(const CImageObject& c);
	// Neighbouring bars of one code (in the code's own frame, bars upright).
	static bool AreAdjacentBars(const TRect16& u, const TRect16& v);

private:
	std::vector<const CImageObject*> horizontalBars;
	std::vector<const CImageObject*> verticalBars;

	static void findSymbols(const std::vector<const CImageObject*>& bars, bool vertical,
							ZObj::CArray<CPostnetSymbolCandidate>& out);
};

} // namespace DAEmbed_PAVO4
