#pragma once
// libjpeg-turbo sessions over bytes in memory. libjpeg reports errors through longjmp; every entry here
// returns false instead, and the caller raises the library's check error in its own frame.

#include "FormatCommon.h"

#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>

namespace Image {

struct CJpegErrorManager {
	jpeg_error_mgr Public;
	jmp_buf Jump;
	char Message[JMSG_LENGTH_MAX];
};

// Decompression over bytes the caller keeps alive. After Start the output is grey (1 byte) for one
// component files and blue, green, red (3 bytes) for the others.
class CJpegReadSession {
public:
	CJpegReadSession();
	~CJpegReadSession();
	CJpegReadSession(const CJpegReadSession&) = delete;
	CJpegReadSession& operator=(const CJpegReadSession&) = delete;

	bool ReadHeader(const unsigned char* data, size_t size);
	// After ReadHeader: width, height, components of the output and resolution.
	void GetInfo(CImageFilePageInfo& info) const;
	bool Start();
	// Reads the next `count` rows of `stride` bytes; false on damaged data.
	bool ReadRows(unsigned char* target, size_t stride, int count);
	int RowsRead() const { return static_cast<int>(decompress.output_scanline); }
	const char* ErrorText() const { return errors.Message; }

private:
	jpeg_decompress_struct decompress;
	CJpegErrorManager errors;
	jpeg_progress_mgr progress;
};

// Compression into a block libjpeg allocates; Finish hands it over.
class CJpegWriteSession {
public:
	CJpegWriteSession();
	~CJpegWriteSession();
	CJpegWriteSession(const CJpegWriteSession&) = delete;
	CJpegWriteSession& operator=(const CJpegWriteSession&) = delete;

	// Components 1 (grey brightness) or 3 (blue, green, red).
	bool Start(int width, int height, int components, int quality, int resolution);
	bool WriteRows(const unsigned char* rows, size_t stride, int count);
	bool Finish(CFileBytes& out);
	int RowsWritten() const { return static_cast<int>(compress.next_scanline); }

private:
	jpeg_compress_struct compress;
	CJpegErrorManager errors;
	unsigned char* block = nullptr;
	unsigned long blockSize = 0;
};

} // namespace Image
