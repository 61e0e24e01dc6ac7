#pragma once
// The checker: how the rest of the engine uses a compiled expression. It answers whether a whole sequence
// is accepted and where the longest accepted run from a start index ends, following all alternatives at
// once (each character is looked at once, nothing is backtracked). A checker answers the same after
// construction whatever it is asked; calls from several threads are safe.
//
// Machines without nested machines step on bare state sets, and the checker remembers every step it has
// taken as a transition between numbered state sets: a run over text it has seen before is one table
// lookup per character, and no run allocates per character. The table is filled under a lock that a call
// only tries to take; a call that finds it taken steps without the table.

#include "ZREmbed/RegExp/InternalFormat.h"
#include "ZREmbed/RegExp/NondeterministicMachineState.h"
#include "ZREmbed/RegExp/RegExpMachineEX.h"

#include <memory>

class IRegExpChecker : public virtual ZObj::IObject {
public:
	// -1: the whole sequence is accepted; count: all consumed but not final; i: no state survives character i.
	virtual int Check(const TRegExpCharacter* characters, int count) const = 0;
	virtual int Check(const int* characters, int count) const = 0;
	// -1: no run from `start` is accepted; otherwise the end (one past the last character) of the longest.
	virtual int FindLongestMatch(const TRegExpCharacter* characters, int count, int start) const = 0;
	virtual int FindLongestMatch(const int* characters, int count, int start) const = 0;
	~IRegExpChecker() override {}
};

class CRegExpChecker : public IRegExpChecker {
public:
	// `machine` must not be null.
	CRegExpChecker(IMachine* machine, const ZObj::CPtr<InternalFormat::CRegExpStaticData>& syntaxData);
	~CRegExpChecker() override;

	int Check(const TRegExpCharacter* characters, int count) const override;
	int Check(const int* characters, int count) const override;
	int FindLongestMatch(const TRegExpCharacter* characters, int count, int start) const override;
	int FindLongestMatch(const int* characters, int count, int start) const override;

	const ZObj::CUnicodeSet* GetAlphabets() const { return alphabets; }
	bool AcceptsEmpty() const { return acceptsEmpty; }
	IMachine* GetMachine() const { return machine; }

private:
	// Declared first so that it is released last: the states below are blocks of the store it holds.
	ZObj::CPtr<InternalFormat::CRegExpStaticData> syntaxData;
	ZObj::CPtr<IMachine> machine;
	ZObj::CPtr<INondeterministicMachineState> start;
	ZObj::CUnicodeSet alphabets[RegExpCharacterKindCount];
	bool acceptsEmpty;
	// Set when the machine has no nested machines.
	const IFlatMachineStepper* flat = nullptr;
	class CTransitionCache;
	std::unique_ptr<CTransitionCache> cache;

	template <class TInput> int check(const TInput* characters, int count) const;
	template <class TInput> int findLongestMatch(const TInput* characters, int count, int start) const;
	// Runs a flat machine over characters [from, count) from its start: returns the index of the character
	// at which no state survives, or count; `final` tells whether the last state reached is final and
	// `lastFinal` (when given) receives one past the last position that reached a final state.
	template <class TInput>
	int runFlat(const TInput* characters, int from, int count, bool& final, int* lastFinal) const;
};
