#pragma once
// The barcode type mask (one bit per symbology), the orientation bits and the linear-mode bits that the
// C API, the request and every recognizer share.

namespace Barcodes_PAVO4 {

enum TBarcodeType {
	BT_Code39 = 0x1,
	BT_Interleaved2of5 = 0x2,
	BT_Ean13 = 0x4,
	BT_Code128 = 0x8,
	BT_Ean8 = 0x10,
	BT_Pdf417 = 0x20,
	BT_Codabar = 0x40,
	BT_UpcE = 0x80,
	BT_Industrial2of5 = 0x100,
	BT_Iata2of5 = 0x200,
	BT_Matrix2of5 = 0x400,
	BT_Code93 = 0x800,
	BT_Postnet = 0x1000,
	BT_Gs1_128 = 0x2000,
	BT_PatchCode = 0x4000,
	BT_Aztec = 0x8000,
	BT_DataMatrix = 0x10000,
	BT_QrCode = 0x20000,
	BT_UpcA = 0x40000,
	BT_MaxiCode = 0x80000,
};

// Every symbology's bit.
const int AllBarcodeTypes = 0xFFFFF;
// The EAN/UPC codes that may carry a supplement.
const int SupplementCarrierTypes = BT_Ean13 | BT_Ean8 | BT_UpcE | BT_UpcA;
// The symbologies of the plain linear recognizer.
const int PlainLinearTypes = 0x46FDF;
// The bank-stamp selector (a negative mask).
const int BankStampTypeMask = static_cast<int>(0x80000000u);

// Reading directions: along the lines forward and backward, along the transposed lines forward and
// backward.
const int OrientationForward = 0x1;
const int OrientationTransposedBackward = 0x2;
const int OrientationBackward = 0x4;
const int OrientationTransposedForward = 0x8;
const int AllOrientations = 0xF;

// The symbology's name, as the tools print it; "" for 0 or an unknown bit.
const char* BarcodeTypeName(int type);

} // namespace Barcodes_PAVO4
