#pragma once
// Skew of bitonal pages from marks: solid black squares printed in rows or columns, and long straight
// separator lines. Each reports a support (0 nothing, 1 found, 2 well founded) with an angle in degrees.
// The areas of both are allocated per finder, so finders on different threads share nothing.

#include <Image/Image.h>
#include <Image/Libraries/Toolset/BWImageHelper.h>

#include <ZObj/Array.h>
#include <ZObj/Rational.h>

#include <vector>

namespace Image {

class CBlackSquareSkewAngleFinder {
public:
	// Bits of the direction mask: squares in rows, squares in columns.
	static constexpr int Rows = 1;
	static constexpr int Columns = 2;

	// The image must be bitonal with one resolution; it is closed with a 3 x 3 window first.
	CBlackSquareSkewAngleFinder(const IImage* image, int directions);

	void FindSkewAngle();
	// The support; the angle in degrees (0 when nothing was found).
	int GetSkewAngle(double& angle) const;
	void GetSquares(ZObj::CArray<ZObj::CRect>& squares) const;
	int MinimalSide() const { return minimalSide; }

	// A solid, nearly square area of at least the minimal side.
	bool IsBlackSquare(const CConnectedArea& area) const;
	// The slope of a pair of squares (dy / dx along rows, -dx / dy along columns); false when the pair
	// cannot give one; `passed` when it is within about 11 degrees.
	static bool TestPair(const ZObj::CRect& p, const ZObj::CRect& q, bool rows, ZObj::rational& ratio, bool& passed);

private:
	ZObj::CPtr<IImage> image;
	int directions;
	int minimalSide = 10;
	std::vector<ZObj::CRect> squares;
	double angle = 0;
	int support = 0;

	void FindBlackSquares();
	void EstimateSkewAngle();
	int estimateDirection(bool rows, ZObj::rational& ratio) const;
};

class CSeparatorsSkewAngleFinder {
public:
	static constexpr int Horizontal = 1;
	static constexpr int Vertical = 2;

	// The image must be bitonal with one resolution (0 counts as 100 dpi).
	CSeparatorsSkewAngleFinder(const IImage* image, int flags);

	void FindSkew();
	int GetResult(double& angle) const;

	int StrokeLength() const { return strokeLength; }
	int MinimumLength() const { return minimumLength; }
	int MaximumThickness() const { return maximumThickness; }
	int Margin() const { return margin; }

	// The moments of one 8-connected area of a filtered page.
	struct CSeparatorArea {
		ZObj::CRect Rect;
		int Pixels = 0;
		double SumX = 0, SumY = 0, SumXX = 0, SumXY = 0, SumYY = 0;
	};
	// Straight-line fit: false when the area is no line within 10 degrees or too sparse.
	static bool FitLine(const CSeparatorArea& area, double& angle, double& thickness);
	// Status of one pass over the separators' angles and whether one is half the page long.
	static int Estimate(const std::vector<double>& angles, bool halfPage, double& angle);

private:
	ZObj::CPtr<IImage> image;
	int flags;
	int strokeLength;
	int minimumLength;
	int maximumThickness;
	int margin;
	double angle = 0;
	int status = 0;

	int runPass(const ZObj::CPtr<IImage>& page, double& passAngle) const;
};

} // namespace Image
