/*
 * The C interface of the recognition engine library liblectra.
 *
 * Two families of functions:
 * - the session family (names beginning with "Pavo"): the caller creates a session over its own
 *   allocation callbacks and passes it first to every call;
 * - the global-session family (names beginning with "Zelt"): the same calls over two process-wide
 *   sessions created by ZeltInitialize and ZeltInitialize2Session; their callbacks take no user data.
 *
 * Every function returns one of the PAVO_RESULT_* codes unless stated otherwise. A failing call stores an
 * English text of the failure in its session (PavoGetLastErrorMessage) and passes it to the session's log
 * callback; a successful call leaves the last text alone.
 *
 * Every buffer the engine hands out comes from the session's allocation callback and is returned with
 * PavoFreeMemory (ZeltFreeMemory for the global family). A failing call hands out nothing: whatever it
 * had taken from the allocation callback has gone back to the free callback before it returns.
 *
 * A session serves one call at a time; different sessions may be used on different threads at once.
 * Callbacks are called only on the thread that runs the call.
 *
 * Text is passed as zero-terminated strings of 32-bit characters (wchar_t on the supported platforms).
 */
#ifndef LECTRA_PAVO_API_H
#define LECTRA_PAVO_API_H

#include <stddef.h>

#include "PavoRecords.h"
#include "PavoVersion.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PAVO_API __attribute__((visibility("default")))
#else
#define PAVO_API
#endif

/* Result codes. */
#define PAVO_RESULT_OK 0
/* The session argument is null, or the global session of a "Zelt" function does not exist. */
#define PAVO_RESULT_NOT_INITIALIZED 1
/* Some arguments are invalid; the last-error text names the argument. */
#define PAVO_RESULT_INVALID_ARGUMENTS 3
/* Never returned by the engine; reserved for receivers of codes they do not know. */
#define PAVO_RESULT_UNKNOWN_ERROR 4
/* The allocation callback (or the system) had no memory. */
#define PAVO_RESULT_NOT_ENOUGH_MEMORY 5
/* Internal error, damaged input data or any other failure. */
#define PAVO_RESULT_INTERNAL_ERROR 6
/* The progress callback answered 0. */
#define PAVO_RESULT_STOPPED_BY_CALLBACK 7
/* ZeltInitialize / ZeltInitialize2Session: the global session already exists. */
#define PAVO_RESULT_SESSION_EXISTS 8

/* Longest last-error text kept by a session, in characters (without the terminating zero). */
#define PAVO_MAX_ERROR_TEXT_LENGTH 1023

/* Kinds of the event callback. */
/* The buffer holds the detected page rotation as one signed 32-bit code (0 none, 1 quarter turn
 * clockwise, 2 half turn, 3 quarter turn counter-clockwise). */
#define PAVO_EVENT_ROTATION 0
/* The buffer holds the prebuilt words information of the page. */
#define PAVO_EVENT_PREBUILT_WORDS 1

/* Processing flags of the page functions that are named (the other bits are described with each
 * function). ZIPO_DetectPageOrientation: the page orientation is detected and corrected before the layout
 * analysis and the rotation code goes to the event callback (PAVO_EVENT_ROTATION). ZIPO_PrebuildWordsInfo:
 * the word rectangles are built before recognition and go to the event callback
 * (PAVO_EVENT_PREBUILT_WORDS); the bit is dropped when no event callback is given and when the page is
 * analysed as CJK. */
#define ZIPO_DetectPageOrientation 0x2
#define ZIPO_PrebuildWordsInfo 0x400

/* An engine session; opaque to the caller. */
typedef struct CEngineSession CEngineSession;

/* Returns a block of `size` bytes, or null when there is no memory. Blocks of 8 bytes or more must be
 * aligned to 8 bytes, and on 64-bit builds blocks of 16 bytes or more to 16 bytes (what malloc gives). */
typedef void* (*TPavoAllocCallback)(int size);
/* Returns a block obtained from the allocation callback; never called with null. */
typedef void (*TPavoFreeCallback)(void* block);
/* Receives failure texts and trace texts of long operations; the text is valid only during the call. */
typedef void (*TPavoLogCallback)(const wchar_t* text);

/* Progress of a long operation: `percent` from 0 to 100; `eventId` is 0 and `data` null for a plain
 * report, other values carry intermediate events of the operation. Answer 0 to stop the operation (it
 * then returns PAVO_RESULT_STOPPED_BY_CALLBACK), anything else to go on. */
typedef int (*TPavoProgressCallback)(void* userData, int percent, int eventId, void* data);
/* An intermediate result of kind PAVO_EVENT_*. The buffer belongs to the receiver, who frees it with
 * PavoFreeMemory. When no event callback is given the engine frees such buffers itself. */
typedef void (*TPavoEventCallback)(void* userData, int kind, void* buffer);

/* The callbacks of the global-session family: as above, without user data. */
typedef int (*TZeltProgressCallback)(int percent, int eventId, void* data);
typedef void (*TZeltEventCallback)(int kind, void* buffer);

/* ------------------------------------------------------------------------------------------------------
 * Session family
 * ------------------------------------------------------------------------------------------------------ */

/*
 * Creates a session.
 * allocCallback, freeCallback: the caller's memory callbacks (required); the session record, result
 *   buffers and everything handed to the caller come from them.
 * logCallback: optional receiver of failure texts.
 * session: receives the new session; set to null first and left null on failure.
 * Returns PAVO_RESULT_OK; PAVO_RESULT_INVALID_ARGUMENTS when a memory callback is null (or `session`
 * is null); PAVO_RESULT_NOT_ENOUGH_MEMORY when the allocation callback had no block for the session;
 * another code when a component of the session could not be built (everything taken is then freed).
 */
PAVO_API int PavoCreateSession(TPavoAllocCallback allocCallback, TPavoFreeCallback freeCallback,
							   TPavoLogCallback logCallback, CEngineSession** session);

/*
 * Destroys a session and everything it owns, and sets `*session` to null. Engine handles created under
 * the session must have been released with their own functions before.
 * Returns PAVO_RESULT_OK, or PAVO_RESULT_INVALID_ARGUMENTS when `session` or `*session` is null.
 */
PAVO_API int PavoDestroySession(CEngineSession** session);

/*
 * Allocates `size` bytes through the session's allocation callback into `*ptr`; free the block with
 * PavoFreeMemory.
 * Returns PAVO_RESULT_NOT_INITIALIZED for a null session; PAVO_RESULT_INVALID_ARGUMENTS when `size` is
 * not above 0 ("`size` argument is less or equal to zero."), when `ptr` is null ("`ptr` argument is
 * null.") or when the callback's block is misaligned; PAVO_RESULT_NOT_ENOUGH_MEMORY when the callback
 * answers null.
 */
PAVO_API int PavoAllocMemory(CEngineSession* session, int size, void** ptr);

/*
 * Returns a block handed out by the engine (any result buffer, a PavoAllocMemory block, an unpacked data
 * block) to the session's free callback; null is accepted and ignored.
 * Returns PAVO_RESULT_OK, or PAVO_RESULT_INVALID_ARGUMENTS for a null session.
 */
PAVO_API int PavoFreeMemory(CEngineSession* session, void* ptr);

/*
 * Gives the text of the session's last failure (empty when no call has failed) in `*message`. The text
 * belongs to the session: it stays valid until the next failing call or the destruction of the session.
 * Returns PAVO_RESULT_OK, or PAVO_RESULT_INVALID_ARGUMENTS when `session` or `message` is null.
 */
PAVO_API int PavoGetLastErrorMessage(CEngineSession* session, const wchar_t** message);

/* Writes the library's version numbers. Needs no session; the pointers must be valid. */
PAVO_API void PavoGetVersionInfo(int* majorVersion, int* minorVersion, int* releaseNumber, int* buildNumber);

/*
 * Unpacks a packed data archive (recognition patterns and dictionaries may be shipped packed; such
 * archives begin with the bytes "MDA" and a zero byte).
 * dataPtr, dataSize: the whole archive. A `dataSize` of 0x7FFFFFFF stands for "length not known": the
 *   archive's own header then says how many bytes are read, and they must all be readable.
 * outputPtr: receives the unpacked block, allocated through the session's allocation callback and freed
 *   with PavoFreeMemory; its size is the unpacked size recorded in the archive. An archive of no data
 *   gives a null block. The variable is set to null once the arguments are checked.
 * Returns PAVO_RESULT_INVALID_ARGUMENTS for a null `dataPtr` ("`dataPtr` argument is null."), a
 * `dataSize` not above 0 ("`dataSize` argument is zero."), a null `outputPtr` ("`outputPtr` argument is
 * null.") or data that is not an archive ("`dataPtr` doesn't contain packed mobile data.");
 * PAVO_RESULT_INTERNAL_ERROR for a damaged archive; PAVO_RESULT_NOT_ENOUGH_MEMORY.
 */
PAVO_API int PavoUnpackDataFromMemory(CEngineSession* session, const void* dataPtr, int dataSize, void** outputPtr);

/*
 * Sets the number of recognition worker threads of the session (4 in a new session).
 * Returns PAVO_RESULT_INVALID_ARGUMENTS when `threadsCount` is not above 0 ("`threadsCount` argument is
 * not positive."); the count is then unchanged.
 */
PAVO_API int PavoSetRecognizerThreadsCount(CEngineSession* session, int threadsCount);

/*
 * Reads the number of recognition worker threads of the session into `*threadsCount`.
 * Returns PAVO_RESULT_INVALID_ARGUMENTS when `threadsCount` is null ("`threadsCount` argument is null.").
 */
PAVO_API int PavoGetRecognizerThreadsCount(CEngineSession* session, int* threadsCount);

/*
 * Converts an NV21 camera frame into an engine image, turned by the frame's rotation code.
 * nv21image: the frame; its Data must hold Width * Height + Width * ceil(Height / 2) bytes.
 * colour: nonzero for a 24-bit colour image (blue, green, red; BT.601 video range), zero for an 8-bit grey
 *   image of the luma plane.
 * imageBuff: receives one result buffer holding a CZeltImage record followed by its rows, each padded to a
 *   multiple of 4 bytes (the record's Image points into the same buffer); free it with PavoFreeMemory. Set
 *   to null once the arguments are checked and left null on failure.
 * Returns PAVO_RESULT_INVALID_ARGUMENTS for a null `nv21image` ("`nv21image` argument is null."), a null
 * `imageBuff` ("`imageBuff` argument is null."), a frame size below 1 ("Image size must be greater the
 * zero"), a null Data ("`nv21image` data is null.") or a rotation code outside 0 to 3 ("`nv21image`
 * rotation is invalid."); PAVO_RESULT_NOT_ENOUGH_MEMORY when the image does not fit in memory.
 */
PAVO_API int PavoConvertNV21ToZeltImage(CEngineSession* session, const CNV21Image* nv21image, unsigned char colour,
										CZeltImage** imageBuff);

/* ------------------------------------------------------------------------------------------------------
 * Global-session family
 *
 * Global session 1 is created by ZeltInitialize, global session 2 by ZeltInitialize2Session. The
 * functions below work on global session 1 and return PAVO_RESULT_NOT_INITIALIZED when it does not exist;
 * otherwise their results, checks and texts are those of the "Pavo" function of the same name. The two
 * global sessions are not locked: creating, destroying and using one must not overlap on several threads.
 * ------------------------------------------------------------------------------------------------------ */

/* Creates global session 1 (as PavoCreateSession); PAVO_RESULT_SESSION_EXISTS when it exists already. */
PAVO_API int ZeltInitialize(TPavoAllocCallback allocCallback, TPavoFreeCallback freeCallback,
							TPavoLogCallback logCallback);
/* Destroys global session 1; PAVO_RESULT_NOT_INITIALIZED when it does not exist. */
PAVO_API int ZeltDeinitialize(void);
/* Creates global session 2 (as PavoCreateSession); PAVO_RESULT_SESSION_EXISTS when it exists already. */
PAVO_API int ZeltInitialize2Session(TPavoAllocCallback allocCallback, TPavoFreeCallback freeCallback,
									TPavoLogCallback logCallback);
/* Destroys global session 2; PAVO_RESULT_NOT_INITIALIZED when it does not exist. */
PAVO_API int ZeltDeinitialize2Session(void);

/* As PavoGetVersionInfo; needs no global session. */
PAVO_API void ZeltGetVersionInfo(int* majorVersion, int* minorVersion, int* releaseNumber, int* buildNumber);
/* Returns 1: this build recognises Chinese, Japanese and Korean. Needs no global session. */
PAVO_API int ZeltAreCjkLanguagesSupported(void);

PAVO_API int ZeltAllocMemory(int size, void** ptr);
PAVO_API int ZeltFreeMemory(void* ptr);
PAVO_API int ZeltGetLastErrorMessage(const wchar_t** message);
PAVO_API int ZeltUnpackDataFromMemory(const void* dataPtr, int dataSize, void** outputPtr);
PAVO_API int ZeltSetRecognizerThreadsCount(int threadsCount);
PAVO_API int ZeltConvertNV21ToZeltImage(const CNV21Image* nv21image, unsigned char colour, CZeltImage** imageBuff);

/* ------------------------------------------------------------------------------------------------------
 * Layout analysis
 * ------------------------------------------------------------------------------------------------------ */

/*
 * Binarizes and deskews the page and finds its text blocks, picture blocks and text lines without
 * recognising characters.
 * languages: recognition-language ids closed by 0; patterns, extraPatterns, dictionaries: the recognition
 *   data (extraPatterns, a null-closed list, may be null; when it is given patterns and dictionaries may be
 *   null); all read in place.
 * image: the page, read only. flags: processing flags (0x10 analyses the page as CJK, 0x80 keeps the
 *   European analyser for a CJK page, 0x20 the alternative analysis; 0x2, page orientation, needs a line
 *   recognizer that the engine does not have yet: the page is analysed as it lies and the rotation is 0).
 * recognitionMode: 0 or 1.
 * layoutBuff: receives a flat layout buffer (TPavoLayout) whose blocks carry their region rectangles and
 *   attributes but no recognised lines, in the caller's image coordinates.
 * rotation: optional; receives the quarter turns applied to the page (0 to 3).
 * callbackData, progressCallback, eventCallbackData, eventCallback: optional callback pairs.
 * The buffer belongs to the caller, who frees it with PavoFreeMemory; it is set to null first and stays
 * null on failure. Returns PAVO_RESULT_OK, PAVO_RESULT_INVALID_ARGUMENTS with the check's text,
 * PAVO_RESULT_STOPPED_BY_CALLBACK, or the memory and internal error codes.
 */
PAVO_API int PavoAnalyzeImage(CEngineSession* session, const int* languages, const void* patterns,
							  const void* const* extraPatterns, const void* const* dictionaries,
							  const CZeltImage* image, int flags, int recognitionMode, TPavoLayout** layoutBuff,
							  int* rotation, void* callbackData, TPavoProgressCallback progressCallback,
							  void* eventCallbackData, TPavoEventCallback eventCallback);

/*
 * Binarizes and deskews the page and returns the rectangles of the text lines that layout analysis finds.
 * image: the page, read only. flags: processing flags (0x2 is not looked at).
 * linesBuff: receives a TPavoRectList followed by its rectangles, in the caller's image coordinates, block
 *   by block and top to bottom within a block.
 * callbackData, progressCallback: optional progress pair.
 * The buffer belongs to the caller (PavoFreeMemory); it is set to null first and stays null on failure.
 * Returns as PavoAnalyzeImage.
 */
PAVO_API int PavoGetTextLines(CEngineSession* session, const CZeltImage* image, int flags, TPavoRectList** linesBuff,
							  void* callbackData, TPavoProgressCallback progressCallback);

/*
 * Binarizes, deskews and analyses the page and cuts every text line into word rectangles without
 * recognising characters. CJK languages (ids 64 to 69) and flag 0x10 are refused with
 * PAVO_RESULT_INVALID_ARGUMENTS ("This function doesn't support CJK languages.").
 * languages, patterns: as for PavoAnalyzeImage; patterns is required.
 * zeltPrebuiltLayoutInfo: receives the prebuilt layout info buffer (blocks, lines, word rectangles).
 * rotation: required; receives the quarter turns applied to the page.
 * The buffer belongs to the caller (PavoFreeMemory). Returns as PavoAnalyzeImage.
 */
PAVO_API int PavoPrebuildWordsInfo(CEngineSession* session, const int* languages, const void* patterns,
								   const CZeltImage* image, int flags, void** zeltPrebuiltLayoutInfo, int* rotation,
								   void* callbackData, TPavoProgressCallback progressCallback);

/* The twins of the three functions above on global session 1 (callbacks without user data). */
PAVO_API int ZeltAnalyzeImage(const int* languages, const void* patterns, const void* const* extraPatterns,
							  const void* const* dictionaries, const CZeltImage* image, int flags, int recognitionMode,
							  TPavoLayout** layoutBuff, int* rotation, TZeltProgressCallback progressCallback,
							  TZeltEventCallback eventCallback);
PAVO_API int ZeltGetTextLines(const CZeltImage* image, int flags, TPavoRectList** linesBuff,
							  TZeltProgressCallback progressCallback);
PAVO_API int ZeltPrebuildWordsInfo(const int* languages, const void* patterns, const CZeltImage* image, int flags,
								   void** zeltPrebuiltLayoutInfo, int* rotation,
								   TZeltProgressCallback progressCallback);

/* ------------------------------------------------------------------------------------------------------
 * Preprocessing
 * ------------------------------------------------------------------------------------------------------ */

/*
 * Binarizes the page and, unless flag 0x1 is set, measures and undoes its skew.
 * image: the page (1, 8, 24 or 32 bits per pixel), read only.
 * flags: processing flags; 0x1 skips the deskew, 0x800 selects the grey-cluster binarizer instead of the
 *   tile-threshold one, 0x1000 binarizes the whole image; other bits are ignored here.
 * preprocessedImageBuff: receives a result buffer holding a CZeltImage record with 1 bit per pixel (0 bits
 *   are ink, rows padded to 4 bytes, the caller's Resolution value) followed by its rows.
 * transformationInfo: receives an 8-byte result buffer: two ints, the skew slope numerator and denominator
 *   that were applied (0 and 1 when no deskew was made).
 * callbackData, progressCallback: optional progress pair; an answer of 0 stops the call.
 * Both buffers belong to the caller, who frees them with PavoFreeMemory; both pointers are set to null
 * first and stay null on failure. Returns PAVO_RESULT_OK, PAVO_RESULT_INVALID_ARGUMENTS with the check's
 * text for a missing argument or an invalid image, PAVO_RESULT_STOPPED_BY_CALLBACK when the progress
 * callback answered 0, or the memory and internal error codes.
 */
PAVO_API int PavoPreprocessImage(CEngineSession* session, const CZeltImage* image, int flags,
								 CZeltImage** preprocessedImageBuff, void** transformationInfo, void* callbackData,
								 TPavoProgressCallback progressCallback);

/*
 * Improves a passport photo for reading: grey (29 x blue + 150 x green + 77 x red) / 256, local contrast
 * enhanced, then sharpened.
 * image: 8 or 24 bits per pixel ("B/W image is invalid for this function." otherwise).
 * preprocessedImageBuff: receives a result buffer with an 8-bit CZeltImage record of the image's size and
 *   resolution followed by its rows (padded to 4 bytes); the caller frees it with PavoFreeMemory. Set to
 *   null first; null on failure.
 * Returns PAVO_RESULT_OK, PAVO_RESULT_INVALID_ARGUMENTS with the check's text, or the memory and internal
 * error codes (an image smaller than 7 pixels in either side cannot be sharpened: internal error).
 */
PAVO_API int PavoPreprocessPassportImage(CEngineSession* session, const CZeltImage* image,
										 CZeltImage** preprocessedImageBuff);

/* The global-session twins of the two functions above (global session 1). */
PAVO_API int ZeltPreprocessImage(const CZeltImage* image, int flags, CZeltImage** preprocessedImageBuff,
								 void** transformationInfo, TZeltProgressCallback progressCallback);
PAVO_API int ZeltPreprocessPassportImage(const CZeltImage* image, CZeltImage** preprocessedImageBuff);

/* Recognizer set-up ------------------------------------------------------------------------------------ */

/*
 * Sets the session's number of recognition worker threads and builds its pool of recognizers (one per
 * thread) for the languages and recognition data ahead of the first recognition, so that the first page
 * does not pay for it. A pool built before for the same languages and data is kept and only resized;
 * other parameters rebuild it.
 * threadsCount: above 0.
 * languages: recognition-language identifiers closed by 0, 4-byte aligned, at least one.
 * patterns, dictionaries: the caller's recognition patterns and the dictionary blocks (closed by a null
 *   pointer); both may be null when `extraPatterns` is given.
 * extraPatterns: further pattern blocks closed by a null pointer, or null.
 * recognitionMode, confidenceLevel: as for recognition.
 * Every block is read in place and must stay unchanged and alive while the session recognises with it.
 * Returns PAVO_RESULT_INVALID_ARGUMENTS for `threadsCount` not above 0 ("`threadsCount` argument is not
 * positive."), a null `languages` ("`languages` argument is null."), without `extraPatterns` a null
 * `patterns` or `dictionaries` ("`patterns` argument is null.", "`dictionaries` argument is null."), and
 * for a bad language list ("Pointer to languages is null.", "Languages array is misaligned.", "Languages
 * array is empty."); the thread count is set before the language list is read. PAVO_RESULT_NOT_ENOUGH_MEMORY
 * and PAVO_RESULT_INTERNAL_ERROR when the recognizers cannot be built.
 */
PAVO_API int PavoInitializeRecognizer(CEngineSession* session, int threadsCount, const int* languages,
									  const void* patterns, const void* const* extraPatterns,
									  const void* const* dictionaries, int recognitionMode, int confidenceLevel);

/* As PavoInitializeRecognizer on global session 1; PAVO_RESULT_NOT_INITIALIZED without it. */
PAVO_API int ZeltInitializeRecognizer(int threadsCount, const int* languages, const void* patterns,
									  const void* const* extraPatterns, const void* const* dictionaries,
									  int recognitionMode, int confidenceLevel);

/* Barcodes --------------------------------------------------------------------------------------------- */

/*
 * Reads the one barcode that fills the image (a camera view aimed at a code): the image is binarized (the
 * box of no region: the whole image) and every requested symbology is tried.
 * image: 1, 8 or 24 bits per pixel; a resolution of 0 is estimated as the width divided by 3.
 * barcodeTypes: the symbologies to try, one bit each (only the low 20 bits are used): 0x1 Code 39, 0x2
 *   Interleaved 2 of 5, 0x4 EAN-13, 0x8 Code 128, 0x10 EAN-8, 0x20 PDF417, 0x40 Codabar, 0x80 UPC-E, 0x100
 *   Industrial 2 of 5, 0x200 IATA 2 of 5, 0x400 Matrix 2 of 5, 0x800 Code 93, 0x1000 Postnet, 0x2000 GS1-128,
 *   0x4000 Patch code, 0x8000 Aztec, 0x10000 DataMatrix, 0x20000 QR code, 0x40000 UPC-A, 0x80000 MaxiCode.
 * orientations: reading directions to try, 4 bits: 0x1 along the rows, 0x4 along the rows backwards, 0x8
 *   down the columns, 0x2 down the columns backwards; 15 tries all.
 * linearModes: 0x1 plain linear codes, 0x2 and 0x4 EAN/UPC codes with a 2- or 5-digit supplement.
 * barcodeOption1: verify the optional check characters (Code 39, the 2 of 5 codes, Codabar).
 * barcodeOption2: Code 39 keeps its "*" start and stop characters. barcodeOption3: the Aztec option (on by
 *   default in the engine). Any nonzero value means on.
 * codePage: code page of byte data in two-dimensional codes (65001 UTF-8); an unknown one gives Latin-1.
 * unknownLetter: the character that stands for a letter that cannot be decoded.
 * resultBuff: receives a result buffer holding one barcode record (TPavoBarcode: the type bit, 0 when no
 *   code was read; the image rectangle; a line whose characters are the text, or one unknownLetter when no
 *   code was read); the caller frees it with PavoFreeMemory. Set to null first; null on failure.
 * callbackData, progressCallback: progress reports; returning 0 stops the call.
 * Returns PAVO_RESULT_OK, PAVO_RESULT_INVALID_ARGUMENTS with the check's text for a missing argument or an
 * invalid image, PAVO_RESULT_STOPPED_BY_CALLBACK when the progress callback answered 0, or the memory and
 * internal error codes.
 */
PAVO_API int PavoRecognizeBarcode(CEngineSession* session, const CZeltImage* image, int barcodeTypes, int orientations,
								  int linearModes, int barcodeOption1, int barcodeOption2, int barcodeOption3,
								  int codePage, int unknownLetter, void** resultBuff, void* callbackData,
								  TPavoProgressCallback progressCallback);

/* The global-session twin of PavoRecognizeBarcode (global session 1). */
PAVO_API int ZeltRecognizeBarcode(const CZeltImage* image, int barcodeTypes, int orientations, int linearModes,
								  int barcodeOption1, int barcodeOption2, int barcodeOption3, int codePage,
								  int unknownLetter, void** resultBuff, TZeltProgressCallback progressCallback);

/*
 * Finds and reads every barcode of a page (a scanned invoice, a photo of a parcel): the page is binarized
 * and deskewed, document analysis finds the areas that may hold a barcode of each requested family, and
 * each area is read by the barcode engine. Areas that overlap by more than half keep the larger reading.
 * image: 1, 8 or 24 bits per pixel; a resolution of 0 is estimated as the width divided by 3.
 * barcodeTypes, orientations, linearModes, barcodeOption1 to barcodeOption3, codePage: as for
 *   PavoRecognizeBarcode. Letters that cannot be decoded are "^".
 * layoutBuff: receives a flat layout buffer (TPavoLayout) without text blocks whose barcode records
 *   (TPavoBarcode) are the barcodes found, with their rectangles in the image's coordinates; none when the
 *   page holds no readable barcode. The caller frees it with PavoFreeMemory. Set to null first; null on
 *   failure.
 * callbackData, progressCallback: progress reports; returning 0 stops the call.
 * Returns PAVO_RESULT_OK, PAVO_RESULT_INVALID_ARGUMENTS with the check's text for a missing argument or an
 * invalid image, PAVO_RESULT_STOPPED_BY_CALLBACK when the progress callback answered 0, or the memory and
 * internal error codes.
 */
PAVO_API int PavoExtractBarcodes(CEngineSession* session, const CZeltImage* image, int barcodeTypes, int orientations,
								 int linearModes, int barcodeOption1, int barcodeOption2, int barcodeOption3,
								 int codePage, TPavoLayout** layoutBuff, void* callbackData,
								 TPavoProgressCallback progressCallback);

/* The global-session twin of PavoExtractBarcodes (global session 1). */
PAVO_API int ZeltExtractBarcodes(const CZeltImage* image, int barcodeTypes, int orientations, int linearModes,
								 int barcodeOption1, int barcodeOption2, int barcodeOption3, int codePage,
								 TPavoLayout** layoutBuff, TZeltProgressCallback progressCallback);

/* Document capture ------------------------------------------------------------------------------------- */

/*
 * Finds the four corners of a document (page, card, receipt) on a photo.
 * image: 8 or 24 bits per pixel (blue, green, red), read only ("B/W image is invalid for this function."
 *   otherwise).
 * documentQuadrangle: eight ints written in the order top-left x, y, top-right x, y, bottom-left x, y,
 *   bottom-right x, y (photo pixels); the whole photo when no plausible quadrangle is found.
 * found: optional; receives 1 when a document was found, 0 otherwise (also for the whole-photo answer).
 * Nothing is allocated for the caller. Returns PAVO_RESULT_OK, PAVO_RESULT_INVALID_ARGUMENTS with the
 * check's text, or the memory and internal error codes.
 */
PAVO_API int PavoDetectDocumentEdges(CEngineSession* session, const CZeltImage* image, int* documentQuadrangle,
									 unsigned char* found);

/*
 * Cuts the quadrangle out of the photo and straightens it into an upright rectangle whose proportions are
 * estimated from the perspective.
 * image: 8 or 24 bits per pixel, read only; colour is turned into grey.
 * documentQuadrangle: eight ints in the order of PavoDetectDocumentEdges, read only; corners out of order
 *   fail with "`documentQuadrangle` invalid for operation." (corners outside the photo are allowed).
 * preprocessedImageBuff: receives a result buffer with an 8-bit CZeltImage record followed by its rows
 *   (padded to 4 bytes); the caller frees it with PavoFreeMemory. Set to null first; null on failure.
 * Returns PAVO_RESULT_OK, PAVO_RESULT_INVALID_ARGUMENTS with the check's text, or the memory and internal
 * error codes (a quadrangle too thin to give a crop: internal error).
 */
PAVO_API int PavoCropImage(CEngineSession* session, const CZeltImage* image, const int* documentQuadrangle,
						   CZeltImage** preprocessedImageBuff);

/* The global-session twins of the two functions above (global session 1). */
PAVO_API int ZeltDetectDocumentEdges(const CZeltImage* image, int* documentQuadrangle, unsigned char* found);
PAVO_API int ZeltCropImage(const CZeltImage* image, const int* documentQuadrangle, CZeltImage** preprocessedImageBuff);

/*
 * Sharpness of a frame: for four directions, the neighbour difference that only `percentile` thousandths of
 * the samples reach; sharp frames score high (up to 254), flat ones -1.
 * image: 8 bits per pixel (other depths end in the internal error), read only.
 * percentile: 0 to 1000 ("`percentile` argument is invalid." otherwise); sparse: sampling step, at least 1
 *   ("`sparse` argument is invalid."); borderPercent: 0 to 100, the margin left out on each side in percent
 *   of the width and height ("`borderPercent` argument is invalid.").
 * quality: receives the score, or -2 when the window holds too few samples to judge ("`quality` argument
 *   is null." when missing); written only on success.
 * Returns PAVO_RESULT_OK, PAVO_RESULT_INVALID_ARGUMENTS with the check's text, or the internal error code.
 */
PAVO_API int PavoFrameQuality(CEngineSession* session, const CZeltImage* image, int percentile, int sparse,
							  int borderPercent, int* quality);

/*
 * As PavoFrameQuality on the luma plane of an NV21 frame (read in place), over the rectangle textRect
 * (left, top >= 0, left < right, top < bottom: "`textRect` argument is invalid." otherwise; parts outside
 * the frame are left out).
 */
PAVO_API int PavoFrameQualityNv21(CEngineSession* session, const CNV21Image* image, int percentile, int sparse,
								  const TPavoRect* textRect, int* quality);

/* The global-session twins of the two functions above (global session 1). */
PAVO_API int ZeltFrameQuality(const CZeltImage* image, int percentile, int sparse, int borderPercent, int* quality);
PAVO_API int ZeltFrameQualityNv21(const CNV21Image* image, int percentile, int sparse, const TPavoRect* textRect,
								  int* quality);

/* Camera motion and text colours ----------------------------------------------------------------------- */

/* Four corners of a quadrangle (32 bytes). */
typedef struct TPavoQuadrangle {
	TPavoPoint Points[4];
} TPavoQuadrangle;

/* A list of quadrangles in the caller's memory (8 / 16 bytes). */
typedef struct TPavoQuadrangleList {
	int Count;
	TPavoQuadrangle* Quadrangles;
} TPavoQuadrangleList;

/* The head of a text-areas-on-photo result buffer (8 / 16 bytes): the count and the array of pointers to
 * the area records, which follow in the same buffer. */
typedef struct TPavoTextAreasOnPhoto {
	int Count;
	TPavoTextAreaOnPhoto** Areas;
} TPavoTextAreasOnPhoto;

/* The state PavoMotionCorrectionWithContextNv21 keeps between frames; opaque. */
typedef struct TPavoMotionCorrectionContext TPavoMotionCorrectionContext;

/* The shift both outputs of the fast motion estimates receive when the frames cannot be compared. */
#define PAVO_MOTION_NOT_MEASURED (-2147483647 - 1)

/*
 * Moves quadrangles found on a reference image onto the current image by the camera motion between them:
 * a whole-frame shift over the area the quadrangles cover, refined per quarter of that area into a
 * perspective map. A shift (dx, dy) means that what lies at (x, y) on the reference lies at (x + dx, y + dy)
 * on the current image; shifts up to 200 pixels are found.
 * image, reference: 8-bit grey images of one size, read only ("`image` argument is null.", "Image size must
 *   be greater the zero", "`reference` argument is null.", "Only gray images are supported."; images of
 *   different sizes end in the internal error).
 * quadrangles: in and out; every point is rewritten in place ("`quadrangles` argument is null.").
 * corrected: receives 1 when the motion could be measured and trusted, 0 otherwise; the points are moved
 *   either way (by nothing when no motion could be measured). "`corrected` argument is null." when missing.
 * An empty list gives 1 and changes nothing. Returns PAVO_RESULT_OK, PAVO_RESULT_INVALID_ARGUMENTS with the
 * check's text, or the memory and internal error codes.
 */
PAVO_API int PavoMotionCorrection(CEngineSession* session, const CZeltImage* image, const CZeltImage* reference,
								  TPavoQuadrangleList* quadrangles, int* corrected);

/*
 * As PavoMotionCorrection for text areas found on a photo made from an NV21 frame: the motion is measured
 * on the luma planes of the frames, the areas' quadrangles and their translation segments (corners,
 * baseline, small-letter height) are in the picture turned by the current frame's rotation code and are
 * moved in place; lines and characters are not changed.
 * image, reference: frames of one size ("`image` argument is null.", "Image size must be greater the
 *   zero", "`reference` argument is null."). zeltTextAreas: "`zeltTextAreas` argument is null.".
 */
PAVO_API int PavoMotionCorrectionNv21(CEngineSession* session, const CNV21Image* image, const CNV21Image* reference,
									  TPavoTextAreasOnPhoto* zeltTextAreas, int* corrected);

/*
 * As PavoMotionCorrectionNv21, but every call moves the geometry the areas had when the context stored
 * them, so errors do not add up over the frames. The first call with areas creates the context (*context
 * must be null then and `reference` given: "`reference` argument is null while context is not defined.")
 * and stores the areas; later calls must pass areas with as many quadrangles (areas plus their segments)
 * as were stored (internal error otherwise, the areas unchanged). The context keeps a copy of the
 * reference frame's luma plane, so later calls may pass a null `reference`; a reference given replaces the
 * kept one. "`context` argument is null." for a null `context`. `reserved` is not read. The context is the
 * session's: free it with PavoMotionCorrectionFreeContext before the session goes.
 */
PAVO_API int PavoMotionCorrectionWithContextNv21(CEngineSession* session, const CNV21Image* image,
												 const CNV21Image* reference, TPavoTextAreasOnPhoto* zeltTextAreas,
												 TPavoMotionCorrectionContext** context, int reserved, int* corrected);

/* The last frame given to the context becomes its reference, and the next call stores the areas it gets.
 * "`context` argument is null." for a null `context`; a null handle ends in the internal error. */
PAVO_API int PavoMotionCorrectionSetCurrentImageAsNewReference(CEngineSession* session,
															   TPavoMotionCorrectionContext** context);

/* Frees the context (nothing for a null handle) and sets the handle to null. "`context` argument is null."
 * for a null `context`. */
PAVO_API int PavoMotionCorrectionFreeContext(CEngineSession* session, TPavoMotionCorrectionContext** context);

/*
 * The whole-frame shift of `image` against `reference` (8-bit grey, one size; see PavoMotionCorrection for
 * the checks and the sign): horizontalShift and verticalShift receive it, or PAVO_MOTION_NOT_MEASURED both
 * when the images are too small to compare (below 50 pixels a side); "`horizontalShift` argument is null."
 * and "`verticalShift` argument is null." when missing. Written only on success.
 */
PAVO_API int PavoFastMotionEstimation(CEngineSession* session, const CZeltImage* image, const CZeltImage* reference,
									  int* horizontalShift, int* verticalShift);
/* The same on the luma planes of two NV21 frames, in the sensor's axes (the rotation codes are not read). */
PAVO_API int PavoFastMotionEstimationNv21(CEngineSession* session, const CNV21Image* image, const CNV21Image* reference,
										  int* horizontalShift, int* verticalShift);

/*
 * Writes the text and background colours (0xRRGGBB, -1 when the area has no such pixels) of every text area
 * and translation segment of a text-areas buffer, measured on `image` against its binarization; every
 * character record of an area's line gets the area's colours. Light-on-dark areas get complemented colours.
 * image: 8 or 24 bits per pixel, the image the areas were found on ("`image` argument is null.", "Image size
 *   must be greater the zero", "Only gray or color images are supported.").
 * textAreas: in and out ("`textAreas` argument is null."). Nothing is allocated for the caller.
 */
PAVO_API int PavoDetectColorInTextAreas(CEngineSession* session, const CZeltImage* image,
										TPavoTextAreasOnPhoto* textAreas);

/* The global-session twins of the functions above (global session 1). */
PAVO_API int ZeltMotionCorrection(const CZeltImage* image, const CZeltImage* reference,
								  TPavoQuadrangleList* quadrangles, int* corrected);
PAVO_API int ZeltMotionCorrectionNv21(const CNV21Image* image, const CNV21Image* reference,
									  TPavoTextAreasOnPhoto* zeltTextAreas, int* corrected);
PAVO_API int ZeltMotionCorrectionWithContextNv21(const CNV21Image* image, const CNV21Image* reference,
												 TPavoTextAreasOnPhoto* zeltTextAreas,
												 TPavoMotionCorrectionContext** context, int reserved, int* corrected);
PAVO_API int ZeltMotionCorrectionSetCurrentImageAsNewReference(TPavoMotionCorrectionContext** context);
PAVO_API int ZeltMotionCorrectionFreeContext(TPavoMotionCorrectionContext** context);
PAVO_API int ZeltFastMotionEstimation(const CZeltImage* image, const CZeltImage* reference, int* horizontalShift,
									  int* verticalShift);
PAVO_API int ZeltFastMotionEstimationNv21(const CNV21Image* image, const CNV21Image* reference, int* horizontalShift,
										  int* verticalShift);
PAVO_API int ZeltDetectColorInTextAreas(const CZeltImage* image, TPavoTextAreasOnPhoto* textAreas);

#ifdef __cplusplus
}
#endif

#endif /* LECTRA_PAVO_API_H */
