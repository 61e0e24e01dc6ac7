#pragma once
// The single door through which grey and colour pages become bilevel run-length images: the options record,
// the choice of binarizer and the progress of a binarization. The result is always a full-size image whose
// rows outside the binarized rectangle are empty.

#include <Lectra/PavoRecords.h>
#include <ZREmbed/EngineBase/ProgressCallback.h>
#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/Rect.h>

namespace PAVO4 {

class CBinarizationParams {
public:
	// True: the tile-threshold binarizer; false: the grey-cluster binarizer. Callers always set it.
	bool FastMode = true;

	// Processing flag 0x800 selects the grey-cluster binarizer.
	void SetFromProcessingFlags(unsigned int flags) { FastMode = (flags & AdaptiveBinarizationFlag) == 0; }
	void SetFastMode(bool fast) { FastMode = fast; }

	static constexpr unsigned int AdaptiveBinarizationFlag = 0x800;
};

// Binarizes `rect` of `image` (right and bottom exclusive, left moved down to a multiple of 8) into
// `output`. `resolution` sizes the grey-cluster binarizer's cells; `progress` is advanced by it from 0 to
// 100 and may cancel (user exception). The image and rectangle are checked before any pixel is read.
void Binarize(const CBinarizationParams& params, CRleImage& output, const CZeltImage& image, int resolution,
			  const ZObj::CRect& rect, CProgressStage& progress);
// The same without a caller's progress callback: nothing is reported and nothing cancels.
void BinarizeWithProgress(const CBinarizationParams& params, CRleImage& output, const CZeltImage& image, int resolution,
						  const ZObj::CRect& rect);

} // namespace PAVO4
