#include "ZREmbed/RegExp/RegExpChecker.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

using ZObj::CPtr;
using ZObj::uint32;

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
		ZOBJ_INTERNAL_ERROR_TEXT(
			L"unexpected: static_cast<unsigned>(kind) >= static_cast<unsigned>(RegExpCharacterKindCount)", 0);
	}
}

// The widest state set, in words.
const int MaxStateSetWords = CRegExpStateSet::WordCount;
// Bounds of a transition table: entries in all (4 MB) and state sets.
const std::size_t MaxTransitionEntries = std::size_t(1) << 20;
const int MaxCachedStates = 1 << 14;

} // namespace

class CRegExpChecker::CTransitionCache {
public:
	static constexpr int Unknown = -2;
	static constexpr int Dead = -1;
	static constexpr int Full = -3;

	std::mutex Lock;

	CTransitionCache(const IFlatMachineStepper& machine)
		: machine(machine), words(machine.StateSetWords()), classes(machine.ClassCount())
	{
		const std::size_t byEntries = MaxTransitionEntries / static_cast<std::size_t>(classes > 0 ? classes : 1);
		stateLimit = static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(byEntries, MaxCachedStates)));
		uint32 initial[MaxStateSetWords];
		machine.InitialSet(initial);
		Intern(initial);
	}

	int Classes() const { return classes; }
	const uint32* SetOf(int state) const { return &sets[static_cast<std::size_t>(state) * words]; }
	bool IsFinal(int state) const { return final[state] != 0; }
	int Next(int state, int classIndex) const { return next[static_cast<std::size_t>(state) * classes + classIndex]; }
	void SetNext(int state, int classIndex, int target)
	{
		next[static_cast<std::size_t>(state) * classes + classIndex] = target;
	}
	// The number of the set, numbering it when it is new; Full when the table has no room left.
	int Intern(const uint32* set)
	{
		const std::string key(reinterpret_cast<const char*>(set), sizeof(uint32) * words);
		const auto found = index.find(key);
		if (found != index.end()) {
			return found->second;
		}
		if (static_cast<int>(final.size()) >= stateLimit) {
			return Full;
		}
		const int state = static_cast<int>(final.size());
		sets.insert(sets.end(), set, set + words);
		next.insert(next.end(), static_cast<std::size_t>(classes), Unknown);
		final.push_back(machine.IsFinalSet(set) ? 1 : 0);
		index.emplace(key, state);
		return state;
	}

private:
	const IFlatMachineStepper& machine;
	const int words;
	const int classes;
	int stateLimit;
	std::vector<uint32> sets;
	std::vector<int> next;
	std::vector<unsigned char> final;
	std::unordered_map<std::string, int> index;
};

CRegExpChecker::CRegExpChecker(IMachine* machine, const CPtr<InternalFormat::CRegExpStaticData>& syntaxData)
	: syntaxData(syntaxData), machine(machine), acceptsEmpty(false)
{
	if (machine == nullptr || syntaxData.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: machine == nullptr || syntaxData.IsNull()", 0);
	}
	start = new CNondeterministicMachineState();
	start->AddState(machine->CreateInitialState(nullptr));
	machine->GetAlphabets(alphabets);
	acceptsEmpty = start->IsFinal();
	if (machine->HasNoNestedMachines()) {
		flat = dynamic_cast<const IFlatMachineStepper*>(machine);
		if (flat != nullptr && flat->StateSetWords() <= MaxStateSetWords) {
			cache.reset(new CTransitionCache(*flat));
		} else {
			flat = nullptr;
		}
	}
}

CRegExpChecker::~CRegExpChecker()
{
	cache.reset();
	start.Release();
	machine.Release();
}

template <class TInput> int CRegExpChecker::check(const TInput* characters, int count) const
{
	if (count < 0 || (characters == nullptr && count != 0)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: count < 0 || (characters == nullptr && count != 0)", 0);
	}
	if (flat != nullptr) {
		bool final = acceptsEmpty;
		const int stop = runFlat(characters, 0, count, final, nullptr);
		return stop < count ? stop : (final ? -1 : count);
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

template <class TInput> int CRegExpChecker::findLongestMatch(const TInput* characters, int count, int startIndex) const
{
	// The callers keep the start between 0 and the count; anything else is refused rather than read.
	if (count < 0 || (characters == nullptr && count != 0) || startIndex < 0 || startIndex > count) {
		ZOBJ_INTERNAL_ERROR_TEXT(
			L"unexpected: count < 0 || (characters == nullptr && count != 0) || startIndex < 0 || startIndex > count",
			0);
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
	if (flat != nullptr) {
		bool final = acceptsEmpty;
		runFlat(characters, startIndex, count, final, &result);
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

template <class TInput>
int CRegExpChecker::runFlat(const TInput* characters, int from, int count, bool& final, int* lastFinal) const
{
	std::unique_lock<std::mutex> guard(cache->Lock, std::try_to_lock);
	uint32 buffers[2][MaxStateSetWords];
	// The state set of a run without the table (another call holds it, or it is full); null while the run
	// goes through the table.
	uint32* current = nullptr;
	int state = 0;
	if (!guard.owns_lock()) {
		flat->InitialSet(buffers[0]);
		current = buffers[0];
	}
	for (int i = from; i < count; i++) {
		const int kind = kindOf(characters[i]);
		checkKind(kind);
		const int classIndex = flat->ClassOfCharacter(kind, codeOf(characters[i]));
		if (classIndex < 0) {
			return i;
		}
		if (current == nullptr) {
			int next = cache->Next(state, classIndex);
			if (next == CTransitionCache::Unknown) {
				next = flat->StepSet(cache->SetOf(state), classIndex, buffers[0]) ? cache->Intern(buffers[0])
																				  : CTransitionCache::Dead;
				if (next != CTransitionCache::Full) {
					cache->SetNext(state, classIndex, next);
				}
			}
			if (next == CTransitionCache::Dead) {
				return i;
			}
			if (next == CTransitionCache::Full) {
				current = buffers[0];
				final = flat->IsFinalSet(current);
			} else {
				state = next;
				final = cache->IsFinal(state);
			}
		} else {
			uint32* to = current == buffers[0] ? buffers[1] : buffers[0];
			if (!flat->StepSet(current, classIndex, to)) {
				return i;
			}
			current = to;
			final = flat->IsFinalSet(current);
		}
		if (final && lastFinal != nullptr) {
			*lastFinal = i + 1;
		}
	}
	return count;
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
