#pragma once
// The model of a sampled Micro QR symbol (M1 to M4): one copy of the format information, the module
// areas, the Micro QR data masks and timing lines along the top and left edges. Cells, transposition,
// placement path and code-word reading are the QR model's, driven by the version index 0 to 3.

#include "QRCode.h"

namespace Barcodes_PAVO4 {

class CMicroQRCode : public CQRCode {
public:
	CMicroQRCode(int v, const std::vector<unsigned char>& dark);

	void ReadFormatBits(std::vector<int>& bits, bool copy) const override;
	TQRModuleType GetModuleType(int x, int y) const override;
	bool IsMicro() const override { return true; }
	bool IsMaskedModule(int mask, int x, int y) const override;
	int GetTimingLine() const override { return 0; }
};

} // namespace Barcodes_PAVO4
