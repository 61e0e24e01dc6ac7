#pragma once
// The five MaxiCode code sets A to E: for every six-bit value, the ISO 8859-1 byte of a character or the
// command it stands for.

namespace Barcodes_PAVO4 {

enum TMaxiCodeCommand {
	MCC_Undefined = -1,
	MCC_NotACommand = 0,
	MCC_LatchA = 1,
	MCC_LatchB = 2,
	MCC_ShiftA = 3,
	MCC_ShiftB = 4,
	MCC_ShiftC = 5,
	MCC_ShiftD = 6,
	MCC_ShiftE = 7,
	MCC_LockInC = 8,
	MCC_LockInD = 9,
	MCC_LockInE = 10,
	MCC_ShiftA2 = 11,
	MCC_ShiftA3 = 12,
	MCC_NumericShift = 13,
	MCC_EciChange = 14,
	MCC_Pad = 15,
	MCC_Count = 16
};

enum TMaxiCodeCodeSet { MCS_A = 0, MCS_B = 1, MCS_C = 2, MCS_D = 3, MCS_E = 4 };

struct TMaxiCodeCodeSetEntry {
	bool IsCommand;
	unsigned char Character;
	int Command;
};

// The entry of a value (0 .. 63) in a code set (0 .. 4); other arguments are an internal error.
TMaxiCodeCodeSetEntry GetCodeSetEntry(int codeWord, int codeSet);
const wchar_t* GetCommandName(int command);
const wchar_t* GetCodeSetName(int codeSet);

} // namespace Barcodes_PAVO4
