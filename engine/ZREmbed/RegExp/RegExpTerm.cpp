#include "ZREmbed/RegExp/RegExpTerm.h"

#include "ZREmbed/RegExp/InternalFormat.h"

using ZObj::CUnicodeSet;
using ZObj::CUnicodeString;

namespace {

const wchar_t ReplacementCharacter = 0xFFFD;

const wchar_t* const KindNames[RegExpCharacterKindCount] = {L"normal", L"sub", L"super"};

void checkKind(int kind)
{
	if (static_cast<unsigned>(kind) >= static_cast<unsigned>(RegExpCharacterKindCount)) {
		ZOBJ_INTERNAL_ERROR_TEXT(
			L"unexpected: static_cast<unsigned>(kind) >= static_cast<unsigned>(RegExpCharacterKindCount)", 0);
	}
}

} // namespace

CRegExpTerm::~CRegExpTerm()
{
	DeleteAllChildren();
	DetachFromParent();
}

void CRegExpTerm::CollectAlphabets(int kind, CUnicodeSet* alphabets) const
{
	for (const CRegExpTerm* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		child->CollectAlphabets(kind, alphabets);
	}
}

int CRegExpTerm::GetPrintLevel() const
{
	int level = 1;
	for (const CRegExpTerm* parent = GetParent(); parent != nullptr; parent = parent->GetParent()) {
		level++;
	}
	return level;
}

CUnicodeString CRegExpTerm::ChildrenToString() const
{
	const CUnicodeString indent(L'\t', GetPrintLevel());
	CUnicodeString text;
	for (const CRegExpTerm* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		text.Append(L"\r\n", 2);
		text.Append(indent);
		text.Append(child->ToString());
	}
	return text;
}

// Character set.

CUnicodeString CCharacterSetRegExpTerm::ToString() const
{
	CUnicodeString text(Excluded ? L"(set exc" : L"(set inc");
	const CUnicodeString name = InternalFormat::FindNamedSetName(Set);
	if (!name.IsEmpty()) {
		text.Append(L" std ");
		text.Append(name);
	} else if (!Set.IsEmpty()) {
		CUnicodeString word;
		for (int c = Set.FirstElement(); c >= 0; c = Set.NextElement(c)) {
			if (c == 0) {
				ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: c == 0", 0);
			}
			// Every member as itself, controls and U+FFFF too: the parser reads set words literally, and an
			// escape of varying length ("\x1" before "0") could not be read back unambiguously. Quoting
			// keeps the whitespace controls inside the word.
			word.Append(static_cast<wchar_t>(c));
		}
		text.Append(L' ');
		text.Append(InternalFormat::QuoteInternalWord(word));
	}
	text.Append(L')');
	return text;
}

void CCharacterSetRegExpTerm::CollectAlphabets(int kind, CUnicodeSet* alphabets) const
{
	checkKind(kind);
	if (!Excluded) {
		OrUnicodeSetPages(alphabets[kind], Set);
	}
}

CRegExpStateSet CCharacterSetRegExpTerm::AddToMachine(const CRegExpStateSet& from,
													  const CRegExpBuildContext& context) const
{
	checkKind(context.Kind);
	// The set (or its complement), with U+FFFD when asked, kept to the kind's alphabet: page by page into
	// the construction's shared set, so that no page is allocated or freed per term.
	CUnicodeSet& accepted = *context.Accepted;
	const CUnicodeSet& alphabet = context.Alphabets[context.Kind];
	const int replacementPage = ReplacementCharacter / CUnicodeSet::PageSize;
	const int replacementBit = ReplacementCharacter % CUnicodeSet::PageSize;
	for (int page = 0; page < CUnicodeSet::PageCount; page++) {
		const ZObj::CUnicodeSetPage* allowed = alphabet.GetPage(page);
		const ZObj::CUnicodeSetPage* members = Set.GetPage(page);
		const bool replacementHere = context.AcceptReplacementCharacter && page == replacementPage;
		if (allowed == nullptr || (members == nullptr && !Excluded && !replacementHere)) {
			if (accepted.GetPage(page) != nullptr) {
				accepted.GetOrCreatePage(page)->Empty();
			}
			continue;
		}
		ZObj::CUnicodeSetPage* target = accepted.GetOrCreatePage(page);
		ZObj::uint32* words = target->GetWords();
		const ZObj::uint32* from = members != nullptr ? members->GetWords() : nullptr;
		for (int w = 0; w < ZObj::CUnicodeSetPage::WordCount; w++) {
			const ZObj::uint32 word = from != nullptr ? from[w] : 0;
			words[w] = Excluded ? ~word : word;
		}
		if (replacementHere) {
			words[replacementBit >> 5] |= 1u << (replacementBit & 31);
		}
		*target &= *allowed;
	}
	CCompileTimeRegExpMachine* machine = context.Machine;
	const int state = machine->NewState();
	machine->AddTransitions(from, state);
	machine->AddCharacters(accepted, context.Kind, state);
	CRegExpStateSet end;
	end.Set(state);
	return end;
}

// Subexpression.

CSubexpressionRegExpTerm::CSubexpressionRegExpTerm(int kind, CRegExpTerm* child) : Kind(kind)
{
	if (child == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: child == nullptr", 0);
	}
	AddChild(child);
}

const CRegExpTerm* CSubexpressionRegExpTerm::onlyChild() const
{
	if (ChildCount() != 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: ChildCount() != 1", 0);
	}
	return GetFirstChild();
}

CUnicodeString CSubexpressionRegExpTerm::ToString() const
{
	checkKind(Kind);
	CUnicodeString text(L"(exp ");
	text.Append(KindNames[Kind]);
	text.Append(ChildrenToString());
	text.Append(L')');
	return text;
}

void CSubexpressionRegExpTerm::CollectAlphabets(int, CUnicodeSet* alphabets) const
{
	onlyChild()->CollectAlphabets(Kind, alphabets);
}

CRegExpStateSet CSubexpressionRegExpTerm::AddToMachine(const CRegExpStateSet& from,
													   const CRegExpBuildContext& context) const
{
	const CRegExpTerm* child = onlyChild();
	checkKind(Kind);
	CRegExpBuildContext inner = context;
	inner.Kind = Kind;
	return child->AddToMachine(from, inner);
}

// Nested machine.

CRegExpStateSet CNestedMachineRegExpTerm::AddToMachine(const CRegExpStateSet& from,
													   const CRegExpBuildContext& context) const
{
	ZObj::CPtr<IMachine> machine = CreateMachine(context);
	if (machine.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: machine.IsNull()", 0);
	}
	CCompileTimeRegExpMachine* target = context.Machine;
	const int state = target->NewState();
	target->AddNestedMachine(machine, state);
	target->AddTransitions(from, state);
	CRegExpStateSet end;
	end.Set(state);
	// A machine that accepts the empty sequence may be passed over.
	if (machine->CreateInitialState(nullptr)->IsFinal()) {
		end |= from;
	}
	return end;
}

// Concatenation and alternation.

CUnicodeString CConcatenationRegExpTerm::ToString() const
{
	CUnicodeString text(L"(cat");
	text.Append(ChildrenToString());
	text.Append(L')');
	return text;
}

CRegExpStateSet CConcatenationRegExpTerm::AddToMachine(const CRegExpStateSet& from,
													   const CRegExpBuildContext& context) const
{
	CRegExpStateSet end = from;
	for (const CRegExpTerm* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		end = child->AddToMachine(end, context);
	}
	return end;
}

CUnicodeString CAlternationRegExpTerm::ToString() const
{
	CUnicodeString text(L"(alt");
	text.Append(ChildrenToString());
	text.Append(L')');
	return text;
}

CRegExpStateSet CAlternationRegExpTerm::AddToMachine(const CRegExpStateSet& from,
													 const CRegExpBuildContext& context) const
{
	CRegExpStateSet end;
	for (const CRegExpTerm* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		end |= child->AddToMachine(from, context);
	}
	return end;
}

// Loop.

CLoopRegExpTerm::CLoopRegExpTerm(int minimum, int maximum, CRegExpTerm* child) : Minimum(minimum), Maximum(maximum)
{
	if (minimum < 0 || (maximum != RegExpUnboundedLoop && maximum < minimum) || child == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(
			L"unexpected: minimum < 0 || (maximum != RegExpUnboundedLoop && maximum < minimum) || child == nullptr", 0);
	}
	AddChild(child);
}

CUnicodeString CLoopRegExpTerm::ToString() const
{
	CUnicodeString text(L"(loop ");
	text.Append(ZObj::UnicodeStr(Minimum, 10));
	text.Append(L' ');
	if (Maximum == RegExpUnboundedLoop) {
		text.Append(L"inf");
	} else {
		text.Append(ZObj::UnicodeStr(Maximum, 10));
	}
	text.Append(ChildrenToString());
	text.Append(L')');
	return text;
}

CRegExpStateSet CLoopRegExpTerm::AddToMachine(const CRegExpStateSet& from, const CRegExpBuildContext& context) const
{
	const CRegExpTerm* child = GetFirstChild();
	if (child == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: child == nullptr", 0);
	}
	CCompileTimeRegExpMachine* machine = context.Machine;
	// A copy of a child without positions adds no state and maps its start set either to itself or to the
	// empty set, the same way every time: once a copy adds no state, further copies change nothing. This
	// keeps a bound such as 2000000000 over an empty group from running that many rounds.
	auto addCopy = [&](CRegExpStateSet& states) {
		const int before = machine->GetStateCount();
		states = child->AddToMachine(states, context);
		return machine->GetStateCount() != before;
	};
	CRegExpStateSet current = from;
	if (Maximum != RegExpUnboundedLoop) {
		for (int i = 0; i < Minimum; i++) {
			if (!addCopy(current)) {
				break;
			}
		}
		CRegExpStateSet end = current;
		for (int i = Minimum; i < Maximum; i++) {
			const bool added = addCopy(current);
			end |= current;
			if (!added) {
				break;
			}
		}
		return end;
	}
	for (int i = 1; i < Minimum; i++) {
		if (!addCopy(current)) {
			break;
		}
	}
	if (current.IsEmpty()) {
		return current;
	}
	// The repeating copy: its entry states are what it adds to the follow set of the lowest start state.
	const int first = current.FirstElement();
	const CRegExpStateSet before = machine->GetFollowSet(first);
	CRegExpStateSet end = child->AddToMachine(current, context);
	const CRegExpStateSet entries = machine->GetFollowSet(first) - before;
	for (int n = entries.FirstElement(); n >= 0; n = entries.NextElement(n)) {
		machine->AddTransitions(end, n);
	}
	if (Minimum == 0) {
		end |= current;
	}
	return end;
}

int GetTermDepth(const CRegExpTerm* term)
{
	if (term == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: term == nullptr", 0);
	}
	int depth = 1;
	int deepest = 1;
	const CRegExpTerm* node = term;
	for (;;) {
		if (node->GetFirstChild() != nullptr) {
			node = node->GetFirstChild();
			depth++;
			deepest = depth > deepest ? depth : deepest;
			continue;
		}
		while (node != term && node->GetNextSibling() == nullptr) {
			node = node->GetParent();
			depth--;
		}
		if (node == term) {
			return deepest;
		}
		node = node->GetNextSibling();
	}
}
