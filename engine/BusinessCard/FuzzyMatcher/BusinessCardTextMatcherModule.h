#pragma once
// The module of the business-card fuzzy text matcher: one per session, with a context per call. Its
// character-set table is built on first use and stays with the session.

#include <Session/ModuleBase.h>

class CBusinessCardTextMatcherModule : public Quenta_PAVO4::CModuleBase {
public:
	CBusinessCardTextMatcherModule();
	~CBusinessCardTextMatcherModule() override;

	// The session's character-set table; null until the matcher builds it.
	void* CharacterSetTable() const { return characterSetTable; }

	class CContext : public CModuleBase::CContextBase {
	public:
		explicit CContext(CBusinessCardTextMatcherModule* module);
		~CContext() override;
	};

private:
	void* characterSetTable;
};
