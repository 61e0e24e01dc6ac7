#pragma once
// Run-length images for the barcode tests: built from text rows ('#' black) or from run lists, and read
// back as text rows, so expectations read as pictures.

#include <Barcode/Common/RleImage.h>
#include <ZObj/Exceptions.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace BarcodeTest {

typedef std::vector<std::pair<int, int>> CRunList;

// Rows of equal length; '#' is black.
Barcodes_PAVO4::CRLEImageHolder ImageFromRows(const std::vector<std::string>& rows, int spareWords = 0);
// One run list per line, written as given (so invalid lines can be built too).
Barcodes_PAVO4::CRLEImageHolder ImageFromRuns(int width, const std::vector<CRunList>& lines, int spareWords = 0);
std::vector<std::string> RowsOf(const Barcodes_PAVO4::CRLEImageData& image);
// A pixel-by-pixel random picture (about a third black), so transforms can be checked against direct
// pixel formulas.
std::vector<std::string> RandomRows(std::mt19937& random, int width, int height);
std::vector<CRunList> RunsOf(const Barcodes_PAVO4::CRLEImageData& image);
// Reads a binary PBM (P4) or ASCII PBM (P1) file; empty holder when it cannot.
Barcodes_PAVO4::CRLEImageHolder ReadPbm(const std::string& path);

} // namespace BarcodeTest

// Expects the statement to raise the foundation's exception (thrown as a pointer, which the check frees).
#define EXPECT_BARCODE_ERROR(statement)                                                                                \
	do {                                                                                                               \
		bool raised = false;                                                                                           \
		try {                                                                                                          \
			statement;                                                                                                 \
		} catch (ZObj::CException * exception) {                                                                       \
			raised = true;                                                                                             \
			delete exception;                                                                                          \
		}                                                                                                              \
		EXPECT_TRUE(raised) << #statement;                                                                             \
	} while (0)

namespace BarcodeTest {

// A barcode written by an independent encoder ("zint", "qrencode" or "dmtxwrite" with its own arguments),
// degraded by the options of make_barcode_image.py ("--rotate 90", "--blur 1" ...), as a run-length image;
// an empty holder when the encoder or Python is missing.
Barcodes_PAVO4::CRLEImageHolder EncodeBarcode(const std::string& encoder, const std::vector<std::string>& encoderArgs,
											  const std::vector<std::string>& options = {});

} // namespace BarcodeTest
