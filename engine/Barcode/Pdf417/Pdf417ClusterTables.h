#pragma once
// The symbol characters of the stacked symbology: for each of the three clusters (0, 3 and 6, by index
// 0 to 2) the eight element widths in modules, bar first, of every code word 0 .. 928. Entry v of a table
// has the value v and its cluster index as tag; the bars b1..b4 of every entry satisfy
// (b1 - b2 + b3 - b4 + 9) mod 9 = 3 x cluster index.

#include <Barcode/Linear/BarcodeSymbolTable.h>

namespace Barcodes_PAVO4 {

const int Pdf417CodeWordCount = 929;
const int Pdf417SymbolElements = 8;
// Modules of one symbol character.
const int Pdf417SymbolModules = 17;
// Clusters 0, 3 and 6 by index; a row uses the cluster of its row number mod 3.
const int Pdf417ClusterCount = 3;

extern const CBarcodeSymbolTable Pdf417ClusterTables[Pdf417ClusterCount];

} // namespace Barcodes_PAVO4
