#pragma once
// The session's pool of multi-language managers: one per worker thread, all built for one set of
// recognition parameters and kept across calls, since building recognizers is expensive. A request with
// other parameters rebuilds the pool; one with the same parameters reuses it. Workers take a manager for
// their whole life (Acquire) and give it back when they end (Release); both run under the pool lock.
// Preparing, resizing and destroying the pool happen on the calling thread while no worker exists.

#include "HeapArray.h"

#include <cstdint>
#include <mutex>

class CRecognitionParams;
class CMultiLanguagesRecognizersManager;

class CRecognizerPool {
public:
	// Builds the session's pool for `size` managers when it has none; otherwise brings the existing pool
	// to these parameters and this size.
	static void Prepare(int size, const CRecognitionParams& params);
	// A pool on the C library heap; Destroy deletes it.
	static CRecognizerPool* Create(int size, const CRecognitionParams& params);
	static void Destroy(CRecognizerPool* pool);

	// Rebuilds every manager when the parameters differ from the stored ones (no manager may be in use
	// then), then resizes.
	void Update(int size, const CRecognitionParams& params);
	// Builds managers up to `size` or deletes those beyond it.
	void Resize(int size);
	// Hands out the first free manager, set up for the resolution and flags and attached to the calling
	// thread. The pool is first brought to the parameters at its current size. No free manager is an
	// internal error.
	CMultiLanguagesRecognizersManager* Acquire(const CRecognitionParams& params, int resolution, bool flag1, bool flag2,
											   bool flag3, bool flag4);
	// Takes back a manager handed out by Acquire.
	void Release(CMultiLanguagesRecognizersManager* manager);

	int Size() const { return managers.Size(); }
	int InUseCount() const { return inUse.Size(); }
	CMultiLanguagesRecognizersManager* Manager(int index) const { return managers[index]; }
	const CRecognitionParams* Params() const { return params; }

private:
	CRecognitionParams* params;
	CHeapArray<CMultiLanguagesRecognizersManager*> managers;
	CHeapArray<CMultiLanguagesRecognizersManager*> inUse;
	std::recursive_mutex lock;

	CRecognizerPool(int size, const CRecognitionParams& params);
	~CRecognizerPool();
	CRecognizerPool(const CRecognizerPool&) = delete;
	CRecognizerPool& operator=(const CRecognizerPool&) = delete;

	void deleteManagers(int from);
	CMultiLanguagesRecognizersManager* findFree() const;
};
