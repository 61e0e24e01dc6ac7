#pragma once
// The square position marks of QR Code and Micro QR symbols in a run-length image: finder patterns (a
// dark 7x7 square, light ring, dark 3x3 centre: 1:1:3:1:1 along any line) and alignment patterns (the
// light ring and dark centre inside a dark 5x5 ring). Lines of the image and of its transposed copy are
// scanned for run triples of the right proportions, stacked into candidates, and horizontal and vertical
// representatives that cross near their middles become pattern rectangles.

#include <Barcode/Common/RleImage.h>

#include <vector>

namespace Barcodes_PAVO4 {

enum TQRCodePatternKind { QPK_Finder = 0, QPK_Alignment = 1 };

class CQRCodePattern {
public:
	CQRCodePattern() : left(0), top(0), right(0), bottom(0), kind(QPK_Finder) {}
	CQRCodePattern(const CRect& rect, TQRCodePatternKind kind_)
		: left(rect.left), top(rect.top), right(rect.right), bottom(rect.bottom), kind(kind_)
	{}

	bool IsValid() const { return left < right && top < bottom; }
	// The top-left corner of the central module.
	CPoint GetModuleOrigin() const;
	void GetModuleSize(double& width, double& height) const;
	void Transpose();

	int32 left;
	int32 top;
	int32 right;
	int32 bottom;
	TQRCodePatternKind kind;
};

// Entry 0 the corner pattern (the only one of a Micro QR symbol), 1 the one displaced vertically from it,
// 2 the one displaced horizontally.
class CQRCodeFinderPatterns {
public:
	CQRCodeFinderPatterns() : patterns(3) {}

	bool IsValid(bool isMicro) const;
	void Reset();
	bool AssignRoles(const std::vector<CQRCodePattern>& candidates);
	void Transpose();
	void Mirror(int width, int height, bool horizontally);

	CQRCodePattern& operator[](int i) { return patterns[i]; }
	const CQRCodePattern& operator[](int i) const { return patterns[i]; }

private:
	std::vector<CQRCodePattern> patterns;
};

// The detector's input: the image and its transposed copy, whose lines are the image's columns.
struct TQRDetectorImages {
	explicit TQRDetectorImages(const CRLEImageHolder& image_)
		: image(image_), transposed(CRLEImageData::Transpose(*image_))
	{}
	CRLEImageHolder image;
	CRLEImageHolder transposed;
};

class CQRCodePatternsDetector {
public:
	// Patterns of the kind inside the rectangle (right and bottom exclusive, inside the image); returns
	// their number.
	static int FindPatterns(const TQRDetectorImages& images, const CRect& rect, TQRCodePatternKind kind,
							std::vector<CQRCodePattern>& result);
};

} // namespace Barcodes_PAVO4
