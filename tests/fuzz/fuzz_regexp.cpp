// Fuzz target of the four expression syntaxes and the checker: a pattern is compiled or refused with an
// "ERR_REGEXP_..." check error. Its printed internal form parses back to the same form, and the checker of
// the printed form answers every probe as the checker of the pattern does (on the shorter patterns).

#include "FuzzSupport.h"

#include "ZREmbed/RegExp/RegExpCompiler.h"

#include <vector>

using LectraFuzz::Require;

namespace {

const int MaxPatternLength = 64;
// Building and compacting machines is the slow part: checkers are compared on the shorter patterns only.
const int MaxCheckedPatternLength = 24;
const int ProbeCount = 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	if (size < 2) {
		return 0;
	}
	// The first byte: the syntax, and whether the text is in 8-bit or 16-bit units.
	const int syntax = data[0] % 4;
	const bool wide = (data[0] & 0x10) != 0;
	const std::uint8_t* text = data + 1;
	const std::size_t textBytes = size - 1;
	std::vector<wchar_t> units;
	for (std::size_t i = 0; i < textBytes && units.size() < MaxPatternLength; i += wide ? 2 : 1) {
		const unsigned unit = wide && i + 1 < textBytes ? text[i] | text[i + 1] << 8 : text[i];
		units.push_back(static_cast<wchar_t>(unit));
	}
	// The probes: the pattern's own characters, cut at a few places.
	std::vector<int> codes(units.begin(), units.end());

	static const CRegExpCompiler compiler;
	const ZObj::CUnicodeString pattern(units.data(), static_cast<int>(units.size()));
	ZObj::CUnicodeSet alphabets[RegExpCharacterKindCount];
	ZObj::CUnicodeString printed;
	if (!LectraFuzz::RunRefusingCleanly(
			[&] { printed = compiler.ConvertToInternalSyntax(pattern, syntax, 0, alphabets, true); })) {
		return 0;
	}
	ZObj::CUnicodeString again;
	const bool reparsed = LectraFuzz::RunRefusingCleanly(
		[&] { again = compiler.ConvertToInternalSyntax(printed, RST_Internal, 0, alphabets, true); });
	Require(reparsed, "a printed expression does not parse");
	Require(again == printed, "a printed expression prints differently after a parse");

	if (static_cast<int>(units.size()) > MaxCheckedPatternLength) {
		return 0;
	}
	ZObj::CPtr<IRegExpChecker> fromPattern;
	ZObj::CPtr<IRegExpChecker> fromPrinted;
	if (!LectraFuzz::RunRefusingCleanly([&] { fromPattern = compiler.CreateChecker(pattern, syntax); })) {
		return 0;
	}
	Require(LectraFuzz::RunRefusingCleanly([&] { fromPrinted = compiler.CreateChecker(printed, RST_Internal); }),
			"the printed expression does not compile");
	const int count = static_cast<int>(codes.size());
	for (int probe = 0; probe <= ProbeCount; probe++) {
		const int length = count * probe / ProbeCount;
		Require(fromPattern->Check(codes.data(), length) == fromPrinted->Check(codes.data(), length),
				"the printed expression checks differently");
		Require(fromPattern->FindLongestMatch(codes.data(), length, 0) ==
					fromPrinted->FindLongestMatch(codes.data(), length, 0),
				"the printed expression matches differently");
	}
	return 0;
}
