#include "ZREmbed/RegExp/RegExpCompiler.h"

#include "ZREmbed/RegExp/KitoraRegExpParser.h"
#include "ZREmbed/RegExp/TablixRegExpParser.h"
#include "ZREmbed/RegExp/ZeltReaderRegExpParser.h"
#include <ZeltObjects/Src/EngineMessages.h>

#include <memory>

using ZObj::CPtr;
using ZObj::CUnicodeSet;
using ZObj::CUnicodeString;

CRegExpParser* CreateRegExpParser(const CUnicodeString& pattern, int syntaxType, int parserOption)
{
	switch (static_cast<unsigned>(syntaxType)) {
	case RST_Internal:
		return new CInternalRegExpParser(pattern, parserOption);
	case RST_ZeltReader:
		return new CZeltReaderRegExpParser(pattern, parserOption);
	case RST_Tablix:
		return new CTablixRegExpParser(pattern, parserOption);
	case RST_Kitora:
		return new CKitoraRegExpParser(pattern, parserOption);
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown regular-expression syntax", syntaxType);
	}
}

CRegExpCompiler::CRegExpCompiler() : staticData(InternalFormat::GetRegExpStaticData()) {}

CRegExpCompiler::~CRegExpCompiler() {}

CRegExpTerm* CRegExpCompiler::ParseExpression(const CUnicodeString& pattern, int syntaxType, int parserOption) const
{
	std::unique_ptr<CRegExpParser> parser(CreateRegExpParser(pattern, syntaxType, parserOption));
	if (parser == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: parser == nullptr", 0);
	}
	CRegExpTermHolder root(parser->Parse());
	if (root == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: root == nullptr", 0);
	}
	if (GetTermDepth(root.get()) > RegExpMaxTermDepth) {
		InternalFormat::RaiseRegExpError(ERR_REGEXP_EXPRESSION_TOO_COMPLEX);
	}
	return root.release();
}

CUnicodeString CRegExpCompiler::ConvertToInternalSyntax(const CUnicodeString& pattern, int syntaxType, int parserOption,
														CUnicodeSet* alphabets, bool skipCheck) const
{
	if (alphabets == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: alphabets == nullptr", 0);
	}
	// 1. Empty the alphabets.
	for (int kind = 0; kind < RegExpCharacterKindCount; kind++) {
		ZeroUnicodeSetPages(alphabets[kind]);
	}
	// 2. The tree.
	CRegExpTermHolder root(ParseExpression(pattern, syntaxType, parserOption));
	// 3. The state limit, and the characters named per kind.
	if (!skipCheck) {
		CPtr<CCompileTimeRegExpMachine> machine(
			new CCompileTimeRegExpMachine(root.get(), RCK_Normal, InternalFormat::GetAnyCharacterSet(), false));
		machine.Release();
		root->CollectAlphabets(RCK_Normal, alphabets);
	}
	// 4. The printed tree.
	return root->ToString();
}

CPtr<IMachine> CRegExpCompiler::CompileInternalSyntax(const CUnicodeString& text, const CUnicodeSet* alphabets,
													  bool acceptReplacementCharacter) const
{
	CRegExpTermHolder root(ParseExpression(text, RST_Internal, 0));
	CPtr<CCompileTimeRegExpMachine> machine(new CCompileTimeRegExpMachine(
		root.get(), RCK_Normal, alphabets != nullptr ? alphabets : InternalFormat::GetAnyCharacterSet(),
		acceptReplacementCharacter));
	return CompactRegExpMachine(machine);
}

CPtr<IRegExpChecker> CRegExpCompiler::CreateChecker(IMachine* machine) const
{
	if (machine == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: machine == nullptr", 0);
	}
	return CPtr<IRegExpChecker>(new CRegExpChecker(machine, staticData));
}

CPtr<IRegExpChecker> CRegExpCompiler::CreateChecker(const CUnicodeString& pattern, int syntaxType) const
{
	CRegExpTermHolder root(ParseExpression(pattern, syntaxType, 0));
	CPtr<CCompileTimeRegExpMachine> machine(
		new CCompileTimeRegExpMachine(root.get(), RCK_Normal, InternalFormat::GetAnyCharacterSet(), false));
	CPtr<IMachine> compacted = CompactRegExpMachine(machine);
	return CPtr<IRegExpChecker>(new CRegExpChecker(compacted, staticData));
}
