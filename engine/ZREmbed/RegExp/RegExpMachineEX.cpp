#include "ZREmbed/RegExp/RegExpMachineEX.h"

#include "ZREmbed/RegExp/RegExpTerm.h"
#include <ZeltObjects/Src/EngineMessages.h>

using ZObj::CPtr;
using ZObj::CUnicodeSet;

CRegExpMachineBase::~CRegExpMachineBase()
{
	for (int i = nestedMachines.Size() - 1; i >= 0; i--) {
		nestedMachines[i].Machine.Release();
	}
}

void ZeroUnicodeSetPages(CUnicodeSet& set)
{
	for (int page = 0; page < CUnicodeSet::PageCount; page++) {
		if (set.GetPage(page) != nullptr) {
			set.GetOrCreatePage(page)->Empty();
		}
	}
}

void OrUnicodeSetPages(CUnicodeSet& destination, const CUnicodeSet& source)
{
	for (int page = 0; page < CUnicodeSet::PageCount; page++) {
		const ZObj::CUnicodeSetPage* from = source.GetPage(page);
		if (from == nullptr || (from->IsEmpty() && destination.GetPage(page) == nullptr)) {
			continue;
		}
		*destination.GetOrCreatePage(page) |= *from;
	}
}

CCompileTimeRegExpMachine::CCompileTimeRegExpMachine(const CRegExpTerm* root, int kind, const CUnicodeSet* alphabets,
													 bool acceptReplacementCharacter)
	: stateCount(0)
{
	// 1. Tables: 1024 empty follow sets, the empty class 0, empty maps and final set.
	if (root == nullptr || alphabets == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: root == nullptr || alphabets == nullptr", 0);
	}
	// Copies of one empty set rather than 1024 default constructions: a bit set's constructor clears its
	// words with a call of its own, a copy is a few vector moves.
	followSets.Add(CRegExpStateSet(), RegExpMaxStateCount);
	classSets.SetBufferSize(16);
	classSets.SetSize(1);
	// 2. The context. The alphabets are read where they are: nothing changes them while the machine is
	// built. The character-set terms compute what they accept in one set whose pages they keep reusing.
	CUnicodeSet accepted;
	CRegExpBuildContext context;
	context.Machine = this;
	context.Kind = kind;
	context.Alphabets = alphabets;
	context.Accepted = &accepted;
	context.AcceptReplacementCharacter = acceptReplacementCharacter;
	// 3. The start state.
	if (NewState() != 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: NewState() != 0", 0);
	}
	// 4. The whole tree after it.
	CRegExpStateSet start;
	start.Set(0);
	finalSet = root->AddToMachine(start, context);
}

int CCompileTimeRegExpMachine::NewState()
{
	if (stateCount >= RegExpMaxStateCount) {
		ZObj::GenerateCheck(ERR_REGEXP_EXPRESSION_TOO_COMPLEX, L"", L"", L"");
	}
	return stateCount++;
}

void CCompileTimeRegExpMachine::AddTransitions(const CRegExpStateSet& from, int state)
{
	for (int f = from.FirstElement(); f >= 0; f = from.NextElement(f)) {
		followSets[f].Set(state);
	}
}

void CCompileTimeRegExpMachine::AddCharacters(const CUnicodeSet& characters, int kind, int state)
{
	ZObj::CArray<int>& map = characterMaps[checkedKind(kind)];
	// The map grows once to cover the highest character; the entries in between are the empty class,
	// as they would be had it grown character by character.
	int highest = -1;
	for (int page = CUnicodeSet::PageCount - 1; page >= 0 && highest < 0; page--) {
		const ZObj::CUnicodeSetPage* bits = characters.GetPage(page);
		if (bits == nullptr) {
			continue;
		}
		for (int word = ZObj::CUnicodeSetPage::WordCount - 1; word >= 0; word--) {
			const ZObj::uint32 value = bits->GetWords()[word];
			if (value != 0) {
				highest = page * CUnicodeSet::PageSize + word * 32 + 31 - __builtin_clz(value);
				break;
			}
		}
	}
	if (highest < 0) {
		return;
	}
	if (map.Size() <= highest) {
		map.SetSize(highest + 1);
	}
	int* entries = map.GetPtr();
	int hint = -1;
	// Characters that had the same class move together to the same new class: remember the last move so
	// that a run of them costs one comparison each.
	int lastFrom = -1;
	for (int page = 0; page < CUnicodeSet::PageCount; page++) {
		const ZObj::CUnicodeSetPage* bits = characters.GetPage(page);
		if (bits == nullptr) {
			continue;
		}
		for (int word = 0; word < ZObj::CUnicodeSetPage::WordCount; word++) {
			for (ZObj::uint32 rest = bits->GetWords()[word]; rest != 0; rest &= rest - 1) {
				const int c = page * CUnicodeSet::PageSize + word * 32 + __builtin_ctz(rest);
				const int current = entries[c];
				if (current == lastFrom) {
					entries[c] = hint;
					continue;
				}
				if (classSets[current].Has(state)) {
					continue;
				}
				CRegExpStateSet states = classSets[current];
				states.Set(state);
				hint = FindOrAddClass(states, hint);
				lastFrom = current;
				entries[c] = hint;
			}
		}
	}
}

int CCompileTimeRegExpMachine::FindOrAddClass(const CRegExpStateSet& states, int hint)
{
	// Every class holds states below the state count only: the words above them are zero in all of them
	// and need no comparing.
	const int words = (stateCount + 31) / 32;
	ZObj::uint32 beyond = 0;
	for (int w = words; w < CRegExpStateSet::WordCount; w++) {
		beyond |= states.GetWords()[w];
	}
	if (beyond != 0 || (stateCount % 32 != 0 && (states.GetWords()[words - 1] >> (stateCount % 32)) != 0)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: a class holds a state beyond the state count", 0);
	}
	// From the highest word down: the sets asked for hold the newest state, which the older classes lack, so
	// most comparisons end at the first word.
	const ZObj::uint32* wanted = states.GetWords();
	const auto same = [&](int k) {
		const ZObj::uint32* held = classSets[k].GetWords();
		for (int w = words - 1; w >= 0; w--) {
			if (held[w] != wanted[w]) {
				return false;
			}
		}
		return true;
	};
	if (hint >= 0 && hint < classSets.Size() && same(hint)) {
		return hint;
	}
	for (int k = 0; k < classSets.Size(); k++) {
		if (same(k)) {
			return k;
		}
	}
	classSets.Add(states);
	return classSets.Size() - 1;
}

void CCompileTimeRegExpMachine::AddNestedMachine(IMachine* machine, int state)
{
	if (machine == nullptr || state < 0 || state >= stateCount) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: machine == nullptr || state < 0 || state >= stateCount", 0);
	}
	CNestedMachine entry;
	entry.Machine = machine;
	entry.State = state;
	nestedMachines.Add(entry);
}

const CRegExpStateSet& CCompileTimeRegExpMachine::GetFollowSet(int state) const
{
	if (state < 0 || state >= stateCount) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: state < 0 || state >= stateCount", 0);
	}
	return followSets[state];
}

namespace {

// Widths of the run-time instances.
const int SmallStateLimit = 64;
const int MediumStateLimit = 256;
const int ByteClassLimit = 256;
const int ShortClassLimit = 65536;

// Only the follow sets of the machine's states can have members: the copy reads those alone.
template <class StateSet> CPtr<IMachine> compactWithStateSet(CCompileTimeRegExpMachine* machine, int classCount)
{
	const int states = machine->GetStateCount();
	if (classCount <= ByteClassLimit) {
		return CPtr<IMachine>(new CRegExpMachineEX<StateSet, unsigned char>(machine, states));
	}
	if (classCount <= ShortClassLimit) {
		return CPtr<IMachine>(new CRegExpMachineEX<StateSet, unsigned short>(machine, states));
	}
	return CPtr<IMachine>(new CRegExpMachineEX<StateSet, int>(machine, states));
}

} // namespace

CPtr<IMachine> CompactRegExpMachine(CCompileTimeRegExpMachine* machine)
{
	if (machine == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: machine == nullptr", 0);
	}
	const int stateCount = machine->GetStateCount();
	const int classCount = machine->GetClassCount();
	if (stateCount <= SmallStateLimit) {
		return compactWithStateSet<ZObj::CBitSet<64>>(machine, classCount);
	}
	if (stateCount <= MediumStateLimit) {
		return compactWithStateSet<ZObj::CBitSet<256>>(machine, classCount);
	}
	if (classCount <= ByteClassLimit) {
		return CPtr<IMachine>(new CRegExpMachineEX<CRegExpStateSet, unsigned char>(machine, stateCount));
	}
	if (classCount <= ShortClassLimit) {
		return CPtr<IMachine>(new CRegExpMachineEX<CRegExpStateSet, unsigned short>(machine, stateCount));
	}
	return CPtr<IMachine>(machine);
}
