#pragma once
// The image-objects reader: finds areas of light text printed on dark fields. It works on the white
// regions of the page (the components of the complemented page image): the larger ones are grouped into
// words and lines, lines sitting in a dark field survive a line test, dark areas are grown around them in a
// filled-line image, each area is scored, and the light objects lying inside accepted areas are collected.

#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/UnSup/RectRegion.h>

#include <ZObj/Array.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

class CImageObjectsReader {
public:
	// Over the page image (borrowed); reads the analysis flags of the current parameter frame.
	explicit CImageObjectsReader(const CHugeRLEImage* pageImage);
	CImageObjectsReader(const CImageObjectsReader&) = delete;
	CImageObjectsReader& operator=(const CImageObjectsReader&) = delete;

	// The whole reader: components of the white regions, light lines on dark fields, their areas and the
	// light objects inside them; results in components, areaObjects and areaStrips.
	void Read();
	// Words and lines of the large light objects (after the components are split by size).
	void BuildLightLines();

	// Distributes the children of `components` by size: larger than R / 60 into largeObjects, the rest
	// into smallObjects (clones when copyComponents is set, else the components themselves).
	void SplitComponentsBySize();
	// Keeps the children of `lines` that are line-shaped and sit on a dark field, marked 0x800000.
	void SelectLinesOnDarkField();
	bool IsLineOnDarkField(const CImageObject& line) const;
	// The page rows near the accepted lines with the lines' boxes filled and short gaps closed.
	void BuildFilledLineImage();
	// One dark area (a banded region) grown around every accepted line.
	void GrowAreas();
	// Drops small or badly scored areas and turns the rest into strip objects.
	void ScoreAreas();
	// Moves the large light objects wholly covered by strips into areaObjects.
	void CollectAreaObjects();

	int32_t copyComponents;
	int32_t componentsOnly;
	CImageObject areaObjects;
	CImageObject areaStrips;
	CImageObject components;
	const CHugeRLEImage* pageImage;
	bool daFlag0;
	CImageObject largeObjects;
	CImageObject smallObjects;
	CImageObject lines;
	CHugeRLEImage maskImage;
	ZObj::CArray<PAVO4::CRectRegion> areas;

private:
	int32_t resolution;
	bool daFlag2;

	int64_t blackIn(const CHugeRLEImage& image, const ZObj::CRect& rect) const;
	// The line box grown up (not above `limitTop`) and down over the dark field, cut into strips, each
	// strip grown left and right.
	void GrowAreaStrips(const ZObj::CRect& line, int32_t limitTop, ZObj::CArray<ZObj::CRect>& strips) const;
	// Each moves one side outwards in steps while the band beyond it is almost wholly dark in the mask
	// image, up to `limit` or the image border.
	void GrowUp(ZObj::CRect& rect, int32_t limit) const;
	void GrowDown(ZObj::CRect& rect, int32_t limit) const;
	void GrowLeft(ZObj::CRect& rect, int32_t limit) const;
	void GrowRight(ZObj::CRect& rect, int32_t limit) const;
	void grow(ZObj::CRect& rect, int side, int32_t limit) const;
	// The area the strips continue (from above or below), or a new one; the strips are added to it.
	PAVO4::CRectRegion& AddStripsToArea(const ZObj::CArray<ZObj::CRect>& strips);
};

} // namespace DAEmbed_PAVO4
