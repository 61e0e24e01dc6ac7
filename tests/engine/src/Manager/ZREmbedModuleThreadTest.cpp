#include "../../EngineTestSupport.h"

#include <Manager/ZREmbedModule.h>
#include <Session/CallFrame.h>
#include <Session/EngineSession.h>
#include <ZeltObjects/Src/CurrentSession.h>

#include <ZObj/Exceptions.h>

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

// Work on the calling thread without a pooled recognizer holds a context for its scope only, also when it
// fails inside.
TEST(ZREmbedModuleThreadTest, ScopedContextIsGoneAfterAFailure)
{
	ResetAllocator();
	{
		CTestSession session;
		ASSERT_EQ(PAVO_RESULT_INTERNAL_ERROR, RunInCallFrame(session, "ModuleThreadTest", [&] {
					  CZREmbedModule& module = CurrentZREmbedModule();
					  const int before = module.ThreadContextCount();
					  try {
						  CRecognitionEngineContextScope scope;
						  EXPECT_EQ(before + 1, module.ThreadContextCount());
						  EXPECT_NE(nullptr, module.GetThreadContext());
						  ZOBJ_INTERNAL_ERROR();
					  } catch (...) {
						  EXPECT_EQ(before, module.ThreadContextCount());
						  throw;
					  }
				  }));
	}
	EXPECT_EQ(Allocator().Allocs, Allocator().Frees);
}

} // namespace
