#include "EngineTestSupport.h"

#include <ZObj/Exceptions.h>

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>

namespace EngineTest {

namespace {

// Room kept behind every block so that a shifted block still has its full size.
const int ShiftRoom = 16;

} // namespace

CAllocatorState& Allocator()
{
	static CAllocatorState state;
	return state;
}

void ResetAllocator()
{
	Allocator() = CAllocatorState();
}

void* TestAlloc(int size)
{
	CAllocatorState& state = Allocator();
	state.Sizes.push_back(size);
	const int number = static_cast<int>(state.Sizes.size());
	if (number == state.FailAt || (state.FailFrom != 0 && number >= state.FailFrom)) {
		return nullptr;
	}
	char* raw = static_cast<char*>(std::malloc(static_cast<std::size_t>(size) + ShiftRoom));
	if (raw == nullptr) {
		return nullptr;
	}
	char* block = raw + state.Misalign;
	state.Allocs++;
	state.Live[block] = raw;
	return block;
}

void TestFree(void* block)
{
	CAllocatorState& state = Allocator();
	auto found = state.Live.find(block);
	if (found == state.Live.end()) {
		state.BadFrees++;
		return;
	}
	state.Frees++;
	std::free(found->second);
	state.Live.erase(found);
}

std::vector<std::wstring>& LogTexts()
{
	static std::vector<std::wstring> texts;
	return texts;
}

void TestLog(const wchar_t* text)
{
	LogTexts().push_back(text);
}

CTraceRecorder::CTraceRecorder() : previous(nullptr), previousUser(nullptr)
{
	previous = ZObj::SetTraceSink(&sink, this, &previousUser);
}

CTraceRecorder::~CTraceRecorder()
{
	ZObj::SetTraceSink(previous, previousUser);
}

void CTraceRecorder::sink(const wchar_t* line, void* user)
{
	static_cast<CTraceRecorder*>(user)->lines.push_back(line);
}

int CTraceRecorder::Count(const std::wstring& line) const
{
	int count = 0;
	for (const std::wstring& recorded : lines) {
		if (recorded == line) {
			count++;
		}
	}
	return count;
}

void* CFailingManager::Alloc(int size)
{
	if (failAt != 0 && allocs + 1 >= failAt) {
		ZObj::ThrowMemoryException();
	}
	allocs++;
	void* block = std::aligned_alloc(ZObj::BlockAlignment, (static_cast<std::size_t>(size) + ZObj::BlockAlignment - 1) /
																   ZObj::BlockAlignment * ZObj::BlockAlignment +
															   ZObj::BlockAlignment);
	return block;
}

void CFailingManager::Free(void* block)
{
	if (block != nullptr) {
		frees++;
		std::free(block);
	}
}

CTestSession::CTestSession(TPavoLogCallback log)
{
	EXPECT_EQ(PAVO_RESULT_OK, PavoCreateSession(TestAlloc, TestFree, log, &session));
}

CTestSession::~CTestSession()
{
	if (session != nullptr) {
		PavoDestroySession(&session);
	}
}

std::wstring CTestSession::LastError() const
{
	const wchar_t* text = nullptr;
	EXPECT_EQ(PAVO_RESULT_OK, PavoGetLastErrorMessage(session, &text));
	return text != nullptr ? std::wstring(text) : std::wstring(L"<null>");
}

} // namespace EngineTest
