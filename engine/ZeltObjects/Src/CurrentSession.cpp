#include "CurrentSession.h"
#include "EngineStartup.h"

#include <Corvin/Corvin.h>

CEngineSession* GetCurrentSession()
{
	const DWORD slot = CurrentSessionSlot();
	if (slot == TLS_OUT_OF_INDEXES) {
		return nullptr;
	}
	return static_cast<CEngineSession*>(TlsGetValue(slot));
}

void SetCurrentSession(CEngineSession* session)
{
	const DWORD slot = CurrentSessionSlot();
	if (slot != TLS_OUT_OF_INDEXES) {
		TlsSetValue(slot, session);
	}
}

void SwitchCurrentSession(CEngineSession*& saved, CEngineSession* session)
{
	saved = GetCurrentSession();
	SetCurrentSession(session);
}

void RestoreCurrentSession(CEngineSession* saved)
{
	SetCurrentSession(saved);
}
