// The internal syntax, the term printer and the shared static data.

#include "RegExpTestSupport.h"

#include "ZREmbed/RegExp/InternalFormat.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

using namespace RegExpTest;
using ZObj::CPtr;
using ZObj::CUnicodeSet;
using ZObj::CUnicodeString;

namespace {

const char* const SyntaxError = "ERR_REGEXP_INTERNAL_SYNTAX_ERROR";
const char* const TooComplex = "ERR_REGEXP_EXPRESSION_TOO_COMPLEX";

struct CParseCase {
	const wchar_t* Pattern;
	const wchar_t* Expected; // one-line print, or the raised identifier
};

std::wstring wide(const char* text)
{
	return std::wstring(text, text + std::strlen(text));
}

} // namespace

TEST(RegExpInternalSyntax, ParsesAndPrintsForms)
{
	const CParseCase cases[] = {
		{L"(cat)", L"(cat)"},
		{L"(alt)", L"(alt)"},
		{L"  ( cat\n\t(set inc a)  (loop 0 inf (set inc b)))  ", L"(cat (set inc a) (loop 0 inf (set inc b)))"},
		{L"(set inc abc)", L"(set inc abc)"},
		{L"(set inc cba)", L"(set inc abc)"},
		{L"(set inc)", L"(set inc)"},
		{L"(set exc)", L"(set exc)"},
		{L"(set inc std)", L"(set inc dst)"},
		{L"(set inc std Unicode.Lu)", L"(set inc std Unicode.Lu)"},
		{L"(set exc std Misc.EuropeanDigits)", L"(set exc std Misc.EuropeanDigits)"},
		{L"(set inc 0123456789)", L"(set inc std Misc.EuropeanDigits)"},
		{L"(set inc \"( )\")", L"(set inc \" ()\")"},
		{L"(set inc \"a\"\"b\")", L"(set inc \"\"\"ab\")"},
		{L"(\"set\" \"inc\" x)", L"(set inc x)"},
		{L"(loop 2 2 (set inc a))", L"(loop 2 2 (set inc a))"},
		{L"(exp sub (set inc 2))", L"(exp sub (set inc 2))"},
		{L"(exp super (cat))", L"(exp super (cat))"},
		{L"(alt (cat) (set inc a))", L"(alt (cat) (set inc a))"},
		{L"", nullptr},
		{L"   ", nullptr},
		{L"abc", nullptr},
		{L"(cat) x", nullptr},
		{L"(cat))", nullptr},
		{L"(cat", nullptr},
		{L"(set inc std Unicode.X)", nullptr},
		{L"(set any a)", nullptr},
		{L"(set inc \"abc)", nullptr},
		{L"(loop 3 2 (set inc a))", nullptr},
		{L"(loop -1 2 (set inc a))", nullptr},
		{L"(loop x 2 (set inc a))", nullptr},
		{L"(loop 1 y (set inc a))", nullptr},
		{L"(loop 1 2)", nullptr},
		{L"(exp bold (set inc a))", nullptr},
		{L"(exp sub)", nullptr},
		{L"(dic name)", nullptr},
		{L"(word)", nullptr},
		{L"()", nullptr},
	};
	for (const CParseCase& c : cases) {
		const std::wstring expected = c.Expected != nullptr ? c.Expected : wide(SyntaxError);
		EXPECT_EQ(Tree(RST_Internal, c.Pattern), expected)
			<< "pattern: " << std::string(c.Pattern, c.Pattern + wcslen(c.Pattern));
	}
}

TEST(RegExpInternalSyntax, PrintsWithLineBreaksAndTabs)
{
	CRegExpCompiler compiler;
	CUnicodeSet alphabets[RegExpCharacterKindCount];
	const CUnicodeString printed = compiler.ConvertToInternalSyntax(L"(cat (set inc a) (loop 0 inf (set inc b)))",
																	RST_Internal, 0, alphabets, false);
	EXPECT_EQ(Wide(printed), L"(cat\r\n\t(set inc a)\r\n\t(loop 0 inf\r\n\t\t(set inc b)))");
}

TEST(RegExpInternalSyntax, PrintsControlCharactersAsThemselves)
{
	CRegExpCompiler compiler;
	CUnicodeSet set;
	set.Add(L'\t');
	set.Add(L'a');
	set.Add(static_cast<wchar_t>(0xFFFF));
	CCharacterSetRegExpTerm term(set, false);
	// The tab is a delimiter, so the word is quoted.
	EXPECT_EQ(Wide(term.ToString()), L"(set inc \"\ta\xFFFF\")");
	CUnicodeSet withSpace(L"ab ");
	EXPECT_EQ(Wide(CCharacterSetRegExpTerm(withSpace, true).ToString()), L"(set exc \" ab\")");
	CUnicodeSet withNull;
	withNull.Add(static_cast<wchar_t>(0));
	EXPECT_EQ(Outcome([&] { CCharacterSetRegExpTerm(withNull, false).ToString(); }), "internal");
}

TEST(RegExpInternalSyntax, NestingLimit)
{
	auto nested = [](int count) {
		std::wstring text;
		for (int i = 0; i < count; i++) {
			text += L"(cat ";
		}
		return text + std::wstring(count, L')');
	};
	CRegExpCompiler compiler;
	EXPECT_EQ(Outcome([&] { delete compiler.ParseExpression(nested(1024).c_str(), RST_Internal, 0); }), "");
	EXPECT_EQ(Outcome([&] { delete compiler.ParseExpression(nested(1025).c_str(), RST_Internal, 0); }), TooComplex);
}

TEST(RegExpInternalSyntax, StaticDataSets)
{
	CRegExpCompiler compiler;
	using namespace InternalFormat;
	EXPECT_EQ(GetWhitespaceSet(), CUnicodeSet(L" \t\r\n\x0B\x0C"));
	EXPECT_EQ(GetDelimiterSet(), CUnicodeSet(L" \t\r\n\x0B\x0C()\""));
	EXPECT_TRUE(GetLetterSet().Has(L'a') && GetLetterSet().Has(0x4E00) && !GetLetterSet().Has(0x02B0));
	EXPECT_TRUE(GetUppercaseLetterSet().Has(L'Q') && !GetUppercaseLetterSet().Has(L'q'));
	EXPECT_TRUE(GetLowercaseLetterSet().Has(L'q') && !GetLowercaseLetterSet().Has(L'Q'));
	EXPECT_TRUE(GetWordCharacterSet().Has(L'_') && GetWordCharacterSet().Has(0x200C) &&
				GetWordCharacterSet().Has(0x0663) && !GetWordCharacterSet().Has(L'-'));
	EXPECT_TRUE(GetDecimalDigitSet().Has(0x0966) && !GetDecimalDigitSet().Has(0x00B2));
	EXPECT_TRUE(GetSpaceSet().Has(0x3000) && GetSpaceSet().Has(0x2028) && GetSpaceSet().Has(L'\t') &&
				!GetSpaceSet().Has(0x0B) && !GetSpaceSet().Has(0x85));
	EXPECT_EQ(GetVerticalSpaceSet(), CUnicodeSet(L"\n\x0B\x0C\r\x85\x2028\x2029"));
	EXPECT_TRUE(GetHorizontalSpaceSet().Has(L'\t') && GetHorizontalSpaceSet().Has(0x00A0) &&
				!GetHorizontalSpaceSet().Has(L'\n'));
	const CUnicodeSet* any = GetAnyCharacterSet();
	for (int kind = 0; kind < RegExpCharacterKindCount; kind++) {
		EXPECT_EQ(any[kind].Count(), 65536);
	}
	EXPECT_EQ(Wide(FindNamedSetName(CUnicodeSet(L"0123456789"))), L"Misc.EuropeanDigits");
	EXPECT_EQ(Wide(FindNamedSetName(CUnicodeSet(L"012"))), L"");
	EXPECT_EQ(Wide(FindNamedSetName(GetLetterSet())), L"Unicode.L");
	EXPECT_EQ(FindNamedSet(L"Unicode.lu"), nullptr);
	EXPECT_EQ(*FindNamedSet(L"Misc.EuropeanDigitsAndLetters"), GetLetterSet() | CUnicodeSet(L"0123456789"));
	EXPECT_EQ(Wide(QuoteInternalWord(L"abc")), L"abc");
	EXPECT_EQ(Wide(QuoteInternalWord(L"a(b")), L"\"a(b\"");
	EXPECT_EQ(Wide(QuoteInternalWord(L"a \"b")), L"\"a \"\"b\"");
}

TEST(RegExpInternalSyntax, StaticDataLivesWhileReferenced)
{
	ASSERT_EQ(InternalFormat::PeekRegExpStaticData(), nullptr);
	{
		CRegExpCompiler first;
		InternalFormat::CRegExpStaticData* data = InternalFormat::PeekRegExpStaticData();
		ASSERT_NE(data, nullptr);
		CRegExpCompiler second;
		EXPECT_EQ(InternalFormat::PeekRegExpStaticData(), data);
		EXPECT_EQ(data->RefCount(), 2);
	}
	EXPECT_EQ(InternalFormat::PeekRegExpStaticData(), nullptr);
}

TEST(RegExpInternalSyntax, PrintedTreesReadBack)
{
	// Trees printed from the dialects read back into trees that print the same, as long as no set holds a
	// control character (those print as "\x" escapes that the internal syntax reads literally).
	const struct {
		int Syntax;
		const wchar_t* Pattern;
	} cases[] = {
		{RST_Kitora, L"a(b|cd)*e?[^x-z]{2,}"}, {RST_Kitora, L"[( )\"]+|\\d"},	{RST_ZeltReader, L"@^(a|b)+@_[0-9]*."},
		{RST_Tablix, L"A{1-2}\"-\"N{3}|X{-}"}, {RST_Kitora, L"[\\t]\\s\\v\\R"},
	};
	CRegExpCompiler compiler;
	CUnicodeSet alphabets[RegExpCharacterKindCount];
	for (const auto& c : cases) {
		const CUnicodeString printed = compiler.ConvertToInternalSyntax(c.Pattern, c.Syntax, 0, alphabets, false);
		const CUnicodeString again = compiler.ConvertToInternalSyntax(printed, RST_Internal, 0, alphabets, false);
		EXPECT_EQ(Wide(again), Wide(printed));
	}
}

// Every set the printer writes reads back as the same set: each code on its own, neighbours that an escape
// of varying length would have merged ({U+0001, "0"} is not U+0010), and whole blocks of the alphabet.
TEST(RegExpInternalSyntax, PrintedSetsReadBackUnchanged)
{
	CRegExpCompiler compiler;
	// The printed word lists every member, so equal prints mean equal sets.
	auto readBack = [&](const CUnicodeSet& set, bool excluded) {
		const CUnicodeString printed = CCharacterSetRegExpTerm(set, excluded).ToString();
		std::unique_ptr<CRegExpTerm> root(compiler.ParseExpression(printed, RST_Internal, 0));
		return dynamic_cast<const CCharacterSetRegExpTerm*>(root.get()) != nullptr && root->ToString() == printed;
	};
	for (int c = 1; c <= 0xFFFF; c += c < 0x100 ? 1 : 97) {
		CUnicodeSet single;
		single.Add(static_cast<wchar_t>(c));
		EXPECT_TRUE(readBack(single, c % 2 == 0)) << c;
	}
	for (const wchar_t* pair : {L"\x01"
								L"0",
								L"\x1f"
								L"f",
								L"\tA", L"\\x", L"\"\"", L"()"}) {
		EXPECT_TRUE(readBack(CUnicodeSet(pair), false)) << Wide(CUnicodeString(pair));
	}
	for (int start = 0; start < 0x10000; start += 0x1000) {
		CUnicodeSet block;
		for (int c = start == 0 ? 1 : start; c < start + 0x1000; c++) {
			block.Add(static_cast<wchar_t>(c));
		}
		EXPECT_TRUE(readBack(block, false)) << start;
	}
}

TEST(RegExpInternalSyntax, CharactersAboveTheBasicPlaneMatchNothing)
{
	// Sets hold U+0000..U+FFFF only: a larger character in a pattern is kept out of every set.
	CRegExpCompiler compiler;
	const std::wstring emoji(1, static_cast<wchar_t>(0x1F600));
	for (int syntax : {RST_Internal, RST_ZeltReader, RST_Kitora}) {
		const std::wstring pattern = syntax == RST_Internal ? L"(set inc " + emoji + L")" : emoji;
		CPtr<IRegExpChecker> checker = compiler.CreateChecker(CUnicodeString(pattern.c_str()), syntax);
		const int codes[] = {0x1F600};
		EXPECT_EQ(checker->Check(codes, 1), 0) << syntax;
	}
	EXPECT_EQ(Tree(RST_Kitora, L"[a-\\x10FFFF]"), L"ERR_REGEXP_INVALID_CHARACTER_CODE");
	// A range that reaches past U+FFFF keeps its part inside the plane.
	CPtr<IRegExpChecker> range =
		compiler.CreateChecker(CUnicodeString((L"[\xFFF0-" + emoji + L"]").c_str()), RST_ZeltReader);
	const int inside[] = {0xFFF5};
	const int outside[] = {0x1F000};
	EXPECT_EQ(range->Check(inside, 1), -1);
	EXPECT_EQ(range->Check(outside, 1), 0);
}

// The printer cannot write U+0000, so no set may hold it: a pattern naming it is refused when read, not
// failed when printed (a fuzzed pattern reached the printer's internal error).
TEST(RegExpInternalSyntax, SetWordsHoldingNulAreRefused)
{
	CRegExpCompiler compiler;
	CUnicodeSet alphabets[RegExpCharacterKindCount];
	const wchar_t quoted[] = L"(cat (set inc abc) (loop 0 inf (set exc \"(\0)\")))";
	const wchar_t bare[] = L"(set inc a\0b)";
	for (const CUnicodeString& pattern : {CUnicodeString(quoted, static_cast<int>(std::size(quoted)) - 1),
										  CUnicodeString(bare, static_cast<int>(std::size(bare)) - 1)}) {
		EXPECT_EQ(Outcome([&] { compiler.ConvertToInternalSyntax(pattern, RST_Internal, 0, alphabets, true); }),
				  SyntaxError);
	}
}
