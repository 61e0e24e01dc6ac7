#pragma once
// Compiled regular expressions: position automata whose state 0 is the start and whose other states are
// positions of the expression (a character set, or a nested compiled machine). A machine is immutable once
// built and shared by counted references; its states are small counted objects that a run creates and
// drops step by step.
//
// CRegExpMachineEX<StateSet, Index> is written once and used in nine widths: the state set bounds the
// number of states (64, 256, 1024), the index the number of character classes (256, 65536, any). The
// compile-time machine is the widest instance plus the construction code; compaction copies it into the
// narrowest instance that holds it.

#include <ZObj/Array.h>
#include <ZObj/BitSet.h>
#include <ZObj/Object.h>
#include <ZObj/UnicodeSet.h>

#include <cstring>

// Kind of a character position; each kind has its own alphabet and character map.
enum TRegExpCharacterKind { RCK_Normal = 0, RCK_Subscript = 1, RCK_Superscript = 2 };
const int RegExpCharacterKindCount = 3;

// One input position for callers that give every character its own kind.
struct TRegExpCharacter {
	int Char;
	int Kind;
};

class IMachine;
class IMachineState;

// Sink of the states that a step produces.
class IAddMachineState : public virtual ZObj::IObject {
public:
	virtual void AddState(IMachineState* state) = 0;
	~IAddMachineState() override {}
};

class IMachine : public virtual ZObj::IObject {
public:
	// A new state of this machine holding state 0 alone; `parent` (or null) is where the run returns when
	// this machine may end.
	virtual ZObj::CPtr<IMachineState> CreateInitialState(IMachineState* parent) const = 0;
	virtual bool HasNoNestedMachines() const = 0;
	// Every code accepted by some position of each kind, nested machines included; the three sets are
	// cleared first (their pages stay allocated).
	virtual void GetAlphabets(ZObj::CUnicodeSet* alphabets) const = 0;
	~IMachine() override {}
};

class IMachineState : public virtual ZObj::IObject {
public:
	// Advances over one position: `chars` are alternative codes ended by 0, `kind` 0..2. Every successor
	// goes to the sink; this state is not changed.
	virtual void Step(const int* chars, int kind, IAddMachineState* sink) const = 0;
	virtual bool IsFinal() const = 0;
	virtual const IMachine* GetMachine() const = 0;
	// `other` is a state of the same machine. Unites the sets when both share the parent object.
	virtual bool Merge(const IMachineState* other) = 0;
	// `other` is a state of the same machine. A total order: parent identity, then the set's bytes.
	virtual int Compare(const IMachineState* other) const = 0;
	~IMachineState() override {}
};

// A state of this machine that stands for a whole nested machine.
struct CNestedMachine {
	ZObj::CPtr<IMachine> Machine;
	int State;
};

class CRegExpMachineBase : public IMachine {
public:
	bool HasNoNestedMachines() const override { return nestedMachines.IsEmpty(); }
	int NestedMachineCount() const { return nestedMachines.Size(); }
	const CNestedMachine& GetNestedMachine(int index) const { return nestedMachines[index]; }

protected:
	CRegExpMachineBase() {}
	~CRegExpMachineBase() override;

	ZObj::CArray<CNestedMachine> nestedMachines;
};

typedef ZObj::CBitSet<1024> CRegExpStateSet;

// The step of a machine without nested machines on bare state sets (32-bit words, as many as the machine's
// state set has): a run needs no state objects, and a checker can cache the steps it has taken.
class IFlatMachineStepper {
public:
	virtual int StateSetWords() const = 0;
	virtual int ClassCount() const = 0;
	// The class whose set the character enters, or -1 when it enters none. Internal error for a bad kind.
	virtual int ClassOfCharacter(int kind, int code) const = 0;
	virtual void InitialSet(ZObj::uint32* set) const = 0;
	// to = the follow sets of every member of `from`, kept to the class's set; false when that is empty.
	virtual bool StepSet(const ZObj::uint32* from, int classIndex, ZObj::uint32* to) const = 0;
	virtual bool IsFinalSet(const ZObj::uint32* set) const = 0;

protected:
	~IFlatMachineStepper() {}
};

// Copies the members of a 1024-bit set into a narrower one; a member beyond the narrow width is an
// internal error (the instance choice never lets one through).
template <class StateSet> void NarrowStateSet(const CRegExpStateSet& source, StateSet& destination)
{
	const ZObj::uint32* from = source.GetWords();
	// One test of all the words that do not fit, rather than a branch per word.
	ZObj::uint32 beyond = 0;
	for (int i = StateSet::WordCount; i < CRegExpStateSet::WordCount; i++) {
		beyond |= from[i];
	}
	if (beyond != 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: from[i] != 0", 0);
	}
	std::memcpy(destination.GetWords(), from, sizeof(ZObj::uint32) * StateSet::WordCount);
}

template <class StateSet, class Index> class CRegExpMachineEX;

template <class StateSet, class Index> class CRegExpMachineState : public IMachineState {
	typedef CRegExpMachineEX<StateSet, Index> TMachine;

public:
	CRegExpMachineState(const StateSet& set, const TMachine* machine, IMachineState* parent)
		: Set(set), machine(machine), parent(parent)
	{}

	void Step(const int* chars, int kind, IAddMachineState* sink) const override
	{
		machine->StepFrom(Set, parent, chars, kind, sink);
	}
	bool IsFinal() const override
	{
		if (!Set.Intersects(machine->GetFinalSet())) {
			return false;
		}
		return parent.IsNull() || parent->IsFinal();
	}
	const IMachine* GetMachine() const override { return machine; }
	bool Merge(const IMachineState* other) override
	{
		const CRegExpMachineState* state = static_cast<const CRegExpMachineState*>(other);
		if (state->parent.Ptr() != parent.Ptr()) {
			return false;
		}
		Set |= state->Set;
		return true;
	}
	int Compare(const IMachineState* other) const override
	{
		const CRegExpMachineState* state = static_cast<const CRegExpMachineState*>(other);
		const std::uintptr_t mine = reinterpret_cast<std::uintptr_t>(parent.Ptr());
		const std::uintptr_t theirs = reinterpret_cast<std::uintptr_t>(state->parent.Ptr());
		if (mine != theirs) {
			return mine < theirs ? -1 : 1;
		}
		return std::memcmp(Set.GetWords(), state->Set.GetWords(), sizeof(ZObj::uint32) * StateSet::WordCount);
	}
	const StateSet& GetSet() const { return Set; }
	IMachineState* GetParent() const { return parent; }

private:
	StateSet Set;
	const TMachine* machine;
	ZObj::CPtr<IMachineState> parent;
};

template <class StateSet, class Index> class CRegExpMachineEX : public CRegExpMachineBase, public IFlatMachineStepper {
	template <class S, class I> friend class CRegExpMachineEX;

public:
	typedef StateSet TStateSet;
	typedef Index TIndex;
	typedef CRegExpMachineEX<CRegExpStateSet, int> TWidest;

	// An empty machine, the base of the compile-time machine.
	CRegExpMachineEX() {}
	// A run-time copy of the widest machine (compaction).
	explicit CRegExpMachineEX(const TWidest* source)
		: CRegExpMachineEX(source, source != nullptr ? source->followSets.Size() : 0)
	{}
	// The same copy when only the first `usedFollowSets` follow sets of the source can have members (a
	// compile-time machine's states): the others are left empty without being read.
	CRegExpMachineEX(const TWidest* source, int usedFollowSets);

	ZObj::CPtr<IMachineState> CreateInitialState(IMachineState* parent) const override
	{
		StateSet start;
		start.Set(0);
		return ZObj::CPtr<IMachineState>(new CRegExpMachineState<StateSet, Index>(start, this, parent));
	}
	void GetAlphabets(ZObj::CUnicodeSet* alphabets) const override;

	// The step of a state with set `set` and parent `parent`.
	void StepFrom(const StateSet& set, IMachineState* parent, const int* chars, int kind, IAddMachineState* sink) const;

	int GetFollowSetCount() const { return followSets.Size(); }
	const StateSet& GetFollowSetOf(int state) const { return followSets[state]; }
	int GetClassCount() const { return classSets.Size(); }
	const StateSet& GetClassSet(int index) const { return classSets[index]; }
	int GetCharacterMapLength(int kind) const { return characterMaps[checkedKind(kind)].Size(); }
	int GetCharacterClass(int kind, int code) const
	{
		const ZObj::CArray<Index>& map = characterMaps[checkedKind(kind)];
		return code >= 0 && code < map.Size() ? static_cast<int>(map[code]) : 0;
	}
	const StateSet& GetFinalSet() const { return finalSet; }

	int StateSetWords() const override { return StateSet::WordCount; }
	int ClassCount() const override { return classSets.Size(); }
	int ClassOfCharacter(int kind, int code) const override
	{
		const ZObj::CArray<Index>& map = characterMaps[checkedKind(kind)];
		return code > 0 && code < map.Size() ? static_cast<int>(map[code]) : -1;
	}
	void InitialSet(ZObj::uint32* set) const override
	{
		std::memset(set, 0, sizeof(ZObj::uint32) * StateSet::WordCount);
		set[0] = 1;
	}
	bool StepSet(const ZObj::uint32* from, int classIndex, ZObj::uint32* to) const override;
	bool IsFinalSet(const ZObj::uint32* set) const override
	{
		return ZObj::BitSetWords::Intersects(set, finalSet.GetWords(), StateSet::WordCount);
	}

protected:
	ZObj::CArray<StateSet> followSets;
	ZObj::CArray<StateSet> classSets;
	ZObj::CArray<Index> characterMaps[RegExpCharacterKindCount];
	StateSet finalSet;

	static int checkedKind(int kind)
	{
		if (static_cast<unsigned>(kind) >= static_cast<unsigned>(RegExpCharacterKindCount)) {
			ZOBJ_INTERNAL_ERROR_TEXT(
				L"unexpected: static_cast<unsigned>(kind) >= static_cast<unsigned>(RegExpCharacterKindCount)", 0);
		}
		return kind;
	}
};

// Clears every allocated page of the sets, keeping the pages.
void ZeroUnicodeSetPages(ZObj::CUnicodeSet& set);
// Ors `source` into `destination` page by page; a page without members is not created in the destination.
void OrUnicodeSetPages(ZObj::CUnicodeSet& destination, const ZObj::CUnicodeSet& source);

template <class StateSet, class Index>
CRegExpMachineEX<StateSet, Index>::CRegExpMachineEX(const TWidest* source, int usedFollowSets)
{
	if (source == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: source == nullptr", 0);
	}
	if (usedFollowSets < 0 || usedFollowSets > source->followSets.Size()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: usedFollowSets < 0 || usedFollowSets > source->followSets.Size()", 0);
	}
	followSets.SetSize(source->followSets.Size());
	for (int i = 0; i < usedFollowSets; i++) {
		NarrowStateSet(source->followSets[i], followSets[i]);
	}
	classSets.SetSize(source->classSets.Size());
	for (int i = 0; i < source->classSets.Size(); i++) {
		NarrowStateSet(source->classSets[i], classSets[i]);
	}
	for (int kind = 0; kind < RegExpCharacterKindCount; kind++) {
		const ZObj::CArray<int>& from = source->characterMaps[kind];
		ZObj::CArray<Index>& to = characterMaps[kind];
		to.SetSize(from.Size());
		for (int c = 0; c < from.Size(); c++) {
			const int value = from[c];
			const Index narrow = static_cast<Index>(value);
			if (static_cast<int>(narrow) != value) {
				ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: static_cast<int>(narrow) != value", 0);
			}
			to[c] = narrow;
		}
	}
	NarrowStateSet(source->finalSet, finalSet);
	for (int i = 0; i < source->nestedMachines.Size(); i++) {
		nestedMachines.Add(source->nestedMachines[i]);
	}
}

template <class StateSet, class Index>
void CRegExpMachineEX<StateSet, Index>::GetAlphabets(ZObj::CUnicodeSet* alphabets) const
{
	for (int kind = 0; kind < RegExpCharacterKindCount; kind++) {
		ZeroUnicodeSetPages(alphabets[kind]);
	}
	for (int i = 0; i < nestedMachines.Size(); i++) {
		const IMachine* nested = nestedMachines[i].Machine.Ptr();
		if (nested == nullptr) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: nested == nullptr", 0);
		}
		ZObj::CUnicodeSet local[RegExpCharacterKindCount];
		nested->GetAlphabets(local);
		for (int kind = 0; kind < RegExpCharacterKindCount; kind++) {
			OrUnicodeSetPages(alphabets[kind], local[kind]);
		}
	}
	// A class is accepted somewhere exactly when its state set is not empty; test that once per class
	// rather than once per character code.
	ZObj::CArray<bool> classUsed;
	classUsed.SetSize(classSets.Size());
	for (int k = 0; k < classSets.Size(); k++) {
		classUsed[k] = !classSets[k].IsEmpty();
	}
	for (int kind = 0; kind < RegExpCharacterKindCount; kind++) {
		const Index* map = characterMaps[kind].GetPtr();
		const int length = characterMaps[kind].Size();
		// Page by page, so that a page is created only when it gets a member.
		for (int first = 0; first < length; first += ZObj::CUnicodeSet::PageSize) {
			ZObj::CUnicodeSetPage page;
			const int end = first + ZObj::CUnicodeSet::PageSize < length ? first + ZObj::CUnicodeSet::PageSize : length;
			for (int c = first; c < end; c++) {
				if (classUsed[static_cast<int>(map[c])]) {
					page.GetWords()[(c - first) >> 5] |= 1u << (c & 31);
				}
			}
			if (!page.IsEmpty()) {
				*alphabets[kind].GetOrCreatePage(first / ZObj::CUnicodeSet::PageSize) |= page;
			}
		}
	}
}

template <class StateSet, class Index>
void CRegExpMachineEX<StateSet, Index>::StepFrom(const StateSet& set, IMachineState* parent, const int* chars, int kind,
												 IAddMachineState* sink) const
{
	const ZObj::CArray<Index>& map = characterMaps[checkedKind(kind)];
	// 1. Successors of every member.
	StateSet successors;
	for (int s = set.FirstElement(); s >= 0; s = set.NextElement(s)) {
		successors |= followSets[s];
	}
	// 2. Nested machines that may start here, each returning to its own state of this machine.
	for (int i = 0; i < nestedMachines.Size(); i++) {
		const CNestedMachine& entry = nestedMachines[i];
		if (!successors.Has(entry.State)) {
			continue;
		}
		if (entry.Machine.IsNull()) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: entry.Machine.IsNull()", 0);
		}
		StateSet returnSet;
		returnSet.Set(entry.State);
		ZObj::CPtr<IMachineState> returnState(new CRegExpMachineState<StateSet, Index>(returnSet, this, parent));
		ZObj::CPtr<IMachineState> initial = entry.Machine->CreateInitialState(returnState);
		initial->Step(chars, kind, sink);
	}
	// 3. States entered by any of the alternative characters.
	StateSet accepted;
	for (const int* c = chars; *c != 0; c++) {
		if (*c > 0 && *c < map.Size()) {
			accepted |= classSets[static_cast<int>(map[*c])];
		}
	}
	// 4. The direct successor.
	successors &= accepted;
	if (!successors.IsEmpty()) {
		ZObj::CPtr<IMachineState> next(new CRegExpMachineState<StateSet, Index>(successors, this, parent));
		sink->AddState(next);
	}
	// 5. Leaving a nested machine: the enclosing one goes on from its return state on the same position.
	if (parent != nullptr && set.Intersects(finalSet)) {
		parent->Step(chars, kind, sink);
	}
}

template <class StateSet, class Index>
bool CRegExpMachineEX<StateSet, Index>::StepSet(const ZObj::uint32* from, int classIndex, ZObj::uint32* to) const
{
	if (classIndex < 0 || classIndex >= classSets.Size()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: classIndex < 0 || classIndex >= classSets.Size()", 0);
	}
	const int wordCount = StateSet::WordCount;
	ZObj::uint32 successors[StateSet::WordCount] = {};
	for (int w = 0; w < wordCount; w++) {
		for (ZObj::uint32 bits = from[w]; bits != 0; bits &= bits - 1) {
			const int state = w * 32 + __builtin_ctz(bits);
			if (state >= followSets.Size()) {
				ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: state >= followSets.Size()", 0);
			}
			const ZObj::uint32* follow = followSets[state].GetWords();
			for (int k = 0; k < wordCount; k++) {
				successors[k] |= follow[k];
			}
		}
	}
	const ZObj::uint32* accepted = classSets[classIndex].GetWords();
	ZObj::uint32 any = 0;
	for (int k = 0; k < wordCount; k++) {
		to[k] = successors[k] & accepted[k];
		any |= to[k];
	}
	return any != 0;
}

class CRegExpTerm;
class CCompileTimeRegExpMachine;

// Handed down the term tree while a machine is built. It is copied for every subexpression, so it holds
// no sets of its own: the alphabets are the machine's caller's (they outlive the construction) and
// `Accepted` is one set of the construction whose pages every character-set term reuses.
struct CRegExpBuildContext {
	CCompileTimeRegExpMachine* Machine;
	int Kind;
	const ZObj::CUnicodeSet* Alphabets; // three, one per kind
	ZObj::CUnicodeSet* Accepted;
	bool AcceptReplacementCharacter;
};

// Most states of any machine, the start state included.
const int RegExpMaxStateCount = 1024;

// The compile-time machine: the widest instance plus its state counter; built completely by its constructor
// from a term tree and never changed afterwards, so it can also be run as it is.
class CCompileTimeRegExpMachine : public CRegExpMachineEX<CRegExpStateSet, int> {
public:
	// `alphabets`: three sets restricting what each kind may accept.
	CCompileTimeRegExpMachine(const CRegExpTerm* root, int kind, const ZObj::CUnicodeSet* alphabets,
							  bool acceptReplacementCharacter);

	int GetStateCount() const { return stateCount; }

	// Construction steps, used by the terms.
	int NewState();
	void AddTransitions(const CRegExpStateSet& from, int state);
	void AddCharacters(const ZObj::CUnicodeSet& characters, int kind, int state);
	int FindOrAddClass(const CRegExpStateSet& states, int hint);
	void AddNestedMachine(IMachine* machine, int state);
	const CRegExpStateSet& GetFollowSet(int state) const;

private:
	int stateCount;
};

// The narrowest run-time machine that holds the compile-time machine: a new copy, or the machine itself
// (with a new reference) when only the widest instance fits.
ZObj::CPtr<IMachine> CompactRegExpMachine(CCompileTimeRegExpMachine* machine);
