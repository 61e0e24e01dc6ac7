#pragma once
// A nondeterministic state: the machine states (one per active machine and return state) that together
// stand for the position a run has reached. A step steps every member and gathers the successors into a
// new state, normalised so that members of the same machine and parent are merged and at most 64 stay.
//
// The objects are blocks of the engine's shared block store (InternalFormat), not of the general allocator.

#include "ZREmbed/RegExp/RegExpMachineEX.h"

#include <ZObj/FastArray.h>

class INondeterministicMachineState : public virtual ZObj::IObject {
public:
	virtual void AddState(IMachineState* state) = 0;
	// The state after one position, or null when nothing survives; this state is not changed.
	virtual ZObj::CPtr<INondeterministicMachineState> Step(const int* chars, int kind) const = 0;
	virtual bool IsFinal() const = 0;
	// Appends the members of `other` (not null) and normalises.
	virtual void Merge(const INondeterministicMachineState* other) = 0;
	// 0 for equivalent members; reorders both member lists.
	virtual int Compare(INondeterministicMachineState* other) = 0;
	~INondeterministicMachineState() override {}
};

class CNondeterministicMachineState : public IAddMachineState, public INondeterministicMachineState {
public:
	CNondeterministicMachineState() {}
	~CNondeterministicMachineState() override;

	static void* operator new(std::size_t size);
	static void operator delete(void* block) noexcept;

	void AddState(IMachineState* state) override;
	ZObj::CPtr<INondeterministicMachineState> Step(const int* chars, int kind) const override;
	bool IsFinal() const override;
	void Merge(const INondeterministicMachineState* other) override;
	int Compare(INondeterministicMachineState* other) override;

	int GetMemberCount() const { return members.Size(); }
	IMachineState* GetMember(int index) const { return members[index]; }
	void Normalize();

private:
	// Members held inside the object before the list moves to the heap.
	static const int InlineMembers = 32;
	ZObj::CFastArray<ZObj::CPtr<IMachineState>, InlineMembers> members;

	void mergeAllPairs();
	void mergeRange(int first, int end);
	void limitMembers();
	void removeMember(int index);
	static const CNondeterministicMachineState* cast(const INondeterministicMachineState* other);
};

// The most members a normalised state keeps.
const int NondeterministicStateMemberLimit = 64;
