#pragma once
// Making the page images of an analysis from the engine's run-length page: the page at full resolution,
// and a reduced copy (between 120 and 240 dots per inch for pages above 240) cleaned of isolated pixels,
// with its transpose. A creator consumes whole lines, gathers them in groups of 2^k and reduces each group
// to one output line, written straight into a page image body: one pass, a few line buffers.

#include "HugeRLEImage.h"

#include <ZObj/Array.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

// Creation mode bits.
enum TPageImageMode : uint32_t {
	// Choose the reduction factor from the resolution (otherwise 1).
	PIM_ChooseFactor = 0x2,
	// A 2 x 2 block becomes black when any of its pixels is black (otherwise the inward-shrinking reduction).
	PIM_AnyBlack = 0x4,
	// Smear the reduced image in both directions after building it.
	PIM_Smear = 0x10,
	// Drop isolated one-pixel runs from the source lines before the reduction.
	PIM_Despeckle = 0x20,
};

class CHugeRLEImageCreator {
public:
	CHugeRLEImageCreator();
	virtual ~CHugeRLEImageCreator();
	CHugeRLEImageCreator(const CHugeRLEImageCreator&) = delete;
	CHugeRLEImageCreator& operator=(const CHugeRLEImageCreator&) = delete;

	// Feeds every line of an engine image / a page image into a new body at 1 / 2^shift of the resolution.
	void CreateFromRleImage(const PAVO4::CRleImage& source, int32_t shift, uint32_t mode);
	void CreateFromHugeRLEImage(const CHugeRLEImage& source, int32_t shift, uint32_t mode);
	// The common part: `lines` are `height` lines laid out one after another, `words` words in all.
	void CreateFromLines(const TRleRun* lines, int32_t width, int32_t height, int32_t words, int32_t shift,
						 uint32_t mode);

	// Consumes a chunk of whole lines (`bytes` bytes).
	virtual void AddLines(const TRleRun* chunk, int32_t bytes);
	// Reduces `factor` lines laid out one after another to one output line.
	void ReduceGroup(const TRleRun* group);

	// Hands the body to a handle (the creator keeps none afterwards).
	void TakeBody(CHugeRLEImage& result);

private:
	CHugeRLEImageBuilder* body;
	int32_t shift;
	int32_t factor;
	uint32_t mode;
	ZObj::CArray<TRleRun> pending;
	int32_t pendingWords;
	int32_t pendingLines;
	ZObj::CArray<TRleRun> work1;
	ZObj::CArray<TRleRun> work2;
	// Line cleaning and union buffers.
	ZObj::CArray<TRleRun> cleaned;
	ZObj::CArray<TRleRun> neighbours;
	ZObj::CArray<TRleRun> united;

	void destroyBody();
	void addPendingLine(const TRleRun* line, int32_t words);
};

// The page images of one analysis. Copies share the images.
struct CHugeRLEPageImages {
	CHugeRLEImage PageImage;
	CHugeRLEImage SecondImage;
	CHugeRLEImage ReducedImage;
	CHugeRLEImage TransposedReducedImage;
	int32_t Resolution = 0;
	int32_t ReducedResolution = 0;
	int32_t Factor = 1;
	int32_t Shift = 0;
	uint32_t Mode = 0;
	int32_t ReducedHeight = 0;
	int32_t ReducedWidth = 0;

	// Builds the reduced image and its transpose.
	void BuildReducedImages();
	// Replaces every image by its transpose and swaps the reduced size.
	void Transpose();
};

// Fills the record from the engine's run-length page and its resolution.
void CreatePageRLEImage(CHugeRLEPageImages& record, const PAVO4::CRleImage& source, int32_t resolution, uint32_t mode);
// The shift that brings a resolution to at most 240 and above 120 dots per inch (0 at 240 and below).
int32_t ChooseReductionShift(int32_t resolution);

} // namespace DAEmbed_PAVO4
