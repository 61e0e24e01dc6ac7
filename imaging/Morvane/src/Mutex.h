#pragma once
// A system mutex of the portability layer, named or unnamed, whose failures become foundation exceptions.

#include "Morvane/src/MorvaneApi.h"

#include <Corvin/Corvin.h>
#include <ZObj/UnicodeString.h>

namespace Morvane {

// Owns at most one mutex handle. Whether the mutex is locked is the system's state, not the object's:
// Unlock is valid only for the thread that holds the lock. One object serves one thread at a time; every
// handle opened under one name shares the same system mutex, across processes too.
class MORVANE_API CMutex {
public:
	CMutex();
	explicit CMutex(HANDLE handle);
	CMutex(const ZObj::CUnicodeString& name, bool initiallyOwned, LPSECURITY_ATTRIBUTES attributes);
	CMutex(const wchar_t* name, bool initiallyOwned, LPSECURITY_ATTRIBUTES attributes);
	CMutex(const ZObj::CUnicodeString& name, bool initiallyOwned, bool inheritHandle);
	~CMutex();
	CMutex(const CMutex&) = delete;
	CMutex& operator=(const CMutex&) = delete;

	// Creates or opens the mutex (an empty name gives an unnamed one); true when this call created it.
	bool Create(const ZObj::CUnicodeString& name, bool initiallyOwned, LPSECURITY_ATTRIBUTES attributes);
	bool Create(const ZObj::CUnicodeString& name, bool initiallyOwned, bool inheritHandle);
	// True when the mutex is now held, also when its previous owner ended without unlocking it; false
	// when the time-out passed. INFINITE waits without end.
	bool Lock(DWORD milliseconds);
	void Unlock();
	void Close();
	void Attach(HANDLE handle);
	HANDLE Detach();

	HANDLE Handle() const { return handle; }

private:
	HANDLE handle;
};

} // namespace Morvane
