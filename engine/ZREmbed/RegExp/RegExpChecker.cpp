#include "ZREmbed/RegExp/RegExpChecker.h"

using ZObj::CPtr;

namespace {

// Plain characters are all of the normal kind.
inline int codeOf(const int& character)
{
	return character;
}
inline int kindOf(const int&)
{
	return RCK_Normal;
}
inline int codeOf(const TRegExpCharacter& character)
{
	return character.Char;
}
inline int kindOf(const TRegExpCharacter& character)
{
	return character.Kind;
}

void checkKind(int kind)
{
	if (static_cast<unsigned>(kind) >= static_cast<unsigned>(RegExpCharacterKindCount)) {
		ZOBJ_INTERNAL_ERROR();
	}
}

} // namespace

CRegExpChecker::CRegExpChecker(IMachine* machine, const CPtr<InternalFormat::CRegExpStaticData>& syntaxData)
	: syntaxData(syntaxData), machine(machine), acceptsEmpty(false)
{
	if (machine == nullptr || syntaxData.IsNull()) {
		ZOBJ_INTERNAL_ERROR();
	}
	start = new CNondeterministicMachineState();
	start->AddState(machine->CreateInitialState(nullptr));
	machine->GetAlphabets(alphabets);
	acceptsEmpty = start->IsFinal();
}

CRegExpChecker::~CRegExpChecker()
{
	start.Release();
	machine.Release();
}

template <class TInput>
int CRegExpChecker::check(const TInput* characters, int count) const
{
	if (count < 0 || (characters == nullptr && count != 0)) {
		ZOBJ_INTERNAL_ERROR();
	}
	CPtr<INondeterministicMachineState> current = start;
	for (int i = 0; i < count; i++) {
		const int kind = kindOf(characters[i]);
		checkKind(kind);
		const int chars[2] = {codeOf(characters[i]), 0};
		current = current->Step(chars, kind);
		if (current.IsNull()) {
			return i;
		}
	}
	return current->IsFinal() ? -1 : count;
}

template <class TInput>
int CRegExpChecker::findLongestMatch(const TInput* characters, int count, int startIndex) const
{
	// The callers keep the start between 0 and the count; anything else is refused rather than read.
	if (count < 0 || (characters == nullptr && count != 0) || startIndex < 0 || startIndex > count) {
		ZOBJ_INTERNAL_ERROR();
	}
	int result = acceptsEmpty ? startIndex : -1;
	if (startIndex == count) {
		return result;
	}
	const int firstKind = kindOf(characters[startIndex]);
	checkKind(firstKind);
	if (!alphabets[firstKind].Has(static_cast<wchar_t>(codeOf(characters[startIndex])))) {
		return result;
	}
	CPtr<INondeterministicMachineState> current = start;
	for (int i = startIndex; i < count; i++) {
		const int kind = kindOf(characters[i]);
		checkKind(kind);
		const int chars[2] = {codeOf(characters[i]), 0};
		current = current->Step(chars, kind);
		if (current.IsNull()) {
			return result;
		}
		if (current->IsFinal()) {
			result = i + 1;
		}
	}
	return result;
}

int CRegExpChecker::Check(const TRegExpCharacter* characters, int count) const
{
	return check(characters, count);
}

int CRegExpChecker::Check(const int* characters, int count) const
{
	return check(characters, count);
}

int CRegExpChecker::FindLongestMatch(const TRegExpCharacter* characters, int count, int startIndex) const
{
	return findLongestMatch(characters, count, startIndex);
}

int CRegExpChecker::FindLongestMatch(const int* characters, int count, int startIndex) const
{
	return findLongestMatch(characters, count, startIndex);
}
