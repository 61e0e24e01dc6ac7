// Thread-local slots.

#include <Corvin/Corvin.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(CorvinTls, NullByDefaultInEveryThread)
{
	const DWORD slot = TlsAlloc();
	ASSERT_NE(TLS_OUT_OF_INDEXES, slot);
	int mine = 1;
	EXPECT_EQ(nullptr, TlsGetValue(slot));
	EXPECT_EQ(0u, GetLastError());
	ASSERT_TRUE(TlsSetValue(slot, &mine));
	EXPECT_EQ(&mine, TlsGetValue(slot));

	int theirs = 2;
	std::thread other([&] {
		EXPECT_EQ(nullptr, TlsGetValue(slot));
		ASSERT_TRUE(TlsSetValue(slot, &theirs));
		EXPECT_EQ(&theirs, TlsGetValue(slot));
	});
	other.join();
	EXPECT_EQ(&mine, TlsGetValue(slot));
	EXPECT_TRUE(TlsFree(slot));
}

TEST(CorvinTls, ReallocatedSlotReadsNull)
{
	const DWORD slot = TlsAlloc();
	ASSERT_NE(TLS_OUT_OF_INDEXES, slot);
	int value = 0;
	ASSERT_TRUE(TlsSetValue(slot, &value));
	// A thread that stays alive across the free and keeps its value array.
	DWORD again = TLS_OUT_OF_INDEXES;
	std::thread other([&] {
		ASSERT_TRUE(TlsSetValue(slot, &value));
		ASSERT_TRUE(TlsFree(slot));
		again = TlsAlloc();
	});
	other.join();
	// The lowest free index is handed out first, so the index comes back.
	ASSERT_EQ(slot, again);
	EXPECT_EQ(nullptr, TlsGetValue(again));
	TlsFree(again);
}

TEST(CorvinTls, BadIndexes)
{
	const DWORD slot = TlsAlloc();
	ASSERT_TRUE(TlsFree(slot));
	const DWORD bad[] = {slot, CORVIN_TLS_SLOT_COUNT, TLS_OUT_OF_INDEXES};
	for (DWORD index : bad) {
		EXPECT_EQ(nullptr, TlsGetValue(index));
		EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
		EXPECT_FALSE(TlsSetValue(index, &index));
		EXPECT_FALSE(TlsFree(index));
	}
}

TEST(CorvinTls, Exhaustion)
{
	std::vector<DWORD> slots;
	for (;;) {
		const DWORD slot = TlsAlloc();
		if (slot == TLS_OUT_OF_INDEXES) {
			EXPECT_EQ(ERROR_NO_MORE_ITEMS, GetLastError());
			break;
		}
		ASSERT_LT(slot, static_cast<DWORD>(CORVIN_TLS_SLOT_COUNT));
		slots.push_back(slot);
		ASSERT_LE(slots.size(), static_cast<size_t>(CORVIN_TLS_SLOT_COUNT));
	}
	// Other code of the process may hold a few slots; nearly all were free.
	EXPECT_GT(slots.size(), static_cast<size_t>(CORVIN_TLS_SLOT_COUNT - 16));
	EXPECT_EQ(TLS_OUT_OF_INDEXES, TlsAlloc());
	ASSERT_TRUE(TlsFree(slots[slots.size() / 2]));
	EXPECT_EQ(slots[slots.size() / 2], TlsAlloc());
	for (DWORD slot : slots) {
		EXPECT_TRUE(TlsFree(slot));
	}
}

} // namespace
