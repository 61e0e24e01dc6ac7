#pragma once
// The engine's adapter classes are created by dotted name through the foundation's object factory, so
// that callers need not link against them. This file holds the names and the process-wide lock that
// serialises the allocation functions the engine adapters hand to the vision library; each adapter class
// registers itself under its name beside that lock (AdapterRegistrations.cpp), in the order below.

#include <pthread.h>

namespace AdapterNames {

// Wrapping objects of the imaging library or of the outside recognition package for the engine's own use.
const char FindTextOnPhotoAdapter[] = "Scrivo16.FindTextOnPhotoAdapter";
const char SegLinksAdapter[] = "Scrivo16.SegLinksAdapter";
const char EndToEndRecognizerAdapter[] = "Scrivo16.EndToEndRecognizerAdapter";
const char RecPageRecognizerAdapter[] = "Scrivo16.RecPageRecognizerAdapter";
const char RecognitionLanguages[] = "Scrivo16.RecognitionLanguages";
// The engine's own recognizers offered to the vision package.
const char VisionRecognizerAdapter[] = "Scenra.PAVO4.RecognizerAdapter";
const char VisionZREmbedAdapter[] = "Scenra.PAVO4.ZREmbedAdapter";
const char EngineRecognizerAdapter[] = "Scrivo16.PAVO4RecognizerAdapter";
const char EngineZREmbedAdapter[] = "Scrivo16.ZREmbedAdapterClass";

// What the outside recognition package publishes once its modules are loaded.
const char OutsideEndToEndRecognizer[] = "Scenra.EndToEndRecognizerAdapter";
const char OutsideRecPageRecognizer[] = "Scenra.RecPageRecognizerAdapter";
const char OutsideRecognitionLanguages[] = "Scenra.RecognitionLanguages";

} // namespace AdapterNames

// The lock of the engine adapters' allocation functions; it lives from library load to unload.
pthread_mutex_t* AdapterAllocationMutex();

// Holds the adapters' allocation lock for a scope.
class CAdapterAllocationLock {
public:
	CAdapterAllocationLock() { pthread_mutex_lock(AdapterAllocationMutex()); }
	~CAdapterAllocationLock() { pthread_mutex_unlock(AdapterAllocationMutex()); }
	CAdapterAllocationLock(const CAdapterAllocationLock&) = delete;
	CAdapterAllocationLock& operator=(const CAdapterAllocationLock&) = delete;
};
