#pragma once
// What the engine builds when the library is loaded, beyond the message identifiers.

#include <Corvin/Corvin.h>

// The thread-local slot of the current session, or TLS_OUT_OF_INDEXES when none was left at load.
DWORD CurrentSessionSlot();
