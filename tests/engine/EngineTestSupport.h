#pragma once
// Support of the engine tests: a C-style allocator for sessions that counts its blocks and can refuse or
// misalign them, a log receiver, a trace recorder, and a foundation memory manager that fails on demand.

#include <Lectra/PavoApi.h>
#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>
#include <ZObj/Trace.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace EngineTest {

// The state behind the allocation callbacks (C function pointers carry no user data, so it is global;
// tests run one at a time).
struct CAllocatorState {
	int Allocs = 0;
	int Frees = 0;
	// Refuse the allocation with this 1-based number (0: never), and every one after it with `FailFrom`.
	int FailAt = 0;
	int FailFrom = 0;
	// Hand out blocks shifted by this many bytes from malloc's alignment.
	int Misalign = 0;
	// Blocks handed out and not freed, with the malloc block each lies in.
	std::map<void*, void*> Live;
	std::vector<int> Sizes;
	// Blocks freed that were never handed out, or freed twice.
	int BadFrees = 0;
};

CAllocatorState& Allocator();
// Resets the counters; a test fixture calls it first.
void ResetAllocator();
void* TestAlloc(int size);
void TestFree(void* block);

// Log texts received by TestLog.
std::vector<std::wstring>& LogTexts();
void TestLog(const wchar_t* text);

// Records the foundation's trace lines while it lives.
class CTraceRecorder {
public:
	CTraceRecorder();
	~CTraceRecorder();
	const std::vector<std::wstring>& Lines() const { return lines; }
	int Count(const std::wstring& line) const;

private:
	std::vector<std::wstring> lines;
	ZObj::TTraceSink previous;
	void* previousUser;
	static void sink(const wchar_t* line, void* user);
};

// A foundation memory manager over malloc that raises the memory exception from its `failAt`-th
// allocation on (0: never) and counts its blocks.
class CFailingManager : public ZObj::IMemoryManager {
public:
	explicit CFailingManager(int failAt = 0) : failAt(failAt) {}
	void* Alloc(int size) override;
	void Free(void* block) override;
	int Allocs() const { return allocs; }
	int Frees() const { return frees; }
	int Live() const { return allocs - frees; }

private:
	int failAt;
	int allocs = 0;
	int frees = 0;
};

// A session over the test allocator, destroyed at the end of the scope.
class CTestSession {
public:
	explicit CTestSession(TPavoLogCallback log = nullptr);
	~CTestSession();
	CEngineSession* Get() const { return session; }
	operator CEngineSession*() const { return session; }
	std::wstring LastError() const;

private:
	CEngineSession* session = nullptr;
};

} // namespace EngineTest
