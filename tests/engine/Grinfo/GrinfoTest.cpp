#include "../EngineTestSupport.h"

#include <Grinfo/LetterLanguages.h>
#include <Grinfo/LetterString.h>
#include <Grinfo/TextLanguage.h>
#include <Grinfo/Utf8.h>
#include <Session/CallFrame.h>

#include <ZObj/Exceptions.h>

#include <cstring>
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include <vector>

using namespace EngineTest;

namespace {

template <class TWork> bool raisesInternalError(TWork work)
{
	try {
		work();
	} catch (ZObj::CException* exception) {
		const bool internal = exception->Kind() == ZObj::EK_Internal;
		exception->Delete();
		return internal;
	}
	return false;
}

// Runs work inside an engine call, where the letter-code module's context exists.
template <class TWork> void inCall(TWork work)
{
	CTestSession session;
	ASSERT_EQ(0, RunInCallFrame(session.Get(), "GrinfoTest", work));
}

int countMembers(const CDynamicBitSet& set)
{
	int count = 0;
	for (int c = -5; c < 900; c++) {
		count += set.Has(c) ? 1 : 0;
	}
	return count;
}

} // namespace

TEST(LetterCodes, ConversionsAndValidity)
{
	const struct {
		ZObj::uint32 ch;
		int code;
	} cases[] = {{0x0000, 0}, {0x00E9, 101}, {0x20AC, 645}, {0x0587, 738}, {0x0041, 35}, {0x005E, 1},
				 {0x4E00, 0}, {0x03A2, 0},	 {0x05F4, 784}, {0x1F600, 0},  {0x10041, 0}};
	for (const auto& c : cases) {
		EXPECT_EQ(c.code, UnicodeToLetterCode(c.ch)) << std::hex << c.ch;
		if (c.code != 0 || c.ch == 0) {
			EXPECT_EQ(c.ch, LetterCodeToUnicode(c.code));
		}
	}
	// Every valid code round-trips; no character occurs twice.
	int valid = 0;
	for (int code = 0; code < LetterCodeCount; code++) {
		if (IsValidLetterCode(code)) {
			valid++;
			EXPECT_EQ(code, UnicodeToLetterCode(LetterCodeToUnicode(code)));
		}
	}
	EXPECT_EQ(770, valid);
	EXPECT_FALSE(IsValidLetterCode(0));
	EXPECT_FALSE(IsValidLetterCode(64));
	EXPECT_FALSE(IsValidLetterCode(785));
	EXPECT_TRUE(IsValidLetterCode(1));
	EXPECT_TRUE(IsValidLetterCode(784));
	EXPECT_EQ(0u, LetterCodeToUnicode(-1));

	const ZObj::uint32 chars[] = {0x61, 0x4E00, 0x62};
	TLetter codes[3] = {9, 9, 9};
	EXPECT_FALSE(UnicodeToLetterCodes(chars, codes, 3));
	EXPECT_EQ(66, codes[0]);
	EXPECT_EQ(0, codes[1]);
	EXPECT_EQ(67, codes[2]);
	EXPECT_TRUE(raisesInternalError([] { UnicodeToLetterCodes(nullptr, nullptr, 1); }));
}

TEST(LetterCodes, SetsAndAttributes)
{
	EXPECT_EQ(251, countMembers(UpperCaseLetterSet));
	EXPECT_EQ(262, countMembers(LowerCaseLetterSet));
	EXPECT_EQ(543, countMembers(LetterSet));
	EXPECT_EQ(770, countMembers(ValidLetterSet));
	EXPECT_EQ(10, countMembers(DigitLetterSet));
	EXPECT_EQ(687 - 11, countMembers(EmergencyLetterSet));
	for (int code : {2, 82, 87, 88, 125, 127, 148, 158, 209, 211, 388, 0, 688}) {
		EXPECT_FALSE(IsEmergencyLetter(code)) << code;
	}
	EXPECT_TRUE(IsEmergencyLetter(35));
	EXPECT_EQ(0, GetLetterCaseAttribute(255));
	EXPECT_EQ(0, GetLetterCaseAttribute(513));
	EXPECT_EQ(0, GetLetterCaseAttribute(750));
	EXPECT_TRUE(IsBasicLetterCode(291));
	EXPECT_FALSE(IsBasicLetterCode(292));
	EXPECT_FALSE(IsBasicLetterCode(-1));
	EXPECT_EQ(3, GetLetterCaseContext(66, 18));
	EXPECT_EQ(0, GetLetterCaseContext(2, 66));
	EXPECT_EQ(2, GetLetterCaseContext(-1, 0));
}

TEST(LetterCodes, CaseRules)
{
	const struct {
		int code, language, context, upper, lower;
	} cases[] = {
		{122, 1, 0, 122, 122},							 // sharp s has no capital here
		{484, 1, 0, 484, 484},							 // long s keeps its form
		{588, 20, 0, 608, 588},							 // iota with dialytika and tonos
		{547, 20, 0, 547, 548},							 // capital sigma inside a word
		{547, 20, 1, 547, 548}, {547, 20, 2, 547, 628},	 // before a non-letter: final sigma
		{547, 20, 3, 547, 628}, {43, 66, 0, 43, 411},	 // Turkish I
		{74, 66, 0, 410, 74},							 // Turkish i
		{43, 1, 0, 43, 74},		{123, 124, 0, 123, 123}, // Caucasian: the Byelorussian I has no small form
		{123, 1, 0, 123, 124},	{64, 1, 0, 0, 0},		 // vacant codes map to 0
		{18, 1, 0, 18, 18},		{410, 1, 0, 410, 74},	 // capital I with dot lower-cases to i
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.upper, LetterToUpperCase(c.code, c.language, c.context)) << c.code << " " << c.language;
		EXPECT_EQ(c.lower, LetterToLowerCase(c.code, c.language, c.context)) << c.code << " " << c.language;
	}
	EXPECT_TRUE(Grinfo::AreGraphemesRelated(35, 66, 1, 0));
	EXPECT_TRUE(Grinfo::AreGraphemesRelated(66, 35, 1, 0));
	EXPECT_FALSE(Grinfo::AreGraphemesRelated(66, 67, 1, 0));
	// Language ids without rules and bad contexts come from data: refused, never read out of range.
	EXPECT_TRUE(raisesInternalError([] { LetterToUpperCase(35, 125, 0); }));
	EXPECT_TRUE(raisesInternalError([] { LetterToUpperCase(35, 135, 0); }));
	EXPECT_TRUE(raisesInternalError([] { LetterToLowerCase(35, 1, 4); }));
	EXPECT_TRUE(raisesInternalError([] { LetterToLowerCase(785, 1, 0); }));
}

TEST(LetterLanguages, TableAndNames)
{
	EXPECT_EQ(1, FindLanguageIdByName("English"));
	EXPECT_EQ(1, FindLanguageIdByName("EnglishUnitedStates"));
	EXPECT_EQ(59, FindLanguageIdByName("Russian"));
	EXPECT_EQ(134, FindLanguageIdByName("GermanNewSpelling"));
	EXPECT_EQ(21, FindLanguageIdByName("Spanish"));
	EXPECT_TRUE(raisesInternalError([] { FindLanguageIdByName("english"); }));
	EXPECT_FALSE(IsLanguageNameKnown("Englis"));
	for (int id : {0, 110, 125, 135, -1}) {
		EXPECT_FALSE(IsValidLanguageId(id)) << id;
	}
	EXPECT_EQ(15, GetBaseLanguageId(134));
	EXPECT_EQ(58, GetBaseLanguageId(114));
	EXPECT_EQ(5, GetLanguageCodePageGroup(66));
	EXPECT_EQ(0, GetLanguageCodePageGroup(95));
	EXPECT_EQ(0, GetLanguageCodePageGroup(5000));
	EXPECT_STREQ("Yiddish", GetLanguageName(130));
}

TEST(LetterLanguages, CodePageGroups)
{
	const struct {
		int group;
		unsigned char byte;
		ZObj::uint32 ch;
	} cases[] = {{1, 0x80, 0x20AC}, {1, 0x81, 0x0081}, {4, 0xA1, 0xF8FC}, {8, 0x28, 0x0028}, {8, 0xA5, 0x0028},
				 {9, 0xC8, 0x003F}, {7, 0x80, 0x04D8}, {6, 0xFF, 0xF8FB}, {2, 0xC6, 0x0416}};
	for (const auto& c : cases) {
		EXPECT_EQ(c.ch, LetterCodeToUnicode(CodePageByteToLetterCode(c.group, c.byte)))
			<< c.group << " " << int(c.byte);
	}
	EXPECT_EQ(0x80, LetterCodeToCodePageByte(1, UnicodeToLetterCode(0x20AC)));
	EXPECT_EQ(0xA1, LetterCodeToCodePageByte(4, UnicodeToLetterCode(0xF8FC)));
	EXPECT_EQ(0xA5, LetterCodeToCodePageByte(8, UnicodeToLetterCode(0x0028)));
	EXPECT_EQ(0xFE, LetterCodeToCodePageByte(8, UnicodeToLetterCode(0x055A)));
	EXPECT_EQ(0xAC, LetterCodeToCodePageByte(8, UnicodeToLetterCode(0x2013)));
	EXPECT_EQ(0x3F, LetterCodeToCodePageByte(9, UnicodeToLetterCode(0x003F)));
	EXPECT_TRUE(raisesInternalError([] { CodePageByteToLetterCode(10, 0x41); }));
	EXPECT_TRUE(raisesInternalError([] { CodePageByteToLetterCode(0, 0x41); }));

	const wchar_t zhe[] = {0x0416, 0};
	unsigned char bytes[8] = {};
	int count = -1;
	EXPECT_FALSE(UnicodeToBytes(zhe, bytes, 1, count, 1));
	EXPECT_EQ(-1, count);
	EXPECT_TRUE(UnicodeToBytes(zhe, bytes, 1, count, 2));
	EXPECT_EQ(1, count);
	EXPECT_EQ(0xC6, bytes[0]);
	EXPECT_TRUE(UnicodeToBytes(zhe, bytes, 1, count, Utf8CodePageGroup));
	EXPECT_EQ(2, count);

	const unsigned char bad[] = {0xC3, 0x28};
	wchar_t chars[4] = {};
	EXPECT_FALSE(BytesToUnicode(bad, chars, 2, count, Utf8CodePageGroup));
	EXPECT_EQ(0, count);
	EXPECT_TRUE(raisesInternalError([&] { BytesToUnicode(bad, chars, 2, count, 10); }));
}

TEST(Utf8, EdgeCases)
{
	const struct {
		std::vector<unsigned char> bytes;
		int decoded;
		std::vector<wchar_t> units;
	} cases[] = {
		{{'A'}, 1, {0x41}},
		{{0xC3, 0xA9}, 2, {0xE9}},
		{{0xE2, 0x82, 0xAC}, 3, {0x20AC}},
		{{0xF0, 0x9F, 0x98, 0x80}, 4, {0xD83D, 0xDE00}},
		{{0x41, 0xC0, 0x80}, 1, {0x41}},
		{{0xE0, 0x80, 0x80}, 0, {}},
		{{0xF4, 0x90, 0x80, 0x80}, 0, {}},
		{{0xF5}, 0, {}},
		{{0x80}, 0, {}},
		{{0xED, 0xA0, 0x80}, 3, {0xD800}}, // an encoded surrogate is accepted
		{{0x41, 0xE2, 0x82}, 1, {0x41}},
	};
	for (const auto& c : cases) {
		ZObj::CUnicodeString wide;
		const int decoded = DecodeUtf8ToWide(
			ZObj::CString(reinterpret_cast<const char*>(c.bytes.data()), static_cast<int>(c.bytes.size())), wide);
		EXPECT_EQ(c.decoded, decoded);
		EXPECT_EQ(c.units, std::vector<wchar_t>(wide.Ptr(), wide.Ptr() + wide.Length()));
	}
	const struct {
		std::vector<wchar_t> units;
		int encoded;
		std::string bytes;
	} encodings[] = {{{0xD83D, 0xDE00}, 2, "\xF0\x9F\x98\x80"},
					 {{0xD83D, 0x41}, 0, ""},
					 {{0xDE00}, 0, ""},
					 {{0x41, 0}, 2, std::string("A\0", 2)}};
	for (const auto& e : encodings) {
		ZObj::CString bytes;
		EXPECT_EQ(e.encoded,
				  EncodeWideToUtf8(ZObj::CUnicodeString(e.units.data(), static_cast<int>(e.units.size())), bytes));
		EXPECT_EQ(e.bytes, std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length())));
	}
	// Caller text may hold a character above U+FFFF in one unit: four bytes from one unit, encoded as that
	// character; a unit beyond U+10FFFF has no encoding and stops the work.
	std::string sixteenFaces;
	for (int i = 0; i < 16; i++) {
		sixteenFaces += "\xF0\x9F\x98\x80";
	}
	const struct {
		std::vector<wchar_t> units;
		int encoded;
		std::string bytes;
	} wholeUnits[] = {{std::vector<wchar_t>(16, 0x1F600), 16, sixteenFaces},
					  {{0x10FFFF}, 1, "\xF4\x8F\xBF\xBF"},
					  {{0x41, 0x110000, 0x42}, 1, "A"},
					  {{0x41, static_cast<wchar_t>(-1)}, 1, "A"}};
	for (const auto& e : wholeUnits) {
		const ZObj::CUnicodeString wide(e.units.data(), static_cast<int>(e.units.size()));
		ZObj::CString bytes;
		EXPECT_EQ(e.encoded, EncodeWideToUtf8(wide, bytes));
		EXPECT_EQ(e.bytes, std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length())));
		CCodePointArray points;
		EXPECT_EQ(e.encoded, WideToCodePoints(wide, points));
		unsigned char out[64];
		int outCount = -1;
		EXPECT_EQ(e.encoded == static_cast<int>(e.units.size()),
				  UnicodeToBytes(e.units.data(), out, static_cast<int>(e.units.size()), outCount, Utf8CodePageGroup));
		EXPECT_EQ(e.bytes, std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(outCount)));
	}
	CCodePointArray points = {0x41, 0, 0x42};
	ZObj::CString bytes;
	EXPECT_EQ(1, EncodeCodePointsToUtf8(points, bytes));
	EXPECT_TRUE(raisesInternalError([] {
		ZObj::CString out;
		EncodeCodePointToUtf8(0x110000, out);
	}));

	ZObj::CUnicodeString swapped(L"AB");
	EXPECT_EQ(2, SwapWideStringByteOrder(swapped));
	EXPECT_EQ(0x41000000u, static_cast<ZObj::uint32>(swapped[0]));
	EXPECT_EQ(2, SwapWideStringByteOrder(swapped));
	EXPECT_EQ(L'A', swapped[0]);
	ZObj::CUnicodeString cut(L"A\0B", 3);
	EXPECT_EQ(1, SwapWideStringByteOrder(cut));
}

// Every code point against glibc's converter; the only difference is the documented acceptance of
// encoded surrogates, which the standard codec refuses.
TEST(Utf8, AgreesWithIconvOnEveryCodePoint)
{
	iconv_t converter = iconv_open("UTF-8", "UTF-32LE");
	ASSERT_NE(reinterpret_cast<iconv_t>(-1), converter);
	for (ZObj::uint32 cp = 1; cp <= 0x10FFFF; cp += (cp < 0x30000 ? 1 : 97)) {
		char in[4];
		std::memcpy(in, &cp, 4);
		char out[8];
		char* inPtr = in;
		char* outPtr = out;
		size_t inLeft = 4;
		size_t outLeft = sizeof(out);
		const bool standardAccepts = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
		const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
		ASSERT_EQ(!surrogate, standardAccepts) << std::hex << cp;
		ZObj::CString mine;
		EncodeCodePointToUtf8(cp, mine);
		if (standardAccepts) {
			ASSERT_EQ(std::string(out, outPtr), std::string(mine.Ptr(), static_cast<size_t>(mine.Length())))
				<< std::hex << cp;
		}
		CCodePointArray decoded;
		ASSERT_EQ(mine.Length(), DecodeUtf8ToCodePoints(mine, decoded)) << std::hex << cp;
		ASSERT_EQ(cp, decoded[0]);
	}
	iconv_close(converter);
}

TEST(LetterString, SharedEmptyBodyAndCapacities)
{
	inCall([] {
		const TLetter noLetters[] = {0};
		CLetterString empty = CLetterString::CreateFromLetters(noLetters, 5);
		const CLetterStringBody* shared = GetEmptyLetterStringBody();
		EXPECT_EQ(shared, empty.Body());
		{
			CLetterString copy = empty;
			CLetterString mid = CLetterString::CreateRepeated(66, 3).Mid(1, 0);
			EXPECT_EQ(shared, mid.Body());
		}
		EXPECT_EQ(shared, empty.Body());
		for (int n = 1; n <= 9; n++) {
			CLetterStringBody* body = CLetterString::Create(n);
			EXPECT_EQ(n <= 8 ? 16 : 32, body->Capacity) << n;
			body->Release();
		}
		EXPECT_TRUE(raisesInternalError([&] { empty.GetBuffer(0); }));
		CLetterString grown = empty;
		grown.GetBufferSetLength(3);
		EXPECT_EQ(3, grown.Length());
		EXPECT_NE(shared, grown.Body());
	});
}

TEST(LetterString, EditingSearchingAndCase)
{
	inCall([] {
		const TLetter abc[] = {66, 67, 68, 0};
		const TLetter ab[] = {66, 67, 0};
		const TLetter none[] = {0};
		CLetterString s = CLetterString::CopyFrom(abc);
		EXPECT_EQ(0, s.Find(none));
		EXPECT_EQ(3, s.FindLetter(0, 0));
		EXPECT_EQ(1, s.FindLetter(67, 0));
		const TLetter longer[] = {66, 67, 68, 69, 0};
		EXPECT_EQ(-1, s.Find(longer));
		CLetterString shorter = CLetterString::CopyFrom(ab);
		EXPECT_EQ(-68, shorter.Compare(s));
		EXPECT_EQ(0, s.Compare(CLetterString::CopyFrom(abc)));

		// Copy on write: editing a copy leaves the original alone.
		CLetterString copy = s;
		copy.SetAt(0, 35);
		copy.Append(ab, 2);
		copy.Insert(0, abc, 3);
		EXPECT_EQ(66, s[0]);
		EXPECT_EQ(8, copy.Length());
		copy.Delete(0, 3);
		copy.Truncate(3);
		copy.Reverse();
		EXPECT_EQ(68, copy[0]);
		EXPECT_EQ(35, copy[2]);
		EXPECT_TRUE(raisesInternalError([&] { copy.Delete(2, 2); }));
		EXPECT_EQ(3, copy.Length());
		copy.Append(copy.Letters(), copy.Length());
		EXPECT_EQ(6, copy.Length());
		EXPECT_EQ(68, copy[3]);

		// Greek: capital sigma at the end of a word becomes the final form only when nothing follows.
		const TLetter word[] = {591, 590, 547, 0};
		CLetterString greek = CLetterString::CopyFrom(word);
		CLetterString followed = greek;
		greek.MakeLower(20, 3);
		followed.MakeLower(20, 1);
		EXPECT_EQ(628, greek[2]);
		EXPECT_EQ(548, followed[2]);
		greek.MakeUpper(20, 3);
		EXPECT_EQ(547, greek[2]);

		CLetterString mixed = UnicodeToLetterString(ZObj::CUnicodeString(L"a\x4E00"
																		 L"b"));
		EXPECT_EQ(3, mixed.Length());
		EXPECT_EQ(0, mixed[1]);
		EXPECT_EQ(ZObj::CUnicodeString(L"abc"), LetterStringToUnicode(s));
	});
}

TEST(LetterString, OutsideACallIsAnInternalError)
{
	EXPECT_TRUE(raisesInternalError([] { CLetterString s; }));
}

TEST(TextLanguage, BuildersAndLookups)
{
	alignas(8) unsigned char descriptor[80];
	CBaseLanguageDescriptorBuilder builder(descriptor);
	CBaseLanguage base(descriptor);
	EXPECT_EQ(0, base.Id);
	EXPECT_EQ(0, base.LetterLanguage);
	EXPECT_EQ(25, base.Letters.WordCount);
	EXPECT_EQ(0u, base.DescriptorWords[0]);
	EXPECT_EQ(5u, base.DescriptorWords[1]);
	EXPECT_EQ(0u, base.DescriptorWords[2]);
	EXPECT_FALSE(base.Letters.Has(35));
	builder.Letters.Words[1] |= 1u << 3;
	EXPECT_TRUE(base.Letters.Has(35));

	alignas(8) unsigned char textDescriptor[40] = {};
	CTextLanguageDescriptorBuilder textBuilder(textDescriptor);
	CTextLanguage text(textDescriptor);
	EXPECT_EQ(nullptr, text.FindBaseLanguage(15));
	EXPECT_FALSE(HasNaturalLanguage(text));
	text.LetterSetAt(1).Words[0] |= 2;
	EXPECT_EQ(2u, textBuilder.Letters[0].Words[0]);
	for (int set = 1; set <= 5; set++) {
		EXPECT_EQ(25, text.LetterSetAt(set).WordCount);
	}
	const int ids[] = {62, 1024, 1024};
	std::vector<CBaseLanguage*> added;
	for (int id : ids) {
		CBaseLanguage* language = new CBaseLanguage(descriptor);
		language->Id = id;
		text.AddBaseLanguage(language);
		added.push_back(language);
	}
	EXPECT_FALSE(HasNaturalLanguage(text));
	EXPECT_EQ(added[1], text.FindBaseLanguage(1024));
	CBaseLanguage* natural = new CBaseLanguage(descriptor);
	natural->Id = 15;
	text.AddBaseLanguage(natural);
	EXPECT_TRUE(HasNaturalLanguage(text));
}
