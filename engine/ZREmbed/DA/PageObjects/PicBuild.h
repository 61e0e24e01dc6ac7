#pragma once
// The picture builder of one analysed block: groups the non-text objects of the block (components, pieces
// of graphics, boxes framed by ruling lines) into pictures, keeps text and separators out of them, and
// leaves every picture as a child of the block's source object with the picture kind bit. It runs the
// common grouping walk twice: a first pass that joins only touching or overlapping pieces around large
// non-text seeds, and a second pass that joins nearby pieces around the pictures of the first pass. The
// checks before and after the passes confirm, discard or tidy the pictures.

#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/DA/Structure/Build.h>

#include <ZObj/Array.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

struct CPictureBuilderParams {
	// Lengths at the current analysis resolution.
	CPictureBuilderParams();

	int32_t FirstPassDistance;
	int32_t SecondPassDistance;
	int32_t FirstPassRatioNum;
	int32_t FirstPassRatioDen;
	int32_t SecondPassRatioNum;
	int32_t SecondPassRatioDen;
	int32_t MinSeedHeight;
	int32_t MinSeedWidth;
	int32_t MeanTextHeight;
	int32_t SecondTextSize;
	int32_t Reserved;
	int32_t AreaGainNum;
	int32_t AreaGainDen;
	int32_t TextCostNum;
	int32_t TextCostDen;
};

// What the picture builder reads of the page's object-extraction record.
struct CPictureLineHolder {
	// Ruling lines (kind bits 0x10000000 horizontal, 0x20000000 vertical); may be null.
	const CImageObject* RulingLines = nullptr;
	// The further object list the covered-picture test measures against; may be null.
	const CImageObject* FurtherObjects = nullptr;
	// Size of the page run-length image.
	int32_t PageWidth = 0;
	int32_t PageHeight = 0;
};

class CPictureBuilder : public CAbstractLineBuilder {
public:
	// All arguments are borrowed and must outlive the builder; `source` must not be null.
	CPictureBuilder(CImageObject* source, CImageObject* separators, const CPictureLineHolder& lines,
					CImageObject* discard, const CPictureBuilderParams& params);
	~CPictureBuilder() override;
	CPictureBuilder(const CPictureBuilder&) = delete;
	CPictureBuilder& operator=(const CPictureBuilder&) = delete;

	// The whole picture build of the block.
	void Build() override;

	// The grouping walk's tests.
	bool IsSeed(CImageObject* object) override;
	bool TryAttach(CImageObject** current, CImageObject* candidate) override;
	bool IsNextInRange(CImageObject* current, CImageObject* next) override;
	bool IsPreviousInRange(CImageObject* current, CImageObject* previous) override;

	bool IsLargeEnough(const CImageObject& object) const;
	bool CanMerge(CImageObject* group, CImageObject* candidate, bool loose);
	bool IsNearShape(CImageObject* candidate, CImageObject* group, int32_t distance) const;
	bool IsMergeWorthwhile(CImageObject* group, CImageObject* candidate);
	int64_t TextOverlapArea(CImageObject* object) const;
	bool IsPictureLike(const CImageObject& object) const;
	// The first two tests of IsPictureLike: a tall line, or a paragraph of large or sparse lines.
	bool IsPictureLikeQuick(const CImageObject& object) const;
	int64_t ResolutionSquared() const { return squaredResolution; }
	// Makes `target` a picture that includes `other` (which is deleted or becomes target's child).
	void MergeIntoPicture(CImageObject* target, CImageObject* other) const;

	// Confirmation, review and clean-up around the passes.
	void ConfirmExistingPictures();
	bool IsCoveredPicture(CImageObject* picture) const;
	void ClearAroundPicture(CImageObject* picture);
	void ReviewBoxes(const ZObj::CArray<ZObj::CRect>& boxes, CImageObject& copies);
	void RestoreBoxedText(CImageObject& undone, CImageObject& copies);
	void DiscardFalsePictures(CImageObject& container);
	bool IsFalsePicture(CImageObject* picture) const;
	void LargeTextCoverage(CImageObject* picture, int64_t& large, int64_t& veryLarge) const;
	void DissolvePictures(CImageObject& pictures);
	void MergeBothPasses(CImageObject& firstPass);
	void CleanPicture(CImageObject* picture);
	void CleanAllPictures();

private:
	const CPictureBuilderParams& params;
	CImageObject* separators;
	CPictureLineHolder lines;
	CImageObject* discard;
	CImageObject* prepared;
	int32_t resolution;
	int64_t squaredResolution;
	int32_t passDistance;
	int32_t passRatioNum;
	int32_t passRatioDen;
	bool secondPass;

	void runPass(int32_t distance, int32_t ratioNum, int32_t ratioDen, bool second);
	void dropPrepared();
	bool separatorBetween(const CImageObject& s, const CImageObject& c, const ZObj::CRect& u) const;
	bool hasMarkedObjectInside(const CImageObject& object) const;
	int64_t coveredArea(CImageObject* shapeOwner, const CImageObject& by) const;
};

} // namespace DAEmbed_PAVO4
