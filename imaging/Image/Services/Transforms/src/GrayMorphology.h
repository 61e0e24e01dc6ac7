#pragma once
// Gray-level morphology of gray and colour images: running maxima and minima over a window whose cost per
// pixel does not depend on the window's size, and the differences of two filtered versions.

#include "TransformTools.h"

#include <Image/TransformParams.h>

#include <vector>

namespace Image {

class CGrayMorphologyParams : public IGrayMorphologyParams {
public:
	CGrayMorphologyParams() : type(1), halfWindow(10), direction(0) {}
	int GetMorphologyType() const override { return type; }
	void SetMorphologyType(int value) override { type = value; }
	int GetHalfWindow() const override { return halfWindow; }
	void SetHalfWindow(int value) override { halfWindow = value; }
	int GetDirection() const override { return direction; }
	void SetDirection(int value) override { direction = value; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	int type;
	int halfWindow;
	int direction;
};

// The running extreme over 2h + 1 pixels along lines and columns, in place on a gray image, with the edge
// pixels repeated beyond the border (vector code: doubling windows along lines, van Herk / Gil-Werman down
// columns).
class CMinMaxFilter {
public:
	explicit CMinMaxFilter(int halfWindow);
	// Direction 0 both, 1 along lines, 2 along columns. A half window below 1 leaves the image as it is.
	void ApplyMax(IImage* image, int direction);
	void ApplyMin(IImage* image, int direction);
	// The same from a gray source into a gray target of its size (which may be the source), in one pass:
	// a half window below 1 copies the source.
	void ApplyMax(const IImage* source, IImage* target, int direction);
	void ApplyMin(const IImage* source, IImage* target, int direction);
	// The maximum then the minimum (closing), or the minimum then the maximum (opening), in one pass.
	void ApplyClosing(const IImage* source, IImage* target, int direction);
	void ApplyOpening(const IImage* source, IImage* target, int direction);

private:
	int halfWindow;
	std::vector<unsigned char> scratch;
	std::vector<unsigned char> lineScratch;

	void apply(const IImage* source, IImage* target, int direction, bool maximum, bool pair);
};

class CGrayMorphologyTransformer : public IImageTransformer {
public:
	// Images other than gray and colour come back as they are, with no converter appended.
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;

	// The morphology of one gray image, in place.
	static void ApplyMorphology(IImage* image, int type, int halfWindow, int direction);
};

} // namespace Image
