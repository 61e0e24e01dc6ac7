// lectra barcode [--page] [--types MASK] [--orientations MASK] [--linear-modes N] FILE...: reads the barcode
// that fills each image through the engine (PavoRecognizeBarcode), or with --page every barcode found on the
// page (PavoExtractBarcodes), and prints the symbology, text and rectangle of each.

#include "LectraTool.h"

#include <string>

namespace LectraTool {

namespace {

const int AllTypes = 0xFFFFF;
const int AllOrientations = 15;
const int AllLinearModes = 7;
// Byte data of two-dimensional codes is read as UTF-8.
const int Utf8CodePage = 65001;
// Stands for a letter the engine cannot decode: the replacement character, as UTF-8 readers show it.
const int UnknownLetter = 0xFFFD;
// The Aztec option is on by default in the engine; the check-character and Code 39 start/stop options off.
const int VerifyCheckCharacters = 0;
const int KeepCode39StartStop = 0;
const int AztecOption = 1;

// The symbologies by type bit, from bit 0 up.
const char* const TypeNames[] = {"Code 39",
								 "Interleaved 2 of 5",
								 "EAN-13",
								 "Code 128",
								 "EAN-8",
								 "PDF417",
								 "Codabar",
								 "UPC-E",
								 "Industrial 2 of 5",
								 "IATA 2 of 5",
								 "Matrix 2 of 5",
								 "Code 93",
								 "Postnet",
								 "GS1-128",
								 "Patch code",
								 "Aztec",
								 "DataMatrix",
								 "QR code",
								 "UPC-A",
								 "MaxiCode"};
static_assert(sizeof(TypeNames) / sizeof(TypeNames[0]) == 20, "one name per type bit of AllTypes");

std::string typeName(int mask)
{
	for (int bit = 0; bit < 20; bit++) {
		if (mask == (1 << bit)) {
			return TypeNames[bit];
		}
	}
	return "unknown";
}

// The barcode's characters as UTF-8. Byte data may hold zeros: they stay (JSON writes them as \u0000);
// code points outside Unicode become the replacement character.
std::string barcodeText(const TPavoTextLine& line)
{
	std::string text;
	for (int i = 0; line.Chars != nullptr && i < line.CharCount; i++) {
		const unsigned int code = line.Chars[i].Code;
		if (code == 0) {
			text += '\0';
			continue;
		}
		const bool valid = code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
		const wchar_t letter[2] = {static_cast<wchar_t>(valid ? code : static_cast<unsigned int>(UnknownLetter)), 0};
		text += Utf8(letter);
	}
	return text;
}

// One barcode in JSON, and the same as readable text.
void describeBarcode(const TPavoBarcode& barcode, std::string& json, std::string& readable)
{
	const TPavoRect& rect = barcode.Rect;
	const std::string name = typeName(barcode.Type);
	const std::string text = barcodeText(barcode.Line);
	const std::string corners = std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "," +
								std::to_string(rect.Right) + "," + std::to_string(rect.Bottom);
	json = "{\"type\":" + JsonString(name) + ",\"mask\":" + std::to_string(barcode.Type) +
		   ",\"text\":" + JsonString(text) + ",\"rect\":[" + corners + "]}";
	readable = JsonString(name) + " " + JsonString(text) + " rect=" + corners;
}

// The list of barcodes read (those of type 0 are no reading).
void addBarcodes(COutputLine& line, const TPavoBarcode* barcodes, int count)
{
	std::string json = "[", readable;
	for (int i = 0; barcodes != nullptr && i < count; i++) {
		if (barcodes[i].Type == 0) {
			continue;
		}
		std::string one, text;
		describeBarcode(barcodes[i], one, text);
		json += (json.size() > 1 ? "," : "") + one;
		readable += (readable.empty() ? "" : "; ") + text;
	}
	line.AddJson("barcodes", json + "]", readable.empty() ? "none" : readable);
}

int runBarcode(int argc, char** argv)
{
	const CArguments arguments(argc, argv, {"--types", "--orientations", "--linear-modes"}, {"--page"});
	if (arguments.Inputs().empty()) {
		throw CUsageError{"no input file"};
	}
	const int types = arguments.GetMask("--types", AllTypes, AllTypes);
	const int orientations = arguments.GetMask("--orientations", AllOrientations, AllOrientations);
	const int linearModes = arguments.GetMask("--linear-modes", AllLinearModes, AllLinearModes);
	const bool page = arguments.Has("--page");

	CSession session;
	int status = ExitOk;
	for (const std::string& path : arguments.Inputs()) {
		COutputLine line(path);
		CLoadedImage image;
		std::string error;
		void* result = nullptr;
		TPavoLayout* layout = nullptr;
		if (!LoadImageFile(path, image, error)) {
			line.SetError(error);
		} else if (page) {
			if (PavoExtractBarcodes(session.Get(), &image.Record, types, orientations, linearModes,
									VerifyCheckCharacters, KeepCode39StartStop, AztecOption, Utf8CodePage, &layout,
									nullptr, nullptr) != PAVO_RESULT_OK) {
				line.SetError(session.LastError());
			} else {
				addBarcodes(line, layout->Barcodes, layout->BarcodeCount);
				PavoFreeMemory(session.Get(), layout);
			}
		} else if (PavoRecognizeBarcode(session.Get(), &image.Record, types, orientations, linearModes,
										VerifyCheckCharacters, KeepCode39StartStop, AztecOption, Utf8CodePage,
										UnknownLetter, &result, nullptr, nullptr) != PAVO_RESULT_OK) {
			line.SetError(session.LastError());
		} else {
			addBarcodes(line, static_cast<const TPavoBarcode*>(result), 1);
			PavoFreeMemory(session.Get(), result);
		}
		if (line.HasError()) {
			status = ExitUnreadable;
		}
		line.Print(arguments.Json());
	}
	return status;
}

const CCommandRegistration
	registration("barcode", "barcode [--json] [--page] [--types MASK] [--orientations MASK] [--linear-modes N] FILE...",
				 &runBarcode);

} // namespace

} // namespace LectraTool
