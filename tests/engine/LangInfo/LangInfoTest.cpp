#include "../EngineTestSupport.h"

#include <LangInfo/LangInfoModule.h>
#include <Session/CallFrame.h>
#include <Session/EngineSession.h>

#include <ZObj/Exceptions.h>

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace EngineTest;

namespace {

// The source unit of an internal error, "" when the work raised none.
template <class TWork> std::string internalErrorSource(TWork work)
{
	try {
		work();
	} catch (ZObj::CException* exception) {
		std::string source;
		if (exception->Kind() == ZObj::EK_Internal) {
			source = static_cast<ZObj::CInternalError*>(exception)->SourceFile();
		}
		exception->Delete();
		return source.empty() ? "?" : source;
	}
	return "";
}

template <class TWork> void inCall(TWork work)
{
	CTestSession session;
	ASSERT_EQ(0, RunInCallFrame(session.Get(), "LangInfoTest", work));
}

// Runs work inside a call with the language tables built.
template <class TWork> void withTables(TWork work)
{
	inCall([&] {
		InitializeLangInfo();
		work();
		DeinitializeLangInfo();
	});
}

// Python's codec tables of code pages, from one run of the interpreter: per codec, one entry per byte
// sequence, the character or -1 when the codec has none.
typedef std::map<std::string, long> CCodecTable;
std::map<std::string, CCodecTable> pythonTables(const std::vector<const char*>& codecs, bool pairs)
{
	std::string command = "/usr/bin/python3 -c \"\nimport sys\n";
	if (pairs) {
		command += "seqs=[bytes([l,t]) for l in range(0x81,0x100) for t in range(0x40,0xFD) if t!=0x7F]\n";
	} else {
		command += "seqs=[bytes([b]) for b in range(256)]\n";
	}
	command += "for c in sys.argv[1:]:\n for s in seqs:\n  try: print(c, s.hex(), '%x' % ord(s.decode(c)))\n"
			   "  except Exception: print(c, s.hex(), '-')\n\" -";
	for (const char* codec : codecs) {
		command += std::string(" ") + codec;
	}
	std::map<std::string, CCodecTable> tables;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr) {
		return tables;
	}
	char codec[32];
	char key[16];
	char value[16];
	while (std::fscanf(pipe, "%31s %15s %15s", codec, key, value) == 3) {
		tables[codec][key] = value[0] == '-' ? -1 : std::strtol(value, nullptr, 16);
	}
	pclose(pipe);
	return tables;
}

CCodecTable pythonTable(const char* codec, bool pairs)
{
	return pythonTables({codec}, pairs)[codec];
}

// The positions where the engine's code pages deliberately differ from the published ones.
std::map<int, long> deviations(ZObj::uint32 number)
{
	std::map<int, long> result;
	auto run = [&](std::vector<int> bytes, long first) {
		for (int b : bytes) {
			result[b] = first++;
		}
	};
	switch (number) {
	case 1250:
		run({0x81}, 0x81), run({0x83}, 0x83), run({0x88}, 0x88), run({0x90}, 0x90), run({0x98}, 0x98);
		break;
	case 1251:
		run({0x98}, 0x98);
		break;
	case 1252:
		run({0x81}, 0x81), run({0x8D}, 0x8D), run({0x8F}, 0x8F), run({0x90}, 0x90), run({0x9D}, 0x9D);
		break;
	case 28593:
		run({0xA5, 0xAE, 0xBE, 0xC3, 0xD0, 0xE3, 0xF0}, 0xF7F5);
		break;
	case 28597:
		run({0xA1}, 0x02BD), run({0xA2}, 0x02BC), run({0xA4, 0xA5, 0xAA, 0xAE, 0xD2, 0xFF}, 0xF7C2);
		break;
	case 28598: {
		std::vector<int> bytes = {0xA1};
		for (int b = 0xBF; b <= 0xDE; b++) {
			bytes.push_back(b);
		}
		for (int b = 0xFB; b <= 0xFF; b++) {
			bytes.push_back(b);
		}
		run(bytes, 0xF79C);
		run({0xAF}, 0x203E);
		break;
	}
	default:
		break;
	}
	return result;
}

} // namespace

TEST(CodePages, SingleByteCodePagesMatchPythonCodecs)
{
	const struct {
		ZObj::uint32 number;
		const char* codec;
	} pages[] = {{437, "cp437"},	   {1250, "cp1250"},	 {1251, "cp1251"},	   {1252, "cp1252"},
				 {1256, "cp1256"},	   {28591, "latin_1"},	 {28592, "iso8859_2"}, {28593, "iso8859_3"},
				 {28594, "iso8859_4"}, {28595, "iso8859_5"}, {28596, "iso8859_6"}, {28597, "iso8859_7"},
				 {28598, "iso8859_8"}, {28599, "iso8859_9"}};
	std::vector<const char*> codecs;
	for (const auto& page : pages) {
		codecs.push_back(page.codec);
	}
	const std::map<std::string, CCodecTable> tables = pythonTables(codecs, false);
	for (const auto& page : pages) {
		ASSERT_EQ(1u, tables.count(page.codec)) << page.codec;
		const CCodecTable& expected = tables.at(page.codec);
		ASSERT_EQ(256u, expected.size()) << page.codec;
		const std::map<int, long> own = deviations(page.number);
		long privateUse = 0xF7C8; // 28596: its unassigned positions in byte order
		for (int b = 0; b < 256; b++) {
			char key[4];
			std::snprintf(key, sizeof(key), "%02x", b);
			long want = expected.at(key);
			if (own.count(b) != 0) {
				want = own.at(b);
			} else if (want < 0 && page.number == 28596) {
				want = privateUse++;
			}
			ASSERT_GT(want, -1) << page.number << " byte " << b;
			const char byte = static_cast<char>(b);
			const ZObj::CUnicodeString decoded = CodePageToWide(&byte, 1, page.number);
			ASSERT_EQ(1, decoded.Length());
			ASSERT_EQ(want, static_cast<long>(decoded[0])) << page.number << " byte " << b;
			// Exact encoding is the inverse of decoding (U+0000 has no entry).
			const char* bytes = GetCharBytes(decoded[0], page.number);
			if (b == 0) {
				EXPECT_EQ(nullptr, bytes);
			} else {
				ASSERT_NE(nullptr, bytes);
				EXPECT_EQ(std::string(1, byte), std::string(bytes));
			}
		}
		if (page.number == 28596) {
			EXPECT_EQ(0xF7F5, privateUse) << "45 unassigned positions";
		}
	}
}

TEST(CodePages, ShiftJisMatchesPythonCodecOnTheJisRows)
{
	const std::map<std::string, long> expected = pythonTable("cp932", true);
	ASSERT_FALSE(expected.empty());
	int compared = 0;
	for (const auto& entry : expected) {
		const int lead = std::stoi(entry.first.substr(0, 2), nullptr, 16);
		const bool jisRow =
			(lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA);
		if (!jisRow || entry.second < 0) {
			continue;
		}
		const char bytes[2] = {static_cast<char>(lead),
							   static_cast<char>(std::stoi(entry.first.substr(2), nullptr, 16))};
		const ZObj::CUnicodeString decoded = CodePageToWide(bytes, 2, 932);
		ASSERT_EQ(1, decoded.Length());
		ASSERT_EQ(entry.second, static_cast<long>(decoded[0])) << entry.first;
		ZObj::CString encoded;
		EXPECT_TRUE(WideToCodePageString(decoded, encoded, 932));
		EXPECT_EQ(std::string(bytes, 2), std::string(encoded.Ptr(), 2)) << entry.first;
		compared++;
	}
	EXPECT_GT(compared, 6800);
	// Windows' preferences among duplicate encodings.
	const struct {
		wchar_t ch;
		const char* bytes;
	} preferred[] = {{0x2252, "\x81\xE0"}, {0x2160, "\x87\x54"}, {0x2170, "\xFA\x40"}, {0x3042, "\x82\xA0"}};
	for (const auto& p : preferred) {
		EXPECT_STREQ(p.bytes, GetCharBytes(p.ch, 932));
	}
}

// A single byte of code page 932 is a character, or nothing when it leads a pair or has no character:
// the same answer as Python's codec, which refuses both.
TEST(CodePages, ShiftJisSingleBytesMatchPythonCodec)
{
	const std::map<std::string, long> expected = pythonTable("cp932", false);
	ASSERT_EQ(256u, expected.size());
	for (int b = 0; b < 256; b++) {
		char key[4];
		std::snprintf(key, sizeof(key), "%02x", b);
		const long want = expected.at(key) < 0 ? 0 : expected.at(key);
		EXPECT_EQ(want, static_cast<long>(DecodeByte(static_cast<unsigned char>(b), 932))) << "byte " << b;
	}
}

TEST(CodePages, EdgeCases)
{
	EXPECT_EQ(ZObj::CUnicodeString(L"A\0B", 3), CodePageToWide("A\0B", 3, 1252));
	EXPECT_EQ(0xF7C2, CodePageToWide("\xA4", 1, 28597)[0]);
	EXPECT_EQ(0, CodePageToWide("\x82", 1, 932).Length());
	// Sequences the code page does not assign give the default character, never an error.
	EXPECT_EQ(ZObj::CUnicodeString(L"?@"), CodePageToWide("\xED\x40", 2, 932));
	EXPECT_EQ(ZObj::CUnicodeString(L"?"), CodePageToWide("\xFA\x4A", 2, 932));
	EXPECT_EQ(ZObj::CUnicodeString(L"?A"), CodePageToWide("\x85\x41", 2, 932));
	EXPECT_EQ(ZObj::CUnicodeString(L"?\x20"), CodePageToWide("\x81\x20", 2, 932));
	EXPECT_EQ(2, GetCharByteLength("\x82\xA0", 932));
	EXPECT_EQ(1, GetCharByteLength("AB", 932));
	EXPECT_EQ(1, GetCharByteLength("\x82", 932));
	EXPECT_EQ(0, GetCharByteLength("", 932));

	char byte = 0;
	const wchar_t hiragana = 0x3042;
	EXPECT_FALSE(WideToCodePage(&hiragana, &byte, 1, 932));
	EXPECT_EQ('?', byte);
	ZObj::CString text;
	EXPECT_FALSE(WideToCodePageString(ZObj::CUnicodeString(L"\x0100"), text, 1252));
	EXPECT_EQ(ZObj::CString("?"), text);
	EXPECT_EQ(ZObj::CString("A"), WideToCodePageBestFit(ZObj::CUnicodeString(L"\x0100"), 1252));
	const struct {
		wchar_t ch;
		ZObj::uint32 number;
		char byte;
	} bestFit[] = {{0x0100, 437, 'A'},	  {0x0100, 1251, 'A'},	{0x0100, 28592, 'A'}, {0x0100, 1256, '?'},
				   {0x2018, 28591, '\''}, {0x201C, 28591, '"'}, {0xFF01, 1252, '!'},  {0xFF21, 28595, 'A'},
				   {0x2026, 28595, '.'},  {0x2122, 28591, 'T'}, {0x00A9, 437, 'c'},	  {0x00A9, 28595, 'C'},
				   {0x4E00, 1252, '?'}};
	for (const auto& b : bestFit) {
		EXPECT_EQ(b.byte, GetCharBytesBestFit(b.ch, b.number)[0]) << std::hex << b.ch << " " << std::dec << b.number;
	}
	EXPECT_EQ(static_cast<char>(0xC0), GetCharBytesBestFit(0x0100, 28594)[0]);
	EXPECT_EQ(ZObj::CString("e"), ConvertCodePage(ZObj::CString("\xE9"), 1252, 1251));
	EXPECT_EQ(ZObj::CString("?"), ConvertCodePage(ZObj::CString("\xC0"), 1251, 1252));
	const ZObj::CString same("\xC0");
	EXPECT_EQ(same.Ptr(), ConvertCodePage(same, 1251, 1251).Ptr());

	EXPECT_EQ(1252u, GetCodePageByNameA("Latin"));
	EXPECT_EQ("CodePages", internalErrorSource([] { GetCodePageByNameA("latin"); }));
	EXPECT_FALSE(IsKnownCodePageName(L"latin"));
	EXPECT_FALSE(IsKnownCodePage(65001));
	EXPECT_EQ("Unicode", internalErrorSource([] { CodePageToWide("A", 1, 65001); }));
	ZObj::CString utf8;
	EXPECT_TRUE(EncodeString(ZObj::CUnicodeString(L"\x00E9"), utf8, 65001));
	EXPECT_EQ(ZObj::CString("\xC3\xA9"), utf8);
	EXPECT_TRUE(IsCodePageOfKind(932, 0));
	EXPECT_TRUE(IsCodePageOfKind(932, 1));
	EXPECT_FALSE(IsCodePageOfKind(437, 0));
	EXPECT_TRUE(IsCodePageOfKind(28595, 3));
	CCodePageList list;
	list.FillAll();
	EXPECT_EQ((std::vector<ZObj::uint32>{437, 28591, 28592, 28593, 28594, 28595, 28596, 28597, 932, 1250, 28598, 1251,
										 28599, 1252, 1256}),
			  static_cast<std::vector<ZObj::uint32>&>(list));
	// The foundation's strings reach these code pages by number.
	EXPECT_EQ(ZObj::CUnicodeString(L"\x0416"), ZObj::CUnicodeString("\xC6", 1, 1251));
}

TEST(UnicodeTables, CategoryCountsAndSets)
{
	CLanguagesTables tables;
	BuildLanguagesTables(tables);
	// Counts of the categories whose members this machine's Unicode data fixes for version 5.0.0; the
	// classes Ll, Lm, Mn, Mc, Po, Sm, Sk, So and Cf differ by a few characters from the published 5.0 counts.
	const struct {
		int set;
		int count;
	} counts[] = {{UCS_Lu, 836},  {UCS_Lt, 31},	  {UCS_Lo, 44680}, {UCS_Me, 10},		 {UCS_Nd, 230}, {UCS_Nl, 51},
				  {UCS_No, 252},  {UCS_Pc, 10},	  {UCS_Pd, 18},	   {UCS_Ps, 66},		 {UCS_Pe, 65},	{UCS_Pi, 11},
				  {UCS_Pf, 9},	  {UCS_Sc, 41},	  {UCS_Zs, 18},	   {UCS_Zl, 1},			 {UCS_Zp, 1},	{UCS_Cc, 65},
				  {UCS_Cs, 2048}, {UCS_Co, 6400}, {UCS_Cn, 5008},  {UCS_Assigned, 60528}};
	for (const auto& c : counts) {
		EXPECT_EQ(c.count, tables.Sets[c.set].Count()) << c.set;
	}
	int total = 0;
	for (int set = UCS_Lu; set <= UCS_Cn; set++) {
		total += tables.Sets[set].Count();
	}
	EXPECT_EQ(65536, total);
	EXPECT_TRUE(tables.Sets[UCS_Cn].Has(0x0370));
	EXPECT_TRUE(tables.Sets[UCS_Cn].Has(0x0514));
	EXPECT_FALSE(tables.Sets[UCS_Cn].Has(0x0510));
	EXPECT_FALSE(tables.Sets[UCS_Cn].Has(0x07C0));
	EXPECT_TRUE(tables.Sets[UCS_Zs].Has(0x180E));
	EXPECT_TRUE(tables.Sets[UCS_Ll].Has(0x00AA));
	EXPECT_TRUE(tables.Sets[UCS_Cc].Has(0x0000));
	EXPECT_TRUE(tables.Sets[UCS_LettersNoModifier].Has(0x0041));
	EXPECT_TRUE(tables.Sets[UCS_LettersNoModifier].Has(0x05D0));
	EXPECT_FALSE(tables.Sets[UCS_LettersNoModifier].Has(0x02B0));
	EXPECT_TRUE(tables.Sets[UCS_Graphic].Has(0xE000));
	EXPECT_FALSE(tables.Sets[UCS_Graphic].Has(0x0020));

	CLetterCaseSets cases;
	BuildLetterCaseSets(cases);
	EXPECT_EQ(688, cases.Sets[LCS_Uppercase].Count());
	EXPECT_EQ(806, cases.Sets[LCS_Lowercase].Count());
	EXPECT_EQ(31, cases.Sets[LCS_Titlecase].Count());
	EXPECT_EQ(13518, cases.Sets[LCS_Alphabetic].Count());
	EXPECT_TRUE(cases.Sets[LCS_Empty].IsEmpty());
	const ZObj::CUnicodeSet& alphabetic = cases.Sets[LCS_Alphabetic];
	EXPECT_TRUE(alphabetic.Has(0x4E00) && alphabetic.Has(0xAC00) && alphabetic.Has(0x0E47) && alphabetic.Has(0x2160));
	EXPECT_FALSE(alphabetic.Has(0xAC01) || alphabetic.Has(0x4E02) || alphabetic.Has(0x094D));
}

TEST(UnicodeTables, LetterCaseAndBlocksInASession)
{
	withTables([] {
		const struct {
			wchar_t ch;
			int letterCase;
		} cases[] = {{0x41, 2}, {0x61, 1}, {0x01C5, 3}, {0x31, 0}, {0x0220, 0}, {0xE013, 1}};
		for (const auto& c : cases) {
			EXPECT_EQ(c.letterCase, GetLetterCase(c.ch)) << std::hex << c.ch;
		}
		EXPECT_EQ(GetCategorySet(2)->Count(), 688);
		EXPECT_EQ("Unicode", internalErrorSource([] { GetCategorySet(4); }));
	});
	const int id = GetUnicodeScriptByNameA("HalfwidthAndFullwidthForms");
	ZObj::uint32 first = 0;
	ZObj::uint32 last = 0;
	GetUnicodeScriptRange(id, first, last);
	EXPECT_EQ(0xFF00u, first);
	EXPECT_EQ(0xFFEFu, last);
	EXPECT_EQ(71, GetUnicodeScriptByName(L"CJKUnifiedIdeographs"));
	EXPECT_EQ("UnicodeScripts", internalErrorSource([&] { GetUnicodeScriptRange(75, first, last); }));
	EXPECT_EQ("UnicodeScripts", internalErrorSource([] { GetUnicodeScriptByNameA("Specials"); }));
	EXPECT_FALSE(IsKnownUnicodeScript(86));
	EXPECT_FALSE(IsKnownUnicodeScript(-1));
	EXPECT_EQ(88, GetUnicodeScriptCount());
}

TEST(Languages, TableLookups)
{
	inCall([] {
		EXPECT_EQ(1033, GetLanguageIdByName("English"));
		EXPECT_EQ(1033, GetLanguageIdByName("EnglishUnitedStates"));
		EXPECT_STREQ("EnglishUnitedStates", GetLanguageNameA(1033));
		EXPECT_EQ(1033, GetBaseLanguage(33801));
		EXPECT_EQ(1043, GetBaseLanguage(2067));
		EXPECT_EQ(1544, GetBaseLanguage(1544));
		EXPECT_FALSE(IsCustomLanguage(1033));
		EXPECT_TRUE(IsCustomLanguage(1544));
		EXPECT_TRUE(IsCustomLanguage(36871));
		EXPECT_EQ("Languages", internalErrorSource([] { IsCustomLanguage(1088); }));
		for (int id : {1025, 14337, 1037, 1085}) {
			EXPECT_TRUE(IsRightToLeftLanguage(id)) << id;
		}
		EXPECT_FALSE(IsRightToLeftLanguage(1065));
		EXPECT_FALSE(IsRightToLeftLanguage(1056));
		EXPECT_EQ(66569, FindLanguageId(65536 + 1033));
		EXPECT_EQ(0, FindLanguageId(1088));
		EXPECT_EQ("Languages", internalErrorSource([] { FindLanguageId(-1); }));
		EXPECT_FALSE(IsKnownLanguageName(L"\x0420\x0443\x0441"));
		EXPECT_EQ("Languages", internalErrorSource([] { IsKnownLanguageName(L"\x4E2D\x6587"); }));
		EXPECT_EQ(1067, GetLanguageIdByWideName(L"Armenian"));
		EXPECT_EQ(ZObj::CUnicodeString(L"Greek"), GetLanguageNameW(1032));
		CLanguageIdList ids;
		ids.FillAll();
		ASSERT_EQ(302u, ids.size());
		EXPECT_EQ((std::vector<ZObj::uint16>{1544, 1545, 32811, 1546}),
				  std::vector<ZObj::uint16>(ids.begin(), ids.begin() + 4));
		// Before the tables are built: the module error for listed ids, the table error for unlisted ones.
		EXPECT_EQ("LangInfoLite.PtrOwner", internalErrorSource([] { GetLanguageAlphabet(1049); }));
		EXPECT_EQ("Languages", internalErrorSource([] { GetLanguageAlphabet(1088); }));
		EXPECT_FALSE(IsLangInfoReady());
	});
}

TEST(Languages, CharacterSets)
{
	withTables([] {
		const ZObj::CUnicodeSet* digits = GetLanguageDigits(1028);
		EXPECT_TRUE(digits->Has(0xFF10) && digits->Has(0xFF19));
		EXPECT_EQ(266, digits->Count());
		EXPECT_TRUE(GetLanguageAlphabet(1066)->Has(0x1EF8) && GetLanguageAlphabet(1066)->Has(0x1EF9));
		EXPECT_EQ(180, GetLanguageAlphabet(1066)->Count());
		const ZObj::CUnicodeSet* hangul = GetLanguageAlphabet(1624);
		EXPECT_EQ(12354, hangul->Count());
		EXPECT_TRUE(hangul->Has(0xD7A3) && hangul->Has(0x11F9) && !hangul->Has(0x4E00));
		EXPECT_EQ(33346, GetLanguageAlphabet(1042)->Count());
		EXPECT_EQ(28892, GetLanguageAlphabet(1041)->Count());
		EXPECT_EQ(21771, GetLanguageAlphabet(2052)->Count());
		for (wchar_t ch : {0x301D, 0x301E, 0x301F}) {
			EXPECT_TRUE(GetLanguageLeadingPunctuation(1041)->Has(ch));
			EXPECT_TRUE(GetLanguageTrailingPunctuation(1041)->Has(ch));
		}
		EXPECT_EQ(ZObj::CUnicodeSet(L"0123456789"), *GetLanguageAlphabet(1612));
		EXPECT_EQ(ZObj::CUnicodeSet(L"%$\x00A3\x00A2\x00A5\x00B0"), *GetLanguageTrailingPunctuation(1612));
		EXPECT_TRUE(GetLanguageAlphabet(1065)->IsEmpty());
		EXPECT_FALSE(GetLanguageDigits(1065)->IsEmpty());
		EXPECT_EQ(62, GetLanguageAlphabet(1031)->Count());
		EXPECT_EQ(73, GetLanguageAlphabet(1032)->Count());
		EXPECT_EQ(69, GetLanguageAlphabet(1049)->Count());
		EXPECT_EQ(79, GetLanguageAlphabet(1067)->Count());
		EXPECT_EQ(3, GetLanguageInWordMarks(1067)->Count());

		CLanguageCharSetCache& cache = *CurrentSession().LangInfoModule.Get().CharSetCache();
		const ZObj::CUnicodeSet* all = GetLanguageCharSet(cache, 222);
		EXPECT_EQ(316, all->Count());
		for (int index = 208; index <= 212; index++) {
			EXPECT_NE(nullptr, cache.Slots[index]);
		}
		EXPECT_EQ(all, GetLanguageCharSet(cache, 222));
		EXPECT_EQ("Languages", internalErrorSource([&] { GetLanguageCharSet(cache, 224); }));
		EXPECT_EQ("LanguagesTables", internalErrorSource([] { MakeRangeSet(L'b', L'a'); }));
		EXPECT_EQ(1, MakeRangeSet(L'a', L'a').Count());

		// Two threads asking for one set at once get the same object, built once.
		const ZObj::CUnicodeSet* seen[2] = {};
		std::thread first([&] { seen[0] = GetLanguageCharSet(cache, 111); });
		std::thread second([&] { seen[1] = GetLanguageCharSet(cache, 111); });
		first.join();
		second.join();
		EXPECT_EQ(seen[0], seen[1]);
		EXPECT_EQ(GetLanguageAlphabet(1049), seen[0]);
	});
}
