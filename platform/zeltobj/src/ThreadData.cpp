// Per-thread slots over the system's thread-specific data.

#include <ZObj/ThreadData.h>

namespace ZObj {

CThreadDataStorage::CThreadDataStorage(TDestroyFunction destroy)
{
	if (pthread_key_create(&key, destroy) != 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"Not enough TLS indices", 0);
	}
}

CThreadDataStorage::~CThreadDataStorage()
{
	pthread_key_delete(key);
}

void CThreadDataStorage::Set(void* data)
{
	if (pthread_setspecific(key, data) != 0) {
		ThrowMemoryException();
	}
}

} // namespace ZObj
