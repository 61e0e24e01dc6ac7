#include <ZObj/Module.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <thread>
#include <utility>
#include <vector>

using namespace ZObj;

namespace {

// Notifications received: (which module's notification ran, the module it was told about).
std::vector<std::pair<int, TModuleHandle>> loads;
std::vector<std::pair<int, TModuleHandle>> unloads;

void firstOnLoad(TModuleHandle module)
{
	loads.emplace_back(1, module);
}
void firstOnUnload(TModuleHandle module)
{
	unloads.emplace_back(1, module);
}
void secondOnLoad(TModuleHandle module)
{
	loads.emplace_back(2, module);
}

int cleanCalls = 0;
void onClean()
{
	cleanCalls++;
}

} // namespace

TEST(ModuleTest, VersionIs12014)
{
	EXPECT_EQ(GetZeltObjectsVersion(), 12014);
	EXPECT_EQ(ZeltObjectsVersion, 12014);
}

TEST(ModuleTest, ModulesAreToldOfEachOther)
{
	int first = 0, second = 0;
	TModuleHandle a = &first;
	TModuleHandle b = &second;
	loads.clear();
	unloads.clear();

	RegisterModule(a, &firstOnLoad, &firstOnUnload);
	EXPECT_TRUE(loads.empty());
	RegisterModule(b, &secondOnLoad, nullptr);
	EXPECT_TRUE(IsModuleRegistered(a));
	EXPECT_TRUE(IsModuleRegistered(b));
	ASSERT_EQ(loads.size(), 1u);
	EXPECT_EQ(loads[0], std::make_pair(1, b));

	UnregisterModule(b);
	EXPECT_FALSE(IsModuleRegistered(b));
	ASSERT_EQ(unloads.size(), 1u);
	EXPECT_EQ(unloads[0], std::make_pair(1, b));
	UnregisterModule(b); // unknown: nothing happens
	EXPECT_EQ(unloads.size(), 1u);

	UnregisterModule(a);
	EXPECT_FALSE(IsModuleRegistered(a));
	EXPECT_EQ(loads.size(), 1u);
}

TEST(ModuleTest, StaticPartBracketIsPerThread)
{
	EXPECT_FALSE(IsInsideStaticPart());
	BeginStaticPart();
	EXPECT_TRUE(IsInsideStaticPart());
	bool otherInside = true;
	bool otherError = true;
	std::thread other([&] {
		otherInside = IsInsideStaticPart();
		SetStaticPartError();
		otherError = HasStaticPartError();
	});
	other.join();
	EXPECT_FALSE(otherInside);
	EXPECT_TRUE(otherError);
	EXPECT_FALSE(HasStaticPartError());
	SetStaticPartError();
	EndStaticPart();
	EXPECT_FALSE(IsInsideStaticPart());
	// The mark outlives the bracket until the next one begins.
	EXPECT_TRUE(HasStaticPartError());
	BeginStaticPart();
	EXPECT_FALSE(HasStaticPartError());
	EndStaticPart();
}

TEST(ModuleTest, ResourceModulesPairAddsWithRemoves)
{
	int module = 0;
	TModuleHandle handle = &module;
	EXPECT_FALSE(IsResourceModule(handle));
	AddNotUnloadingResourceModule(handle);
	AddNotUnloadingResourceModule(handle);
	RemoveResourceModule(handle);
	EXPECT_TRUE(IsResourceModule(handle));
	RemoveResourceModule(handle);
	EXPECT_FALSE(IsResourceModule(handle));
	RemoveResourceModule(handle);
}

TEST(ModuleTest, InitializeKeepsTheSettingsRootAndCleanForgetsIt)
{
	AddCleanHandler(&onClean);
	wchar_t root[] = L"Software\\Velmora\\SDK\\Pixolo\\2";
	Initialize(root);
	root[0] = L'X'; // the foundation keeps its own copy
	EXPECT_STREQ(GetSettingsRoot(), L"Software\\Velmora\\SDK\\Pixolo\\2");
	Clean();
	EXPECT_STREQ(GetSettingsRoot(), L"");
	EXPECT_EQ(cleanCalls, 1);
	RemoveCleanHandler(&onClean);
	Clean();
	EXPECT_EQ(cleanCalls, 1);
}
