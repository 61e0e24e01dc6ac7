/* Creates an engine session over malloc and free, prints the library version and the session's number of
 * recognition threads, and destroys the session. Uses only the public C header. */
#include <Lectra/PavoApi.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static void* sampleAlloc(int size)
{
	return malloc((size_t)size);
}

static void sampleFree(void* block)
{
	free(block);
}

static void sampleLog(const wchar_t* text)
{
	fprintf(stderr, "lectra: %ls\n", text);
}

int main(void)
{
	CEngineSession* session = NULL;
	int major = 0, minor = 0, release = 0, build = 0;
	int threads = 0;
	int result;

	PavoGetVersionInfo(&major, &minor, &release, &build);
	printf("lectra version %d.%d.%d.%d\n", major, minor, release, build);

	result = PavoCreateSession(sampleAlloc, sampleFree, sampleLog, &session);
	if (result != PAVO_RESULT_OK) {
		fprintf(stderr, "PavoCreateSession failed with code %d\n", result);
		return 1;
	}
	result = PavoGetRecognizerThreadsCount(session, &threads);
	if (result != PAVO_RESULT_OK) {
		const wchar_t* text = NULL;
		PavoGetLastErrorMessage(session, &text);
		fprintf(stderr, "PavoGetRecognizerThreadsCount failed with code %d: %ls\n", result, text);
		PavoDestroySession(&session);
		return 1;
	}
	printf("recognition threads: %d\n", threads);

	result = PavoDestroySession(&session);
	if (result != PAVO_RESULT_OK) {
		fprintf(stderr, "PavoDestroySession failed with code %d\n", result);
		return 1;
	}
	return 0;
}
