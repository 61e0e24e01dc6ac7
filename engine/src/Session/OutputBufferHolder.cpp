#include "OutputBufferHolder.h"
#include "EngineSession.h"
#include "QuentaEngineModule.h"

namespace {

PAVO4::CQuentaEngineModule::CContext& currentQuentaContext()
{
	return Quenta_PAVO4::CurrentContextOf<PAVO4::CQuentaEngineModule::CContext>(
		CurrentSession().QuentaEngineModule.Get());
}

} // namespace

COutputBufferHolder::COutputBufferHolder()
	: size(-1), buffer(nullptr), start(nullptr), platformManager(&CurrentSession().PlatformManager)
{
	currentQuentaContext().Holders().AddLast(this);
}

COutputBufferHolder::~COutputBufferHolder()
{
	Free();
}

void* COutputBufferHolder::Allocate(int newSize)
{
	ZOBJ_ASSERT(newSize >= 0);
	Free();
	buffer = platformManager->Alloc(newSize);
	size = newSize;
	start = buffer;
	return buffer;
}

void COutputBufferHolder::Free()
{
	if (buffer != nullptr) {
		platformManager->Free(buffer);
	}
	clear();
}

void* COutputBufferHolder::Detach()
{
	void* result = buffer;
	clear();
	return result;
}

void COutputBufferHolder::MoveTo(COutputBufferHolder& other)
{
	if (&other == this) {
		return;
	}
	other.Free();
	other.buffer = buffer;
	other.size = size;
	other.start = start;
	clear();
}

void COutputBufferHolder::clear()
{
	size = -1;
	buffer = nullptr;
	start = nullptr;
}

void FreeOutputBuffers(COutputBufferHolderList& holders)
{
	while (COutputBufferHolder* holder = holders.Last()) {
		holder->Free();
		// Leave the list; the holder's own Detach hands a block out and is not meant here.
		holder->CListNodeBase::Detach();
	}
}

void FreePendingOutputBuffers()
{
	FreeOutputBuffers(currentQuentaContext().Holders());
}
