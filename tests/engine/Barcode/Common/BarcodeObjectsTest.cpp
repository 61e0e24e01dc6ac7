// The parameter object, the letters and their code-page conversion, and the in-memory text.

#include "../../EngineTestSupport.h"
#include "../BarcodeTestSupport.h"

#include <Barcode/Common/BarcodeLetter.h>
#include <Barcode/Common/BarcodeParams.h>
#include <Barcode/Common/BarcodeText.h>
#include <Barcode/FrontEnd/BarcodeModule.h>
#include <Session/CallFrame.h>

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;
using namespace EngineTest;

namespace {

// Runs the work inside an engine call whose barcode context replaces undecodable letters by '?'.
template <class TWork> void inBarcodeCall(TWork&& work)
{
	CTestSession session;
	const int result = RunInCallFrame(session.Get(), "BarcodeTest", [&] {
		GetBarcodeContext().UnknownLetter = L'?';
		work();
	});
	EXPECT_EQ(0, result) << std::string(session.LastError().begin(), session.LastError().end());
}

std::wstring codesOf(const CBarcodeLetterArray& letters)
{
	std::wstring text;
	for (const CBarcodeLetter& letter : letters) {
		text += static_cast<wchar_t>(letter.Code);
	}
	return text;
}

std::vector<int> flagsOf(const CBarcodeLetterArray& letters)
{
	std::vector<int> flags;
	for (const CBarcodeLetter& letter : letters) {
		flags.push_back(static_cast<int>(letter.Flags));
	}
	return flags;
}

} // namespace

TEST(BarcodeParamsTest, DefaultsAndTheOrientationCheck)
{
	ZObj::CPtr<CBarcodeParamsImpl> params(new CBarcodeParamsImpl());
	EXPECT_EQ(0, params->GetBarcodeTypes());
	EXPECT_EQ(15, params->GetOrientations());
	EXPECT_EQ(-1, params->GetLinearModes());
	EXPECT_FALSE(params->GetVerifyCheckDigit());
	EXPECT_FALSE(params->GetCode39StartStop());
	EXPECT_TRUE(params->GetAztecOption());
	EXPECT_EQ(0, params->GetCodePage());
	params->SetOrientations(15);
	EXPECT_BARCODE_ERROR(params->SetOrientations(16));
	EXPECT_EQ(15, params->GetOrientations());
	params->SetBarcodeTypes(0x7FFFFFFF);
	EXPECT_EQ(0x7FFFFFFF, params->GetBarcodeTypes());
}

TEST(BarcodeLetterTest, CodePageConversionKeepsZerosAndBadBytes)
{
	inBarcodeCall([] {
		struct Case {
			std::vector<unsigned char> bytes;
			int codePage;
			std::wstring expected;
			std::vector<int> flags;
		};
		const Case cases[] = {
			{{0x41, 0, 0, 0x42}, 28591, L"A??B", {0, 2, 2, 0}},
			{{0x41, 0x42, 0}, 28591, L"AB?", {0, 0, 2}},
			{{0xC3, 0xA9, 0, 0x61}, 65001, L"\u00e9?a", {0, 2, 0}},
			{{0xE9}, 1252, L"\u00e9", {0}},
			// A code page the tables do not know falls back to Latin-1 instead of ending the call.
			{{0xE9, 0x41}, 12345, L"\u00e9A", {0, 0}},
			{{}, 28591, L"", {}},
		};
		for (const Case& c : cases) {
			CBarcodeLetterArray letters;
			LangInfoHelper::AddCodePageString(c.bytes.data(), static_cast<int>(c.bytes.size()), c.codePage, letters);
			EXPECT_EQ(c.expected, codesOf(letters)) << c.codePage;
			EXPECT_EQ(c.flags, flagsOf(letters)) << c.codePage;
		}
		CBarcodeLetterArray letters;
		const unsigned char bytes[] = {0x0A, 0xFF};
		LangInfoHelper::AddLetters(bytes, 2, letters);
		EXPECT_EQ(L"0AFF", codesOf(letters));
		EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), flagsOf(letters));
		letters.DeleteAll();
		LangInfoHelper::AddLetter(0, letters);
		LangInfoHelper::AddLetterList(ZObj::CUnicodeString(L"xy"), letters);
		LangInfoHelper::AddCodePageChar(0x41, 437, letters);
		EXPECT_EQ(L"?xyA", codesOf(letters));
		EXPECT_EQ((std::vector<int>{2, 0, 0, 0}), flagsOf(letters));
	});
	EXPECT_TRUE(LangInfoHelper::IsSupportedCodePage(65001));
	EXPECT_TRUE(LangInfoHelper::IsSupportedCodePage(437));
	EXPECT_FALSE(LangInfoHelper::IsSupportedCodePage(12345));
	EXPECT_EQ(437, LangInfoHelper::ResolveCodePage(0, 437));
}

TEST(BarcodeTextTest, LettersAndOneTimeAttributes)
{
	inBarcodeCall([] {
		CBarcodeText text(nullptr, CRect(1, 2, 3, 4));
		EXPECT_EQ(0, text.GetText().Length());
		CBarcodeLetter letter = {};
		for (ZObj::uint32 code : {ZObj::uint32('1'), ZObj::uint32(0), ZObj::uint32('3')}) {
			letter.Code = code;
			text.AddLetter(letter);
		}
		EXPECT_TRUE(text.GetText() == ZObj::CUnicodeString(L"1?3"));
		text.SetType(0x8);
		EXPECT_BARCODE_ERROR(text.SetType(0x8));
		EXPECT_BARCODE_ERROR(text.SetOrientation(0));
		text.SetOrientation(4);
		text.SetLinearMode(1);
		EXPECT_EQ(0x8, text.GetType());
		EXPECT_EQ(4, text.GetOrientation());
		EXPECT_EQ(1, text.GetLinearMode());
	});
	// Outside an engine call there is no barcode context.
	EXPECT_BARCODE_ERROR(GetBarcodeContext());
}
