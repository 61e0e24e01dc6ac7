// The expression checker beside std::wregex on the same expressions and texts: whole-text checks of field
// values (names, dates, e-mail addresses, amounts, codes), mixed matching and failing, and the compiling of
// each expression. The checker's runs are table lookups once a text has been seen, so the texts are
// checked over and over as a recognizer checks its variants.

#include <ZREmbed/RegExp/RegExpCompiler.h>

#include <ZObj/Exceptions.h>

#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

namespace {

struct CPatternCase {
	const wchar_t* Pattern; // the same text in both syntaxes (spaces as \x20: the field syntax skips blanks)
	std::vector<std::wstring> Texts;
};

const std::vector<CPatternCase>& cases()
{
	static const std::vector<CPatternCase> all = {
		{L"[A-Z][a-z]+(\\x20[A-Z][a-z]+)*",
		 {L"Johann Sebastian Bach", L"Maria", L"van Beethoven", L"Ludwig Van", L"Anna Karenina Tolstaya Ivanovna", L"X",
		  L"Tom  Jones", L"Élise"}},
		{L"[0-3][0-9][-./][01][0-9][-./](19|20)[0-9][0-9]",
		 {L"17.12.2026", L"01/01/1999", L"31-12-2030", L"32.13.2026", L"1.1.2026", L"17.12.26"}},
		{L"[-a-z0-9._%+]+@[-a-z0-9]+(\\.[-a-z0-9]+)*\\.[a-z][a-z]+",
		 {L"first.last@example.org", L"a@b.co", L"no-at-sign.example.org", L"mail@host", L"x_y+z@sub.domain.info"}},
		{L"[0-9]{1,3}(\\x20[0-9]{3})*(,[0-9]{2})?\\x20?(EUR|USD|CHF)",
		 {L"1 234 567,89 EUR", L"12,00EUR", L"999 USD", L"1234 EUR", L"0,5 CHF", L"17 000 000 CHF"}},
		{L"[A-Z]{2}[0-9]{2}(\\x20?[A-Z0-9]{4}){3,7}(\\x20?[A-Z0-9]{1,3})?",
		 {L"DE89 3704 0044 0532 0130 00", L"GB29NWBK60161331926819", L"FR14 2004 1010 0505 0001 3M02 606", L"DE89 3704",
		  L"XX00"}},
	};
	return all;
}

// The checker of a case, or null (the benchmark then reports the refusal) when the compiler refuses it.
ZObj::CPtr<IRegExpChecker> checkerOf(const CPatternCase& c, benchmark::State& state)
{
	try {
		return CRegExpCompiler().CreateChecker(ZObj::CUnicodeString(c.Pattern), RST_Kitora);
	} catch (ZObj::CException* exception) {
		static std::string text;
		text = "the expression is refused";
		if (exception->Kind() == ZObj::EK_Check) {
			text += std::string(": ") + static_cast<ZObj::CCheckException*>(exception)->Message().Name();
		}
		exception->Delete();
		state.SkipWithError(text.c_str());
		return nullptr;
	}
}

std::vector<int> codesOf(const std::wstring& text)
{
	return std::vector<int>(text.begin(), text.end());
}

void BM_RegExpCheck(benchmark::State& state)
{
	const CPatternCase& c = cases()[state.range(0)];
	const ZObj::CPtr<IRegExpChecker> checker = checkerOf(c, state);
	if (checker.IsNull()) {
		return;
	}
	std::vector<std::vector<int>> texts;
	std::size_t characters = 0;
	for (const std::wstring& text : c.Texts) {
		texts.push_back(codesOf(text));
		characters += text.size();
	}
	for (auto _ : state) {
		for (const std::vector<int>& text : texts) {
			benchmark::DoNotOptimize(checker->Check(text.data(), static_cast<int>(text.size())));
		}
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * characters));
}

void BM_StdWregexMatch(benchmark::State& state)
{
	const CPatternCase& c = cases()[state.range(0)];
	const std::wregex expression(c.Pattern);
	std::size_t characters = 0;
	for (const std::wstring& text : c.Texts) {
		characters += text.size();
	}
	for (auto _ : state) {
		for (const std::wstring& text : c.Texts) {
			benchmark::DoNotOptimize(std::regex_match(text, expression));
		}
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * characters));
}

void BM_RegExpCompile(benchmark::State& state)
{
	const CPatternCase& c = cases()[state.range(0)];
	CRegExpCompiler compiler;
	for (auto _ : state) {
		benchmark::DoNotOptimize(compiler.CreateChecker(ZObj::CUnicodeString(c.Pattern), RST_Kitora));
	}
}

void BM_StdWregexCompile(benchmark::State& state)
{
	const CPatternCase& c = cases()[state.range(0)];
	for (auto _ : state) {
		std::wregex expression(c.Pattern);
		benchmark::DoNotOptimize(expression);
	}
}

void allCases(benchmark::internal::Benchmark* benchmark)
{
	for (std::size_t i = 0; i < cases().size(); i++) {
		benchmark->Arg(static_cast<int>(i));
	}
}

} // namespace

BENCHMARK(BM_RegExpCheck)->Apply(allCases);
BENCHMARK(BM_StdWregexMatch)->Apply(allCases);
BENCHMARK(BM_RegExpCompile)->Apply(allCases);
BENCHMARK(BM_StdWregexCompile)->Apply(allCases);
