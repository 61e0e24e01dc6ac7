#pragma once
// One detected QR position mark: the rectangle of a finder or alignment pattern and the module geometry
// derived from it.

#include <Barcode/Common/RleImage.h>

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

} // namespace Barcodes_PAVO4
