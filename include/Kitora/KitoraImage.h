#pragma once
/* The image record of the imaging SDK: pixels handed across the SDK's interface, and to the imaging
 * library's image converter. Plain C layout. */

#ifdef __cplusplus
namespace Velmora {
namespace Kitora {
#endif

struct CImage {
	/* Pixels per row and rows. */
	int Width;
	int Height;
	/* Distance in bytes from one row to the next (not used for NV21 frames, whose rows are Width bytes). */
	int BytesPerLine;
	/* 24 for blue, green, red bytes; 8 for gray (brightness: 255 white); 1 for bitonal; 32 on input for the
	 * four-byte formats. */
	int BitsPerPixel;
	/* Dots per inch for both directions; 0 when unknown. */
	int Resolution;
	/* First byte of the first row; the caller's memory. */
	unsigned char* Data;
	/* 1 when Data holds an NV21 camera frame: Width x Height luma bytes, then (Height + 1) / 2 rows of Width
	 * interleaved chroma bytes (V at even, U at odd indexes); else 0. */
	int IsNv21;
	/* Bytes after BytesPerLine x Height that belong to the frame (the chroma plane); counted only for NV21. */
	int ExtraDataSize;
};

#ifdef __cplusplus
} /* namespace Kitora */
} /* namespace Velmora */
#endif
