/* A plain C client of the engine: it includes only the public header and goes through a session's life
 * with the exact result codes and texts, counting every block taken from its allocator. */
#include <Lectra/PavoApi.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

/* An archive made with Python's zlib: "Lectra packed data. " ten times, zlib stream, 4-byte trailer. */
static const unsigned char PackedText[55] = {
	0x4D, 0x44, 0x41, 0x00, 0x01, 0x00, 0x14, 0x00, 0x1F, 0x00, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00, 0xFC, 0x7F, 0x3C,
	0xF4, 0x78, 0xDA, 0xF3, 0x49, 0x4D, 0x2E, 0x29, 0x4A, 0x54, 0x28, 0x48, 0x4C, 0xCE, 0x4E, 0x4D, 0x51, 0x48, 0x49,
	0x2C, 0x49, 0xD4, 0x53, 0xF0, 0x19, 0x82, 0x62, 0x00, 0x52, 0x01, 0x45, 0x2F, 0x00, 0x00, 0x00, 0x00,
};

static int allocCount;
static int freeCount;

static void* countingAlloc(int size)
{
	allocCount++;
	return malloc((size_t)size);
}

static void countingFree(void* block)
{
	freeCount++;
	free(block);
}

static char* failureText;
static int failureSize;

#define CHECK(condition)                                                                                               \
	do {                                                                                                               \
		if (!(condition)) {                                                                                            \
			snprintf(failureText, (size_t)failureSize, "line %d: %s", __LINE__, #condition);                           \
			return 1;                                                                                                  \
		}                                                                                                              \
	} while (0)

static int lastErrorIs(CEngineSession* session, const wchar_t* expected)
{
	const wchar_t* text = NULL;
	return PavoGetLastErrorMessage(session, &text) == PAVO_RESULT_OK && text != NULL && wcscmp(text, expected) == 0;
}

static int sessionLife(void)
{
	CEngineSession* session = NULL;
	void* block = NULL;
	void* unpacked = NULL;
	int major = 0, minor = 0, release = 0, build = 0;
	int threads = 0;
	int i;
	const char* sentence = "Lectra packed data. ";
	unsigned char damaged[sizeof(PackedText)];
	static const unsigned char tooShort[3] = {0x4D, 0x44, 0x41};

	PavoGetVersionInfo(&major, &minor, &release, &build);
	CHECK(major == 1 && minor == 0 && release == 12 && build == 168760);

	CHECK(PavoCreateSession(NULL, countingFree, NULL, &session) == PAVO_RESULT_INVALID_ARGUMENTS);
	CHECK(session == NULL && allocCount == 0 && freeCount == 0);

	CHECK(PavoCreateSession(countingAlloc, countingFree, NULL, &session) == PAVO_RESULT_OK);
	CHECK(session != NULL);
	CHECK(lastErrorIs(session, L""));

	CHECK(PavoAllocMemory(NULL, 16, &block) == PAVO_RESULT_NOT_INITIALIZED);
	CHECK(PavoAllocMemory(session, 0, &block) == PAVO_RESULT_INVALID_ARGUMENTS);
	CHECK(lastErrorIs(session, L"`size` argument is less or equal to zero."));
	CHECK(PavoAllocMemory(session, 16, NULL) == PAVO_RESULT_INVALID_ARGUMENTS);
	CHECK(lastErrorIs(session, L"`ptr` argument is null."));
	CHECK(PavoAllocMemory(session, 16, &block) == PAVO_RESULT_OK && block != NULL);
	CHECK(lastErrorIs(session, L"`ptr` argument is null."));
	memset(block, 0xA5, 16);
	CHECK(PavoFreeMemory(session, block) == PAVO_RESULT_OK);
	CHECK(PavoFreeMemory(session, NULL) == PAVO_RESULT_OK);
	CHECK(PavoFreeMemory(NULL, NULL) == PAVO_RESULT_INVALID_ARGUMENTS);

	CHECK(PavoGetRecognizerThreadsCount(session, &threads) == PAVO_RESULT_OK && threads == 4);
	CHECK(PavoSetRecognizerThreadsCount(session, 0) == PAVO_RESULT_INVALID_ARGUMENTS);
	CHECK(lastErrorIs(session, L"`threadsCount` argument is not positive."));
	CHECK(PavoGetRecognizerThreadsCount(session, &threads) == PAVO_RESULT_OK && threads == 4);
	CHECK(PavoSetRecognizerThreadsCount(session, 2) == PAVO_RESULT_OK);
	CHECK(PavoGetRecognizerThreadsCount(session, &threads) == PAVO_RESULT_OK && threads == 2);
	CHECK(PavoGetRecognizerThreadsCount(session, NULL) == PAVO_RESULT_INVALID_ARGUMENTS);
	CHECK(lastErrorIs(session, L"`threadsCount` argument is null."));

	CHECK(PavoUnpackDataFromMemory(session, PackedText, (int)sizeof(PackedText), &unpacked) == PAVO_RESULT_OK);
	CHECK(unpacked != NULL);
	for (i = 0; i < 10; i++) {
		CHECK(memcmp((const char*)unpacked + 20 * i, sentence, 20) == 0);
	}
	CHECK(PavoFreeMemory(session, unpacked) == PAVO_RESULT_OK);

	CHECK(PavoUnpackDataFromMemory(session, NULL, 4, &unpacked) == PAVO_RESULT_INVALID_ARGUMENTS);
	CHECK(lastErrorIs(session, L"`dataPtr` argument is null."));
	CHECK(PavoUnpackDataFromMemory(session, PackedText, -5, &unpacked) == PAVO_RESULT_INVALID_ARGUMENTS);
	CHECK(lastErrorIs(session, L"`dataSize` argument is zero."));
	CHECK(PavoUnpackDataFromMemory(session, PackedText, (int)sizeof(PackedText), NULL) ==
		  PAVO_RESULT_INVALID_ARGUMENTS);
	CHECK(lastErrorIs(session, L"`outputPtr` argument is null."));
	unpacked = (void*)&unpacked;
	CHECK(PavoUnpackDataFromMemory(session, tooShort, 3, &unpacked) == PAVO_RESULT_INVALID_ARGUMENTS);
	CHECK(lastErrorIs(session, L"`dataPtr` doesn't contain packed mobile data."));
	CHECK(unpacked == NULL);
	memcpy(damaged, PackedText, sizeof(damaged));
	damaged[30] ^= 0xFF;
	unpacked = (void*)&unpacked;
	CHECK(PavoUnpackDataFromMemory(session, damaged, (int)sizeof(damaged), &unpacked) == PAVO_RESULT_INTERNAL_ERROR);
	CHECK(unpacked == NULL);

	CHECK(PavoDestroySession(&session) == PAVO_RESULT_OK);
	CHECK(session == NULL);
	CHECK(PavoDestroySession(&session) == PAVO_RESULT_INVALID_ARGUMENTS);
	CHECK(allocCount == freeCount);
	return 0;
}

/* Runs the client; 0 when every step gave what the header promises, otherwise 1 with the failed check. */
int LectraPublicHeaderCTest(char* failure, int size)
{
	failureText = failure;
	failureSize = size;
	allocCount = 0;
	freeCount = 0;
	return sessionLife();
}
