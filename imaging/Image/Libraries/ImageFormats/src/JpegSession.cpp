#include "JpegSession.h"

#include <cmath>
#include <cstdlib>

#include <jerror.h>

namespace Image {

namespace {

// Largest amount of memory libjpeg may take for one image (its own buffers, progressive coefficients).
const long MaxJpegMemory = 512L << 20;
// Progressive files of more scans than this are refused: a forged file can otherwise make the decoder
// spend minutes on empty scans.
const int MaxProgressiveScans = 1000;

void onError(j_common_ptr info)
{
	CJpegErrorManager* errors = reinterpret_cast<CJpegErrorManager*>(info->err);
	(*info->err->format_message)(info, errors->Message);
	longjmp(errors->Jump, 1);
}

void onMessage(j_common_ptr info, int level)
{
	if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
		// The data ends early: the page would be grey below that point.
		onError(info);
	}
}

void onProgress(j_common_ptr info)
{
	const j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(info);
	if (info->is_decompressor && decompress->input_scan_number > MaxProgressiveScans) {
		CJpegErrorManager* errors = reinterpret_cast<CJpegErrorManager*>(info->err);
		std::snprintf(errors->Message, sizeof(errors->Message), "too many scans");
		longjmp(errors->Jump, 1);
	}
}

void setupErrors(CJpegErrorManager& errors)
{
	jpeg_std_error(&errors.Public);
	errors.Public.error_exit = &onError;
	errors.Public.emit_message = &onMessage;
	errors.Message[0] = 0;
}

} // namespace

CJpegReadSession::CJpegReadSession()
{
	setupErrors(errors);
	decompress.err = &errors.Public;
	jpeg_create_decompress(&decompress);
	decompress.mem->max_memory_to_use = MaxJpegMemory;
	progress = jpeg_progress_mgr{&onProgress, 0, 0, 0, 0};
	decompress.progress = &progress;
}

CJpegReadSession::~CJpegReadSession()
{
	jpeg_destroy_decompress(&decompress);
}

bool CJpegReadSession::ReadHeader(const unsigned char* data, size_t size)
{
	if (setjmp(errors.Jump) != 0) {
		return false;
	}
	if (size > 0xFFFFFFFFu) {
		return false;
	}
	jpeg_mem_src(&decompress, data, static_cast<unsigned long>(size));
	if (jpeg_read_header(&decompress, TRUE) != JPEG_HEADER_OK) {
		return false;
	}
	// One component stays grey; everything else comes out as blue, green, red.
	decompress.out_color_space = decompress.num_components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
	return true;
}

void CJpegReadSession::GetInfo(CImageFilePageInfo& info) const
{
	info.Width = static_cast<int>(decompress.image_width);
	info.Height = static_cast<int>(decompress.image_height);
	info.BitsPerPixel = decompress.num_components == 1 ? 8 : 24;
	int xRes = 0;
	int yRes = 0;
	if (decompress.saw_JFIF_marker) {
		if (decompress.density_unit == 1) {
			xRes = decompress.X_density;
			yRes = decompress.Y_density;
		} else if (decompress.density_unit == 2) {
			xRes = static_cast<int>(std::lround(decompress.X_density * 2.54));
			yRes = static_cast<int>(std::lround(decompress.Y_density * 2.54));
		}
	}
	info.HorizontalResolution = xRes;
	info.VerticalResolution = yRes;
}

bool CJpegReadSession::Start()
{
	if (setjmp(errors.Jump) != 0) {
		return false;
	}
	return jpeg_start_decompress(&decompress) == TRUE;
}

bool CJpegReadSession::ReadRows(unsigned char* target, size_t stride, int count)
{
	if (setjmp(errors.Jump) != 0) {
		return false;
	}
	for (int i = 0; i < count; i++) {
		if (decompress.output_scanline >= decompress.output_height) {
			return false;
		}
		JSAMPROW row = target + static_cast<size_t>(i) * stride;
		if (jpeg_read_scanlines(&decompress, &row, 1) != 1) {
			// The memory source fakes an end-of-image marker at the end of the bytes; a suspended read
			// cannot happen, so no row means the data ran out.
			return false;
		}
	}
	return true;
}

CJpegWriteSession::CJpegWriteSession()
{
	setupErrors(errors);
	compress.err = &errors.Public;
	jpeg_create_compress(&compress);
}

CJpegWriteSession::~CJpegWriteSession()
{
	jpeg_destroy_compress(&compress);
	std::free(block);
}

bool CJpegWriteSession::Start(int width, int height, int components, int quality, int resolution)
{
	if (setjmp(errors.Jump) != 0) {
		return false;
	}
	jpeg_mem_dest(&compress, &block, &blockSize);
	compress.image_width = static_cast<JDIMENSION>(width);
	compress.image_height = static_cast<JDIMENSION>(height);
	compress.input_components = components;
	compress.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
	jpeg_set_defaults(&compress);
	jpeg_set_quality(&compress, quality, TRUE);
	if (resolution > 0 && resolution <= 65535) {
		compress.density_unit = 1;
		compress.X_density = static_cast<UINT16>(resolution);
		compress.Y_density = static_cast<UINT16>(resolution);
	}
	jpeg_start_compress(&compress, TRUE);
	return true;
}

bool CJpegWriteSession::WriteRows(const unsigned char* rows, size_t stride, int count)
{
	if (setjmp(errors.Jump) != 0) {
		return false;
	}
	for (int i = 0; i < count; i++) {
		JSAMPROW row = const_cast<unsigned char*>(rows) + static_cast<size_t>(i) * stride;
		jpeg_write_scanlines(&compress, &row, 1);
	}
	return true;
}

bool CJpegWriteSession::Finish(CFileBytes& out)
{
	if (setjmp(errors.Jump) != 0) {
		return false;
	}
	jpeg_finish_compress(&compress);
	out.assign(block, block + blockSize);
	return true;
}

} // namespace Image
