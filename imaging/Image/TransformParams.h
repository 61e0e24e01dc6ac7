#pragma once
// Parameters of the registered image transformers and the by-name shortcuts over them. Every parameters
// object is created by its factory name and stores what its setters are given; the transformer checks
// the values when it runs.

#include "ImageTransformer.h"

#include <Image/PaintRegions.h>

namespace Image {

enum TMirrorType {
	// Left to right: column x goes to width - 1 - x.
	MT_Horizontal = 0,
	// Top to bottom: row y goes to height - 1 - y.
	MT_Vertical = 1
};

// "Image.MirrorParams" for "Image.MirrorTransformer"; MT_Horizontal by default.
class IMAGE_API IMirrorParams : public virtual ZObj::IObject {
public:
	virtual TMirrorType GetMirrorType() const = 0;
	virtual void SetMirrorType(TMirrorType type) = 0;
	~IMirrorParams() override {}
};

// "Image.RotationParams" for "Image.RotationalImageTransformer": the angle in degrees (positive turns the
// picture clockwise on screen), the fill of uncovered pixels (white by default) and three switches of the
// free rotation.
class IMAGE_API IImageRotationParams : public virtual ZObj::IObject {
public:
	virtual ZObj::rational GetAngle() const = 0;
	virtual void SetAngle(const ZObj::rational& angle) = 0;
	virtual CImageColor GetBackgroundColor() const = 0;
	virtual void SetBackgroundColor(const CImageColor& color) = 0;
	// A target pixel whose interpolation touches a pixel of the background colour takes that colour.
	virtual bool GetPreserveBackgroundPixels() const = 0;
	virtual void SetPreserveBackgroundPixels(bool value) = 0;
	// A target pixel whose interpolation reaches outside the source takes the background colour.
	virtual bool GetSharpImageBorder() const = 0;
	virtual void SetSharpImageBorder(bool value) = 0;
	// Bitonal images rotate through gray even by small angles.
	virtual bool GetRotateBitonalThroughGray() const = 0;
	virtual void SetRotateBitonalThroughGray(bool value) = 0;
	~IImageRotationParams() override {}
};

// "Image.GrayMorphologyParams" for "Image.GrayMorphologyTransformer": a running maximum or minimum over
// 2 HalfWindow + 1 pixels along lines (direction 1), columns (2) or both (0, a square). Types, for gray
// images: 1 dilation (maximum), 2 erosion (minimum), 3 closing, 4 opening, 5 255 - (max - min), 6 255 -
// (max - x), 7 255 - (x - min), 8 255 - (closing - x), 9 255 - (x - opening); colour images get the dual
// of each (their channels are brightness, not darkness). Defaults: type 1, half window 10, direction 0.
class IMAGE_API IGrayMorphologyParams : public virtual ZObj::IObject {
public:
	virtual int GetMorphologyType() const = 0;
	virtual void SetMorphologyType(int type) = 0;
	virtual int GetHalfWindow() const = 0;
	virtual void SetHalfWindow(int halfWindow) = 0;
	virtual int GetDirection() const = 0;
	virtual void SetDirection(int direction) = 0;
	~IGrayMorphologyParams() override {}
};

// "Image.CutParams" for "Image.CutTransformer": the result is the region's bounding box, the pixels of the
// box outside the region taking the fill colour (black by default). No region means the whole image.
class IMAGE_API ICutParams : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<IRegion> GetRegion() const = 0;
	// Shared with the caller, not copied.
	virtual void SetRegion(IRegion* region) = 0;
	virtual CImageColor GetFillColor() const = 0;
	virtual void SetFillColor(const CImageColor& color) = 0;
	~ICutParams() override {}
};

// "Image.CutRectParams" for "Image.CutRectTransformer": one rectangle inside the image; gray and colour
// results are views into the source's lines.
class IMAGE_API ICutRectParams : public virtual ZObj::IObject {
public:
	virtual ZObj::CRect GetRect() const = 0;
	virtual void SetRect(const ZObj::CRect& rect) = 0;
	~ICutRectParams() override {}
};

// "Image.InversionParams" for "Image.InversionTransformer": the region to invert, shared with the caller;
// none means the whole image.
class IMAGE_API IInversionParams : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<IRegion> GetRegion() const = 0;
	virtual void SetRegion(IRegion* region) = 0;
	~IInversionParams() override {}
};

// "Image.ColorityConversionParams" for the conversions between colour types
// ("Image.ColorityConversionToGrayTransformer", "...ToRGBTransformer", "...ToRLETransformer"): gray results
// are darkness (255 - luminance) unless inverted; bitonal results are black where the darkness reaches the
// threshold (127 by default).
class IMAGE_API IColorityConversionParams : public virtual ZObj::IObject {
public:
	virtual bool IsInverted() const = 0;
	virtual void SetInverted(bool inverted) = 0;
	virtual unsigned char GetThreshold() const = 0;
	virtual void SetThreshold(unsigned char threshold) = 0;
	~IColorityConversionParams() override {}
};

// "Image.RLEStrokesExpansionParams" for "Image.RLEStrokesExpansionTransformer": every black run of a
// bitonal image grows by the expansion at both ends; runs that meet merge, or with the keep-apart flag stay
// one white pixel apart. Defaults: 1, false.
class IMAGE_API IRLEStrokesExpansionParams : public virtual ZObj::IObject {
public:
	virtual int GetExpansion() const = 0;
	virtual void SetExpansion(int expansion) = 0;
	virtual bool GetKeepStrokesApart() const = 0;
	virtual void SetKeepStrokesApart(bool keepApart) = 0;
	~IRLEStrokesExpansionParams() override {}
};

// "Image.StretchParams" for "Image.StretchTransformer": resizing by a scale (of the size and the
// resolutions), or to an explicit size with explicit resolutions; method 0 interpolates, 1 takes the
// nearest neighbour. Defaults: scale 1, no size ((-1, -1), resolutions -1), method 0.
class IMAGE_API IStretchParams : public virtual ZObj::IObject {
public:
	virtual double GetScale() const = 0;
	virtual void SetScale(double scale) = 0;
	virtual void GetSize(ZObj::CSize& size, int& xResolution, int& yResolution) const = 0;
	virtual void SetSize(const ZObj::CSize& size, int xResolution, int yResolution) = 0;
	// A size other than (-1, -1) and neither resolution -1.
	virtual bool HasSize() const = 0;
	virtual int GetStretchMethod() const = 0;
	virtual void SetStretchMethod(int method) = 0;
	~IStretchParams() override {}
};

// "Image.MorphologicalFilteringParams" for "Image.MorphologicalFilter": morphology of the black pixels of
// bitonal images. Operation 0 opening, 1 erosion, 2 closing, 3 dilation (4, the initial none, is refused);
// direction 1 horizontal, 2 vertical, 3 square, 4 cross; size even and at least 2, the window size + 1
// pixels long.
class IMAGE_API IMorphologicalFilteringParams : public virtual ZObj::IObject {
public:
	virtual int GetOperation() const = 0;
	virtual void SetOperation(int operation) = 0;
	virtual int GetDirection() const = 0;
	virtual void SetDirection(int direction) = 0;
	virtual int GetSize() const = 0;
	virtual void SetSize(int size) = 0;
	~IMorphologicalFilteringParams() override {}
};

// "Image.PaintingParams" for "Image.PaintingTransformer": every pixel of a region takes the region's
// colour, later regions of the list over earlier ones. The list is shared with the caller.
class IMAGE_API IPaintingParams : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<IPaintRegions> GetRegions() const = 0;
	virtual void SetRegions(IPaintRegions* regions) = 0;
	~IPaintingParams() override {}
};

// "Image.BWPixelReplacementParams" for "Image.BWPixelReplacementTransformer": inside each region, the
// pixels whose mask pixel has the mask colour (0 black, 1 white; black by default) take the region's
// colour; a region's parameter grows the mask by that many pixels inside it first. Mask and regions are
// shared with the caller.
class IMAGE_API IBWPixelReplacementParams : public virtual ZObj::IObject {
public:
	virtual TBWColor GetMaskColor() const = 0;
	virtual void SetMaskColor(TBWColor color) = 0;
	virtual ZObj::CPtr<IImage> GetMask() const = 0;
	virtual void SetMask(IImage* mask) = 0;
	virtual ZObj::CPtr<IReplacePaintRegions> GetRegions() const = 0;
	virtual void SetRegions(IReplacePaintRegions* regions) = 0;
	~IBWPixelReplacementParams() override {}
};

// "Image.ScaleDownTwiceParams" for "Image.ScaleDownTwiceTransformer": a bitonal result pixel is black when
// at least this many (1 to 4) of its 2 x 2 source pixels are; 2 by default.
class IMAGE_API IScaleDownTwiceParams : public virtual ZObj::IObject {
public:
	virtual int GetMinBlackPixels() const = 0;
	virtual void SetMinBlackPixels(int count) = 0;
	~IScaleDownTwiceParams() override {}
};

// "Image.FastHoughTransformerParams" for "Image.FastHoughTransformerTransformer": the border width of the
// gray source on each side (0: columns wrap around).
class IMAGE_API IFastHoughTransformerParams : public virtual ZObj::IObject {
public:
	virtual void SetBorderWidth(int width) = 0;
	virtual int GetBorderWidth() const = 0;
	~IFastHoughTransformerParams() override {}
};

// "Image.FastBinarizer": gray or colour images to bitonal ones by thresholds per 32 x 32 cell, taken from
// the cells that look like text and spread to the others. The object keeps the cells of its last analysis,
// so it serves one caller at a time.
class IMAGE_API IBinarizationFast : public IImageTransformer {
public:
	// Analyses a gray or colour image and keeps its cell thresholds.
	virtual void CalculateThresholds(const IImage* image) = 0;
	// The threshold of the cell that holds the pixel, from the last analysis (an internal error before any
	// or outside the image).
	virtual int GetThresholdAt(int x, int y) const = 0;
};

// "Image.PerspectiveRemovalParams" for "Image.PerspectiveRemovalTransformer": the corners of a document
// quadrangle (they become the result's corners (0, 0), (W, 0), (0, H), (W, H)), an aspect ratio (0: none),
// the method (0: the perspective fixer, which with the in-place flag clear first scales the quadrangle to the
// image's area and centres it; 1: the perspective-distortion remover), the background (white; on bitonal sources the
// packed value 0xFFFFFFFF asks for the image's own background) and the result size ((0, 0): computed).
class IMAGE_API IPerspectiveRemovalParams : public virtual ZObj::IObject {
public:
	virtual ZObj::CPoint GetTopLeft() const = 0;
	virtual void SetTopLeft(const ZObj::CPoint& point) = 0;
	virtual ZObj::CPoint GetTopRight() const = 0;
	virtual void SetTopRight(const ZObj::CPoint& point) = 0;
	virtual ZObj::CPoint GetBottomLeft() const = 0;
	virtual void SetBottomLeft(const ZObj::CPoint& point) = 0;
	virtual ZObj::CPoint GetBottomRight() const = 0;
	virtual void SetBottomRight(const ZObj::CPoint& point) = 0;
	virtual bool IsQuadrangleInPlace() const = 0;
	virtual void SetQuadrangleInPlace(bool inPlace) = 0;
	virtual double GetAspectRatio() const = 0;
	// A value not above 0 (NaN included) is an internal error.
	virtual void SetAspectRatio(double ratio) = 0;
	virtual int GetMethod() const = 0;
	virtual void SetMethod(int method) = 0;
	virtual CColor GetBackground() const = 0;
	virtual void SetBackground(const CColor& color) = 0;
	virtual ZObj::CSize GetResultSize() const = 0;
	virtual void SetResultSize(const ZObj::CSize& size) = 0;
	// Top-left, top-right, bottom-right, bottom-left strictly convex and clockwise on screen.
	virtual bool IsConvex() const = 0;
	~IPerspectiveRemovalParams() override {}
};

// Shortcuts that create the parameters and the transformer by name and apply them; `converters` may be
// null.
IMAGE_API ZObj::CPtr<IImage> MirrorImage(const IImage* image, TMirrorType type,
										 ICompoundCoordinatesConverter* converters);
// A null background means white.
IMAGE_API ZObj::CPtr<IImage> RotateImage(const IImage* image, const ZObj::rational& angle,
										 const CImageColor* background, ICompoundCoordinatesConverter* converters);
IMAGE_API ZObj::CPtr<IImage> ExpandBitonalStrokes(const IImage* image, int expansion, bool keepApart);
IMAGE_API ZObj::CPtr<IImage> TransposeBitonalImage(const IImage* image, ICompoundCoordinatesConverter* converters);

} // namespace Image
