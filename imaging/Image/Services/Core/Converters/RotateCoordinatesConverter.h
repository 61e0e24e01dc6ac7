#pragma once
// The rotation of a page about its centre by an exact angle in degrees (positive clockwise on screen).
// Quarter turns map by index arithmetic; other angles map integer positions through fixed-point rotators
// and double positions through sine and cosine.

#include "ConverterTools.h"
#include "RegionRotator.h"

#include <memory>
#include <mutex>

namespace Image {

class CRotateCoordinatesConverter : public ICoordinatesConverter {
public:
	CRotateCoordinatesConverter() {}
	// The angle is normalised into [0, 360); at 0 and 180 degrees the sizes must be equal, at 90 and 270
	// transposed (internal error otherwise). A zero denominator is the division-by-zero check.
	CRotateCoordinatesConverter(const ZObj::CSize& sourceSize, const ZObj::CSize& targetSize, int numerator,
								int denominator);

	ZObj::CSize GetSourceSize() const override { return sourceSize; }
	ZObj::CSize GetTargetSize() const override { return targetSize; }
	bool IsExact() const override { return true; }
	void MapPointForward(ZObj::CPoint& point, bool clip) const override;
	void MapPointBackward(ZObj::CPoint& point, bool clip) const override;
	void MapFPointForward(CFPoint& point, bool clip) const override;
	void MapFPointBackward(CFPoint& point, bool clip) const override;
	void MapRectForward(ZObj::CRect& rect, bool clip) const override;
	void MapRectBackward(ZObj::CRect& rect, bool clip) const override;
	void MapRegionForward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void MapRegionBackward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void Serialize(ZObj::CArchive& archive) override;

	const ZObj::rational& GetAngle() const { return angle; }

	// n/d reduced into [0, 360) with the denominator kept (450/1 gives 90/1, 900/2 gives 180/2).
	static ZObj::rational NormalizeAngle(int numerator, int denominator);
	// 0, 90, 180 or 270 for quarter turns (the fraction compared as stored), -1 otherwise.
	static int QuarterTurn(const ZObj::rational& angle);

private:
	ZObj::CSize sourceSize;
	ZObj::CSize targetSize;
	ZObj::rational angle;
	// Built once on first use, under the lock, so that concurrent mappings share one rotator.
	mutable std::mutex rotatorsLock;
	mutable std::unique_ptr<CRegionRotator> forwardRotator;
	mutable std::unique_ptr<CRegionRotator> backwardRotator;

	bool isConsistent() const;
	ZObj::rational backwardAngle() const;
	const CRegionRotator& rotator(bool forward) const;
	void mapRectQuarter(ZObj::CRect& rect, bool forward) const;
	void mapRegion(ZObj::CPtr<IRegion>& region, bool clip, bool forward) const;
};

} // namespace Image
