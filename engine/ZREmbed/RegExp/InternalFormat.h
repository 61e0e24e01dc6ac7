#pragma once
// The regular-expression engine's shared data: the character sets that the syntaxes name, the table of
// named sets, the quoting rule of the internal syntax and the block store of nondeterministic machine
// states.
//
// One object exists at a time, created by the first GetRegExpStaticData and destroyed with its last
// reference. Compilers and checkers of several sessions may live on several threads at once, so creation,
// the reference count and destruction go through one process-wide lock, the block store has its own lock,
// and everything is built on the process heap (never on a session's memory manager, which may go away
// while another session still uses the data). The sets are read-only after construction.

#include "LangInfo/inc/UnicodeTables.h"
#include "ZREmbed/RegExp/RegExpMachineEX.h"

#include <ZObj/Map.h>
#include <ZObj/MemoryManagers.h>
#include <ZObj/Message.h>
#include <ZObj/Object.h>
#include <ZObj/UnicodeSet.h>
#include <ZObj/UnicodeString.h>

namespace InternalFormat {

class CRegExpStaticData : public ZObj::CFastObject {
public:
	CRegExpStaticData();
	~CRegExpStaticData() override;

	// The count is changed under the process-wide lock of the static data (these hide the plain ones).
	void AddRef() const;
	void Release() const;

	CLanguagesTables CategorySets;
	ZObj::CUnicodeSet WhitespaceSet;
	ZObj::CUnicodeSet DelimiterSet;
	ZObj::CUnicodeSet EuropeanDigitSet;
	ZObj::CUnicodeSet EuropeanDigitAndLetterSet;
	ZObj::CMap<ZObj::CUnicodeString, const ZObj::CUnicodeSet*, ZObj::ProcessHeapMemoryManager> NamedSets;
	ZObj::CUnicodeSet AnyCharacterSets[RegExpCharacterKindCount];
	ZObj::CUnicodeSet WordCharacterSet;
	ZObj::CUnicodeSet DecimalDigitSet;
	ZObj::CUnicodeSet SpaceSet;
	ZObj::CUnicodeSet VerticalSpaceSet;
	ZObj::CUnicodeSet HorizontalSpaceSet;
	ZObj::CThreadSafeAllocator<ZObj::CBlockManager> MachineStateAllocator;
};

// A counted reference to the static data, created on first use.
ZObj::CPtr<CRegExpStaticData> GetRegExpStaticData();
// The current object, or null; for tests and for code that holds no reference of its own.
CRegExpStaticData* PeekRegExpStaticData();

// Members of the current object; a compiler or checker holds it, so it exists.
const ZObj::CUnicodeSet& GetWhitespaceSet();
const ZObj::CUnicodeSet& GetDelimiterSet();
const ZObj::CUnicodeSet& GetLetterSet();
const ZObj::CUnicodeSet& GetUppercaseLetterSet();
const ZObj::CUnicodeSet& GetLowercaseLetterSet();
const ZObj::CUnicodeSet& GetWordCharacterSet();
const ZObj::CUnicodeSet& GetDecimalDigitSet();
const ZObj::CUnicodeSet& GetSpaceSet();
const ZObj::CUnicodeSet& GetVerticalSpaceSet();
const ZObj::CUnicodeSet& GetHorizontalSpaceSet();
// The first of the three any-character sets (normal, subscript, superscript follow each other).
const ZObj::CUnicodeSet* GetAnyCharacterSet();
// The block store of nondeterministic states; use its lock around anything but Alloc and Free.
ZObj::CThreadSafeAllocator<ZObj::CBlockManager>& GetMachineStateAllocator();
// One block of the store; a freed block goes back, and the store gives its pages back once none is used.
void* AllocMachineStateBlock(std::size_t size);
void FreeMachineStateBlock(void* block);

// The named set of exactly this name, or null.
const ZObj::CUnicodeSet* FindNamedSet(const ZObj::CUnicodeString& name);
// The name of the named set with the same members, or the empty text.
ZObj::CUnicodeString FindNamedSetName(const ZObj::CUnicodeSet& set);
// The text itself when it holds no delimiter; otherwise quoted, with each double quote doubled.
ZObj::CUnicodeString QuoteInternalWord(const ZObj::CUnicodeString& text);

// Identifiers that the engine's start-up list does not build; built here by name, which matches the same
// identifier anywhere in the process.
const ZObj::CMessage& MsgRightBoundaryOfRangeNotFound(); // "ERR_REGEXP_RIGHT_BOUNDARY_OF_RANGE_NOT_FOUND"
const ZObj::CMessage&
MsgLeftBoundaryOfRangeGreaterThenRight(); // "ERR_REGEXP_LEFT_BOUNDARY_OF_RANGE_GREATER_THEN_RIGHT"

// Raises a syntax error of the engine: the identifier with three empty parameter texts.
[[noreturn]] void RaiseRegExpError(const ZObj::CMessage& message);

} // namespace InternalFormat
