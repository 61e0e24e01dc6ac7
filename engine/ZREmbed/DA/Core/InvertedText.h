#pragma once
// Decides how much of a block holds light text on a dark background. The block is judged twice: through
// the objects the extraction found (which of them it marked inverted, and how much of the block its dark
// areas cover), then row by row through the runs of the page image, where dark rows with long black runs
// and few white ones speak for inverted text. The row verdict wins unless it cannot decide.

#include "HugeRLEImageCreator.h"
#include "ImageObject.h"

#include <ZREmbed/Rle/BandRegion.h>

#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

struct CInversionDetectorParams {
	// Object verdict: an object area above StrongShare of the block is strong evidence, above WeakShare
	// weak evidence; inverted area must exceed normal area times InvertedOverNormal; dark areas covering
	// more than AreaCover of the block settle it as inverted.
	ZObj::rational StrongShare{35, 100};
	ZObj::rational WeakShare{1, 10};
	ZObj::rational InvertedOverNormal{1, 1};
	ZObj::rational AreaCover{3, 4};
	// Row verdict: rows filled above FullRowFill / HighRowFill / LowRowFill of the width are full, nearly
	// full and weakly filled; CountableRows is the least share of rows that counts, DecidedRowsMin the
	// decided rows a final answer needs, WeakRowsShare the share of undecided rows weak rows must exceed.
	ZObj::rational DecidedRowsMin{1, 16};
	ZObj::rational WeakRowsShare{1, 10};
	ZObj::rational LowRowFill{4, 5};
	ZObj::rational CountableRows{1, 30};
	ZObj::rational FullRowFill{19, 20};
	ZObj::rational HighRowFill{91, 100};
	// When false, an undecided object verdict sends the row verdict to the full-resolution image.
	bool ReducedImageOnly = false;
};

// Verdicts of both judgements.
enum TInversionVerdict {
	IV_SurelyNormal = 0,
	IV_RatherNormal = 1,
	IV_Undecided = 2,
	IV_RatherInverted = 3,
	IV_SurelyInverted = 4
};

// Object verdict: `objects` and `areas` are containers whose children are in the order of their top
// edges; `region` is the block in working-image coordinates.
TInversionVerdict JudgeInversionByObjects(const CInversionDetectorParams& params, const PAVO4::CBandRegion& region,
										  const CImageObject& objects, const CImageObject& areas);
// Row verdict over the image's runs inside the region (rows and columns outside the image are white).
TInversionVerdict JudgeInversionByRows(const CInversionDetectorParams& params, const PAVO4::CBandRegion& region,
									   const CHugeRLEImage& image, int32_t resolution);

// The share of the block judged inverted (0, 1/4, 1/2, 3/4 or 1). Without page images only the object
// verdict counts.
ZObj::rational DetectInvertedText(const CInversionDetectorParams& params, const PAVO4::CBandRegion& region,
								  const CImageObject& objects, const CImageObject& areas,
								  const CHugeRLEPageImages* images);

// True when a share means an inverted block: more than one half.
bool IsMostlyInverted(const ZObj::rational& share);

} // namespace DAEmbed_PAVO4
