#include "FilesTestSupport.h"

#include <ZObj/Module.h>
#include <ZObj/Setup.h>

#include <cstdlib>
#include <thread>

using namespace ZObj;
using namespace ZObjTest;

namespace {

const CEnumItem binarizationItems[] = {{0, L"Default"}, {1, L"Fast"}, {2, L"Old"}, {3, L"Id"}, {0, nullptr}};

// Every test starts from an empty store, without a setup file, and leaves it so.
class SetupTest : public ::testing::Test {
protected:
	void SetUp() override { clean(); }
	void TearDown() override { clean(); }

	static void clean()
	{
		::unsetenv(SetupFileVariable);
		RemoveAllSetupValues();
		ResetSetupCache();
	}
};

} // namespace

TEST_F(SetupTest, SettingsGiveTheirDefaultsOnAnEmptyStore)
{
	const CCacheSetup<CUnicodeString> text(L"Image", L"MainBinarizationType", L"new");
	const CCacheSetup<bool> flag(L"Image", L"EnableSearchSkewAnglesByVerticalText", true);
	const CCacheSetup<int> number(L"Image", L"Threads", 4);
	const CCacheSetup<double> ratio(L"Image", L"Ratio", 0.25);
	const CCacheSetupEnum choice(L"Image", L"BinarizationToUseInDocument", 2, binarizationItems);

	EXPECT_EQ(Std(text.Get()), L"new");
	EXPECT_TRUE(flag.Get());
	EXPECT_EQ(number.Get(), 4);
	EXPECT_EQ(ratio.Get(), 0.25);
	EXPECT_EQ(choice.Get(), 2);
	EXPECT_EQ(Std(choice.GetString()), L"Old");
	EXPECT_EQ(Std(flag.GetString()), L"true");
	EXPECT_FALSE(text.HasStoredValue());
}

TEST_F(SetupTest, StoredTextsAreConvertedOrFallBackToTheDefault)
{
	const struct {
		const wchar_t* stored;
		bool flag;	// default false
		int number; // default 7
		int choice; // default 0
	} cases[] = {
		{L"true", true, 7, 0},	{L"FALSE", false, 7, 0},   {L"1", true, 1, 1},
		{L"  3 ", false, 3, 3}, {L"fast", false, 7, 1},	   {L"ID", false, 7, 3},
		{L"9", false, 9, 0},	{L"garbage", false, 7, 0}, {L"", false, 7, 0},
	};
	for (const auto& c : cases) {
		SetSetupValue(L"Test", L"Flag", c.stored);
		SetSetupValue(L"Test", L"Number", c.stored);
		SetSetupValue(L"Test", L"Choice", c.stored);
		const CCacheSetup<bool> flag(L"Test", L"Flag", false);
		const CCacheSetup<int> number(L"Test", L"Number", 7);
		const CCacheSetupEnum choice(L"Test", L"Choice", 0, binarizationItems);
		EXPECT_EQ(flag.Get(), c.flag) << Std(c.stored);
		EXPECT_EQ(number.Get(), c.number) << Std(c.stored);
		EXPECT_EQ(choice.Get(), c.choice) << Std(c.stored);
	}
	// Sections and keys match without regard to case.
	SetSetupValue(L"TEST", L"flag", L"true");
	EXPECT_TRUE(CSetup<bool>(L"test", L"FLAG", false).Get());
}

TEST_F(SetupTest, CachedValuesStayUntilTheCacheIsReset)
{
	CCacheSetup<CUnicodeString> text(L"Image", L"BinarizationDirectory", L"");
	CCacheSetupEnum choice(L"Image", L"Choice", 0, binarizationItems);
	const CSetup<CUnicodeString> uncached(L"Image", L"BinarizationDirectory", L"");

	SetSetupValue(L"Image", L"BinarizationDirectory", L"/first");
	SetSetupValue(L"Image", L"Choice", L"Fast");
	EXPECT_EQ(Std(text.Get()), L"/first");
	EXPECT_EQ(choice.Get(), 1);
	EXPECT_TRUE(text.IsCached());

	SetSetupValue(L"Image", L"BinarizationDirectory", L"/second");
	SetSetupValue(L"Image", L"Choice", L"Old");
	EXPECT_EQ(Std(text.Get()), L"/first");
	EXPECT_EQ(choice.Get(), 1);
	EXPECT_EQ(Std(uncached.Get()), L"/second");

	ResetSetupCache();
	EXPECT_FALSE(text.IsCached());
	EXPECT_FALSE(choice.IsCached());
	EXPECT_EQ(Std(text.Get()), L"/second");
	EXPECT_EQ(choice.Get(), 2);

	RemoveSetupValue(L"Image", L"BinarizationDirectory");
	text.ResetCache();
	EXPECT_EQ(Std(text.Get()), L"");

	// Cleaning the foundation drops the caches too.
	SetSetupValue(L"Image", L"Choice", L"Id");
	Clean();
	EXPECT_EQ(choice.Get(), 3);
}

TEST_F(SetupTest, TheSetupFileOverridesTheStore)
{
	CTempFolder folder;
	folder.WriteFile("setup.txt", "# settings for the test\n"
								  "Image/MainBinarizationType = old\r\n"
								  "\n"
								  "; another comment\n"
								  "Image/Threads=12\n"
								  "Deep/Section/Key=value with = sign\n"
								  "not a setting line\n"
								  "=nothing\n");
	::setenv(SetupFileVariable, folder.Child("setup.txt").c_str(), 1);
	ResetSetupCache();

	SetSetupValue(L"Image", L"MainBinarizationType", L"set by code");
	SetSetupValue(L"Image", L"Other", L"set by code");
	EXPECT_EQ(Std(CCacheSetup<CUnicodeString>(L"Image", L"MainBinarizationType", L"new").Get()), L"old");
	EXPECT_EQ(CCacheSetup<int>(L"Image", L"Threads", 1).Get(), 12);
	EXPECT_EQ(Std(CSetup<CUnicodeString>(L"Deep/Section", L"Key", L"").Get()), L"value with = sign");
	EXPECT_EQ(Std(CSetup<CUnicodeString>(L"Image", L"Other", L"").Get()), L"set by code");

	// The file is read once; a reset reads it again.
	folder.WriteFile("setup.txt", "Image/Threads=13\n");
	EXPECT_EQ(CSetup<int>(L"Image", L"Threads", 1).Get(), 12);
	ResetSetupCache();
	EXPECT_EQ(CSetup<int>(L"Image", L"Threads", 1).Get(), 13);

	// A missing file overrides nothing.
	::setenv(SetupFileVariable, folder.Child("missing.txt").c_str(), 1);
	ResetSetupCache();
	EXPECT_EQ(CSetup<int>(L"Image", L"Threads", 1).Get(), 1);
}

TEST_F(SetupTest, FirstReadsFromManyThreadsAgree)
{
	SetSetupValue(L"Image", L"Shared", L"shared value");
	SetSetupValue(L"Image", L"SharedChoice", L"Id");
	const CCacheSetup<CUnicodeString> text(L"Image", L"Shared", L"");
	const CCacheSetupEnum choice(L"Image", L"SharedChoice", 0, binarizationItems);
	std::vector<std::thread> threads;
	std::atomic<int> wrong{0};
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < 200; i++) {
				if (Std(text.Get()) != L"shared value" || choice.Get() != 3) {
					wrong++;
				}
			}
		});
	}
	for (std::thread& thread : threads) {
		thread.join();
	}
	EXPECT_EQ(wrong, 0);
}
