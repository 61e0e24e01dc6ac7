// The three dialects: each pattern of a table parses into the tree printed on one line, or is refused
// with the identifier named, at the position given.

#include "RegExpTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace RegExpTest;

namespace {

struct CDialectCase {
	const wchar_t* Pattern;
	const wchar_t* Expected; // one-line tree, or the raised identifier
	int ErrorPosition;		 // -1: not checked
};

void runTable(int syntax, const CDialectCase* cases, std::size_t count)
{
	for (std::size_t i = 0; i < count; i++) {
		const CDialectCase& c = cases[i];
		const std::string pattern(c.Pattern, c.Pattern + wcslen(c.Pattern));
		EXPECT_EQ(Tree(syntax, c.Pattern), c.Expected) << "syntax " << syntax << ", pattern: " << pattern;
		if (c.ErrorPosition >= 0) {
			EXPECT_EQ(ErrorPosition(syntax, c.Pattern), c.ErrorPosition)
				<< "syntax " << syntax << ", pattern: " << pattern;
		}
	}
}

std::wstring nestedGroups(int count, const std::wstring& inner)
{
	return std::wstring(count, L'(') + inner + std::wstring(count, L')');
}

const wchar_t* const Digits = L"(set inc std Misc.EuropeanDigits)";

} // namespace

TEST(RegExpZeltReaderSyntax, Table)
{
	const CDialectCase cases[] = {
		{L"", L"(cat)", -1},
		{L"   ", L"(cat)", -1},
		{L"abc", L"(cat (set inc a) (set inc b) (set inc c))", -1},
		{L"a b c", L"(cat (set inc a) (set inc b) (set inc c))", -1},
		{L"a\\sb", L"(cat (set inc a) (set inc \" \") (set inc b))", -1},
		{L"a|", L"(alt (set inc a) (cat))", -1},
		{L"|a", L"(alt (cat) (set inc a))", -1},
		{L"(a)", L"(set inc a)", -1},
		{L"((a))", L"(set inc a)", -1},
		{L"()", L"(cat)", -1},
		{L"a+*", L"(loop 0 inf (loop 1 inf (set inc a)))", -1},
		{L"ab*", L"(cat (set inc a) (loop 0 inf (set inc b)))", -1},
		{L"?{}^_$12",
		 L"(cat (set inc ?) (set inc {) (set inc }) (set inc ^) (set inc _) (set inc $) (set inc 1) (set inc 2))", -1},
		{L".", L"(set exc)", -1},
		{L"*a", L"ERR_REGEXP_LOOP_QUALIFIER_NEEDS_ARGUMENT", 0},
		{L"a|*b", L"ERR_REGEXP_LOOP_QUALIFIER_NEEDS_ARGUMENT", 2},
		{L"(*)", L"ERR_REGEXP_LOOP_QUALIFIER_NEEDS_ARGUMENT", 1},
		{L"]", L"ERR_REGEXP_RIGHT_SQUARE_BRACKET_WITHOUT_LEFT", 0},
		{L"[]", L"(set inc)", -1},
		{L"[^]", L"(set exc)", -1},
		{L"[a-c]", L"(set inc abc)", -1},
		{L"[ a - c ]", L"(set inc abc)", -1},
		{L"[(*+.@|)]", L"(set inc \"()*+.@|\")", -1},
		{L"[\\-\\]\\[]", L"(set inc -[])", -1},
		{L"[c-a]", L"ERR_REGEXP_LEFT_BOUNDARY_OF_RANGE_GREATER_THEN_RIGHT", 3},
		{L"[a-]", L"ERR_REGEXP_RIGHT_BOUNDARY_OF_RANGE_NOT_FOUND", 3},
		{L"[a--]", L"ERR_REGEXP_RIGHT_BOUNDARY_OF_RANGE_NOT_FOUND", 3},
		{L"[-a]", L"ERR_REGEXP_LEFT_BOUNDARY_OF_RANGE_NOT_FOUND", 1},
		{L"x[a", L"ERR_REGEXP_LEFT_SQUARE_BRACKET_WITHOUT_RIGHT", 1},
		{L"x[a[b]", L"ERR_REGEXP_LEFT_SQUARE_BRACKET_WITHOUT_RIGHT", 1},
		{L"\\u41x", L"(cat (set inc A) (set inc x))", -1},
		{L"\\u0041", L"(set inc A)", -1},
		{L"\\u00412", L"(cat (set inc A) (set inc 2))", -1},
		{L"\\ug", L"ERR_REGEXP_INVALID_CHARACTER_CODE", 2},
		{L"\\u0000", L"ERR_REGEXP_INVALID_CHARACTER_CODE", 2},
		{L"\\.\\*\\(\\@\\\\", L"(cat (set inc .) (set inc *) (set inc \"(\") (set inc @) (set inc \\))", -1},
		{L"\\n", L"(set inc n)", -1},
		{L"a\\", L"ERR_REGEXP_ESCAPE_MUST_BE_FOLLOWED_BY_CHARACTER", 1},
		{L"\\ a", L"ERR_REGEXP_ESCAPE_MUST_BE_FOLLOWED_BY_CHARACTER", 0},
		{L"@^2", L"(exp super (set inc 2))", -1},
		{L"@_(ab)", L"(exp sub (cat (set inc a) (set inc b)))", -1},
		{L"@^@_x", L"(exp super (exp sub (set inc x)))", -1},
		{L"@^2+", L"(loop 1 inf (exp super (set inc 2)))", -1},
		{L"@(name)", L"ERR_REGEXP_DICTIONARY_REFERENCES_NOT_ALLOWED", 1},
		{L"@x", L"ERR_REGEXP_INVALID_SUBEXPRESSION", 1},
		{L"a@", L"ERR_REGEXP_INVALID_SUBEXPRESSION", 2},
		{L"@^", L"ERR_REGEXP_INVALID_SUBEXPRESSION", 2},
		{L"a)b", L"ERR_REGEXP_RIGHT_ROUND_BRACKET_WITHOUT_LEFT", 1},
		{L"x (ab", L"ERR_REGEXP_LEFT_ROUND_BRACKET_WITHOUT_RIGHT", 2},
	};
	runTable(RST_ZeltReader, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(RegExpTablixSyntax, Table)
{
	const CDialectCase cases[] = {
		{L"", L"(cat)", -1},
		{L"N{3}", L"(loop 3 3 (set inc std Misc.EuropeanDigits))", -1},
		{L"A{1-2}a{0-}", L"(cat (loop 1 2 (set inc std Unicode.Lu)) (loop 0 inf (set inc std Unicode.Ll)))", -1},
		{L"X{-4}", L"(loop 0 4 (set inc std Misc.EuropeanDigitsAndLetters))", -1},
		{L"*{-}", L"(loop 0 inf (set exc))", -1},
		{L"N {2}", L"(loop 2 2 (set inc std Misc.EuropeanDigits))", -1},
		{L"N{ 1 - 3 }", L"(loop 1 3 (set inc std Misc.EuropeanDigits))", -1},
		{L"C", L"(set inc std Unicode.L)", -1},
		{L"N{}", L"ERR_REGEXP_DIGIT_OR_MINUS_SIGN_EXPECTED", 2},
		{L"N{x}", L"ERR_REGEXP_DIGIT_OR_MINUS_SIGN_EXPECTED", 2},
		{L"N{3-2}", L"ERR_REGEXP_INVALID_REPETITION_INTERVAL", 5},
		{L"N{2", L"ERR_REGEXP_RIGHT_BRACE_EXPECTED", 3},
		{L"{2}", L"ERR_REGEXP_REPETITION_EXPRESSION_NEEDS_ARGUMENT", 0},
		{L"N{1 2}", L"ERR_REGEXP_RIGHT_BRACE_EXPECTED", 4},
		{L"N{99999999999}", L"ERR_REGEXP_REPETITION_EXPRESSION_INVALID_NUMBER", 2},
		{L"N{2}{3}", L"(loop 3 3 (loop 2 2 (set inc std Misc.EuropeanDigits)))", -1},
		{L"\"ab\"", L"(cat (set inc a) (set inc b))", -1},
		{L"\"a\"", L"(cat (set inc a))", -1},
		{L"\"\"", L"(cat)", -1},
		{L"\" x \"", L"(cat (set inc \" \") (set inc x) (set inc \" \"))", -1},
		{L"\"\\\"\\\\\\s\"", L"(cat (set inc \"\"\"\") (set inc \\) (set inc \" \"))", -1},
		{L"N\"ab", L"ERR_REGEXP_LEFT_QUOTATION_WITHOUT_RIGHT", 2},
		{L"\"a\\", L"ERR_REGEXP_ESCAPE_MUST_BE_FOLLOWED_BY_CHARACTER", 2},
		{L"\"\\u0\"", L"ERR_REGEXP_INVALID_CHARACTER_CODE", 3},
		{L"ab", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 1},
		{L"12", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 0},
		{L"N.", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 1},
		{L"+", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 0},
		{L"\\", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 0},
		{L"}", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 0},
		{L"c", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 0},
		{L"n", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 0},
		{L"x", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 0},
		{L"]", L"ERR_REGEXP_RIGHT_SQUARE_BRACKET_WITHOUT_LEFT", 0},
		{L"[0-9A-F]{4}", L"(loop 4 4 (set inc 0123456789ABCDEF))", -1},
		{L"[^\"]", L"(set exc \"\"\"\")", -1},
		{L"[a-]", L"ERR_REGEXP_RIGHT_BOUNDARY_OF_RANGE_NOT_FOUND", 3},
		{L"@^N", L"(exp super (set inc std Misc.EuropeanDigits))", -1},
		{L"@\"dic\"", L"ERR_REGEXP_DICTIONARY_REFERENCES_NOT_ALLOWED", 1},
		{L"@(N)", L"ERR_REGEXP_INVALID_SUBEXPRESSION", 1},
		{L"A|a|N", L"(alt (set inc std Unicode.Lu) (set inc std Unicode.Ll) (set inc std Misc.EuropeanDigits))", -1},
		{L"(A|a){2}", L"(loop 2 2 (alt (set inc std Unicode.Lu) (set inc std Unicode.Ll)))", -1},
		{L"(N", L"ERR_REGEXP_LEFT_ROUND_BRACKET_WITHOUT_RIGHT", 0},
		{L"N)", L"ERR_REGEXP_RIGHT_ROUND_BRACKET_WITHOUT_LEFT", 1},
	};
	runTable(RST_Tablix, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(RegExpKitoraSyntax, Table)
{
	const CDialectCase cases[] = {
		{L"", L"(cat)", -1},
		{L"a", L"(cat (set inc a))", -1},
		{L"a b", L"(cat (set inc a) (set inc b))", -1},
		{L"ab*", L"(cat (set inc a) (loop 0 inf (set inc b)))", -1},
		{L"ab*c", L"(cat (cat (set inc a) (loop 0 inf (set inc b))) (cat (set inc c)))", -1},
		{L"(ab)*", L"(loop 0 inf (cat (set inc a) (set inc b)))", -1},
		{L"a{2,3}", L"(cat (loop 2 3 (set inc a)))", -1},
		{L"a{,3}", L"(cat (loop 0 3 (set inc a)))", -1},
		{L"a{2,}", L"(cat (loop 2 inf (set inc a)))", -1},
		{L"a{,}", L"(cat (loop 0 inf (set inc a)))", -1},
		{L"a{ 2 , 3 }", L"(cat (loop 2 3 (set inc a)))", -1},
		{L"a?", L"(cat (loop 0 1 (set inc a)))", -1},
		{L"a{3,2}", L"ERR_REGEXP_INVALID_REPETITION_INTERVAL", 5},
		{L"a{}", L"ERR_REGEXP_DIGIT_OR_MINUS_SIGN_EXPECTED", 2},
		{L"a{2", L"ERR_REGEXP_RIGHT_BRACE_EXPECTED", 3},
		{L"a{2;3}", L"ERR_REGEXP_RIGHT_BRACE_EXPECTED", 3},
		{L"a{99999999999}", L"ERR_REGEXP_REPETITION_EXPRESSION_INVALID_NUMBER", 2},
		{L"a**", L"ERR_REGEXP_INVALID_REPETITION_INTERVAL", 2},
		{L"a+?", L"ERR_REGEXP_INVALID_REPETITION_INTERVAL", 2},
		{L"a*+", L"ERR_REGEXP_INVALID_REPETITION_INTERVAL", 2},
		{L"a{2}{3}", L"ERR_REGEXP_INVALID_REPETITION_INTERVAL", 4},
		{L"(a)*?", L"ERR_REGEXP_INVALID_REPETITION_INTERVAL", 4},
		{L"{2}", L"ERR_REGEXP_REPETITION_EXPRESSION_NEEDS_ARGUMENT", 0},
		{L"(?:a)", L"ERR_REGEXP_INVALID_SUBEXPRESSION", 0},
		{L"x(a", L"ERR_REGEXP_LEFT_ROUND_BRACKET_WITHOUT_RIGHT", 1},
		{L"a)", L"ERR_REGEXP_RIGHT_ROUND_BRACKET_WITHOUT_LEFT", 1},
		{L"(*a)", L"ERR_REGEXP_LEFT_ROUND_BRACKET_WITHOUT_RIGHT", 0},
		{L"]", L"(cat (set inc ]))", -1},
		{L"-", L"(cat (set inc -))", -1},
		{L"/@#", L"(cat (set inc /) (set inc @) (set inc #))", -1},
		{L"}", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 0},
		{L"\\b", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 1},
		{L"\\1", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 1},
		{L"\\]", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 1},
		{L"a\\", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 2},
		{L"\\0101", L"(cat (set inc A))", -1},
		{L"\\0", L"ERR_REGEXP_INVALID_CHARACTER_CODE", 2},
		{L"\\08", L"ERR_REGEXP_INVALID_CHARACTER_CODE", 2},
		{L"\\x41", L"(cat (set inc A))", -1},
		{L"\\u0000", L"ERR_REGEXP_INVALID_CHARACTER_CODE", 2},
		{L"\\x10000", L"ERR_REGEXP_INVALID_CHARACTER_CODE", 2},
		{L"\\t\\$\\(\\-\\\\", L"(cat (set inc \"\t\") (set inc $) (set inc \"(\") (set inc -) (set inc \\))", -1},
		{L"[a-e-]", L"(set inc -abcde)", -1},
		{L"[-a]", L"(set inc -a)", -1},
		{L"[^-a]", L"(set exc -a)", -1},
		{L"[a-]", L"ERR_REGEXP_RIGHT_BOUNDARY_OF_RANGE_NOT_FOUND", 3},
		{L"[z-a]", L"ERR_REGEXP_LEFT_BOUNDARY_OF_RANGE_GREATER_THEN_RIGHT", 3},
		{L"[]", L"(set inc)", -1},
		{L"[^]", L"(set exc)", -1},
		{L"x[abc", L"ERR_REGEXP_LEFT_SQUARE_BRACKET_WITHOUT_RIGHT", 1},
		{L"[\\n]", L"(set inc \"\n\")", -1},
		{L"[.*]", L"(set inc *.)", -1},
		{L"[\\d]", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 2},
		{L".", L"(set exc)", -1},
		{L"a|b", L"(alt (cat (set inc a)) (cat (set inc b)))", -1},
		{L"*", L"ERR_REGEXP_LOOP_QUALIFIER_NEEDS_ARGUMENT", 0},
		{L"^a", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 0},
		{L"a$", L"ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER", 1},
	};
	runTable(RST_Kitora, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(RegExpDialects, NullCharacterEndsTheExpression)
{
	const std::wstring pattern(L"ab\0(", 4);
	EXPECT_EQ(Tree(RST_ZeltReader, pattern), L"(cat (set inc a) (set inc b))");
	EXPECT_EQ(Tree(RST_Kitora, pattern), L"(cat (set inc a) (set inc b))");
	EXPECT_EQ(Tree(RST_Tablix, std::wstring(L"N\0(", 3)), Digits);
}

TEST(RegExpDialects, GroupNestingLimit)
{
	// The top-level alternation counts as the first nesting level.
	for (int syntax : {RST_ZeltReader, RST_Kitora}) {
		const std::wstring inner = syntax == RST_Kitora ? L"(cat (set inc a))" : L"(set inc a)";
		EXPECT_EQ(Tree(syntax, nestedGroups(1023, L"a")), inner);
		EXPECT_EQ(Tree(syntax, nestedGroups(1024, L"a")), L"ERR_REGEXP_EXPRESSION_TOO_COMPLEX");
	}
	EXPECT_EQ(Tree(RST_Tablix, nestedGroups(1023, L"N")), Digits);
	EXPECT_EQ(Tree(RST_Tablix, nestedGroups(1024, L"N")), L"ERR_REGEXP_EXPRESSION_TOO_COMPLEX");
	// Markers are no bracketed construct: they do not count against the group depth.
	const struct {
		int Syntax;
		std::wstring Pattern;
		std::wstring Expected;
	} markers[] = {
		{RST_ZeltReader, nestedGroups(1023, L"@^a"), L"(exp super (set inc a))"},
		{RST_ZeltReader, nestedGroups(1023, L"@_@^a"), L"(exp sub (exp super (set inc a)))"},
		{RST_ZeltReader, nestedGroups(600, L"@^(@_" + nestedGroups(421, L"a") + L")"),
		 L"(exp super (exp sub (set inc a)))"},
		{RST_Tablix, nestedGroups(1023, L"@^N"), std::wstring(L"(exp super ") + Digits + L")"},
		{RST_ZeltReader, nestedGroups(1024, L"@^a"), L"ERR_REGEXP_EXPRESSION_TOO_COMPLEX"},
	};
	for (const auto& c : markers) {
		EXPECT_EQ(Tree(c.Syntax, c.Pattern), c.Expected) << c.Syntax << ": " << c.Pattern.size() << " characters";
	}
}

TEST(RegExpDialects, LongChainsAreRefusedNotRecursed)
{
	// Repetition and marker chains would build trees deeper than any compile accepts; they are refused
	// without building them.
	EXPECT_EQ(Tree(RST_ZeltReader, L"a" + std::wstring(100000, L'*')), L"ERR_REGEXP_EXPRESSION_TOO_COMPLEX");
	std::wstring markers;
	for (int i = 0; i < 100000; i++) {
		markers += L"@^";
	}
	EXPECT_EQ(Tree(RST_ZeltReader, markers + L"a"), L"ERR_REGEXP_EXPRESSION_TOO_COMPLEX");
	std::wstring intervals(L"N");
	for (int i = 0; i < 20000; i++) {
		intervals += L"{1}";
	}
	EXPECT_EQ(Tree(RST_Tablix, intervals), L"ERR_REGEXP_EXPRESSION_TOO_COMPLEX");
}

TEST(RegExpDialects, RandomTextIsParsedOrRefusedWithASyntaxMessage)
{
	// Whatever the text, every syntax either compiles it or raises one of its own messages: no internal
	// error, no crash, no hang and no leak.
	const wchar_t alphabet[] = L"ab01()[]{}|*+?.^$-,@_\\\"\" sutxdRNAXC\t";
	const int alphabetSize = static_cast<int>(sizeof(alphabet) / sizeof(alphabet[0])) - 1;
	std::mt19937 random(99);
	CRegExpCompiler compiler;
	for (int round = 0; round < 800; round++) {
		std::wstring text;
		const int length = static_cast<int>(random() % 14);
		for (int i = 0; i < length; i++) {
			text += alphabet[random() % alphabetSize];
		}
		for (int syntax : {RST_ZeltReader, RST_Tablix, RST_Kitora}) {
			const std::string outcome = Outcome([&] {
				compiler.CreateChecker(ZObj::CUnicodeString(text.c_str(), static_cast<int>(text.size())), syntax);
			});
			EXPECT_TRUE(outcome.empty() || outcome.rfind("ERR_REGEXP_", 0) == 0)
				<< outcome << " for syntax " << syntax << ": " << std::string(text.begin(), text.end());
		}
	}
}
