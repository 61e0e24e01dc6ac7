#pragma once
// Term trees of parsed regular expressions, whatever their syntax. A term owns its children; the tree is
// built by one parser call and lives for one compile call. Terms print themselves in the internal syntax,
// collect the characters that they name, and add themselves to a compile-time machine.

#include "ZREmbed/RegExp/RegExpMachineEX.h"

#include <ZObj/Tree.h>
#include <ZObj/UnicodeSet.h>
#include <ZObj/UnicodeString.h>

#include <utility>

class CRegExpTerm : public ZObj::CTree<CRegExpTerm, CRegExpTerm, CRegExpTerm> {
public:
	CRegExpTerm() {}
	// Deletes every child, then leaves the parent.
	~CRegExpTerm() override;

	virtual ZObj::CUnicodeString ToString() const = 0;
	virtual void CollectAlphabets(int kind, ZObj::CUnicodeSet* alphabets) const;
	// Adds the subtree after the states `from`; returns the states at which it may end.
	virtual CRegExpStateSet AddToMachine(const CRegExpStateSet& from, const CRegExpBuildContext& context) const = 0;

	// Takes the term out of its parent's children (the caller owns it afterwards).
	void DetachFromParent() { ZObj::CListNodeBase::Detach(); }

protected:
	// Level of this term when printed: the root has level 1.
	int GetPrintLevel() const;
	// Each child on its own line, indented by one tab per level of this term.
	ZObj::CUnicodeString ChildrenToString() const;
};

class CCharacterSetRegExpTerm : public CRegExpTerm {
public:
	CCharacterSetRegExpTerm(const ZObj::CUnicodeSet& set, bool excluded) : Set(set), Excluded(excluded) {}
	// Takes the parser's own set over instead of copying its pages.
	CCharacterSetRegExpTerm(ZObj::CUnicodeSet&& set, bool excluded) : Set(std::move(set)), Excluded(excluded) {}

	ZObj::CUnicodeString ToString() const override;
	void CollectAlphabets(int kind, ZObj::CUnicodeSet* alphabets) const override;
	CRegExpStateSet AddToMachine(const CRegExpStateSet& from, const CRegExpBuildContext& context) const override;

	const ZObj::CUnicodeSet& GetSet() const { return Set; }
	bool IsExcluded() const { return Excluded; }

private:
	ZObj::CUnicodeSet Set;
	bool Excluded;
};

class CSubexpressionRegExpTerm : public CRegExpTerm {
public:
	// Takes ownership of the child; a null child is an internal error.
	CSubexpressionRegExpTerm(int kind, CRegExpTerm* child);

	ZObj::CUnicodeString ToString() const override;
	void CollectAlphabets(int kind, ZObj::CUnicodeSet* alphabets) const override;
	CRegExpStateSet AddToMachine(const CRegExpStateSet& from, const CRegExpBuildContext& context) const override;

	int GetKind() const { return Kind; }

private:
	int Kind;

	const CRegExpTerm* onlyChild() const;
};

// A position that accepts what an already compiled machine accepts. Subclasses supply the machine and the
// printed form; no syntax of this engine creates one.
class CNestedMachineRegExpTerm : public CRegExpTerm {
public:
	CRegExpStateSet AddToMachine(const CRegExpStateSet& from, const CRegExpBuildContext& context) const override;
	virtual ZObj::CPtr<IMachine> CreateMachine(const CRegExpBuildContext& context) const = 0;
};

class CConcatenationRegExpTerm : public CRegExpTerm {
public:
	ZObj::CUnicodeString ToString() const override;
	CRegExpStateSet AddToMachine(const CRegExpStateSet& from, const CRegExpBuildContext& context) const override;
};

class CAlternationRegExpTerm : public CRegExpTerm {
public:
	ZObj::CUnicodeString ToString() const override;
	CRegExpStateSet AddToMachine(const CRegExpStateSet& from, const CRegExpBuildContext& context) const override;
};

// Bound meaning "no maximum".
const int RegExpUnboundedLoop = -1;

class CLoopRegExpTerm : public CRegExpTerm {
public:
	// Takes ownership of the child once constructed. Bounds: minimum >= 0, maximum -1 or >= minimum; else
	// internal error (the child then stays with the caller).
	CLoopRegExpTerm(int minimum, int maximum, CRegExpTerm* child);

	ZObj::CUnicodeString ToString() const override;
	CRegExpStateSet AddToMachine(const CRegExpStateSet& from, const CRegExpBuildContext& context) const override;

	int GetMinimum() const { return Minimum; }
	int GetMaximum() const { return Maximum; }

private:
	int Minimum;
	int Maximum;
};

// Depth of the tree below a term: 1 for a term without children. Walks without recursion, so a tree of
// any depth is measured safely.
int GetTermDepth(const CRegExpTerm* term);
