// Start-up of the SDK, the calling thread's last error text and the result codes.

#include "SdkCall.h"

#include <ZObj/FileSystem.h>
#include <ZObj/Module.h>

#include <climits>
#include <cstring>
#include <new>

namespace Kitora {

namespace {

const wchar_t SettingsRoot[] = L"Software\\Velmora\\SDK\\Pixolo\\2";

// Built at load in this order; they live until unload.
struct CMessages {
	ZObj::CMessage OperationCanceled{"ERR_ZREN_OPERATION_CANCELED"};
	ZObj::CMessage InvalidBlockType{"ERR_ZREN_INVALID_BLOCK_TYPE"};
	ZObj::CMessage BadArgument{"ERR_BAD_ARGUMENT"};
	ZObj::CMessage BadPointer{"ERR_BAD_POINTER"};
};

const CMessages& messages()
{
	static const CMessages instance;
	return instance;
}

// The calling thread's last error text: a block of the library, freed when it is replaced or cleared, and
// when the thread ends.
class CLastErrorSlot {
public:
	CLastErrorSlot() = default;
	CLastErrorSlot(const CLastErrorSlot&) = delete;
	CLastErrorSlot& operator=(const CLastErrorSlot&) = delete;
	~CLastErrorSlot() { delete[] text; }
	wchar_t* Get() const { return text; }
	void Set(wchar_t* value) { text = value; }

private:
	wchar_t* text = nullptr;
};

thread_local CLastErrorSlot lastErrorSlot;

// The message identifiers exist from load on.
[[maybe_unused]] const CMessages& messagesAtLoad = messages();

} // namespace

const ZObj::CMessage& MsgBadArgument()
{
	return messages().BadArgument;
}

const ZObj::CMessage& MsgBadPointer()
{
	return messages().BadPointer;
}

void CheckArgument(bool condition, const wchar_t* what)
{
	if (!condition) {
		ZObj::GenerateCheck(MsgBadArgument(), L"Invalid argument: %1.", what);
	}
}

TResultCode MapExceptionToResultCode(const ZObj::CException* exception)
{
	if (exception == nullptr) {
		return Velmora::Kitora::RC_Failed;
	}
	switch (exception->Kind()) {
	case ZObj::EK_Memory:
		return Velmora::Kitora::RC_OutOfMemory;
	case ZObj::EK_User:
		return Velmora::Kitora::RC_Cancelled;
	case ZObj::EK_Internal:
		return Velmora::Kitora::RC_InternalFailure;
	case ZObj::EK_Check: {
		const ZObj::CMessage& message = static_cast<const ZObj::CCheckException*>(exception)->Message();
		const CMessages& known = messages();
		const struct {
			const ZObj::CMessage& Message;
			TResultCode Code;
		} table[] = {{known.BadArgument, Velmora::Kitora::RC_InvalidArgument},
					 {known.BadPointer, Velmora::Kitora::RC_InvalidPointer},
					 {known.OperationCanceled, Velmora::Kitora::RC_Cancelled},
					 {known.InvalidBlockType, Velmora::Kitora::RC_InvalidArgument}};
		for (const auto& entry : table) {
			if (entry.Message == message) {
				return entry.Code;
			}
		}
		return Velmora::Kitora::RC_Failed;
	}
	default:
		return Velmora::Kitora::RC_Failed;
	}
}

} // namespace Kitora

namespace Velmora {
namespace Kitora {

int IObject::Destroy()
{
	delete this;
	return 0;
}

IObject::~IObject() {}

} // namespace Kitora
} // namespace Velmora

using Velmora::Kitora::TResultCode;

extern "C" TResultCode Initialize(void*)
{
	// No Java machine to attach on this platform: the record is not needed.
	try {
		ZObj::Initialize(Kitora::SettingsRoot);
	} catch (ZObj::CException* exception) {
		exception->Delete();
		return Velmora::Kitora::RC_Failed;
	}
	return SetExternalAssetsPath(L"");
}

extern "C" void Deinitialize(void)
{
	ZObj::Clean();
}

extern "C" TResultCode SetExternalAssetsPath(const wchar_t* path)
{
	return Kitora::RunSdkCall("SetExternalAssetsPath", [&] {
		if (path == nullptr) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"The assets path is null.", 0);
		}
		ZObj::CUnicodeString patterns(path);
		ZObj::CUnicodeString dictionaries(path);
		if (patterns.Length() != 0) {
			patterns += L";";
			dictionaries += L";";
		}
		patterns += L"patterns";
		dictionaries += L"dictionaries";
		ZObj::SetSharedFilesPath(L"Image.Patterns", patterns);
		ZObj::SetSharedFilesPath(L"StandardPatterns", patterns);
		ZObj::SetSharedFilesPath(L"StandardMorphologyDictionaries", dictionaries);
	});
}

extern "C" void SetLastErrorMessage(const wchar_t* text, int length)
{
	wchar_t* old = Kitora::lastErrorSlot.Get();
	if (old != nullptr) {
		Kitora::lastErrorSlot.Set(nullptr);
		delete[] old;
	}
	if (text == nullptr || length < 0) {
		return;
	}
	wchar_t* copy = new (std::nothrow) wchar_t[static_cast<size_t>(length) + 1];
	if (copy == nullptr) {
		return;
	}
	std::memcpy(copy, text, sizeof(wchar_t) * static_cast<size_t>(length));
	copy[length] = 0;
	Kitora::lastErrorSlot.Set(copy);
}

extern "C" void GetLastErrorMessage(const wchar_t** text)
{
	if (text != nullptr) {
		*text = Kitora::lastErrorSlot.Get();
	}
}

extern "C" TResultCode PrintDebugTimers(void)
{
	ZObj::Trace(L"Begin %S\n", "PrintDebugTimers");
	return Velmora::Kitora::RC_NotImplemented;
}
