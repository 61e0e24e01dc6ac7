#pragma once
// The process-wide choice of the math engine on which new model storages build their networks.

#include <Image/ImageApi.h>

#include <Dravon/MathEngine.h>
#include <ZObj/Object.h>

namespace Image {
namespace Cnn {

class IMAGE_API IMathEngineOwner : public virtual ZObj::IObject {
public:
	// A value passed to the library when the owner creates its engine.
	virtual void SetEngineParameter(unsigned int value) = 0;
	virtual Dravon::IMathEngine& GetMathEngine() = 0;
	~IMathEngineOwner() override {}
};

// The library's default CPU engine ("Image.Services.Cnn.DefaultMathEngineOwner").
class IMAGE_API CDefaultMathEngineOwner : public IMathEngineOwner {
public:
	void SetEngineParameter(unsigned int) override {}
	Dravon::IMathEngine& GetMathEngine() override;
};

// The library's recommended GPU engine, created on first use and owned
// ("Image.Services.Cnn.DefaultGpuMathEngineOwner"). Without a GPU engine every GetMathEngine fails with an
// internal error and asks again next time.
class IMAGE_API CDefaultGpuMathEngineOwner : public IMathEngineOwner {
public:
	CDefaultGpuMathEngineOwner();
	~CDefaultGpuMathEngineOwner() override;
	void SetEngineParameter(unsigned int value) override { parameter = value; }
	Dravon::IMathEngine& GetMathEngine() override;

	// The library's request, replaceable by tests: returns a new engine or null.
	typedef Dravon::IMathEngine* (*TEngineRequest)(unsigned int parameter);
	static TEngineRequest& EngineRequest();

private:
	Dravon::IMathEngine* engine;
	unsigned int parameter;
};

// The current owner, without a new reference. The CPU owner is current from load on.
IMAGE_API IMathEngineOwner* GetMathEngineOwner();
// Makes the owner current; null is an internal error and leaves the current owner in place.
IMAGE_API void SetMathEngineOwner(IMathEngineOwner* owner);

// Makes an owner current for its lifetime and restores the previous one, also on an exception.
class IMAGE_API CMathEngineOwnerSwitcher {
public:
	explicit CMathEngineOwnerSwitcher(IMathEngineOwner* owner);
	~CMathEngineOwnerSwitcher();
	CMathEngineOwnerSwitcher(const CMathEngineOwnerSwitcher&) = delete;
	CMathEngineOwnerSwitcher& operator=(const CMathEngineOwnerSwitcher&) = delete;

private:
	ZObj::CPtr<IMathEngineOwner> previous;
};

} // namespace Cnn
} // namespace Image
