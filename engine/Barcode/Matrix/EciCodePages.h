#pragma once
// Extended Channel Interpretation numbers and the code pages that byte data is converted with.

namespace Barcodes_PAVO4 {

// The code page of an ECI number, 0 when the number has none. ECI 26 is UTF-8 (65001).
int EciToCodePage(int eci);
// The variant of the stacked symbology, which also knows the numbers 0 to 2.
int Pdf417EciToCodePage(int eci);

} // namespace Barcodes_PAVO4
