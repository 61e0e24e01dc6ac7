#pragma once
// Helpers of the regular-expression tests: outcome of a call as a text (the raised identifier, "internal"
// for an internal error, "" for success), printed trees on one line, and code arrays from wide texts.

#include "ZREmbed/RegExp/RegExpCompiler.h"

#include <ZObj/Exceptions.h>

#include <string>
#include <vector>

namespace RegExpTest {

// Runs `action` and names what it raised.
template <class F> std::string Outcome(F action)
{
	try {
		action();
	} catch (ZObj::CException* exception) {
		std::string result;
		if (exception->Kind() == ZObj::EK_Check) {
			result = static_cast<ZObj::CCheckException*>(exception)->Message().Name();
		} else if (exception->Kind() == ZObj::EK_Internal) {
			result = "internal";
		} else {
			result = "other";
		}
		exception->Delete();
		return result;
	}
	return "";
}

inline std::wstring Wide(const ZObj::CUnicodeString& text)
{
	return std::wstring(text.Ptr(), static_cast<std::size_t>(text.Length()));
}

// The printed tree with every line break and its indentation replaced by one space.
inline std::wstring OneLine(const ZObj::CUnicodeString& printed)
{
	std::wstring text = Wide(printed);
	std::wstring result;
	for (std::size_t i = 0; i < text.size(); i++) {
		if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
			i += 2;
			while (i < text.size() && text[i] == L'\t') {
				i++;
			}
			i--;
			result += L' ';
		} else {
			result += text[i];
		}
	}
	return result;
}

inline std::vector<int> Codes(const std::wstring& text)
{
	return std::vector<int>(text.begin(), text.end());
}

// Parses with the compiler (depth check included) and prints on one line; the outcome on failure.
inline std::wstring Tree(int syntax, const std::wstring& pattern)
{
	CRegExpCompiler compiler;
	std::wstring result;
	const std::string error = Outcome([&] {
		std::unique_ptr<CRegExpTerm> root(compiler.ParseExpression(
			ZObj::CUnicodeString(pattern.c_str(), static_cast<int>(pattern.size())), syntax, 0));
		result = OneLine(root->ToString());
	});
	return error.empty() ? result : std::wstring(error.begin(), error.end());
}

// The error position a parser reports for a refused pattern (-1 when it parses).
inline int ErrorPosition(int syntax, const std::wstring& pattern)
{
	CRegExpCompiler holdsStaticData;
	std::unique_ptr<CRegExpParser> parser(
		CreateRegExpParser(ZObj::CUnicodeString(pattern.c_str(), static_cast<int>(pattern.size())), syntax, 0));
	int position = -1;
	try {
		delete parser->Parse();
	} catch (ZObj::CException* exception) {
		exception->Delete();
		position = parser->GetErrorPosition();
	}
	return position;
}

inline int LongestMatch(const IRegExpChecker* checker, const std::wstring& text, int start = 0)
{
	const std::vector<int> codes = Codes(text);
	return checker->FindLongestMatch(codes.data(), static_cast<int>(codes.size()), start);
}

inline int Check(const IRegExpChecker* checker, const std::wstring& text)
{
	const std::vector<int> codes = Codes(text);
	return checker->Check(codes.data(), static_cast<int>(codes.size()));
}

// A machine that hides the stepping on bare state sets, so that a checker over it runs on state objects:
// the reference the table-driven runs are compared with.
class CObjectSteppedMachine : public IMachine {
public:
	explicit CObjectSteppedMachine(IMachine* inner) : inner(inner) {}
	ZObj::CPtr<IMachineState> CreateInitialState(IMachineState* parent) const override
	{
		return inner->CreateInitialState(parent);
	}
	bool HasNoNestedMachines() const override { return inner->HasNoNestedMachines(); }
	void GetAlphabets(ZObj::CUnicodeSet* alphabets) const override { inner->GetAlphabets(alphabets); }

private:
	ZObj::CPtr<IMachine> inner;
};

// Every answer of a checker on a text: the check, then the longest match from every start.
inline std::vector<int> Answers(IRegExpChecker* checker, const std::vector<int>& codes)
{
	const int count = static_cast<int>(codes.size());
	std::vector<int> answers{checker->Check(codes.data(), count)};
	for (int start = 0; start <= count; start++) {
		answers.push_back(checker->FindLongestMatch(codes.data(), count, start));
	}
	return answers;
}

} // namespace RegExpTest
