#pragma once
// The module of the barcode engine: one per session. Barcode state that lives from call to call
// belongs here, per-call state in its context.

#include <Session/ModuleBase.h>
#include <ZObj/Types.h>

namespace ZObj {
class CBlockManager;
}

class CBarcodeModule : public Quenta_PAVO4::CModuleBase {
public:
	CBarcodeModule();
	~CBarcodeModule() override;

	// The per-call context; it is the module's current context for the duration of the call. Its fields
	// are empty outside a barcode recognition; the recognition that sets one restores it on the way out.
	class CContext : public CModuleBase::CContextBase {
	public:
		explicit CContext(CBarcodeModule* module);
		~CContext() override;

		// Fixed-size blocks for the decoders' small objects, while the recognition runs.
		ZObj::CBlockManager* BlockManager;
		// The QR decoder's state while it runs (owned by the decoder's scope object).
		void* QrState;
		// Galois-field tables built during the recognition (owned by the recognition).
		void* FieldTables;
		// The character that replaces an undecodable letter in the running request.
		ZObj::uint32 UnknownLetter;
	};
};

// The barcode context of the calling thread's session; an internal error when the thread has no
// session or the session runs no call.
CBarcodeModule::CContext& GetBarcodeContext();
