/* Creates and destroys an engine session through the installed C interface, and checks that the header's
   version is the one the library reports. */
#include <Lectra/PavoApi.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void* allocate(int size)
{
	return malloc((size_t)size);
}

static void release(void* block)
{
	free(block);
}

int main(void)
{
	int major = 0, minor = 0, release_ = 0, build = 0;
	char text[64];
	CEngineSession* session = NULL;
	PavoGetVersionInfo(&major, &minor, &release_, &build);
	snprintf(text, sizeof(text), "%d.%d.%d.%d", major, minor, release_, build);
	if (strcmp(text, PAVO_VERSION_STRING) != 0) {
		fprintf(stderr, "library reports %s, header says %s\n", text, PAVO_VERSION_STRING);
		return 1;
	}
#ifdef EXPECTED_VERSION
	if (strcmp(text, EXPECTED_VERSION) != 0) {
		fprintf(stderr, "library reports %s, the CMake package says %s\n", text, EXPECTED_VERSION);
		return 1;
	}
#endif
	if (PavoCreateSession(allocate, release, NULL, &session) != PAVO_RESULT_OK || session == NULL) {
		fprintf(stderr, "PavoCreateSession failed\n");
		return 1;
	}
	if (PavoDestroySession(&session) != PAVO_RESULT_OK || session != NULL) {
		fprintf(stderr, "PavoDestroySession failed\n");
		return 1;
	}
	printf("session created and destroyed, version %s\n", text);
	return 0;
}
