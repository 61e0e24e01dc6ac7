// CUnicodeString: sharing and ownership of buffers, editing, searching, case, comparison, hashing.

#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>
#include <ZObj/UnicodeString.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

using namespace ZObj;

namespace {

// Counts the blocks it hands out and takes back, so tests can see which manager a buffer returns to.
class CCountingManager : public IMemoryManager {
public:
	std::atomic<int> allocations{0};
	std::atomic<int> frees{0};

	void* Alloc(int size) override
	{
		allocations++;
		void* block = std::malloc(static_cast<std::size_t>(size));
		if (block == nullptr) {
			ThrowMemoryException();
		}
		return block;
	}
	void Free(void* block) override
	{
		if (block != nullptr) {
			frees++;
			std::free(block);
		}
	}
	int Live() const { return allocations - frees; }
};

// Runs `body`, expecting an internal error.
template <class F> void expectInternalError(F body)
{
	try {
		body();
		ADD_FAILURE() << "no exception";
	} catch (CException* exception) {
		EXPECT_EQ(exception->Kind(), EK_Internal);
		exception->Delete();
	}
}

} // namespace

TEST(UnicodeStringTest, EmptyStringsTakeNoMemory)
{
	CCountingManager manager;
	{
		CMemoryManagerSwitcher switcher(&manager);
		CUnicodeString a;
		CUnicodeString b(L"");
		CUnicodeString c(L'x', 0);
		CUnicodeString d(static_cast<const wchar_t*>(nullptr));
		CUnicodeString e(a);
		e = b;
		CString f("");
		CString g(f);
		EXPECT_EQ(a.Length(), 0);
		EXPECT_STREQ(a.Ptr(), L"");
		EXPECT_STREQ(d.Ptr(), L"");
		EXPECT_STREQ(f.Ptr(), "");
		EXPECT_EQ(a.Ptr(), b.Ptr()); // the one shared empty text
	}
	EXPECT_EQ(manager.allocations, 0);
}

TEST(UnicodeStringTest, BufferReturnsToTheManagerThatAllocatedIt)
{
	CCountingManager first;
	CCountingManager second;
	{
		CUnicodeString* text;
		CString* narrow;
		{
			CMemoryManagerSwitcher switcher(&first);
			text = new CUnicodeString(L"built under the first manager");
			narrow = new CString("narrow text");
		}
		EXPECT_GE(first.Live(), 2);
		{
			CMemoryManagerSwitcher switcher(&second);
			CUnicodeString copy(*text); // shares the first manager's buffer
			copy.Append(L'!');			// the changed copy is the second manager's
			EXPECT_STREQ(copy.Ptr(), L"built under the first manager!");
			delete text;
			delete narrow;
		}
	}
	EXPECT_EQ(first.Live(), 0);
	EXPECT_EQ(second.Live(), 0);
	EXPECT_GT(second.allocations, 0);
}

TEST(UnicodeStringTest, CopiesAreIndependentAfterAChange)
{
	const CUnicodeString original(L"shared text");
	struct {
		const char* name;
		void (*change)(CUnicodeString&);
	} changes[] = {
		{"Append", [](CUnicodeString& s) { s.Append(L" more"); }},
		{"Insert", [](CUnicodeString& s) { s.Insert(0, CUnicodeString(L">")); }},
		{"Delete", [](CUnicodeString& s) { s.Delete(0, 3); }},
		{"MakeUpper", [](CUnicodeString& s) { s.MakeUpper(); }},
		{"ReplaceAll", [](CUnicodeString& s) { s.ReplaceAll(L"t", L"T"); }},
		{"GetBuffer", [](CUnicodeString& s) { s.GetBuffer(0)[0] = L'S'; }},
		{"SetLength", [](CUnicodeString& s) { s.SetLength(3); }},
		{"Trim",
		 [](CUnicodeString& s) {
			 s.Append(L' ');
			 s.Trim();
			 s.Append(L'.');
		 }},
	};
	for (const auto& change : changes) {
		CUnicodeString copy(original);
		EXPECT_EQ(copy.Ptr(), original.Ptr()) << change.name; // shared until changed
		change.change(copy);
		EXPECT_STREQ(original.Ptr(), L"shared text") << change.name;
		EXPECT_NE(copy.Ptr(), original.Ptr()) << change.name;
	}
}

TEST(UnicodeStringTest, CopiesCrossThreads)
{
	const CUnicodeString original(L"text handed to several threads");
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&original]() {
			for (int i = 0; i < 20000; i++) {
				CUnicodeString copy(original);
				CUnicodeString other;
				other = copy;
				if (i % 1000 == 0) {
					other.Append(L'x');
				}
			}
		});
	}
	for (auto& thread : threads) {
		thread.join();
	}
	EXPECT_STREQ(original.Ptr(), L"text handed to several threads");
}

TEST(UnicodeStringTest, AppendInsertDeleteAndSelfReference)
{
	CUnicodeString text(L"abc");
	text.Append(text);
	EXPECT_STREQ(text.Ptr(), L"abcabc");
	text.Append(text.Ptr() + 1, 2); // from its own buffer while growing
	EXPECT_STREQ(text.Ptr(), L"abcabcbc");
	text.Insert(3, text);
	EXPECT_STREQ(text.Ptr(), L"abcabcabcbcabcbc");
	text.Insert(-5, CUnicodeString(L"<"));
	text.Insert(1000, CUnicodeString(L">"));
	EXPECT_STREQ(text.Ptr(), L"<abcabcabcbcabcbc>");
	text.Delete(1, 14);
	EXPECT_STREQ(text.Ptr(), L"<bc>");
	text.Delete(-2, 3); // removes the part of [-2, 1) inside the text
	EXPECT_STREQ(text.Ptr(), L"bc>");
	text.Delete(2, 100);
	EXPECT_STREQ(text.Ptr(), L"bc");
	text.Delete(5);
	EXPECT_STREQ(text.Ptr(), L"bc");

	CUnicodeString built;
	for (int i = 0; i < 1000; i++) {
		built += static_cast<wchar_t>(L'a' + i % 26);
	}
	EXPECT_EQ(built.Length(), 1000);
	EXPECT_EQ(built[999], L'a' + 999 % 26);
	EXPECT_STREQ((CUnicodeString(L"ab") + L"cd").Ptr(), L"abcd");
	EXPECT_STREQ((L"ab" + CUnicodeString(L"cd")).Ptr(), L"abcd");
	EXPECT_STREQ(CUnicodeString(L'-', 3).Ptr(), L"---");
}

TEST(UnicodeStringTest, MidLeftRightClampTheirArguments)
{
	const CUnicodeString text(L"abcdefg");
	struct {
		int first;
		int count;
		const wchar_t* mid;
	} cases[] = {
		{0, 7, L"abcdefg"},
		{2, 3, L"cde"},
		{5, 100, L"fg"},
		{-3, 5, L"ab"},
		{-3, 2, L""},
		{7, 1, L""},
		{10, 2, L""},
		{3, 0, L""},
		{3, -1, L""},
		{-100, 1000, L"abcdefg"},
		{1, 0x7FFFFFFF, L"bcdefg"},
	};
	for (const auto& c : cases) {
		EXPECT_STREQ(text.Mid(c.first, c.count).Ptr(), c.mid) << c.first << "," << c.count;
	}
	EXPECT_STREQ(text.Mid(4).Ptr(), L"efg");
	EXPECT_STREQ(text.Mid(-4).Ptr(), L"abcdefg");
	EXPECT_STREQ(text.Mid(8).Ptr(), L"");
	EXPECT_STREQ(text.Left(3).Ptr(), L"abc");
	EXPECT_STREQ(text.Left(-1).Ptr(), L"");
	EXPECT_STREQ(text.Left(70).Ptr(), L"abcdefg");
	EXPECT_STREQ(text.Right(2).Ptr(), L"fg");
	EXPECT_STREQ(text.Right(0).Ptr(), L"");
	EXPECT_STREQ(text.Right(70).Ptr(), L"abcdefg");
}

TEST(UnicodeStringTest, IndexOutOfRangeIsAnInternalError)
{
	const CUnicodeString text(L"ab");
	EXPECT_EQ(text[1], L'b');
	expectInternalError([&]() { (void)text[2]; });
	expectInternalError([&]() { (void)text[-1]; });
	expectInternalError([&]() { CUnicodeString(static_cast<const wchar_t*>(nullptr), 3); });
}

TEST(UnicodeStringTest, Find)
{
	const CUnicodeString text(L"one two one two");
	struct {
		const wchar_t* what;
		int from;
		int expected;
	} cases[] = {
		{L"one", 0, 0},	 {L"one", 1, 8},   {L"one", 9, -1},
		{L"two", -5, 4}, {L"two ", 5, -1}, {L"o", 14, 14},
		{L"o", 15, -1},	 {L"", 0, -1},	   {L"one two one two!", 0, -1},
		{L"e t", 0, 2},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(text.Find(CUnicodeString(c.what), c.from), c.expected) << c.what << " from " << c.from;
	}
	EXPECT_EQ(text.Find(L't'), 4);
	EXPECT_EQ(text.Find(L't', 5), 12);
	EXPECT_EQ(text.Find(L'x'), -1);
	EXPECT_EQ(text.ReverseFind(L'o'), 14);
	EXPECT_EQ(text.ReverseFind(L'x'), -1);
	EXPECT_EQ(text.FindOneOf(L"wn"), 1);
	EXPECT_EQ(text.FindOneOf(L"wn", 3), 5);
	EXPECT_EQ(text.FindOneOf(L"xyz"), -1);
	EXPECT_EQ(text.FindOneOf(L""), -1);
	EXPECT_EQ(text.ReverseFindOneOf(L"en"), 10);
	EXPECT_EQ(text.ReverseFindOneOf(L"xyz"), -1);
	// Text with a zero inside is searched by length, not up to the zero.
	const wchar_t withZero[] = {L'a', 0, L'b'};
	EXPECT_EQ(CUnicodeString(withZero, 3).Find(L'b'), 2);
}

TEST(UnicodeStringTest, ReplaceAll)
{
	struct {
		const wchar_t* text;
		const wchar_t* what;
		const wchar_t* with;
		const wchar_t* expected;
		int count;
	} cases[] = {
		{L"a.b.c", L".", L"::", L"a::b::c", 2},
		{L"aaaa", L"aa", L"b", L"bb", 2},
		{L"aaa", L"aa", L"", L"a", 1},
		{L"abc", L"x", L"y", L"abc", 0},
		{L"abc", L"", L"y", L"abc", 0},
		{L"abab", L"ab", L"abab", L"abababab", 2},
		{L"", L"a", L"b", L"", 0},
		{L"xyz", L"xyz", L"", L"", 1},
	};
	for (const auto& c : cases) {
		CUnicodeString text(c.text);
		const CUnicodeString copy(text);
		EXPECT_EQ(text.ReplaceAll(c.what, c.with), c.count) << c.text;
		EXPECT_STREQ(text.Ptr(), c.expected) << c.text;
		EXPECT_STREQ(copy.Ptr(), c.text);
	}
}

TEST(UnicodeStringTest, TrimUsesUnicodeWhiteSpace)
{
	struct {
		const wchar_t* text;
		const wchar_t* both;
		const wchar_t* left;
		const wchar_t* right;
	} cases[] = {
		{L"  a b  ", L"a b", L"a b  ", L"  a b"},
		{L"\t\n\v\f\r x \x00A0", L"x", L"x \x00A0", L"\t\n\v\f\r x"},
		{L"\x3000\x2000\x200A"
		 L"y\x2028\x2029\x202F\x205F\x1680\x0085",
		 L"y", L"y\x2028\x2029\x202F\x205F\x1680\x0085", L"\x3000\x2000\x200Ay"},
		{L"\xFEFFz\x200B", L"\xFEFFz\x200B", L"\xFEFFz\x200B", L"\xFEFFz\x200B"},
		{L"   ", L"", L"", L""},
		{L"", L"", L"", L""},
	};
	for (const auto& c : cases) {
		CUnicodeString both(c.text);
		CUnicodeString left(c.text);
		CUnicodeString right(c.text);
		EXPECT_STREQ(both.Trim().Ptr(), c.both);
		EXPECT_STREQ(left.TrimLeft().Ptr(), c.left);
		EXPECT_STREQ(right.TrimRight().Ptr(), c.right);
	}
	for (int ch = 0; ch < 0x10000; ch++) {
		const bool space = (ch >= 9 && ch <= 13) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
						   (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F ||
						   ch == 0x205F || ch == 0x3000;
		EXPECT_EQ(IsSpace(static_cast<wchar_t>(ch)), space) << std::hex << ch;
	}
	EXPECT_FALSE(IsSpace(static_cast<wchar_t>(-1)));
}

namespace {

struct CCaseRow {
	int character;
	int upper;
	int lower;
};

const CCaseRow CaseTable[] = {
#include "UnicodeStringCaseTable.inc"
};

} // namespace

TEST(UnicodeStringTest, CaseMappingMatchesTheCharacterDatabase)
{
	std::set<int> listed;
	for (const CCaseRow& row : CaseTable) {
		listed.insert(row.character);
		EXPECT_EQ(static_cast<int>(ToUpper(static_cast<wchar_t>(row.character))), row.upper)
			<< std::hex << row.character;
		EXPECT_EQ(static_cast<int>(ToLower(static_cast<wchar_t>(row.character))), row.lower)
			<< std::hex << row.character;
	}
	// Everything else in the covered blocks, and characters beyond them, keep their case.
	for (int ch = 0; ch < 0x20000; ch++) {
		if (listed.count(ch) == 0 && (ch <= 0x58F || (ch >= 0x1E00 && ch <= 0x1EFF) || ch >= 0xFF00)) {
			EXPECT_EQ(static_cast<int>(ToUpper(static_cast<wchar_t>(ch))), ch) << std::hex << ch;
			EXPECT_EQ(static_cast<int>(ToLower(static_cast<wchar_t>(ch))), ch) << std::hex << ch;
		}
	}
	EXPECT_EQ(ToUpper(static_cast<wchar_t>(-5)), static_cast<wchar_t>(-5));

	CUnicodeString text(L"Stra\x00DF"
						L"e \x0161\x0107 \x03C3\x03C2 \x0436\x0451 \x00FF");
	EXPECT_STREQ(text.MakeUpperCopy().Ptr(), L"STRA\x00DF"
											 L"E \x0160\x0106 \x03A3\x03A3 \x0416\x0401 \x0178");
	EXPECT_STREQ(text.MakeUpper().MakeLower().Ptr(), L"stra\x00DF"
													 L"e \x0161\x0107 \x03C3\x03C3 \x0436\x0451 \x00FF");
}

TEST(UnicodeStringTest, Comparison)
{
	struct {
		const wchar_t* a;
		const wchar_t* b;
		int cmp;
		int cmpNoCase;
	} cases[] = {
		{L"abc", L"abc", 0, 0},		   {L"abc", L"abd", -1, -1},	 {L"abc", L"ab", 1, 1},
		{L"", L"a", -1, -1},		   {L"ABC", L"abc", -1, 0},		 {L"\x0416\x0401", L"\x0436\x0451", -1, 0},
		{L"\x03A3", L"\x03C2", -1, 0}, {L"\x03C3", L"\x03C2", 1, 0}, {L"\x00B5", L"\x03BC", -1, 0},
		{L"\x017F", L"s", 1, 0},	   {L"a", L"\xFFFF", -1, -1},	 {L"\x10FFFF", L"\xFFFF", 1, 1},
	};
	auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
	for (const auto& c : cases) {
		EXPECT_EQ(sign(CUnicodeString(c.a).Cmp(c.b)), c.cmp) << c.a;
		EXPECT_EQ(sign(CUnicodeString(c.b).Cmp(c.a)), -c.cmp) << c.a;
		EXPECT_EQ(sign(CUnicodeString(c.a).CmpNoCase(c.b)), c.cmpNoCase) << c.a;
	}
	EXPECT_TRUE(CUnicodeString(L"abc") == L"abc");
	EXPECT_FALSE(CUnicodeString(L"abc") == L"ab");
	EXPECT_FALSE(CUnicodeString(L"ab") == L"abc");
	EXPECT_TRUE(CUnicodeString(L"x") != L"y");
	EXPECT_TRUE(CUnicodeString() == static_cast<const wchar_t*>(nullptr));
	const wchar_t withZero[] = {L'a', 0, L'b'};
	EXPECT_FALSE(CUnicodeString(withZero, 3) == L"a");
	EXPECT_TRUE(CUnicodeString(withZero, 3) != CUnicodeString(L"a"));
}

TEST(UnicodeStringTest, HashSpreadsOverLowBits)
{
	EXPECT_EQ(GetUnicodeStringHash(CUnicodeString(L"key")), GetUnicodeStringHash(L"key", 3));
	EXPECT_NE(GetUnicodeStringHash(L"ab", 2), GetUnicodeStringHash(L"ba", 2));
	// Keys that differ only above bit 16 of one character must still land in different small buckets.
	const int buckets = 1024;
	std::vector<int> load(buckets);
	std::vector<int> highLoad(buckets);
	for (int i = 0; i < 20000; i++) {
		const CUnicodeString key = CUnicodeString(L"key") + UnicodeStr(i);
		load[GetUnicodeStringHash(key) % buckets]++;
	}
	for (int i = 0; i < 4096; i++) {
		const wchar_t high[] = {static_cast<wchar_t>(0x10000 + (i << 8)), L'x'};
		highLoad[GetUnicodeStringHash(high, 2) % buckets]++;
	}
	for (int b = 0; b < buckets; b++) {
		EXPECT_LT(load[b], 50) << b;	 // 19.5 on average
		EXPECT_LT(highLoad[b], 20) << b; // 4 on average
	}
}

TEST(UnicodeStringTest, GetBufferAndSetLength)
{
	CUnicodeString text;
	wchar_t* buffer = text.GetBuffer(10);
	buffer[0] = L'h';
	buffer[1] = L'i';
	buffer[2] = 0;
	text.ReleaseBuffer();
	EXPECT_STREQ(text.Ptr(), L"hi");
	EXPECT_EQ(text.Length(), 2);
	text.SetLength(4);
	EXPECT_EQ(text.Length(), 4);
	EXPECT_EQ(text[3], 0);
	text.SetLength(1);
	EXPECT_STREQ(text.Ptr(), L"h");
	text.Empty();
	EXPECT_TRUE(text.IsEmpty());
}
