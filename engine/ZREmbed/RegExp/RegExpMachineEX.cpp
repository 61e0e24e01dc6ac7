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
	followSets.SetSize(RegExpMaxStateCount);
	classSets.SetSize(1);
	// 2. The context, with its own copies of the alphabets.
	CRegExpBuildContext context;
	context.Machine = this;
	context.Kind = kind;
	for (int k = 0; k < RegExpCharacterKindCount; k++) {
		context.Alphabets[k] = alphabets[k];
	}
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
		if (bits != nullptr && !bits->IsEmpty()) {
			int last = -1;
			for (int b = bits->FirstElement(); b >= 0; b = bits->NextElement(b)) {
				last = b;
			}
			highest = page * CUnicodeSet::PageSize + last;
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
	if (hint >= 0 && hint < classSets.Size() && classSets[hint] == states) {
		return hint;
	}
	for (int k = 0; k < classSets.Size(); k++) {
		if (classSets[k] == states) {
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

template <class StateSet> CPtr<IMachine> compactWithStateSet(CCompileTimeRegExpMachine* machine, int classCount)
{
	if (classCount <= ByteClassLimit) {
		return CPtr<IMachine>(new CRegExpMachineEX<StateSet, unsigned char>(machine));
	}
	if (classCount <= ShortClassLimit) {
		return CPtr<IMachine>(new CRegExpMachineEX<StateSet, unsigned short>(machine));
	}
	return CPtr<IMachine>(new CRegExpMachineEX<StateSet, int>(machine));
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
		return CPtr<IMachine>(new CRegExpMachineEX<CRegExpStateSet, unsigned char>(machine));
	}
	if (classCount <= ShortClassLimit) {
		return CPtr<IMachine>(new CRegExpMachineEX<CRegExpStateSet, unsigned short>(machine));
	}
	return CPtr<IMachine>(machine);
}
