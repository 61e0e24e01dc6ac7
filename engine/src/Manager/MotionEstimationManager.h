#pragma once
// Camera motion between preview frames, measured on grey images by matching projection profiles (the mean
// brightness of every row or column of a window), and the geometry the caller keeps over the frames moved
// by it. A shift (dx, dy) means that what lies at (x, y) on the reference lies at (x + dx, y + dy) on the
// current image. Images are read in place; nothing is copied but the frames a correction context keeps.

#include <Lectra/PavoApi.h>
#include <ZREmbed/Image/Toolset/ProjectiveTransformation.h>

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

namespace PAVO4 {

// The fast estimate's answer when the frames give no window to measure.
const int MotionNotMeasured = -2147483647 - 1;

// The motion over the area the caller's quadrangles cover: a whole-frame shift refined by one local shift
// per quarter of that area into a projective map that acts on coordinates relative to the origin.
class CMotionTransformation {
public:
	int dx = 0;
	int dy = 0;
	Image_PAVO4::CProjectiveTransformation transformation;
	int originX = 0;
	int originY = 0;
	// The error of every profile match made, in order: two for the whole-frame shift, two per quarter.
	ZObj::CArray<double> errors;

	CMotionTransformation() { Reset(); }
	// No motion: geometry passes through unchanged.
	void Reset();
	// origin + transformation(p - origin), rounded half away from zero and held to the 32-bit range.
	ZObj::CPoint TransformPoint(const ZObj::CPoint& point) const;
	// A point of the caller's picture turned by `orientation` (0 to 3 clockwise quarter turns of a W x H
	// sensor image) into sensor coordinates, moved, and turned back.
	ZObj::CPoint TransformOrientedPoint(const ZObj::CPoint& point, int orientation, int width, int height) const;
};

// Picture point to sensor point and back for a W x H sensor image shown turned by `orientation`.
ZObj::CPoint PictureToSensor(const ZObj::CPoint& point, int orientation, int width, int height);
ZObj::CPoint SensorToPicture(const ZObj::CPoint& point, int orientation, int width, int height);

// The mean of every row (rows) or column of `rect` on an 8-bit image; coordinates outside the image read
// the nearest edge pixel.
void ComputeProjectionProfile(const CZeltImage& image, const ZObj::CRect& rect, bool rows, ZObj::CArray<int>& profile);
// The shift s in -maxShift..maxShift at which current[s + j] best matches reference[j] (squared error,
// slightly penalised for large shifts, ties to the larger s); appends the match error.
int FindBestProfileShift(const ZObj::CArray<int>& current, const ZObj::CArray<int>& reference, int maxShift,
						 ZObj::CArray<double>& errors);
// The whole-frame shift along one axis over `rect` widened along that axis; the current window is moved
// by `crossShift` across it. False when the window on the image is below the minimum side.
bool MeasureAxisShift(const CZeltImage& image, const CZeltImage& reference, const ZObj::CRect& rect, bool vertical,
					  int crossShift, int& shift, ZObj::CArray<double>& errors);
// The residual shift of one quarter: columns first, then rows.
void MeasureLocalShift(const CZeltImage& image, const CZeltImage& reference, const ZObj::CRect& currentRect,
					   const ZObj::CRect& referenceRect, int maxShift, ZObj::CArray<double>& errors, int& sx, int& sy);
// The union of the quadrangles' boxes; 1 when most quadrangles are wider than high, else 2.
int GetQuadranglesBoundsAndOrientation(const TPavoQuadrangleList& list, ZObj::CRect& bounds);
// Fills `result` and returns whether it can be trusted (true for an empty list).
bool EstimateMotion(const CZeltImage* image, const CZeltImage* reference, CMotionTransformation& result,
					const TPavoQuadrangleList& list);

class CMotionCorrectionContext;

class CMotionEstimationManager {
public:
	// The whole-frame shift of `image` against `reference`, or MotionNotMeasured twice.
	static void FastMotionEstimation(const CZeltImage* image, const CZeltImage* reference, int& dx, int& dy);
	// The same on the luma planes of two frames, in the sensor's axes.
	static void FastMotionEstimationNv21(const CNV21Image* frame, const CNV21Image* reference, int& dx, int& dy);

	// Move the quadrangles (grey images) or the text areas and their translation segments (NV21 frames,
	// geometry in the picture turned by the frame's rotation) from the reference onto the current image.
	// The geometry is moved in every case; the result says whether the estimate can be trusted.
	static bool MotionCorrection(const CZeltImage* image, const CZeltImage* reference, TPavoQuadrangleList* list);
	static bool MotionCorrectionNv21(const CNV21Image* frame, const CNV21Image* reference,
									 TPavoTextAreasOnPhoto* areas);
	// As MotionCorrectionNv21, always from the geometry the areas had when the context stored them. The
	// context is created when `*context` is null; it keeps the reference frame, so later calls may pass a
	// null reference. It must be created, grown and freed with the session's manager current.
	static bool MotionCorrectionWithContextNv21(const CNV21Image* frame, const CNV21Image* reference,
												TPavoTextAreasOnPhoto* areas, CMotionCorrectionContext** context);
	// The last frame becomes the reference and the next call stores the areas it is given.
	static void SetCurrentImageAsNewReference(CMotionCorrectionContext* context);
	// Null does nothing.
	static void FreeContext(CMotionCorrectionContext* context);
};

} // namespace PAVO4
