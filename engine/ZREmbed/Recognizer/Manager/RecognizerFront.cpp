#include "RecognizerFront.h"

#include <atomic>

namespace {

std::atomic<const CRecognizerFrontFactory*> frontFactory{nullptr};

} // namespace

const CRecognizerFrontFactory* SetRecognizerFrontFactory(const CRecognizerFrontFactory* factory)
{
	return frontFactory.exchange(factory);
}

const CRecognizerFrontFactory* GetRecognizerFrontFactory()
{
	return frontFactory.load();
}
