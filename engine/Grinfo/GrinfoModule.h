#pragma once
// The letter-code module of an engine session. Its per-call context holds the shared empty letter-string
// body of the call, which every empty CLetterString made during the call refers to.

#include "LetterString.h"

#include <Session/ModuleBase.h>

class CGrinfoModule : public Quenta_PAVO4::CModuleBase {
public:
	CGrinfoModule();
	~CGrinfoModule() override;

	class CContext : public CModuleBase::CContextBase {
	public:
		explicit CContext(CGrinfoModule* module);
		~CContext() override;

		CGrinfoModule* GrinfoModule() const { return grinfoModule; }
		CLetterStringBody* EmptyLetterStringBody() { return &emptyBody.Body; }

	private:
		CGrinfoModule* const grinfoModule;
		// The body and the room of its terminator, laid out as every body is.
		struct {
			CLetterStringBody Body;
			TLetter Letters[2];
		} emptyBody;
	};
};
