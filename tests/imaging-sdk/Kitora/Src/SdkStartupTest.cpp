#include "KitoraTestTools.h"

#include <ZObj/Array.h>
#include <ZObj/FileSystem.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace Velmora::Kitora;

// The first folder registered for the group (relative folders lie under the resources folder).
std::wstring firstFolder(const wchar_t* group)
{
	ZObj::CArray<ZObj::CUnicodeString> folders;
	ZObj::GetSharedFilesFolders(folders, group, L"");
	return folders.Size() > 0 ? std::wstring(folders[0].Ptr()) : std::wstring();
}

bool endsWith(const std::wstring& text, const std::wstring& end)
{
	return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(SdkStartupTest, AssetsPathRegistersTheDataFolders)
{
	const struct {
		const wchar_t* Path;
		const wchar_t* Patterns;
		const wchar_t* Dictionaries;
	} cases[] = {{L"", L"patterns", L"dictionaries"},
				 {L"/sdcard/assets", L"/sdcard/assets;patterns", L"/sdcard/assets;dictionaries"}};
	for (const auto& entry : cases) {
		ZObj::RemoveSharedFilesPaths(L"");
		ASSERT_EQ(RC_Ok, SetExternalAssetsPath(entry.Path));
		EXPECT_TRUE(endsWith(firstFolder(L"Image.Patterns"), entry.Patterns)) << firstFolder(L"Image.Patterns");
		EXPECT_TRUE(endsWith(firstFolder(L"StandardPatterns"), entry.Patterns));
		EXPECT_TRUE(endsWith(firstFolder(L"StandardMorphologyDictionaries"), entry.Dictionaries));
	}
	EXPECT_EQ(RC_InternalFailure, SetExternalAssetsPath(nullptr));
	EXPECT_NE(L"<none>", KitoraTest::LastError());
}

TEST(SdkStartupTest, LastErrorTextIsPerThreadAndCopiedByCount)
{
	GetLastErrorMessage(nullptr);
	SetLastErrorMessage(L"abcdef", 3);
	EXPECT_EQ(L"abc", KitoraTest::LastError());
	std::wstring other;
	std::thread([&] {
		other = KitoraTest::LastError();
		SetLastErrorMessage(L"x", 1);
	}).join();
	EXPECT_EQ(L"<none>", other);
	EXPECT_EQ(L"abc", KitoraTest::LastError());
	SetLastErrorMessage(L"abc", 0);
	EXPECT_EQ(L"", KitoraTest::LastError());
	SetLastErrorMessage(nullptr, 5);
	EXPECT_EQ(L"<none>", KitoraTest::LastError());
	EXPECT_EQ(RC_NotImplemented, PrintDebugTimers());
}

} // namespace
