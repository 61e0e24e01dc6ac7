// Modules, GUIDs and the memory status.

#include <Corvin/Corvin.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

TEST(CorvinModules, HandlesAndProcAddress)
{
	HMODULE libc = GetModuleHandleA("libc.so.6");
	ASSERT_NE(nullptr, libc);
	EXPECT_EQ(reinterpret_cast<void*>(&getpid), reinterpret_cast<void*>(GetProcAddress(libc, "getpid")));
	EXPECT_EQ(nullptr, GetProcAddress(libc, "NoSuchSymbolInLibc"));
	EXPECT_EQ(ERROR_PROC_NOT_FOUND, GetLastError());
	EXPECT_EQ(nullptr, GetProcAddress(nullptr, "strlen"));
	EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());

	// The main program's handle reaches the process's global symbols, the layer's own among them.
	HMODULE program = GetModuleHandleA(nullptr);
	ASSERT_NE(nullptr, program);
	EXPECT_EQ(reinterpret_cast<void*>(&GetLastError), reinterpret_cast<void*>(GetProcAddress(program, "GetLastError")));

	EXPECT_EQ(nullptr, GetModuleHandleA("libNotLoadedAnywhere.so"));
	EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
}

TEST(CorvinModules, Registry)
{
	HMODULE handle = GetModuleHandleA("libc.so.6");
	ASSERT_NE(nullptr, handle);
	EXPECT_FALSE(Corvin::FindModule(handle, nullptr));
	ASSERT_TRUE(Corvin::AddModuleW(handle, L"/lib/libc.so.6", FALSE));
	ASSERT_TRUE(Corvin::AddModuleW(handle, L"/lib/libc.so.6", TRUE));
	BOOL error = FALSE;
	EXPECT_TRUE(Corvin::FindModule(handle, &error));
	EXPECT_TRUE(error);
	wchar_t name[8];
	EXPECT_EQ(14u, Corvin::GetModuleFileName(handle, name, 8));
	EXPECT_STREQ(L"/lib/li", name); // cut to the buffer
	// Two additions take two deletions.
	EXPECT_TRUE(Corvin::DeleteModule(handle));
	EXPECT_TRUE(Corvin::FindModule(handle, nullptr));
	EXPECT_TRUE(Corvin::DeleteModule(handle));
	EXPECT_FALSE(Corvin::FindModule(handle, nullptr));
	EXPECT_FALSE(Corvin::DeleteModule(handle));
	EXPECT_FALSE(Corvin::AddModuleW(nullptr, L"x", FALSE));
}

TEST(CorvinGuid, RandomVersion4)
{
	std::set<std::string> seen;
	for (int i = 0; i < 64; i++) {
		GUID guid;
		ASSERT_EQ(S_OK, CoCreateGuid(&guid));
		EXPECT_EQ(0x4000, guid.Data3 & 0xF000);
		EXPECT_EQ(0x80, guid.Data4[0] & 0xC0);
		seen.insert(std::string(reinterpret_cast<const char*>(&guid), sizeof(guid)));
	}
	EXPECT_EQ(64u, seen.size());
	EXPECT_EQ(E_INVALIDARG, CoCreateGuid(nullptr));
}

// Total memory by an independent reading of the kernel's figure.
unsigned long long MemTotalFromProc()
{
	std::ifstream file("/proc/meminfo");
	std::string key;
	unsigned long long kilobytes = 0;
	while (file >> key >> kilobytes) {
		if (key == "MemTotal:") {
			return kilobytes * 1024;
		}
		file.ignore(256, '\n');
	}
	return 0;
}

TEST(CorvinMemory, GlobalMemoryStatus)
{
	MEMORYSTATUS status;
	GlobalMemoryStatus(&status);
	EXPECT_EQ(sizeof(status), status.dwLength);
	EXPECT_EQ(MemTotalFromProc(), status.dwTotalPhys);
	EXPECT_GT(status.dwAvailPhys, 0u);
	EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
	EXPECT_LE(status.dwMemoryLoad, 100u);
	EXPECT_GE(status.dwTotalPageFile, status.dwTotalPhys);
	EXPECT_GT(status.dwTotalVirtual, 0u);
	EXPECT_LE(status.dwAvailVirtual, status.dwTotalVirtual);
}

} // namespace
