#pragma once
// The one entry point of the regular-expression engine. An expression in one of four syntaxes becomes,
// in one call, the internal syntax text, a compiled machine, or a checker:
// parse -> depth check -> machine construction (at most 1024 states) -> compaction -> checker.
// A compiler keeps nothing between calls; its products do not depend on it.
//
// Syntax types: 0 internal, 1 "ZeltReader", 2 "Tablix", 3 "Kitora". Bad expressions are raised as
// "ERR_REGEXP_..." check errors; a syntax type outside 0..3 or a null machine is an internal error.

#include "ZREmbed/RegExp/InternalFormat.h"
#include "ZREmbed/RegExp/InternalRegExpParser.h"
#include "ZREmbed/RegExp/RegExpChecker.h"
#include "ZREmbed/RegExp/RegExpMachineEX.h"

enum TRegExpSyntaxType { RST_Internal = 0, RST_ZeltReader = 1, RST_Tablix = 2, RST_Kitora = 3 };

class IRegExpCompiler : public virtual ZObj::IObject {
public:
	// The expression in the internal syntax. Unless `skipCheck`, the machine limits are enforced and the
	// three alphabets receive the characters that the expression names per kind.
	virtual ZObj::CUnicodeString ConvertToInternalSyntax(const ZObj::CUnicodeString& pattern, int syntaxType,
														 int parserOption, ZObj::CUnicodeSet* alphabets,
														 bool skipCheck) const = 0;
	// `alphabets`: three sets restricting each kind, or null for every character.
	virtual ZObj::CPtr<IMachine> CompileInternalSyntax(const ZObj::CUnicodeString& text,
													   const ZObj::CUnicodeSet* alphabets,
													   bool acceptReplacementCharacter) const = 0;
	virtual ZObj::CPtr<IRegExpChecker> CreateChecker(IMachine* machine) const = 0;
	virtual ZObj::CPtr<IRegExpChecker> CreateChecker(const ZObj::CUnicodeString& pattern, int syntaxType) const = 0;
	~IRegExpCompiler() override {}
};

class CRegExpCompiler : public IRegExpCompiler {
public:
	CRegExpCompiler();
	~CRegExpCompiler() override;

	ZObj::CUnicodeString ConvertToInternalSyntax(const ZObj::CUnicodeString& pattern, int syntaxType, int parserOption,
												 ZObj::CUnicodeSet* alphabets, bool skipCheck) const override;
	ZObj::CPtr<IMachine> CompileInternalSyntax(const ZObj::CUnicodeString& text, const ZObj::CUnicodeSet* alphabets,
											   bool acceptReplacementCharacter) const override;
	ZObj::CPtr<IRegExpChecker> CreateChecker(IMachine* machine) const override;
	ZObj::CPtr<IRegExpChecker> CreateChecker(const ZObj::CUnicodeString& pattern, int syntaxType) const override;

	// The root of a new tree owned by the caller.
	CRegExpTerm* ParseExpression(const ZObj::CUnicodeString& pattern, int syntaxType, int parserOption) const;

private:
	ZObj::CPtr<InternalFormat::CRegExpStaticData> staticData;
};

// A new parser of the syntax type, owned by the caller; internal error for a type outside 0..3.
CRegExpParser* CreateRegExpParser(const ZObj::CUnicodeString& pattern, int syntaxType, int parserOption);

// Deepest term tree any operation accepts.
const int RegExpMaxTermDepth = 1024;
