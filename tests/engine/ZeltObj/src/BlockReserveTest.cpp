#include "../../EngineTestSupport.h"

#include <ZeltObj/src/BlockReserve.h>
#include <ZObj/MemoryManagers.h>

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

using namespace EngineTest;
using PAVO4::CBlockReserve;

namespace {

// A parent with room for a fixed number of blocks at a time.
class CSmallParent : public CFailingManager {
public:
	explicit CSmallParent(int room) : room(room) {}
	void* Alloc(int size) override
	{
		if (Live() >= room) {
			ZObj::ThrowMemoryException();
		}
		return CFailingManager::Alloc(size);
	}

private:
	int room;
};

TEST(BlockReserveTest, KeptBlocksServeRequestsOfAboutTheirSize)
{
	CFailingManager parent;
	{
		CBlockReserve reserve(1 << 20, &parent);
		void* page = reserve.Alloc(65000);
		void* large = reserve.Alloc(400000);
		EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(page) % ZObj::BlockAlignment);
		std::memset(page, 1, 65000);
		reserve.Free(page);
		reserve.Free(large);
		EXPECT_EQ(2, reserve.KeptBlockCount());
		EXPECT_EQ(465000u, reserve.KeptBytes());
		EXPECT_EQ(2, parent.Live());

		const struct {
			int size;
			bool reused;
		} cases[] = {{65000, true}, {60000, true}, {51000, false}, {66000, false}, {400000, true}, {330000, true}};
		for (const auto& c : cases) {
			void* again = reserve.Alloc(c.size);
			EXPECT_EQ(c.reused, again == page || again == large) << c.size;
			std::memset(again, 2, static_cast<size_t>(c.size));
			reserve.Free(again);
		}
		EXPECT_EQ(4, parent.Live()) << "the two refused requests took blocks of their own";
	}
	EXPECT_EQ(0, parent.Live()) << "the reserve gives everything back when it goes";
}

TEST(BlockReserveTest, LimitReleaseAndParentOutOfMemory)
{
	CSmallParent parent(3);
	CBlockReserve reserve(100000, &parent);
	void* a = reserve.Alloc(60000);
	void* b = reserve.Alloc(60000);
	reserve.Free(a);
	reserve.Free(b);
	EXPECT_EQ(1, reserve.KeptBlockCount()) << "a second block would pass the limit";
	EXPECT_EQ(1, parent.Live());

	// The parent has room for two more blocks: the third request takes the kept one back from it.
	void* blocks[3];
	for (void*& block : blocks) {
		block = reserve.Alloc(1000);
	}
	EXPECT_EQ(3, parent.Live());
	EXPECT_EQ(0, reserve.KeptBlockCount());
	try {
		reserve.Alloc(1000);
		ADD_FAILURE() << "the parent is full and nothing is kept";
	} catch (ZObj::CException* exception) {
		EXPECT_EQ(ZObj::EK_Memory, exception->Kind());
		exception->Delete();
	}
	for (void* block : blocks) {
		reserve.Free(block);
	}
	EXPECT_EQ(3, reserve.KeptBlockCount());
	reserve.ReleaseAll();
	EXPECT_EQ(0, reserve.KeptBlockCount());
	EXPECT_EQ(0u, reserve.KeptBytes());
	EXPECT_EQ(0, parent.Live());
}

} // namespace
