#pragma once
// How strongly a page, analysed in one text direction, looks like a page of lines along its x axis, from
// the shapes of its text lines alone. The European variant judges how many lines are long, flat and of
// regular height and how much of the page's ink they hold (a value in [-1, 1]); the CJK variant compares
// the line area of horizontal and vertical blocks (a value in [-0.3, 0.3]). Computed once, on first use.

#include <ZREmbed/Rle/RleImage.h>
#include <ZREmbed/TextLayout/TextLayout.h>

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

namespace DAEmbed_PAVO4 {

class CGeometryOrientationStatistics {
public:
	CGeometryOrientationStatistics() : statistic(0), computed(false) {}
	virtual ~CGeometryOrientationStatistics() {}
	CGeometryOrientationStatistics(const CGeometryOrientationStatistics&) = delete;
	CGeometryOrientationStatistics& operator=(const CGeometryOrientationStatistics&) = delete;

	// The statistic, computed on the first call and then kept.
	double GetStatistic();

protected:
	virtual double Compute() = 0;

private:
	double statistic;
	bool computed;
};

class CEuroGeometryOrientationStatistics : public CGeometryOrientationStatistics {
public:
	// Keeps a reference to the page image; the layout (lines of the same direction) must outlive the object.
	CEuroGeometryOrientationStatistics(const PAVO4::CRleImage& page, const PAVO4::CTextLayout& layout)
		: page(page), layout(layout)
	{}

protected:
	double Compute() override;

private:
	PAVO4::CRleImage page;
	const PAVO4::CTextLayout& layout;
};

class CCjkGeometryOrientationStatistics : public CGeometryOrientationStatistics {
public:
	CCjkGeometryOrientationStatistics(int direction, const PAVO4::CTextLayout& layout)
		: direction(direction), layout(layout)
	{}
	int Direction() const { return direction; }

protected:
	double Compute() override;

private:
	int direction;
	const PAVO4::CTextLayout& layout;
};

// The black runs of the page's rows that meet the rectangles, counted row by row for every piece of the
// rectangles made disjoint: they are cut into bands at every top and bottom edge, and pieces of one band
// that overlap or touch become one, so that a run is counted once for them.
long long CountRunsInRects(const PAVO4::CRleImage& page, const ZObj::CArray<ZObj::CRect>& rects);

// Area covered by the union of the rectangles.
long long UnionArea(const ZObj::CArray<ZObj::CRect>& rects);

} // namespace DAEmbed_PAVO4
