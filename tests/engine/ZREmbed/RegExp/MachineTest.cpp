// Machine construction, compaction into the smallest fitting instance, run-time machine states and
// nondeterministic states.

#include "RegExpTestSupport.h"

#include "ZREmbed/RegExp/NondeterministicMachineState.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>

using namespace RegExpTest;
using ZObj::CPtr;
using ZObj::CUnicodeSet;

namespace {

const char* const TooComplex = "ERR_REGEXP_EXPRESSION_TOO_COMPLEX";

CPtr<CCompileTimeRegExpMachine> build(const CRegExpCompiler& compiler, const wchar_t* internal,
									  const CUnicodeSet* alphabets = nullptr, bool acceptReplacement = false)
{
	std::unique_ptr<CRegExpTerm> root(compiler.ParseExpression(internal, RST_Internal, 0));
	return CPtr<CCompileTimeRegExpMachine>(new CCompileTimeRegExpMachine(
		root.get(), RCK_Normal, alphabets != nullptr ? alphabets : InternalFormat::GetAnyCharacterSet(),
		acceptReplacement));
}

std::set<int> members(const CRegExpStateSet& set)
{
	std::set<int> result;
	for (int s = set.FirstElement(); s >= 0; s = set.NextElement(s)) {
		result.insert(s);
	}
	return result;
}

// A machine of a chosen size: states allocated and class sets appended without expression behind them.
class CSizedMachine : public CCompileTimeRegExpMachine {
public:
	CSizedMachine(const CRegExpTerm* root, int states, int classes)
		: CCompileTimeRegExpMachine(root, RCK_Normal, InternalFormat::GetAnyCharacterSet(), false)
	{
		while (GetStateCount() < states) {
			NewState();
		}
		for (int k = GetClassCount(); k < classes; k++) {
			CRegExpStateSet set;
			for (int bit = 0; bit < 20; bit++) {
				if ((k >> bit) & 1) {
					set.Set(bit);
				}
			}
			classSets.Add(set);
		}
	}
};

// A nested-machine position over a machine given to it.
class CGivenMachineTerm : public CNestedMachineRegExpTerm {
public:
	explicit CGivenMachineTerm(IMachine* machine) : machine(machine) {}
	ZObj::CUnicodeString ToString() const override { return L"(given)"; }
	CPtr<IMachine> CreateMachine(const CRegExpBuildContext&) const override { return machine; }

private:
	CPtr<IMachine> machine;
};

// Collects what a step delivers.
class CCollector : public IAddMachineState {
public:
	void AddState(IMachineState* state) override { states.push_back(CPtr<IMachineState>(state)); }
	std::vector<CPtr<IMachineState>> states;
};

template <class StateSet> std::set<int> stateMembers(IMachineState* state)
{
	typedef CRegExpMachineState<StateSet, unsigned char> TState;
	const TState* typed = dynamic_cast<const TState*>(state);
	std::set<int> result;
	if (typed != nullptr) {
		for (int s = typed->GetSet().FirstElement(); s >= 0; s = typed->GetSet().NextElement(s)) {
			result.insert(s);
		}
	}
	return result;
}

} // namespace

TEST(RegExpMachineConstruction, WorkedExamples)
{
	CRegExpCompiler compiler;
	{
		CPtr<CCompileTimeRegExpMachine> m = build(compiler, L"(cat)");
		EXPECT_EQ(m->GetStateCount(), 1);
		EXPECT_EQ(members(m->GetFinalSet()), std::set<int>({0}));
		EXPECT_TRUE(build(compiler, L"(alt)")->GetFinalSet().IsEmpty());
	}
	{
		CPtr<CCompileTimeRegExpMachine> m = build(compiler, L"(set inc a)");
		EXPECT_EQ(m->GetStateCount(), 2);
		EXPECT_EQ(members(m->GetFollowSet(0)), std::set<int>({1}));
		EXPECT_EQ(m->GetClassCount(), 2);
		EXPECT_EQ(members(m->GetClassSet(1)), std::set<int>({1}));
		EXPECT_EQ(m->GetCharacterMapLength(RCK_Normal), 98);
		EXPECT_EQ(m->GetCharacterClass(RCK_Normal, 'a'), 1);
		EXPECT_EQ(m->GetCharacterClass(RCK_Normal, 'b'), 0);
		EXPECT_EQ(members(m->GetFinalSet()), std::set<int>({1}));
		EXPECT_EQ(m->GetFollowSetCount(), RegExpMaxStateCount);
	}
	{
		CPtr<CCompileTimeRegExpMachine> m = build(compiler, L"(alt (set inc ab) (set inc bc))");
		ASSERT_EQ(m->GetClassCount(), 4);
		EXPECT_EQ(members(m->GetClassSet(1)), std::set<int>({1}));
		EXPECT_EQ(members(m->GetClassSet(2)), std::set<int>({1, 2}));
		EXPECT_EQ(members(m->GetClassSet(3)), std::set<int>({2}));
		EXPECT_EQ(m->GetCharacterClass(RCK_Normal, 'a'), 1);
		EXPECT_EQ(m->GetCharacterClass(RCK_Normal, 'b'), 2);
		EXPECT_EQ(m->GetCharacterClass(RCK_Normal, 'c'), 3);
	}
	{
		CPtr<CCompileTimeRegExpMachine> m = build(compiler, L"(cat (set inc a) (loop 0 inf (set inc b)))");
		EXPECT_EQ(m->GetStateCount(), 3);
		EXPECT_EQ(members(m->GetFollowSet(1)), std::set<int>({2}));
		EXPECT_EQ(members(m->GetFollowSet(2)), std::set<int>({2}));
		EXPECT_EQ(members(m->GetFinalSet()), std::set<int>({1, 2}));
	}
	{
		CPtr<CCompileTimeRegExpMachine> m = build(compiler, L"(loop 1 3 (set inc a))");
		EXPECT_EQ(m->GetStateCount(), 4);
		EXPECT_EQ(m->GetClassCount(), 4);
		EXPECT_EQ(members(m->GetClassSet(m->GetCharacterClass(RCK_Normal, 'a'))), std::set<int>({1, 2, 3}));
		EXPECT_EQ(members(m->GetFinalSet()), std::set<int>({1, 2, 3}));
	}
	EXPECT_EQ(members(build(compiler, L"(loop 0 0 (set inc a))")->GetFinalSet()), std::set<int>({0}));
	{
		CPtr<CCompileTimeRegExpMachine> plus = build(compiler, L"(loop 1 inf (set inc a))");
		EXPECT_EQ(plus->GetStateCount(), 2);
		EXPECT_TRUE(plus->GetFollowSet(1).Has(1));
		EXPECT_EQ(members(plus->GetFinalSet()), std::set<int>({1}));
		EXPECT_EQ(members(build(compiler, L"(loop 0 inf (set inc a))")->GetFinalSet()), std::set<int>({0, 1}));
		EXPECT_EQ(build(compiler, L"(loop 3 inf (set inc a))")->GetStateCount(), 4);
	}
	{
		CPtr<CCompileTimeRegExpMachine> m = build(compiler, L"(loop 0 inf (alt))");
		EXPECT_EQ(m->GetStateCount(), 1);
		EXPECT_TRUE(m->GetFollowSet(0).IsEmpty());
		EXPECT_EQ(members(m->GetFinalSet()), std::set<int>({0}));
	}
	{
		CPtr<CCompileTimeRegExpMachine> m = build(compiler, L"(exp sub (set inc 2))");
		EXPECT_EQ(m->GetCharacterMapLength(RCK_Normal), 0);
		EXPECT_EQ(m->GetCharacterClass(RCK_Subscript, '2'), 1);
	}
}

TEST(RegExpMachineConstruction, StateLimit)
{
	CRegExpCompiler compiler;
	EXPECT_EQ(build(compiler, L"(loop 1023 1023 (set inc a))")->GetStateCount(), 1024);
	EXPECT_EQ(Outcome([&] { build(compiler, L"(loop 1024 1024 (set inc a))"); }), TooComplex);
	EXPECT_EQ(Outcome([&] { build(compiler, L"(loop 0 2000000000 (set inc a))"); }), TooComplex);
	// Bounds over a term without positions add nothing after the first round, whatever their size.
	EXPECT_EQ(build(compiler, L"(loop 2000000000 2000000000 (cat))")->GetStateCount(), 1);
	EXPECT_EQ(members(build(compiler, L"(loop 5 2000000000 (alt))")->GetFinalSet()), std::set<int>());
	EXPECT_EQ(members(build(compiler, L"(loop 0 2000000000 (alt))")->GetFinalSet()), std::set<int>({0}));
	CPtr<IRegExpChecker> checker = compiler.CreateChecker(L"(){2000000000}x(|()){1999999999,2000000000}y", RST_Kitora);
	EXPECT_EQ(Check(checker, L"xy"), -1);
	EXPECT_EQ(Check(checker, L"x"), 1);
}

TEST(RegExpMachineConstruction, AlphabetsAndReplacementCharacter)
{
	CRegExpCompiler compiler;
	CUnicodeSet digitsOnly[RegExpCharacterKindCount] = {CUnicodeSet(L"0123456789"), CUnicodeSet(), CUnicodeSet()};
	CPtr<CCompileTimeRegExpMachine> any = build(compiler, L"(set exc)");
	EXPECT_NE(any->GetCharacterClass(RCK_Normal, 0xFFFF), 0);
	EXPECT_NE(any->GetCharacterClass(RCK_Normal, 1), 0);
	CPtr<CCompileTimeRegExpMachine> digits = build(compiler, L"(set exc)", digitsOnly);
	EXPECT_NE(digits->GetCharacterClass(RCK_Normal, '7'), 0);
	EXPECT_EQ(digits->GetCharacterClass(RCK_Normal, 'a'), 0);
	EXPECT_EQ(build(compiler, L"(set inc a)")->GetCharacterClass(RCK_Normal, 0xFFFD), 0);
	EXPECT_NE(build(compiler, L"(set inc a)", nullptr, true)->GetCharacterClass(RCK_Normal, 0xFFFD), 0);
	EXPECT_NE(build(compiler, L"(set exc \xFFFD)", nullptr, true)->GetCharacterClass(RCK_Normal, 0xFFFD), 0);
	// The alphabet of the kind still has the last word.
	EXPECT_EQ(build(compiler, L"(set inc 1)", digitsOnly, true)->GetCharacterClass(RCK_Normal, 0xFFFD), 0);
}

TEST(RegExpMachineCompaction, SmallestFittingInstance)
{
	CRegExpCompiler compiler;
	std::unique_ptr<CRegExpTerm> root(compiler.ParseExpression(L"(cat)", RST_Internal, 0));
	struct CCase {
		int States;
		int Classes;
		const std::type_info& Expected;
	};
	const CCase cases[] = {
		{1, 1, typeid(CRegExpMachineEX<ZObj::CBitSet<64>, unsigned char>)},
		{64, 256, typeid(CRegExpMachineEX<ZObj::CBitSet<64>, unsigned char>)},
		{65, 256, typeid(CRegExpMachineEX<ZObj::CBitSet<256>, unsigned char>)},
		{64, 257, typeid(CRegExpMachineEX<ZObj::CBitSet<64>, unsigned short>)},
		{64, 65536, typeid(CRegExpMachineEX<ZObj::CBitSet<64>, unsigned short>)},
		{64, 65537, typeid(CRegExpMachineEX<ZObj::CBitSet<64>, int>)},
		{256, 256, typeid(CRegExpMachineEX<ZObj::CBitSet<256>, unsigned char>)},
		{256, 257, typeid(CRegExpMachineEX<ZObj::CBitSet<256>, unsigned short>)},
		{256, 65537, typeid(CRegExpMachineEX<ZObj::CBitSet<256>, int>)},
		{257, 256, typeid(CRegExpMachineEX<CRegExpStateSet, unsigned char>)},
		{1024, 65536, typeid(CRegExpMachineEX<CRegExpStateSet, unsigned short>)},
	};
	for (const CCase& c : cases) {
		CPtr<CCompileTimeRegExpMachine> machine(new CSizedMachine(root.get(), c.States, c.Classes));
		CPtr<IMachine> compacted = CompactRegExpMachine(machine);
		// Dereferenced outside typeid: Clang warns when its operand calls a function.
		const IMachine& compactedMachine = *compacted.Ptr();
		EXPECT_EQ(typeid(compactedMachine), c.Expected) << c.States << " states, " << c.Classes << " classes";
		EXPECT_NE(compacted.Ptr(), static_cast<IMachine*>(machine.Ptr()));
	}
	// Only the widest instance fits: the machine itself, with one more reference that outlives ours.
	CPtr<CCompileTimeRegExpMachine> widest(new CSizedMachine(root.get(), 300, 65537));
	CPtr<IMachine> compacted = CompactRegExpMachine(widest);
	EXPECT_EQ(compacted.Ptr(), static_cast<IMachine*>(widest.Ptr()));
	EXPECT_EQ(widest->RefCount(), 2);
	widest.Release();
	EXPECT_EQ(compacted->RefCount(), 1);
}

TEST(RegExpMachineCompaction, CopyKeepsEveryFollowSet)
{
	// The copy reads only the follow sets of the machine's states, yet keeps all 1024 of them.
	CRegExpCompiler compiler;
	CPtr<CCompileTimeRegExpMachine> machine =
		build(compiler, L"(cat (set inc a) (loop 1 inf (alt (set inc b) (set inc c))) (set inc d))");
	ASSERT_EQ(machine->GetStateCount(), 5);
	CPtr<IMachine> compacted = CompactRegExpMachine(machine);
	typedef CRegExpMachineEX<ZObj::CBitSet<64>, unsigned char> TSmall;
	const TSmall* small = dynamic_cast<const TSmall*>(compacted.Ptr());
	ASSERT_NE(small, nullptr);
	ASSERT_EQ(small->GetFollowSetCount(), RegExpMaxStateCount);
	for (int s = 0; s < RegExpMaxStateCount; s++) {
		std::set<int> expected;
		if (s < machine->GetStateCount()) {
			expected = members(machine->GetFollowSet(s));
		}
		std::set<int> copied;
		const ZObj::CBitSet<64>& follow = small->GetFollowSetOf(s);
		for (int n = follow.FirstElement(); n >= 0; n = follow.NextElement(n)) {
			copied.insert(n);
		}
		EXPECT_EQ(copied, expected) << "state " << s;
	}
	EXPECT_EQ(members(machine->GetFollowSet(1)), std::set<int>({2, 3}));
}

TEST(RegExpMachineCompaction, AbandonedAndEmptyClassesCount)
{
	// 256 distinct characters in 256 positions: 257 classes with the empty one, so the short index.
	CRegExpCompiler compiler;
	std::wstring pattern;
	for (int i = 0; i < 256; i++) {
		pattern += (i ? L"|" : L"");
		pattern += static_cast<wchar_t>(0x4E00 + i);
	}
	std::unique_ptr<CRegExpTerm> root(compiler.ParseExpression(pattern.c_str(), RST_Kitora, 0));
	CPtr<CCompileTimeRegExpMachine> machine(
		new CCompileTimeRegExpMachine(root.get(), RCK_Normal, InternalFormat::GetAnyCharacterSet(), false));
	EXPECT_EQ(machine->GetClassCount(), 257);
	CPtr<IMachine> compacted = CompactRegExpMachine(machine);
	const IMachine& compactedMachine = *compacted.Ptr();
	EXPECT_EQ(typeid(compactedMachine), typeid(CRegExpMachineEX<CRegExpStateSet, unsigned short>));
	// (loop 1 3 a) leaves two classes unused by any character; they still count.
	EXPECT_EQ(build(compiler, L"(loop 1 3 (set inc a))")->GetClassCount(), 4);
}

TEST(RegExpMachineCompaction, CopiesBehaveLikeTheOriginal)
{
	CRegExpCompiler compiler;
	const wchar_t* const patterns[] = {L"a(b|cd)*e?", L"[a-c]{2,4}d|ab+", L"(a|b)*abb(a|b){0,3}", L"x{0,70}y"};
	std::mt19937 random(7);
	for (const wchar_t* pattern : patterns) {
		std::unique_ptr<CRegExpTerm> root(compiler.ParseExpression(pattern, RST_Kitora, 0));
		CPtr<CCompileTimeRegExpMachine> machine(
			new CCompileTimeRegExpMachine(root.get(), RCK_Normal, InternalFormat::GetAnyCharacterSet(), false));
		CPtr<IRegExpChecker> original = compiler.CreateChecker(machine);
		CPtr<IRegExpChecker> copy = compiler.CreateChecker(CompactRegExpMachine(machine));
		for (int round = 0; round < 300; round++) {
			std::wstring text;
			const int length = static_cast<int>(random() % 12);
			for (int i = 0; i < length; i++) {
				text += static_cast<wchar_t>(L"abcdexy"[random() % 7]);
			}
			EXPECT_EQ(Check(original, text), Check(copy, text));
			EXPECT_EQ(LongestMatch(original, text), LongestMatch(copy, text));
		}
	}
}

TEST(RegExpRunTimeMachine, StepsAndStates)
{
	CRegExpCompiler compiler;
	CPtr<IMachine> machine =
		compiler.CompileInternalSyntax(L"(cat (alt (set inc ab) (exp sub (set inc x))) (set inc c))", nullptr, false);
	const IMachine& compiled = *machine.Ptr();
	ASSERT_EQ(typeid(compiled), typeid(CRegExpMachineEX<ZObj::CBitSet<64>, unsigned char>));
	typedef ZObj::CBitSet<64> TSet;
	CPtr<IMachineState> initial = machine->CreateInitialState(nullptr);
	EXPECT_FALSE(initial->IsFinal());
	EXPECT_EQ(initial->GetMachine(), machine.Ptr());
	auto step = [&](IMachineState* state, std::vector<int> chars, int kind) {
		chars.push_back(0);
		CCollector collector;
		state->Step(chars.data(), kind, &collector);
		return collector.states;
	};
	EXPECT_TRUE(step(initial, {}, RCK_Normal).empty());
	EXPECT_TRUE(step(initial, {-5}, RCK_Normal).empty());
	EXPECT_TRUE(step(initial, {0x10000}, RCK_Normal).empty());
	EXPECT_TRUE(step(initial, {'c'}, RCK_Normal).empty());
	EXPECT_EQ(stateMembers<TSet>(step(initial, {'a'}, RCK_Normal).at(0)), std::set<int>({1}));
	EXPECT_TRUE(step(initial, {'a'}, RCK_Subscript).empty());
	EXPECT_TRUE(step(initial, {'x'}, RCK_Normal).empty());
	EXPECT_EQ(stateMembers<TSet>(step(initial, {'x'}, RCK_Subscript).at(0)), std::set<int>({2}));
	const std::vector<CPtr<IMachineState>> both = step(initial, {'a', 'x'}, RCK_Normal);
	ASSERT_EQ(both.size(), 1u);
	EXPECT_EQ(stateMembers<TSet>(both[0]), std::set<int>({1}));
	EXPECT_EQ(Outcome([&] { step(initial, {'a'}, 3); }), "internal");
	const CPtr<IMachineState> afterA = step(initial, {'a'}, RCK_Normal).at(0);
	const CPtr<IMachineState> afterC = step(afterA, {'c'}, RCK_Normal).at(0);
	EXPECT_TRUE(afterC->IsFinal());
	// Merging and ordering.
	CPtr<IMachineState> other = step(initial, {'x'}, RCK_Subscript).at(0);
	EXPECT_EQ(afterA->Compare(afterA), 0);
	EXPECT_NE(afterA->Compare(other), 0);
	EXPECT_EQ(afterA->Compare(other), -other->Compare(afterA));
	EXPECT_TRUE(other->Merge(afterA));
	EXPECT_EQ(stateMembers<TSet>(other), std::set<int>({1, 2}));
	CPtr<IMachineState> withParent = machine->CreateInitialState(afterC);
	EXPECT_FALSE(withParent->Merge(initial));
	EXPECT_EQ(stateMembers<TSet>(withParent), std::set<int>({0}));
	// Alphabets: every accepted code per kind; pages present before are zeroed, not kept.
	CUnicodeSet alphabets[RegExpCharacterKindCount];
	alphabets[RCK_Superscript].Add(L'q');
	machine->GetAlphabets(alphabets);
	EXPECT_EQ(alphabets[RCK_Normal], CUnicodeSet(L"abc"));
	EXPECT_EQ(alphabets[RCK_Subscript], CUnicodeSet(L"x"));
	EXPECT_TRUE(alphabets[RCK_Superscript].IsEmpty());
	EXPECT_NE(alphabets[RCK_Superscript].GetPage(0), nullptr);
	EXPECT_TRUE(machine->HasNoNestedMachines());
}

TEST(RegExpRunTimeMachine, NestedMachines)
{
	CRegExpCompiler compiler;
	// "b" repeated any number of times, used as one position of "a <nested> c".
	CPtr<IMachine> inner = compiler.CompileInternalSyntax(L"(loop 0 inf (set inc b))", nullptr, false);
	std::unique_ptr<CRegExpTerm> root(new CConcatenationRegExpTerm());
	root->AddChild(new CCharacterSetRegExpTerm(CUnicodeSet(L"a"), false));
	root->AddChild(new CGivenMachineTerm(inner));
	root->AddChild(new CCharacterSetRegExpTerm(CUnicodeSet(L"c"), false));
	CPtr<CCompileTimeRegExpMachine> outer(
		new CCompileTimeRegExpMachine(root.get(), RCK_Normal, InternalFormat::GetAnyCharacterSet(), false));
	EXPECT_FALSE(outer->HasNoNestedMachines());
	CPtr<IMachine> compacted = CompactRegExpMachine(outer);
	outer.Release();
	root.reset();
	CPtr<IRegExpChecker> checker = compiler.CreateChecker(compacted);
	const struct {
		const wchar_t* Text;
		int Check;
		int Longest;
	} cases[] = {
		{L"ac", -1, 2},	 {L"abc", -1, 3}, {L"abbbc", -1, 5}, {L"ab", 2, -1},
		{L"abcc", 3, 3}, {L"axc", 1, -1}, {L"", 0, -1},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(Check(checker, c.Text), c.Check);
		EXPECT_EQ(LongestMatch(checker, c.Text), c.Longest);
	}
	CUnicodeSet alphabets[RegExpCharacterKindCount];
	compacted->GetAlphabets(alphabets);
	EXPECT_EQ(alphabets[RCK_Normal], CUnicodeSet(L"abc"));
	// A nested machine that accepts nothing still costs one position; one that accepts only the empty
	// sequence may be passed over.
	CPtr<IMachine> empty = compiler.CompileInternalSyntax(L"(cat)", nullptr, false);
	std::unique_ptr<CRegExpTerm> single(new CGivenMachineTerm(empty));
	CPtr<CCompileTimeRegExpMachine> passOver(
		new CCompileTimeRegExpMachine(single.get(), RCK_Normal, InternalFormat::GetAnyCharacterSet(), false));
	EXPECT_EQ(members(passOver->GetFinalSet()), std::set<int>({0, 1}));
}

TEST(RegExpNondeterministicState, NormalisationAndOrder)
{
	CRegExpCompiler compiler;
	std::vector<CPtr<IMachine>> machines;
	for (int i = 0; i < 80; i++) {
		machines.push_back(compiler.CompileInternalSyntax(L"(set inc a)", nullptr, false));
	}
	CPtr<CNondeterministicMachineState> state(new CNondeterministicMachineState());
	EXPECT_FALSE(state->IsFinal());
	EXPECT_EQ(Outcome([&] { state->Merge(nullptr); }), "internal");
	EXPECT_EQ(Outcome([&] { state->Compare(nullptr); }), "internal");
	// Same machine and parent: merged into one; different parents: kept apart.
	CPtr<IMachineState> parent = machines[1]->CreateInitialState(nullptr);
	state->AddState(machines[0]->CreateInitialState(nullptr));
	state->AddState(machines[0]->CreateInitialState(nullptr));
	state->AddState(machines[0]->CreateInitialState(parent));
	state->Normalize();
	EXPECT_EQ(state->GetMemberCount(), 2);
	// Eight members of distinct machines are left in their order.
	CPtr<CNondeterministicMachineState> eight(new CNondeterministicMachineState());
	for (int i = 7; i >= 0; i--) {
		eight->AddState(machines[i]->CreateInitialState(nullptr));
	}
	eight->Normalize();
	ASSERT_EQ(eight->GetMemberCount(), 8);
	EXPECT_EQ(eight->GetMember(0)->GetMachine(), machines[7].Ptr());
	// From nine on they are sorted by machine; beyond 64 the rest is dropped.
	CPtr<CNondeterministicMachineState> many(new CNondeterministicMachineState());
	for (int i = 79; i >= 0; i--) {
		many->AddState(machines[i]->CreateInitialState(nullptr));
		many->AddState(machines[i]->CreateInitialState(nullptr));
	}
	many->Normalize();
	ASSERT_EQ(many->GetMemberCount(), NondeterministicStateMemberLimit);
	for (int i = 1; i < many->GetMemberCount(); i++) {
		EXPECT_LT(reinterpret_cast<std::uintptr_t>(many->GetMember(i - 1)->GetMachine()),
				  reinterpret_cast<std::uintptr_t>(many->GetMember(i)->GetMachine()));
	}
	// Order between states.
	CPtr<CNondeterministicMachineState> three(new CNondeterministicMachineState());
	for (int i = 0; i < 3; i++) {
		three->AddState(machines[i]->CreateInitialState(nullptr));
	}
	EXPECT_EQ(state->Compare(three), -1);
	EXPECT_EQ(three->Compare(three), 0);
	CPtr<CNondeterministicMachineState> copy(new CNondeterministicMachineState());
	copy->Merge(three);
	EXPECT_EQ(copy->GetMemberCount(), 3);
	EXPECT_EQ(copy->Compare(three), 0);
	// A step in which nothing survives gives null; final members make the state final.
	const int b[] = {'b', 0};
	const int a[] = {'a', 0};
	EXPECT_TRUE(three->Step(b, RCK_Normal).IsNull());
	CPtr<INondeterministicMachineState> next = three->Step(a, RCK_Normal);
	ASSERT_FALSE(next.IsNull());
	EXPECT_TRUE(next->IsFinal());
}

TEST(RegExpNondeterministicState, BlocksGoBackToTheStore)
{
	CRegExpCompiler compiler;
	ZObj::CThreadSafeAllocator<ZObj::CBlockManager>& store = InternalFormat::GetMachineStateAllocator();
	{
		CPtr<IRegExpChecker> checker = compiler.CreateChecker(L"a+b", RST_Kitora);
		EXPECT_EQ(store.Manager().CellsInUse(), 1); // the checker's start state
		EXPECT_EQ(LongestMatch(checker, L"aaab"), 4);
		EXPECT_EQ(store.Manager().CellsInUse(), 1);
	}
	EXPECT_EQ(store.Manager().CellsInUse(), 0);
	EXPECT_EQ(store.Manager().PageCount(), 0);
}
