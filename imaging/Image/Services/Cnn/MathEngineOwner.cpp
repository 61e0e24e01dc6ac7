// Math-engine owners and the current owner.

#include "MathEngineOwner.h"

namespace Image {
namespace Cnn {

namespace {

// The current owner: a plain process-wide reference, replaced only while no model is being loaded.
ZObj::CPtr<IMathEngineOwner>& CurrentOwner()
{
	// Made at first use (during load, by the registration below) and never destroyed, so that storages
	// released by other libraries' static caches after this one's statics still find their owner alive.
	static ZObj::CPtr<IMathEngineOwner>* const owner = new ZObj::CPtr<IMathEngineOwner>(new CDefaultMathEngineOwner());
	return *owner;
}

Dravon::IMathEngine* RequestGpuEngine(unsigned int parameter)
{
	return Dravon::GetRecommendedGpuMathEngine(parameter);
}

} // namespace

Dravon::IMathEngine& CDefaultMathEngineOwner::GetMathEngine()
{
	return Dravon::GetDefaultCpuMathEngine();
}

CDefaultGpuMathEngineOwner::CDefaultGpuMathEngineOwner() : engine(nullptr), parameter(0) {}

CDefaultGpuMathEngineOwner::~CDefaultGpuMathEngineOwner()
{
	delete engine;
}

CDefaultGpuMathEngineOwner::TEngineRequest& CDefaultGpuMathEngineOwner::EngineRequest()
{
	static TEngineRequest request = &RequestGpuEngine;
	return request;
}

Dravon::IMathEngine& CDefaultGpuMathEngineOwner::GetMathEngine()
{
	if (engine == nullptr) {
		engine = EngineRequest()(parameter);
		if (engine == nullptr) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"no GPU math engine", 0);
		}
	}
	return *engine;
}

IMathEngineOwner* GetMathEngineOwner()
{
	return CurrentOwner().Ptr();
}

void SetMathEngineOwner(IMathEngineOwner* owner)
{
	if (owner == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"null math-engine owner", 0);
	}
	CurrentOwner() = owner;
}

CMathEngineOwnerSwitcher::CMathEngineOwnerSwitcher(IMathEngineOwner* owner) : previous(GetMathEngineOwner())
{
	if (previous == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"no current math-engine owner", 0);
	}
	SetMathEngineOwner(owner);
}

CMathEngineOwnerSwitcher::~CMathEngineOwnerSwitcher()
{
	CurrentOwner() = previous;
}

namespace {

// The CPU owner is current once the library is loaded.
struct CDefaultOwnerInstaller {
	CDefaultOwnerInstaller() { GetMathEngineOwner(); }
} const defaultOwnerInstaller;

const ZObj::CClassRegistration<CDefaultMathEngineOwner>
	cpuOwnerRegistration("Image.Services.Cnn.DefaultMathEngineOwner");
const ZObj::CClassRegistration<CDefaultGpuMathEngineOwner>
	gpuOwnerRegistration("Image.Services.Cnn.DefaultGpuMathEngineOwner");

} // namespace

} // namespace Cnn
} // namespace Image
