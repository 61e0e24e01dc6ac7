#include "../../EngineTestSupport.h"

#include <Manager/ZREmbedModule.h>
#include <Session/CallFrame.h>
#include <Session/EngineSession.h>
#include <ZeltObjects/Src/CurrentSession.h>

#include <gtest/gtest.h>

#include <thread>

using namespace EngineTest;

namespace {

// A context belongs to its owner, not to a thread: any thread that selects it gets the same record.
TEST(ZREmbedModuleThreadTest, ContextsTravelBetweenThreads)
{
	ResetAllocator();
	CTestSession session;
	int owner = 0;
	ASSERT_EQ(PAVO_RESULT_OK, RunInCallFrame(session, "ModuleThreadTest", [&] {
				  CZREmbedModule& module = CurrentZREmbedModule();
				  module.CreateThreadContext(&owner);
				  CZREmbedThreadContext* created = module.GetThreadContext();
				  created->Slots[CZREmbedThreadContext::ComponentCellPool] = &owner;
				  CZREmbedThreadContext* fresh = created;
				  CZREmbedThreadContext* selected = nullptr;
				  std::thread other([&] {
					  SetCurrentSession(session);
					  fresh = module.GetThreadContext();
					  module.SelectThreadContext(&owner);
					  selected = module.GetThreadContext();
					  module.ClearThreadContext();
					  SetCurrentSession(nullptr);
				  });
				  other.join();
				  EXPECT_EQ(nullptr, fresh) << "a thread that never selected a context has none";
				  EXPECT_EQ(created, selected);
				  EXPECT_EQ(&owner, selected->Slots[CZREmbedThreadContext::ComponentCellPool]);
				  EXPECT_EQ(created, module.GetThreadContext()) << "the other thread's choice is its own";
				  module.DestroyThreadContext(&owner);
			  }));
}

} // namespace
