#include "CountingManager.h"

#include <ZObj/Exceptions.h>
#include <ZObj/Module.h>
#include <ZObj/Trace.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ZObj;
using ZObjTest::CCountingManager;

namespace {

std::wstring textOf(const CException* exception)
{
	return std::wstring(exception->Text().Ptr(), static_cast<std::size_t>(exception->Text().Length()));
}

// Runs the raiser and hands the caught exception to the check, then deletes it.
void expectRaised(const std::function<void()>& raise, const std::function<void(CException*)>& check)
{
	try {
		raise();
		ADD_FAILURE() << "nothing raised";
	} catch (CException* exception) {
		check(exception);
		exception->Delete();
	}
}

} // namespace

TEST(ExceptionsTest, RaisersGiveTheirKindAndText)
{
	struct {
		const char* what;
		std::function<void()> raise;
		TExceptionKind kind;
		const wchar_t* textPart;
	} cases[] = {
		{"memory", [] { ThrowMemoryException(); }, EK_Memory, L"memory"},
		{"user", [] { ThrowUserException(); }, EK_User, L"terminated"},
		{"internal", [] { GenerateInternalError(1, L"first", L"second", "dir/Source.cpp", 42, 7); }, EK_Internal,
		 L"first second (Source.cpp, line 42)"},
		{"check", [] { GenerateCheck(CMessage("ERR_BAD_ARGUMENT"), L"`image` argument is null."); }, EK_Check,
		 L"`image` argument is null."},
		{"file", [] { ThrowFileException(FEK_FileNotFound, L"/no/such/file", 2); }, EK_File, L"/no/such/file"},
		{"last error", [] { GenerateCheckLastError(8); }, EK_LastError, L"8"},
	};
	for (const auto& c : cases) {
		expectRaised(c.raise, [&](CException* exception) {
			EXPECT_EQ(exception->Kind(), c.kind) << c.what;
			EXPECT_NE(textOf(exception).find(c.textPart), std::wstring::npos)
				<< c.what << ": " << exception->Text().ToUtf8().Ptr();
		});
	}
}

TEST(ExceptionsTest, ObjectsCarryTheirDetails)
{
	expectRaised([] { GenerateInternalError(3, L"broken", nullptr, __FILE__, 77, 9); },
				 [](CException* exception) {
					 CInternalError* error = dynamic_cast<CInternalError*>(exception);
					 ASSERT_NE(error, nullptr);
					 EXPECT_EQ(error->Type(), 3);
					 EXPECT_STREQ(error->SourceFile(), __FILE__);
					 EXPECT_EQ(error->Line(), 77);
					 EXPECT_EQ(error->Code(), 9);
				 });
	expectRaised([] { GenerateCheck(CMessage("ERR_BAD_POINTER"), L"bad"); },
				 [](CException* exception) {
					 CCheckException* check = dynamic_cast<CCheckException*>(exception);
					 ASSERT_NE(check, nullptr);
					 // Matched by identifier, whoever built it.
					 EXPECT_EQ(check->Message(), CMessage("ERR_BAD_POINTER"));
				 });
	expectRaised([] { ThrowFileException(FEK_BadSeek, L"f.bin", 22); },
				 [](CException* exception) {
					 CFileException* file = dynamic_cast<CFileException*>(exception);
					 ASSERT_NE(file, nullptr);
					 EXPECT_EQ(file->FileKind(), FEK_BadSeek);
					 EXPECT_EQ(file->FileKind(), 9);
					 EXPECT_TRUE(file->FileName() == CUnicodeString(L"f.bin"));
					 EXPECT_EQ(file->SystemCode(), 22);
				 });
	// Code 8 stays a system error here; callers map it to the memory exception themselves.
	expectRaised([] { GenerateCheckLastError(8); },
				 [](CException* exception) {
					 CLastErrorException* lastError = dynamic_cast<CLastErrorException*>(exception);
					 ASSERT_NE(lastError, nullptr);
					 EXPECT_EQ(lastError->SystemCode(), 8);
				 });
}

TEST(ExceptionsTest, CheckTextSubstitutesParameters)
{
	struct {
		const wchar_t* text;
		const wchar_t* param1;
		const wchar_t* param2;
		const wchar_t* expected;
	} cases[] = {
		{L"Value %1 is out of %2.", L"7", L"range", L"Value 7 is out of range."},
		{L"%2%1%1", L"a", L"b", L"baa"},
		{L"no parameters", L"x", L"y", L"no parameters"},
		{L"%1", L"keeps %2 inside", L"Z", L"keeps %2 inside"},
		{L"%3 and 100%", L"x", L"y", L"%3 and 100%"},
		{L"", L"x", L"y", L""},
		{L"null %1", nullptr, nullptr, L"null "},
	};
	for (const auto& c : cases) {
		expectRaised([&] { GenerateCheck(CMessage("ERR_BAD_ARGUMENT"), c.text, c.param1, c.param2); },
					 [&](CException* exception) { EXPECT_EQ(textOf(exception), std::wstring(c.expected)); });
	}
}

TEST(ExceptionsTest, ExceptionsNeverUseTheCurrentManager)
{
	CException* caught[6] = {};
	{
		CCountingManager current;
		CMemoryManagerSwitcher on(&current);
		const CUnicodeString fileName(L"built on the current manager");
		const std::function<void()> raisers[] = {
			[] { ThrowMemoryException(); },
			[] { ThrowUserException(); },
			[] { GenerateInternalError(0, L"a", L"b", __FILE__, __LINE__, 0); },
			[] { GenerateCheck(CMessage("ERR_BAD_ARGUMENT"), L"%1", L"p"); },
			[&] { ThrowFileException(FEK_Generic, fileName); },
			[] { GenerateCheckLastError(5); },
		};
		for (int i = 0; i < 6; i++) {
			try {
				raisers[i]();
			} catch (CException* exception) {
				caught[i] = exception;
			}
		}
		// Only the caller's own file name text lives on the manager.
		EXPECT_EQ(current.Live(), 1);
	}
	// The manager is gone; the exceptions and their texts are intact.
	for (CException* exception : caught) {
		ASSERT_NE(exception, nullptr);
		EXPECT_GT(exception->Text().Length(), 0);
		exception->Delete();
	}
}

TEST(ExceptionsTest, AssertMacroRaisesOnlyWhenTheConditionFails)
{
	const int value = 3;
	EXPECT_EQ(ZObjTest::RaisedKind([&] { ZOBJ_ASSERT(value == 3); }), -1);
	expectRaised([&] { ZOBJ_ASSERT(value == 4); },
				 [](CException* exception) {
					 EXPECT_EQ(exception->Kind(), EK_Internal);
					 EXPECT_NE(textOf(exception).find(L"value == 4"), std::wstring::npos);
					 EXPECT_NE(textOf(exception).find(L"ExceptionsTest.cpp"), std::wstring::npos);
				 });
}

TEST(ExceptionsTest, WarningTracesTheText)
{
	std::wstring traced;
	void* previousUser = nullptr;
	TTraceSink previous = SetTraceSink(
		[](const wchar_t* line, void* user) { *static_cast<std::wstring*>(user) += line; }, &traced, &previousUser);
	expectRaised([] { GenerateCheck(CMessage("ERR_BAD_ARGUMENT"), L"reported text"); },
				 [](CException* exception) { Warning(exception); });
	SetTraceSink(previous, previousUser);
	EXPECT_EQ(traced, L"Warning: reported text\n");
}

TEST(ExceptionsTest, RaisingInsideTheStaticPartMarksItsError)
{
	BeginStaticPart();
	EXPECT_FALSE(HasStaticPartError());
	EXPECT_EQ(ZObjTest::RaisedKind([] { ZOBJ_INTERNAL_ERROR(); }), EK_Internal);
	EXPECT_TRUE(HasStaticPartError());
	EndStaticPart();
	EXPECT_TRUE(HasStaticPartError());
	BeginStaticPart();
	EXPECT_FALSE(HasStaticPartError());
	EndStaticPart();
	// Outside the bracket an error leaves the mark alone.
	EXPECT_EQ(ZObjTest::RaisedKind([] { ThrowUserException(); }), EK_User);
	EXPECT_FALSE(HasStaticPartError());
}
