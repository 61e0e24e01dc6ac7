// The checker and the compiler: edge cases of both, the "Kitora" syntax judged by Python's re module on a
// table of expressions and on random ones, the documented differences between the two, and two sessions'
// worth of compilers and checkers on two threads.

#include "RegExpTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace RegExpTest;
using ZObj::CPtr;
using ZObj::CUnicodeSet;
using ZObj::CUnicodeString;

namespace {

const char* const TooComplex = "ERR_REGEXP_EXPRESSION_TOO_COMPLEX";

// For every (pattern, text) line: "1" or "0" for a full match, then for every start index the end of the
// longest accepted run from it (-1 for none); "E" when Python refuses the pattern. Patterns are compiled
// with DOTALL, so "." takes the line feed as the checker does.
const char* const PythonJudge = R"(import re, sys
def decode(field):
    return ''.join(chr(int(h, 16)) for h in field.split()) if field else ''
out = []
for line in open(sys.argv[1], encoding='ascii'):
    pattern, text = (decode(f) for f in line.rstrip('\n').split('\t'))
    try:
        r = re.compile(pattern, re.DOTALL)
    except re.error:
        out.append('E')
        continue
    result = ['1' if r.fullmatch(text) else '0']
    for s in range(len(text) + 1):
        best = -1
        for e in range(len(text), s - 1, -1):
            if r.fullmatch(text, s, e):
                best = e
                break
        result.append(str(best))
    out.append(' '.join(result))
print('\n'.join(out))
)";

struct CJudgeCase {
	std::wstring PythonPattern;
	std::wstring Text;
};

std::string hexField(const std::wstring& text)
{
	std::ostringstream out;
	for (std::size_t i = 0; i < text.size(); i++) {
		out << (i ? " " : "") << std::hex << static_cast<unsigned>(text[i]);
	}
	return out.str();
}

// Python's verdicts on the cases, one line each; empty when python3 cannot be run.
std::vector<std::string> askPython(const std::vector<CJudgeCase>& cases)
{
	const std::string base = testing::TempDir() + "regexp_judge_" + std::to_string(getpid());
	{
		std::ofstream script(base + ".py");
		script << PythonJudge;
		std::ofstream input(base + ".txt");
		for (const CJudgeCase& c : cases) {
			input << hexField(c.PythonPattern) << '\t' << hexField(c.Text) << '\n';
		}
	}
	const std::string command = "/usr/bin/python3 " + base + ".py " + base + ".txt";
	std::vector<std::string> lines;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe != nullptr) {
		std::string output;
		char buffer[4096];
		std::size_t read;
		while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
			output.append(buffer, read);
		}
		if (pclose(pipe) == 0) {
			std::istringstream stream(output);
			std::string line;
			while (std::getline(stream, line)) {
				lines.push_back(line);
			}
		}
	}
	std::remove((base + ".py").c_str());
	std::remove((base + ".txt").c_str());
	return lines;
}

// What the checker says in the judge's format.
std::string verdict(const IRegExpChecker* checker, const std::wstring& text)
{
	std::string result = Check(checker, text) == -1 ? "1" : "0";
	for (std::size_t s = 0; s <= text.size(); s++) {
		result += " " + std::to_string(LongestMatch(checker, text, static_cast<int>(s)));
	}
	return result;
}

struct CPatternPair {
	const wchar_t* Kitora;
	const wchar_t* Python;
};

// Expressions whose Python form differs only in spelling where the two syntaxes spell alike things
// differently (\e, short \u codes, octal codes, skipped whitespace, a bare "]").
const CPatternPair PatternTable[] = {
	{L"abc", L"abc"},
	{L"a(b|cd)*e?", L"a(b|cd)*e?"},
	{L"[a-c]{2,4}d|ab+", L"[a-c]{2,4}d|ab+"},
	{L"(a|b)*abb(a|b){0,3}", L"(a|b)*abb(a|b){0,3}"},
	{L"x{0,70}y", L"x{0,70}y"},
	{L"(a{2}){2,}", L"(a{2}){2,}"},
	{L"a{,2}b", L"a{,2}b"},
	{L"(ab|a)(bc|c)?", L"(ab|a)(bc|c)?"},
	{L"(a|ab)c", L"(a|ab)c"},
	{L"a||b", L"a||b"},
	{L"(|a)+b", L"(|a)+b"},
	{L"(((a)))|b", L"(((a)))|b"},
	{L"[a-c]{3}|[b-d]{2,3}", L"[a-c]{3}|[b-d]{2,3}"},
	{L".+", L".+"},
	{L"a.c", L"a.c"},
	{L"[^abc]+", L"[^abc]+"},
	{L"[-a]+", L"[-a]+"},
	{L"[a-c-]+", L"[a-c-]+"},
	{L"[\\n\\t ]", L"[\\n\\t]"},
	{L"\\d+", L"\\d+"},
	{L"\\D\\d", L"\\D\\d"},
	{L"\\w+", L"\\w+"},
	{L"\\W+", L"\\W+"},
	{L"\\s+", L"\\s+"},
	{L"\\S+", L"\\S+"},
	{L"\\t\\n\\r\\f\\a\\e", L"\\t\\n\\r\\f\\a\\x1b"},
	{L"\\x41\\u0042\\u43", L"\\x41\\u0042\\u0043"},
	{L"\\0101", L"\\101"},
	{L"\\$\\(\\)\\*\\+\\.\\?\\[\\\\\\^\\{\\|\\}\\-", L"\\$\\(\\)\\*\\+\\.\\?\\[\\\\\\^\\{\\|\\}\\-"},
	{L"a b  c", L"abc"},
	{L"]-", L"\\]-"},
	{L"(ab)*(ba)*", L"(ab)*(ba)*"},
	{L"((a|b)(c|d))+", L"((a|b)(c|d))+"},
};

const wchar_t* const TableTexts[] = {L"",
									 L"a",
									 L"b",
									 L"c",
									 L"d",
									 L"ab",
									 L"abc",
									 L"abb",
									 L"aab",
									 L"abbab",
									 L"acd",
									 L"bcd",
									 L"aaaa",
									 L"abcd",
									 L"ac",
									 L"bc",
									 L"cab",
									 L"xy",
									 L"xxxy",
									 L"x-a-",
									 L"ABC",
									 L"AB",
									 L"$()*+.?[\\^{|}-",
									 L"\t\n\r\x0C\x07\x1B",
									 L"12\x0663\x0966",
									 L"7x",
									 L"a_b\x00E9\x4E2D",
									 L"a-b !",
									 L"  \t\n\r\x0C\x00A0\x3000\x2028",
									 L"]-]",
									 L"abba",
									 L"acbd",
									 L"\n",
									 L"a\nc"};

// A random expression over a, b, c, valid in Python and in the "Kitora" syntax, or with `zeltReader` set in
// Python and in the "ZeltReader" syntax (whose only quantifiers are "*" and "+").
std::wstring randomPattern(std::mt19937& random, int depth, bool zeltReader = false)
{
	auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
	std::wstring result;
	const int alternatives = 1 + (pick(4) == 0 ? pick(3) : 0);
	for (int a = 0; a < alternatives; a++) {
		if (a > 0) {
			result += L'|';
		}
		const int atoms = pick(4);
		for (int i = 0; i < atoms; i++) {
			switch (pick(depth < 3 ? 7 : 5)) {
			case 0:
				result += L'.';
				break;
			case 1: {
				static const wchar_t* const sets[] = {L"[ab]", L"[b-c]", L"[^a]", L"[a-bc]", L"[^bc]"};
				result += sets[pick(5)];
				break;
			}
			case 5:
			case 6:
				result += L'(' + randomPattern(random, depth + 1, zeltReader) + L')';
				break;
			default:
				result += static_cast<wchar_t>(L'a' + pick(3));
				break;
			}
			static const wchar_t* const quantifiers[] = {L"",	 L"",	   L"",		L"*",	 L"+",	  L"?",
														 L"{2}", L"{1,2}", L"{2,}", L"{,1}", L"{0,3}"};
			result += quantifiers[pick(zeltReader ? 5 : 11)];
		}
	}
	return result;
}

} // namespace

TEST(RegExpChecker, KitoraAgreesWithPython)
{
	CRegExpCompiler compiler;
	std::vector<CJudgeCase> cases;
	std::vector<std::string> ours;
	std::vector<std::string> labels;
	auto add = [&](const std::wstring& kitora, const std::wstring& python, const std::vector<std::wstring>& texts) {
		CPtr<IRegExpChecker> checker = compiler.CreateChecker(CUnicodeString(kitora.c_str()), RST_Kitora);
		for (const std::wstring& text : texts) {
			cases.push_back({python, text});
			ours.push_back(verdict(checker, text));
			labels.push_back(std::string(kitora.begin(), kitora.end()) + " on " + hexField(text));
		}
	};
	const std::vector<std::wstring> tableTexts(std::begin(TableTexts), std::end(TableTexts));
	for (const CPatternPair& pair : PatternTable) {
		add(pair.Kitora, pair.Python, tableTexts);
	}
	std::mt19937 random(20261217);
	for (int p = 0; p < 400; p++) {
		const std::wstring pattern = randomPattern(random, 0);
		std::vector<std::wstring> texts;
		for (int t = 0; t < 8; t++) {
			std::wstring text;
			const int length = static_cast<int>(random() % 8);
			for (int i = 0; i < length; i++) {
				text += static_cast<wchar_t>(L'a' + random() % 4);
			}
			texts.push_back(text);
		}
		add(pattern, pattern, texts);
	}
	const std::vector<std::string> python = askPython(cases);
	if (python.empty()) {
		GTEST_SKIP() << "/usr/bin/python3 is not available";
	}
	ASSERT_EQ(python.size(), cases.size());
	int mismatches = 0;
	for (std::size_t i = 0; i < cases.size() && mismatches < 20; i++) {
		EXPECT_EQ(ours[i], python[i]) << labels[i];
		mismatches += ours[i] != python[i];
	}
}

TEST(RegExpChecker, ZeltReaderAgreesWithPython)
{
	CRegExpCompiler compiler;
	std::vector<CJudgeCase> cases;
	std::vector<std::string> ours;
	std::mt19937 random(4711);
	for (int p = 0; p < 150; p++) {
		const std::wstring pattern = randomPattern(random, 0, true);
		CPtr<IRegExpChecker> checker = compiler.CreateChecker(CUnicodeString(pattern.c_str()), RST_ZeltReader);
		for (int t = 0; t < 6; t++) {
			std::wstring text;
			const int length = static_cast<int>(random() % 7);
			for (int i = 0; i < length; i++) {
				text += static_cast<wchar_t>(L'a' + random() % 4);
			}
			cases.push_back({pattern, text});
			ours.push_back(verdict(checker, text));
		}
	}
	const std::vector<std::string> python = askPython(cases);
	if (python.empty()) {
		GTEST_SKIP() << "/usr/bin/python3 is not available";
	}
	ASSERT_EQ(python.size(), cases.size());
	for (std::size_t i = 0; i < cases.size(); i++) {
		EXPECT_EQ(ours[i], python[i]) << std::string(cases[i].PythonPattern.begin(), cases[i].PythonPattern.end())
									  << " on " << hexField(cases[i].Text);
	}
}

TEST(RegExpChecker, DocumentedDifferencesFromPython)
{
	// Each row: the Kitora pattern, a Python pattern, a text, whether the checker accepts the whole text,
	// whether Python does. The rows pin down where the syntaxes part ways on purpose.
	struct CDifference {
		const wchar_t* Kitora;
		const wchar_t* Python;
		std::wstring Text;
		bool Ours;
		bool Pythons;
	};
	const CDifference differences[] = {
		// \s holds Zs, Zl, Zp and TAB LF FF CR, not VT or NEL.
		{L"\\s", L"\\s", L"\x0B", false, true},
		{L"\\s", L"\\s", L"\x85", false, true},
		// \w: letters without the modifier letters, decimal digits, connectors and the two joiners.
		{L"\\w", L"\\w", L"\x02B0", false, true},
		{L"\\w", L"\\w", L"\x203F", true, false},
		{L"\\w", L"\\w", L"\x200C", true, false},
		{L"\\w", L"\\w", L"\x00B2", false, true},
		// The character code 0 ends a character list and is never matched.
		{L".", L".", std::wstring(1, L'\0'), false, true},
		// Whitespace between tokens is skipped.
		{L"a b", L"a b", L"ab", true, false},
		// \0 takes up to three octal digits after it.
		{L"\\0101", L"\\0101", L"A", true, false},
	};
	CRegExpCompiler compiler;
	std::vector<CJudgeCase> cases;
	for (const CDifference& d : differences) {
		CPtr<IRegExpChecker> checker = compiler.CreateChecker(d.Kitora, RST_Kitora);
		const std::vector<int> codes = Codes(d.Text);
		EXPECT_EQ(checker->Check(codes.data(), static_cast<int>(codes.size())) == -1, d.Ours)
			<< std::string(d.Kitora, d.Kitora + wcslen(d.Kitora));
		cases.push_back({d.Python, d.Text});
	}
	// The empty set and its complement, which Python cannot write.
	EXPECT_EQ(Check(compiler.CreateChecker(L"[]", RST_Kitora), L"a"), 0);
	EXPECT_EQ(Check(compiler.CreateChecker(L"[^]", RST_Kitora), L"\n"), -1);
	// Longest, not first: Python's match stops at the first alternative that succeeds.
	EXPECT_EQ(LongestMatch(compiler.CreateChecker(L"a|ab", RST_Kitora), L"ab"), 2);
	const std::vector<std::string> python = askPython(cases);
	if (python.empty()) {
		GTEST_SKIP() << "/usr/bin/python3 is not available";
	}
	ASSERT_EQ(python.size(), cases.size());
	for (std::size_t i = 0; i < cases.size(); i++) {
		EXPECT_EQ(python[i][0] == '1', differences[i].Pythons) << i;
	}
}

TEST(RegExpChecker, ClassEscapes)
{
	CRegExpCompiler compiler;
	struct CCase {
		const wchar_t* Pattern;
		std::wstring Text;
		int Check;
	};
	const CCase cases[] = {
		{L"\\d", L"\x0663", -1}, {L"\\ d", L"7", -1},	{L"\\D", L"7", 0},	  {L"\\h", L"\t", -1},
		{L"\\h", L"\x00A0", -1}, {L"\\h", L"\n", 0},	{L"\\H", L"\n", -1},  {L"\\v", L"\x2029", -1},
		{L"\\v", L"\x0B", -1},	 {L"\\v", L" ", 0},		{L"\\V", L" ", -1},	  {L"\\R", L"\r\n", -1},
		{L"\\R", L"\r", -1},	 {L"\\R", L"\x85", -1}, {L"\\R", L"\n\r", 1}, {L"\\R", L"a", 0},
		{L"\\S", L" ", 0},		 {L"\\W", L"_", 0},
	};
	for (const CCase& c : cases) {
		EXPECT_EQ(Check(compiler.CreateChecker(c.Pattern, RST_Kitora), c.Text), c.Check)
			<< std::string(c.Pattern, c.Pattern + wcslen(c.Pattern));
	}
}

TEST(RegExpChecker, CheckAndLongestMatch)
{
	CRegExpCompiler compiler;
	CPtr<IRegExpChecker> abc = compiler.CreateChecker(L"abc", RST_Kitora);
	EXPECT_EQ(Check(abc, L""), 0);
	EXPECT_EQ(Check(abc, L"ab"), 2);
	EXPECT_EQ(Check(abc, L"abd"), 2);
	EXPECT_EQ(Check(abc, L"abc"), -1);
	EXPECT_EQ(Check(abc, L"abcd"), 3);
	CPtr<IRegExpChecker> star = compiler.CreateChecker(L"a*", RST_Kitora);
	EXPECT_EQ(Check(star, L""), -1);
	EXPECT_EQ(LongestMatch(star, L"aa", 2), 2);
	EXPECT_EQ(LongestMatch(abc, L"ab", 2), -1);
	EXPECT_EQ(LongestMatch(star, L"xa", 0), 0); // first character in no alphabet: the empty run
	CPtr<IRegExpChecker> either = compiler.CreateChecker(L"a|abc", RST_Kitora);
	EXPECT_EQ(LongestMatch(either, L"abx"), 1);
	EXPECT_EQ(LongestMatch(either, L"abc"), 3);
	EXPECT_EQ(LongestMatch(either, L"abc", 1), -1);
	// Codes 0 and above the 16-bit range are never accepted, not even by "any character".
	CPtr<IRegExpChecker> any = compiler.CreateChecker(L".", RST_Kitora);
	const int zero[] = {0};
	const int large[] = {0x1F600};
	const int negative[] = {-1};
	EXPECT_EQ(any->Check(zero, 1), 0);
	EXPECT_EQ(any->Check(large, 1), 0);
	EXPECT_EQ(any->Check(negative, 1), 0);
	EXPECT_EQ(any->FindLongestMatch(large, 1, 0), -1);
	// Kinds: a subscript two is accepted only as a subscript.
	CPtr<IRegExpChecker> sub = compiler.CreateChecker(L"x@_2", RST_ZeltReader);
	const TRegExpCharacter asSubscript[] = {{'x', RCK_Normal}, {'2', RCK_Subscript}};
	const TRegExpCharacter asNormal[] = {{'x', RCK_Normal}, {'2', RCK_Normal}};
	const TRegExpCharacter asSuperscript[] = {{'x', RCK_Normal}, {'2', RCK_Superscript}};
	EXPECT_EQ(sub->Check(asSubscript, 2), -1);
	EXPECT_EQ(sub->Check(asNormal, 2), 1);
	EXPECT_EQ(sub->Check(asSuperscript, 2), 1);
	EXPECT_EQ(sub->FindLongestMatch(asSubscript, 2, 0), 2);
	EXPECT_EQ(sub->FindLongestMatch(asSubscript, 2, 1), -1);
	// Input that no caller may pass is refused, not read.
	const TRegExpCharacter badKind[] = {{'x', 3}};
	EXPECT_EQ(Outcome([&] { sub->Check(badKind, 1); }), "internal");
	EXPECT_EQ(Outcome([&] { abc->Check(static_cast<const int*>(nullptr), 1); }), "internal");
	EXPECT_EQ(Outcome([&] { abc->Check(zero, -1); }), "internal");
	EXPECT_EQ(Outcome([&] { abc->FindLongestMatch(zero, 1, 2); }), "internal");
	EXPECT_EQ(Outcome([&] { abc->FindLongestMatch(zero, 1, -1); }), "internal");
	EXPECT_EQ(abc->Check(static_cast<const int*>(nullptr), 0), 0);
}

// Runs through the checker's transition table answer as runs on state objects do: random expressions on
// random texts, and one whose deterministic states outnumber the table (its runs go on without it).
TEST(RegExpChecker, TableRunsAnswerAsObjectRuns)
{
	CRegExpCompiler compiler;
	std::mt19937 random(17);
	const wchar_t* const atoms[] = {L"a", L"b", L"[ab]", L"c", L".", L"(a|bc)", L"[^a]"};
	const wchar_t* const suffixes[] = {L"", L"", L"*", L"+", L"?", L"{2,3}"};
	std::vector<std::wstring> patterns{L"(a|b)*a(a|b){15}"};
	for (int n = 0; n < 60; n++) {
		std::wstring pattern;
		for (int k = 0; k < 1 + static_cast<int>(random() % 5); k++) {
			pattern += atoms[random() % 7];
			pattern += suffixes[random() % 6];
		}
		patterns.push_back(random() % 4 == 0 ? L"(" + pattern + L")|b*" : pattern);
	}
	for (const std::wstring& pattern : patterns) {
		CRegExpTermHolder root(compiler.ParseExpression(CUnicodeString(pattern.c_str()), RST_Kitora, 0));
		const CPtr<IMachine> machine = CompactRegExpMachine(CPtr<CCompileTimeRegExpMachine>(
			new CCompileTimeRegExpMachine(root.get(), RCK_Normal, InternalFormat::GetAnyCharacterSet(), false)));
		const std::string name(pattern.begin(), pattern.end());
		const CPtr<IRegExpChecker> tabled = compiler.CreateChecker(machine);
		const CPtr<IRegExpChecker> reference = compiler.CreateChecker(new CObjectSteppedMachine(machine));
		// Long texts walk far into the big one's states; every text is checked twice, the second time
		// through the steps the first one left in the table.
		const int texts = pattern == patterns[0] ? 2 : 12;
		for (int t = 0; t < texts; t++) {
			std::vector<int> codes(pattern == patterns[0] ? 40000 : random() % 12);
			for (int& code : codes) {
				code = "abcd"[random() % (pattern == patterns[0] ? 2 : 4)];
			}
			if (pattern == patterns[0]) {
				const int count = static_cast<int>(codes.size());
				for (int pass = 0; pass < 2; pass++) {
					EXPECT_EQ(tabled->Check(codes.data(), count), reference->Check(codes.data(), count));
					EXPECT_EQ(tabled->FindLongestMatch(codes.data(), count, 7),
							  reference->FindLongestMatch(codes.data(), count, 7));
				}
				continue;
			}
			const std::vector<int> expected = Answers(reference, codes);
			EXPECT_EQ(Answers(tabled, codes), expected) << name;
			EXPECT_EQ(Answers(tabled, codes), expected) << name;
		}
	}
}

TEST(RegExpCompiler, SyntaxTypesAndProducts)
{
	CRegExpCompiler compiler;
	EXPECT_EQ(Outcome([&] { compiler.CreateChecker(L"a", 4); }), "internal");
	EXPECT_EQ(Outcome([&] { compiler.CreateChecker(L"a", -1); }), "internal");
	EXPECT_EQ(Outcome([&] { compiler.CreateChecker(static_cast<IMachine*>(nullptr)); }), "internal");
	EXPECT_EQ(Check(compiler.CreateChecker(L"N{3}", RST_Tablix), L"123"), -1);
	EXPECT_EQ(Check(compiler.CreateChecker(L"(set inc ab)", RST_Internal), L"b"), -1);
	EXPECT_EQ(Outcome([&] { compiler.CreateChecker(L"(a", RST_Kitora); }),
			  "ERR_REGEXP_LEFT_ROUND_BRACKET_WITHOUT_RIGHT");
	// A machine outlives its compiler and serves a checker of another one.
	CPtr<IMachine> machine;
	{
		CRegExpCompiler other;
		machine = other.CompileInternalSyntax(L"(loop 1 inf (set inc z))", nullptr, false);
	}
	EXPECT_EQ(Check(compiler.CreateChecker(machine), L"zzz"), -1);
	// Restricted alphabets: no position accepts what the kind's alphabet lacks.
	CUnicodeSet restricted[RegExpCharacterKindCount] = {CUnicodeSet(L"ab"), CUnicodeSet(), CUnicodeSet()};
	CPtr<IRegExpChecker> limited =
		compiler.CreateChecker(compiler.CompileInternalSyntax(L"(loop 0 inf (set exc b))", restricted, false));
	EXPECT_EQ(Check(limited, L"aa"), -1);
	EXPECT_EQ(Check(limited, L"ac"), 1);
	EXPECT_EQ(Check(compiler.CreateChecker(compiler.CompileInternalSyntax(L"(set inc a)", nullptr, true)), L"\xFFFD"),
			  -1);
}

TEST(RegExpCompiler, ConvertToInternalSyntax)
{
	CRegExpCompiler compiler;
	CUnicodeSet alphabets[RegExpCharacterKindCount];
	alphabets[RCK_Superscript].Add(L'q');
	const CUnicodeString printed = compiler.ConvertToInternalSyntax(
		L"(cat (set inc ab) (exp sub (set inc 2)) (set exc c))", RST_Internal, 0, alphabets, false);
	EXPECT_EQ(OneLine(printed), L"(cat (set inc ab) (exp sub (set inc 2)) (set exc c))");
	EXPECT_EQ(alphabets[RCK_Normal], CUnicodeSet(L"ab"));
	EXPECT_EQ(alphabets[RCK_Subscript], CUnicodeSet(L"2"));
	EXPECT_TRUE(alphabets[RCK_Superscript].IsEmpty());
	EXPECT_NE(alphabets[RCK_Superscript].GetPage(0), nullptr);
	// With the check skipped nothing is collected.
	compiler.ConvertToInternalSyntax(L"a|b", RST_Kitora, 0, alphabets, true);
	EXPECT_TRUE(alphabets[RCK_Normal].IsEmpty() && alphabets[RCK_Subscript].IsEmpty());
	EXPECT_NE(alphabets[RCK_Normal].GetPage(0), nullptr);
}

TEST(RegExpCompiler, SizeLimits)
{
	CRegExpCompiler compiler;
	CUnicodeSet alphabets[RegExpCharacterKindCount];
	// 1023 positions and the start state fit; one position more does not, except when only converting.
	EXPECT_EQ(Check(compiler.CreateChecker(L"a{1023}", RST_Kitora), std::wstring(1023, L'a')), -1);
	EXPECT_EQ(Outcome([&] { compiler.CreateChecker(L"a{1024}", RST_Kitora); }), TooComplex);
	EXPECT_EQ(Outcome([&] { compiler.CompileInternalSyntax(L"(loop 1024 1024 (set inc a))", nullptr, false); }),
			  TooComplex);
	EXPECT_EQ(Outcome([&] { compiler.ConvertToInternalSyntax(L"a{1024}", RST_Kitora, 0, alphabets, false); }),
			  TooComplex);
	EXPECT_EQ(OneLine(compiler.ConvertToInternalSyntax(L"a{1024}", RST_Kitora, 0, alphabets, true)),
			  L"(cat (loop 1024 1024 (set inc a)))");
	// Tree depth: each "(...)*" adds one loop level around the run "(cat (set inc a))".
	auto deep = [](int loops) {
		std::wstring text(loops, L'(');
		text += L'a';
		for (int i = 0; i < loops; i++) {
			text += L")*";
		}
		return text;
	};
	std::unique_ptr<CRegExpTerm> root(compiler.ParseExpression(deep(1022).c_str(), RST_Kitora, 0));
	EXPECT_EQ(GetTermDepth(root.get()), 1024);
	EXPECT_EQ(Check(compiler.CreateChecker(deep(1022).c_str(), RST_Kitora), L"aaa"), -1);
	EXPECT_EQ(Outcome([&] { compiler.CreateChecker(deep(1023).c_str(), RST_Kitora); }), TooComplex);
	EXPECT_EQ(Outcome([&] { compiler.ConvertToInternalSyntax(deep(1023).c_str(), RST_Kitora, 0, alphabets, true); }),
			  TooComplex);
}

TEST(RegExpCompiler, TwoSessionsOnTwoThreads)
{
	// Each thread stands for a session with its own compilers and checkers. In the first phase both also
	// run one shared checker (so both use the one block store at once); in the second nothing is shared,
	// so the shared data is created and destroyed again and again under both threads' feet.
	CPtr<IRegExpChecker> shared;
	{
		CRegExpCompiler compiler;
		shared = compiler.CreateChecker(L"[A-Z]{2}\\d{4,6}", RST_Kitora);
	}
	auto session = [&](int seed, bool useShared, int* failures) {
		std::mt19937 random(seed);
		for (int round = 0; round < 150; round++) {
			CRegExpCompiler compiler;
			CPtr<IRegExpChecker> own =
				compiler.CreateChecker(round % 2 ? L"(ab|c)+d?" : L"N{2-3}\"-\"A", round % 2 ? RST_Kitora : RST_Tablix);
			const std::wstring text = round % 2 ? L"abcabd" : L"12-Q";
			const int expected = round % 2 ? 6 : 4;
			*failures += LongestMatch(own, text) != expected;
			if (useShared) {
				const std::wstring plate = std::wstring(L"XY") + std::to_wstring(1000 + random() % 90000);
				*failures += LongestMatch(shared, plate) != static_cast<int>(plate.size());
			}
			*failures += Outcome([&] { compiler.CreateChecker(L"a{", RST_Kitora); }) !=
						 "ERR_REGEXP_DIGIT_OR_MINUS_SIGN_EXPECTED";
		}
	};
	for (bool useShared : {true, false}) {
		int failures[2] = {0, 0};
		std::thread first(session, 1, useShared, &failures[0]);
		std::thread second(session, 2, useShared, &failures[1]);
		first.join();
		second.join();
		EXPECT_EQ(failures[0], 0);
		EXPECT_EQ(failures[1], 0);
		shared.Release();
	}
	EXPECT_EQ(InternalFormat::PeekRegExpStaticData(), nullptr);
}
