#pragma once
// Growing the strokes of bitonal images along their lines: everywhere by one amount (the transformer), or
// only inside rectangles, each with its own radius (the strokes fetcher of the pixel replacement).

#include "TransformTools.h"

#include <Image/TransformParams.h>

#include <vector>

namespace Image {

class CRLEStrokesExpansionParams : public IRLEStrokesExpansionParams {
public:
	CRLEStrokesExpansionParams() : expansion(1), keepApart(false) {}
	int GetExpansion() const override { return expansion; }
	void SetExpansion(int value) override { expansion = value; }
	bool GetKeepStrokesApart() const override { return keepApart; }
	void SetKeepStrokesApart(bool value) override { keepApart = value; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	int expansion;
	bool keepApart;
};

class CRLEStrokesExpansionTransformer : public IImageTransformer {
public:
	// Gray and colour images come back as they are.
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

// A rectangle of the mask (right and bottom exclusive) and the radius by which strokes grow inside it.
struct CExpansionRecord {
	int Left;
	int Top;
	int Right;
	int Bottom;
	int Radius;
};
static_assert(sizeof(CExpansionRecord) == 20, "five 32-bit values");

// Line y of the result: the strokes of the mask's line y grown by the radius of every rectangle whose rows
// hold y and whose columns the stroke overlaps, kept inside that rectangle's columns; nothing outside the
// rectangles. With `blackStrokes` clear the white runs are the strokes and black and white exchange.
// Overlapping rectangles unite their contributions; a contribution that a negative radius empties is
// dropped.
class CExpandStrokesFetcher : public IRLEImageFetcher {
public:
	CExpandStrokesFetcher(const IImage* mask, const std::vector<CExpansionRecord>& records, bool blackStrokes);
	void Fetch(int y, IRLEImageWriter* writer) override;

private:
	ZObj::CPtr<IImage> mask;
	ZObj::CPtr<IRLEImageReader> reader;
	int width;
	int height;
	bool blackStrokes;
	std::vector<CExpansionRecord> records;
	std::vector<CRleStroke> complement;
	std::vector<CRleStroke> result;
};

} // namespace Image
