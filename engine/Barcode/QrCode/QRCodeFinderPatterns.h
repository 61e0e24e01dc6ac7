#pragma once
// The three finder patterns of one QR symbol and the rule that tells the corner one from its neighbours.

#include "QRCodePattern.h"

#include <vector>

namespace Barcodes_PAVO4 {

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

} // namespace Barcodes_PAVO4
