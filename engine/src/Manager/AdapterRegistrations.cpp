// Load-time set-up of the engine adapters. Static objects of one file are built in order at load and
// destroyed in reverse at unload: the classes that wrap outside objects register first, then the
// allocation lock is made and the classes that use it register after it, so that their withdrawal comes
// before the lock goes. Each adapter class adds its ZObj::CClassRegistration here when it lands.

#include "AdapterRegistrations.h"

namespace {

class CAdapterMutex {
public:
	CAdapterMutex() { pthread_mutex_init(&mutex, nullptr); }
	~CAdapterMutex() { pthread_mutex_destroy(&mutex); }
	CAdapterMutex(const CAdapterMutex&) = delete;
	CAdapterMutex& operator=(const CAdapterMutex&) = delete;

	pthread_mutex_t* Get() { return &mutex; }

private:
	pthread_mutex_t mutex;
};

CAdapterMutex adapterMutex;

} // namespace

pthread_mutex_t* AdapterAllocationMutex()
{
	return adapterMutex.Get();
}
