#include "MaxiCodeTranslation.h"

#include <ZObj/Exceptions.h>

#include <array>

namespace Barcodes_PAVO4 {

namespace {

typedef std::array<TMaxiCodeCodeSetEntry, 64> TCodeSetTable;

struct CCodeSetTables {
	TCodeSetTable Sets[5];

	CCodeSetTables()
	{
		for (auto& set : Sets) {
			for (auto& entry : set) {
				entry = TMaxiCodeCodeSetEntry{true, 0, MCC_Undefined};
			}
		}
		const unsigned char latinC[11] = {0xAA, 0xAC, 0xB1, 0xB2, 0xB3, 0xB5, 0xB9, 0xBA, 0xBC, 0xBD, 0xBE};
		const unsigned char latinD[10] = {0xA1, 0xA8, 0xAB, 0xAF, 0xB0, 0xB4, 0xB7, 0xB8, 0xBB, 0xBF};
		const unsigned char latinE[12] = {0x9F, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA9, 0xAD, 0xAE, 0xB6};
		const char punctuationB[] = ";<=>?[\\]^_";
		// Code set A: capitals, digits and punctuation.
		TCodeSetTable& a = Sets[MCS_A];
		Char(a, 0, '\r');
		for (int v = 1; v <= 26; v++) {
			Char(a, v, 'A' + v - 1);
		}
		Char(a, 32, ' ');
		for (int v = 34; v <= 58; v++) {
			Char(a, v, v);
		}
		Commands(a, {MCC_Pad, MCC_ShiftB, MCC_ShiftC, MCC_ShiftD, MCC_ShiftE, MCC_LatchB}, {33, 59, 60, 61, 62, 63});
		// Code set B: small letters and punctuation.
		TCodeSetTable& b = Sets[MCS_B];
		Char(b, 0, '`');
		for (int v = 1; v <= 26; v++) {
			Char(b, v, 'a' + v - 1);
		}
		Char(b, 32, '{');
		Char(b, 34, '}');
		Char(b, 35, '~');
		Char(b, 36, 127);
		for (int v = 37; v <= 46; v++) {
			Char(b, v, static_cast<unsigned char>(punctuationB[v - 37]));
		}
		const char tailB[] = " ,./:@!|";
		for (int v = 47; v <= 54; v++) {
			Char(b, v, static_cast<unsigned char>(tailB[v - 47]));
		}
		Commands(b,
				 {MCC_Pad, MCC_Pad, MCC_ShiftA2, MCC_ShiftA3, MCC_Pad, MCC_ShiftA, MCC_ShiftC, MCC_ShiftD, MCC_ShiftE,
				  MCC_LatchA},
				 {33, 55, 56, 57, 58, 59, 60, 61, 62, 63});
		// Code sets C and D: accented capitals and small letters, and further Latin-1 characters.
		TCodeSetTable& c = Sets[MCS_C];
		TCodeSetTable& d = Sets[MCS_D];
		for (int v = 0; v <= 26; v++) {
			Char(c, v, 0xC0 + v);
			Char(d, v, 0xE0 + v);
		}
		for (int v = 32; v <= 36; v++) {
			Char(c, v, 0xDB + v - 32);
			Char(d, v, 0xFB + v - 32);
		}
		for (int v = 37; v <= 47; v++) {
			Char(c, v, latinC[v - 37]);
		}
		for (int v = 37; v <= 46; v++) {
			Char(d, v, latinD[v - 37]);
		}
		for (int v = 48; v <= 57; v++) {
			Char(c, v, 0x80 + v - 48);
		}
		for (int v = 47; v <= 57; v++) {
			Char(d, v, 0x8A + v - 47);
		}
		Commands(c, {MCC_LatchA, MCC_LockInC, MCC_ShiftD, MCC_ShiftE, MCC_LatchB}, {58, 60, 61, 62, 63});
		Commands(d, {MCC_LatchA, MCC_ShiftC, MCC_LockInD, MCC_ShiftE, MCC_LatchB}, {58, 60, 61, 62, 63});
		// Code set E: control characters and the rest of Latin-1.
		TCodeSetTable& e = Sets[MCS_E];
		for (int v = 0; v <= 26; v++) {
			Char(e, v, v);
		}
		Char(e, 30, 0x1B);
		for (int v = 32; v <= 35; v++) {
			Char(e, v, 0x1C + v - 32);
		}
		for (int v = 36; v <= 47; v++) {
			Char(e, v, latinE[v - 36]);
		}
		for (int v = 48; v <= 57; v++) {
			Char(e, v, 0x95 + v - 48);
		}
		Commands(e, {MCC_Pad, MCC_Pad, MCC_LatchA, MCC_ShiftC, MCC_ShiftD, MCC_LockInE, MCC_LatchB},
				 {28, 29, 58, 60, 61, 62, 63});
		// Shared by every set: ECI change, numeric shift; the separators of A to D; space at 59 in C to E.
		for (int s = 0; s < 5; s++) {
			Sets[s][27] = TMaxiCodeCodeSetEntry{true, 0, MCC_EciChange};
			Sets[s][31] = TMaxiCodeCodeSetEntry{true, 0, MCC_NumericShift};
			if (s != MCS_E) {
				for (int v = 28; v <= 30; v++) {
					Char(Sets[s], v, v);
				}
			}
			if (s >= MCS_C) {
				Char(Sets[s], 59, ' ');
			}
		}
	}

	static void Char(TCodeSetTable& set, int value, int character)
	{
		set[value] = TMaxiCodeCodeSetEntry{false, static_cast<unsigned char>(character), MCC_NotACommand};
	}
	static void Commands(TCodeSetTable& set, std::initializer_list<int> commands, std::initializer_list<int> values)
	{
		auto command = commands.begin();
		for (int value : values) {
			set[value] = TMaxiCodeCodeSetEntry{true, 0, *command++};
		}
	}
};

} // namespace

TMaxiCodeCodeSetEntry GetCodeSetEntry(int codeWord, int codeSet)
{
	static const CCodeSetTables tables;
	if (codeWord < 0 || codeWord > 63 || codeSet < 0 || codeSet > 4) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"MaxiCode code word or code set out of range", codeWord);
	}
	return tables.Sets[codeSet][codeWord];
}

const wchar_t* GetCommandName(int command)
{
	static const wchar_t* const Names[] = {
		L"Undefined", L"Not a command", L"Latch A",		  L"Latch B",	 L"Shift A",   L"Shift B",
		L"Shift C",	  L"Shift D",		L"Shift E",		  L"Lock in C",	 L"Lock in D", L"Lock in E",
		L"Shift A 2", L"Shift A 3",		L"Numeric shift", L"ECI change", L"Pad",	   L"Count"};
	return command >= -1 && command <= MCC_Count ? Names[command + 1] : L"";
}

const wchar_t* GetCodeSetName(int codeSet)
{
	static const wchar_t* const Names[] = {L"CodeSet A", L"CodeSet B", L"CodeSet C", L"CodeSet D", L"CodeSet E"};
	return codeSet >= 0 && codeSet <= 4 ? Names[codeSet] : L"";
}

} // namespace Barcodes_PAVO4
