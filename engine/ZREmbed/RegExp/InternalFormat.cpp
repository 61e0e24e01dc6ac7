#include "ZREmbed/RegExp/InternalFormat.h"

#include "ZREmbed/RegExp/NondeterministicMachineState.h"

#include <ZObj/Memory.h>

#include <atomic>
#include <mutex>

using ZObj::CPtr;
using ZObj::CUnicodeSet;
using ZObj::CUnicodeString;

namespace InternalFormat {

namespace {

// Pages of the block store of nondeterministic states.
const int MachineStatePageSize = 65536;
// Joiners that count as word characters besides letters, digits and connectors.
const wchar_t ZeroWidthNonJoiner = 0x200C;
const wchar_t ZeroWidthJoiner = 0x200D;

// Guards the creation, the reference count and the destruction of the one static data object.
std::recursive_mutex& staticDataLock()
{
	static std::recursive_mutex lock;
	return lock;
}

std::atomic<CRegExpStaticData*> currentStaticData{nullptr};

CRegExpStaticData& current()
{
	CRegExpStaticData* data = currentStaticData.load(std::memory_order_acquire);
	if (data == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: data == nullptr", 0);
	}
	return *data;
}

// In the order of the table the printer searches.
const wchar_t* const NamedSetNames[] = {L"Unicode.L", L"Unicode.Lu", L"Unicode.Ll", L"Misc.EuropeanDigits",
										L"Misc.EuropeanDigitsAndLetters"};

} // namespace

CRegExpStaticData::CRegExpStaticData()
	: MachineStateAllocator(static_cast<int>(sizeof(CNondeterministicMachineState)), MachineStatePageSize,
							ZObj::DefaultManager())
{
	BuildLanguagesTables(CategorySets);
	WhitespaceSet = CUnicodeSet(L" \t\r\n\x0B\x0C");
	DelimiterSet = WhitespaceSet;
	DelimiterSet.Add(CUnicodeString(L"()\""));
	EuropeanDigitSet = CUnicodeSet(L"0123456789");
	EuropeanDigitAndLetterSet = EuropeanDigitSet | CategorySets.Sets[UCS_LettersNoModifier];
	WordCharacterSet = CategorySets.Sets[UCS_LettersNoModifier] | CategorySets.Sets[UCS_Nd] | CategorySets.Sets[UCS_Pc];
	WordCharacterSet.Add(ZeroWidthNonJoiner);
	WordCharacterSet.Add(ZeroWidthJoiner);
	DecimalDigitSet = CategorySets.Sets[UCS_Nd];
	SpaceSet = CategorySets.Sets[UCS_Zs] | CategorySets.Sets[UCS_Zl] | CategorySets.Sets[UCS_Zp];
	SpaceSet.Add(CUnicodeString(L"\t\n\x0C\r"));
	VerticalSpaceSet = CUnicodeSet(L"\n\x0B\x0C\r\x85\x2028\x2029");
	HorizontalSpaceSet = CategorySets.Sets[UCS_Zs];
	HorizontalSpaceSet.Add(L'\t');
	NamedSets.Set(CUnicodeString(NamedSetNames[0]), &CategorySets.Sets[UCS_LettersNoModifier]);
	NamedSets.Set(CUnicodeString(NamedSetNames[1]), &CategorySets.Sets[UCS_Lu]);
	NamedSets.Set(CUnicodeString(NamedSetNames[2]), &CategorySets.Sets[UCS_Ll]);
	NamedSets.Set(CUnicodeString(NamedSetNames[3]), &EuropeanDigitSet);
	NamedSets.Set(CUnicodeString(NamedSetNames[4]), &EuropeanDigitAndLetterSet);
	for (CUnicodeSet& any : AnyCharacterSets) {
		any.Invert();
	}
}

CRegExpStaticData::~CRegExpStaticData()
{
	CRegExpStaticData* self = this;
	currentStaticData.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void CRegExpStaticData::AddRef() const
{
	std::lock_guard<std::recursive_mutex> guard(staticDataLock());
	CFastObject::AddRef();
}

void CRegExpStaticData::Release() const
{
	std::unique_lock<std::recursive_mutex> guard(staticDataLock());
	if (RefCount() > 1) {
		CFastObject::Release();
		return;
	}
	// The last reference: nobody can find the object any more once the pointer is cleared, so it is
	// destroyed outside the lock.
	CRegExpStaticData* self = const_cast<CRegExpStaticData*>(this);
	currentStaticData.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
	guard.unlock();
	CFastObject::Release();
}

CPtr<CRegExpStaticData> GetRegExpStaticData()
{
	{
		std::lock_guard<std::recursive_mutex> guard(staticDataLock());
		CRegExpStaticData* data = currentStaticData.load(std::memory_order_acquire);
		if (data != nullptr) {
			return CPtr<CRegExpStaticData>(data);
		}
	}
	// Built outside the lock (it takes a while) on the process heap; a thread that lost the race drops
	// its copy.
	CRegExpStaticData* built;
	{
		ZObj::CMemoryManagerSwitcher processHeap(ZObj::ProcessHeap());
		built = new CRegExpStaticData();
	}
	CPtr<CRegExpStaticData> result;
	{
		std::lock_guard<std::recursive_mutex> guard(staticDataLock());
		CRegExpStaticData* expected = nullptr;
		if (currentStaticData.compare_exchange_strong(expected, built, std::memory_order_acq_rel)) {
			result = built;
			return result;
		}
		result = expected;
	}
	delete built;
	return result;
}

CRegExpStaticData* PeekRegExpStaticData()
{
	return currentStaticData.load(std::memory_order_acquire);
}

const CUnicodeSet& GetWhitespaceSet()
{
	return current().WhitespaceSet;
}
const CUnicodeSet& GetDelimiterSet()
{
	return current().DelimiterSet;
}
const CUnicodeSet& GetLetterSet()
{
	return current().CategorySets.Sets[UCS_LettersNoModifier];
}
const CUnicodeSet& GetUppercaseLetterSet()
{
	return current().CategorySets.Sets[UCS_Lu];
}
const CUnicodeSet& GetLowercaseLetterSet()
{
	return current().CategorySets.Sets[UCS_Ll];
}
const CUnicodeSet& GetWordCharacterSet()
{
	return current().WordCharacterSet;
}
const CUnicodeSet& GetDecimalDigitSet()
{
	return current().DecimalDigitSet;
}
const CUnicodeSet& GetSpaceSet()
{
	return current().SpaceSet;
}
const CUnicodeSet& GetVerticalSpaceSet()
{
	return current().VerticalSpaceSet;
}
const CUnicodeSet& GetHorizontalSpaceSet()
{
	return current().HorizontalSpaceSet;
}
const CUnicodeSet* GetAnyCharacterSet()
{
	return current().AnyCharacterSets;
}
ZObj::CThreadSafeAllocator<ZObj::CBlockManager>& GetMachineStateAllocator()
{
	return current().MachineStateAllocator;
}

void* AllocMachineStateBlock(std::size_t size)
{
	ZObj::CThreadSafeAllocator<ZObj::CBlockManager>& allocator = GetMachineStateAllocator();
	if (size > static_cast<std::size_t>(allocator.Manager().CellSize())) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: size > static_cast<std::size_t>(allocator.Manager().CellSize())", 0);
	}
	return allocator.Alloc(static_cast<int>(size));
}

void FreeMachineStateBlock(void* block)
{
	if (block == nullptr) {
		return;
	}
	ZObj::CThreadSafeAllocator<ZObj::CBlockManager>& allocator = GetMachineStateAllocator();
	std::lock_guard<std::recursive_mutex> guard(allocator.Lock());
	allocator.Manager().Free(block);
	if (allocator.Manager().CellsInUse() == 0) {
		allocator.Manager().Reset();
	}
}

const CUnicodeSet* FindNamedSet(const CUnicodeString& name)
{
	const CUnicodeSet* const* found = current().NamedSets.Lookup(name);
	return found == nullptr ? nullptr : *found;
}

CUnicodeString FindNamedSetName(const CUnicodeSet& set)
{
	for (const wchar_t* name : NamedSetNames) {
		const CUnicodeSet* named = FindNamedSet(CUnicodeString(name));
		if (named != nullptr && *named == set) {
			return CUnicodeString(name);
		}
	}
	return CUnicodeString();
}

CUnicodeString QuoteInternalWord(const CUnicodeString& text)
{
	const CUnicodeSet& delimiters = GetDelimiterSet();
	if (!delimiters.HasOneOf(text)) {
		return text;
	}
	CUnicodeString quoted(L"\"");
	for (int i = 0; i < text.Length(); i++) {
		quoted.Append(text[i]);
		if (text[i] == L'"') {
			quoted.Append(L'"');
		}
	}
	quoted.Append(L'"');
	return quoted;
}

const ZObj::CMessage& MsgRightBoundaryOfRangeNotFound()
{
	static const ZObj::CMessage message("ERR_REGEXP_RIGHT_BOUNDARY_OF_RANGE_NOT_FOUND");
	return message;
}

const ZObj::CMessage& MsgLeftBoundaryOfRangeGreaterThenRight()
{
	static const ZObj::CMessage message("ERR_REGEXP_LEFT_BOUNDARY_OF_RANGE_GREATER_THEN_RIGHT");
	return message;
}

void RaiseRegExpError(const ZObj::CMessage& message)
{
	ZObj::GenerateCheck(message, L"", L"", L"");
}

} // namespace InternalFormat
