#pragma once
// White channels between text columns of an XY-cut block: the block's text lines are built, every pixel
// column is searched for long vertical white gaps between the lines, the gaps of neighbouring columns are
// joined into channels, and the channels are checked against the text beside them. The results are
// objects with IOF_VertWhiteSeparator.

#include "RXYCBlock.h"

namespace DAEmbed_PAVO4 {

// Itself a container: its children are the block's text lines (and, while it works, some separators),
// shifted so that its rectangle starts at (0, 0).
class CWhiteSpaceSeparatorExtractor : public CImageObject {
public:
	// `withHorzSeparators`: horizontal separators of the block interrupt the channels, and the line gap
	// ratio is looser. `lineMode` goes to the line-builder parameters.
	CWhiteSpaceSeparatorExtractor(const CRXYCBlock* block, bool withHorzSeparators, bool lineMode);

	// A new container with the white-space separators in page coordinates; the caller owns it.
	CImageObject* Extract();

	// The block's text height, line gap and horizontal gap threshold.
	int32_t U;
	int32_t V;
	int32_t Q;
	int32_t WithHorzSeparators;
	bool LineMode;

private:
	void BuildLines(const CRXYCBlock* block);
	CImageObject* BuildWhiteSeparators();
	void FindWhiteChannels(CImageObject* result);
	void BridgeAdjacentChannels(CImageObject* result);
	void FilterWhiteSeparators(CImageObject* result);
	void DropNestedChannels(CImageObject* result);
	void CheckTextAlongside(CImageObject* result);
	int32_t tallGap() const { return 4 * (U + V); }
};

// The white-space separators of a block in page coordinates, as a new container that the caller owns.
CImageObject* ExtractWhiteSpaceSeparators(const CRXYCBlock* block, bool withHorzSeparators, bool lineMode);

} // namespace DAEmbed_PAVO4
