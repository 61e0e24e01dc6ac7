#include "ZREmbed/RegExp/NondeterministicMachineState.h"

#include "ZREmbed/RegExp/InternalFormat.h"

#include <algorithm>
#include <cstdint>

using ZObj::CPtr;

namespace {

// Up to this many members every pair is compared directly; beyond it a sort by machine groups them.
const int DirectMergeLimit = 8;

bool lessByMachine(const CPtr<IMachineState>& a, const CPtr<IMachineState>& b)
{
	return reinterpret_cast<std::uintptr_t>(a->GetMachine()) < reinterpret_cast<std::uintptr_t>(b->GetMachine());
}

int compareMachines(const IMachineState* a, const IMachineState* b)
{
	const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(a->GetMachine());
	const std::uintptr_t second = reinterpret_cast<std::uintptr_t>(b->GetMachine());
	if (first != second) {
		return first < second ? -1 : 1;
	}
	return 0;
}

bool lessByMachineAndState(const CPtr<IMachineState>& a, const CPtr<IMachineState>& b)
{
	const int byMachine = compareMachines(a, b);
	if (byMachine != 0) {
		return byMachine < 0;
	}
	return a->Compare(b) < 0;
}

} // namespace

void* CNondeterministicMachineState::operator new(std::size_t size)
{
	return InternalFormat::AllocMachineStateBlock(size);
}

void CNondeterministicMachineState::operator delete(void* block) noexcept
{
	InternalFormat::FreeMachineStateBlock(block);
}

CNondeterministicMachineState::~CNondeterministicMachineState()
{
	for (int i = 0; i < members.Size(); i++) {
		members[i].Release();
	}
}

const CNondeterministicMachineState* CNondeterministicMachineState::cast(const INondeterministicMachineState* other)
{
	const CNondeterministicMachineState* state = dynamic_cast<const CNondeterministicMachineState*>(other);
	if (state == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: state == nullptr", 0);
	}
	return state;
}

void CNondeterministicMachineState::AddState(IMachineState* state)
{
	if (state == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: state == nullptr", 0);
	}
	members.Add(CPtr<IMachineState>(state));
}

CPtr<INondeterministicMachineState> CNondeterministicMachineState::Step(const int* chars, int kind) const
{
	CPtr<CNondeterministicMachineState> next(new CNondeterministicMachineState());
	for (int i = 0; i < members.Size(); i++) {
		members[i]->Step(chars, kind, next);
	}
	next->Normalize();
	if (next->members.IsEmpty()) {
		return nullptr;
	}
	return CPtr<INondeterministicMachineState>(next.Ptr());
}

bool CNondeterministicMachineState::IsFinal() const
{
	for (int i = 0; i < members.Size(); i++) {
		if (members[i]->IsFinal()) {
			return true;
		}
	}
	return false;
}

void CNondeterministicMachineState::Merge(const INondeterministicMachineState* other)
{
	const CNondeterministicMachineState* state = cast(other);
	const int count = state->members.Size();
	for (int i = 0; i < count; i++) {
		members.Add(state->members[i]);
	}
	Normalize();
}

int CNondeterministicMachineState::Compare(INondeterministicMachineState* other)
{
	CNondeterministicMachineState* state = const_cast<CNondeterministicMachineState*>(cast(other));
	if (members.Size() != state->members.Size()) {
		return members.Size() - state->members.Size();
	}
	std::sort(members.begin(), members.end(), lessByMachineAndState);
	std::sort(state->members.begin(), state->members.end(), lessByMachineAndState);
	for (int i = 0; i < members.Size(); i++) {
		int result = compareMachines(members[i], state->members[i]);
		if (result == 0) {
			result = members[i]->Compare(state->members[i]);
		}
		if (result != 0) {
			return result;
		}
	}
	return 0;
}

void CNondeterministicMachineState::Normalize()
{
	if (members.Size() <= DirectMergeLimit) {
		mergeAllPairs();
		return;
	}
	std::sort(members.begin(), members.end(), lessByMachine);
	int end = members.Size();
	while (end > 0) {
		int first = end - 1;
		while (first > 0 && members[first - 1]->GetMachine() == members[end - 1]->GetMachine()) {
			first--;
		}
		mergeRange(first, end);
		end = first;
	}
	limitMembers();
}

void CNondeterministicMachineState::removeMember(int index)
{
	members[index].Release();
	members.DeleteAt(index);
}

void CNondeterministicMachineState::mergeAllPairs()
{
	for (int i = members.Size() - 2; i >= 0; i--) {
		for (int j = members.Size() - 1; j > i; j--) {
			if (members[i]->GetMachine() == members[j]->GetMachine() && members[i]->Merge(members[j])) {
				removeMember(j);
			}
		}
	}
}

void CNondeterministicMachineState::mergeRange(int first, int end)
{
	for (int i = end - 2; i >= first; i--) {
		for (int j = end - 1; j > i; j--) {
			if (members[i]->Merge(members[j])) {
				removeMember(j);
				end--;
			}
		}
	}
}

void CNondeterministicMachineState::limitMembers()
{
	if (members.Size() > NondeterministicStateMemberLimit) {
		for (int i = members.Size() - 1; i >= NondeterministicStateMemberLimit; i--) {
			members[i].Release();
		}
		members.SetSize(NondeterministicStateMemberLimit);
	}
}
