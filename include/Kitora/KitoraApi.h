/*
 * The interface of the imaging SDK library libkitora: start-up and data folders, the calling thread's last
 * error text, image handles and the PDF writer.
 *
 * Every function that returns a TResultCode runs inside one error boundary: a failure stores an English
 * text of it as the calling thread's last error (GetLastErrorMessage) and returns its code; a successful
 * call leaves the last text alone. Outputs are written only on success.
 *
 * Objects the SDK hands out (image handles, results, writers) carry plain, non-atomic reference counts:
 * one object is used from one thread at a time. Output parameters are Velmora::Kitora::CPtr references:
 * the SDK stores its object into them (releasing what they held) and the caller releases it by dropping
 * the reference.
 *
 * Caller buffers are read or written only within the sizes the caller gives; sizes that cannot describe
 * the buffer (rows shorter than their pixels, sizes below 1, byte counts that overflow) are refused with
 * RC_InvalidArgument before any byte is touched.
 *
 * Text is passed as zero-terminated strings of 32-bit characters (wchar_t on the supported platforms).
 */
#ifndef KITORA_API_H
#define KITORA_API_H

#include "KitoraImage.h"

#include <stddef.h>

#if defined(__GNUC__)
#define KITORA_API __attribute__((visibility("default")))
#else
#define KITORA_API
#endif

namespace Velmora {

namespace Kitora {

/* Result codes. */
enum TResultCode {
	RC_Ok = 0,
	/* Reserved for callers; not returned. */
	RC_NotInitialized = 1,
	/* An argument is invalid ("ERR_BAD_ARGUMENT"). */
	RC_InvalidArgument = 3,
	RC_OutOfMemory = 4,
	/* An internal error: a broken invariant inside the libraries. */
	RC_InternalFailure = 5,
	/* The operation was cancelled. */
	RC_Cancelled = 6,
	/* Reserved for callers; not returned. */
	RC_AlreadyInitialized = 7,
	/* A pointer argument is invalid ("ERR_BAD_POINTER"). */
	RC_InvalidPointer = 8,
	RC_NotImplemented = 9,
	/* Reserved for callers; not returned. */
	RC_Unexpected = 10,
	/* Any other failure: files, the foundation library not starting. */
	RC_Failed = 11
};

/* The base of every object the SDK hands out. */
class KITORA_API IObject {
public:
	IObject() : refCount(0) {}
	/* Deletes the object; called when the last reference goes. Returns 0. */
	virtual int Destroy();
	virtual ~IObject();

	void AddRef() { refCount++; }
	void Release()
	{
		if (--refCount <= 0) {
			Destroy();
		}
	}

private:
	int refCount;
	IObject(const IObject&);
	IObject& operator=(const IObject&);
};

/* A counted reference to an SDK object; empty holds null. */
template <class T> class CPtr {
public:
	CPtr() : ptr(0) {}
	CPtr(T* object) : ptr(object)
	{
		if (ptr != 0) {
			ptr->AddRef();
		}
	}
	CPtr(const CPtr& other) : ptr(other.ptr)
	{
		if (ptr != 0) {
			ptr->AddRef();
		}
	}
	~CPtr() { Reset(); }
	CPtr& operator=(const CPtr& other)
	{
		CPtr copy(other);
		T* held = ptr;
		ptr = copy.ptr;
		copy.ptr = held;
		return *this;
	}
	/* Drops the reference. */
	void Reset()
	{
		T* held = ptr;
		ptr = 0;
		if (held != 0) {
			held->Release();
		}
	}
	T* Ptr() const { return ptr; }
	T* operator->() const { return ptr; }
	bool IsNull() const { return ptr == 0; }

private:
	T* ptr;
};

} /* namespace Kitora */

namespace Pixolo {

/* The pixels of an image handle as the caller reads them: the record describes the bytes that follow it in
 * the same object (rows without padding: 3 x Width bytes for colour, Width bytes for gray with 255 white);
 * they live as long as the object. Resolution, IsNv21 and ExtraDataSize are 0. */
class KITORA_API CImageResult : public Kitora::IObject {
public:
	Kitora::CImage Image;
};

/* An image handle: a private copy of the caller's pixels, the imaging library's image over it and a rotation
 * in degrees applied when the pixels are read back. */
class KITORA_API IImage : public Kitora::IObject {
public:
	/* Layouts of the caller's pixels given to LoadImageW. */
	enum PixelFormat : int {
		/* Blue, green, red bytes. */
		PF_BGR888 = 0,
		/* Blue, green, red and an ignored byte. */
		PF_BGRA8888 = 1,
		/* Red, green, blue and an ignored byte. */
		PF_RGBA8888 = 2,
		/* One byte per pixel, 255 white. */
		PF_Gray8 = 3
	};

	/* Stores in `result` a new object holding the handle's current pixels, rotated by the handle's angle. */
	virtual Kitora::TResultCode GetResult(Kitora::CPtr<CImageResult>& result) = 0;
	/* Stores the width and height of the current image (not rotated by the angle). */
	virtual Kitora::TResultCode GetSize(int& width, int& height) = 0;
};

/* The caller's byte sink of a PDF writer. */
class KITORA_API IWriteStream {
public:
	/* Stores `size` bytes; returns false when they could not all be stored, which fails the writer's call
	 * with RC_Failed. */
	virtual bool Write(const void* data, int size) = 0;

protected:
	~IWriteStream() {}
};

/* Document information: zero-terminated texts; a null pointer leaves the entry out. */
struct CPdfInfo {
	const wchar_t* Title;
	const wchar_t* Subject;
	const wchar_t* Keywords;
	const wchar_t* Author;
	const wchar_t* Company;
	const wchar_t* Creator;
	const wchar_t* Producer;
};

/* Encodings of page images. */
enum TPdfPageEncoding { PPE_Jpeg = 0, PPE_Jpeg2000 = 1 };

/* A PDF 1.5 writer with one encoded image per page. Pages and at most one SetInfo in any order, then Close;
 * a writer makes one file. Every byte goes to the sink as it is produced; a sink that refuses bytes fails
 * that call and every later one with RC_Failed. */
class KITORA_API IImagePdfWriter : public Kitora::IObject {
public:
	/* A page of pageWidth x pageHeight points showing the whole image of imageWidth x imageHeight pixels;
	 * `byteCount` encoded bytes at `data` (read during the call only) in the encoding `encoding` (0 JPEG,
	 * 1 JPEG 2000). Sizes below 1, a negative byte count, null bytes or another encoding: RC_InvalidArgument
	 * (RC_InternalFailure for an encoding other than 0 and 1), nothing reaches the sink. */
	virtual Kitora::TResultCode AddPage(int pageWidth, int pageHeight, int imageWidth, int imageHeight,
										const unsigned char* data, int byteCount, int encoding) = 0;
	/* The document information (the record and its texts are read during the call only); creation and
	 * modification dates are the current time. */
	virtual Kitora::TResultCode SetInfo(const CPdfInfo* info) = 0;
	/* Writes the end of the file; nothing when no page was added. */
	virtual Kitora::TResultCode Close() = 0;
};

namespace CoreAPI {

/* A new handle over a copy of the caller's pixels, `angle` degrees to apply when they are read back.
 * `image` describes the caller's rows: Width and Height at least 1, BytesPerLine at least Width times the
 * bytes per pixel of `format` (BitsPerPixel must be 24 for PF_BGR888, 8 for PF_Gray8, 32 for the four-byte
 * formats), IsNv21 0 (1 is accepted for PF_Gray8 and PF_BGR888: the frame's luma plane is kept, with
 * ExtraDataSize chroma bytes after BytesPerLine x Height). The caller's bytes are not referenced after the
 * call. An unknown format: RC_InternalFailure. */
KITORA_API Kitora::TResultCode LoadImageW(const Kitora::CImage* image, int angle, IImage::PixelFormat format,
										  Kitora::CPtr<IImage>& result);

/* A new handle over a copy of an NV21 frame of width x height pixels (width x height luma bytes, then
 * 2 x ((width + 1) / 2) x ((height + 1) / 2) chroma bytes at `data`); reads as its gray luma plane. */
KITORA_API Kitora::TResultCode LoadImageNv21(const unsigned char* data, int width, int height, int angle,
											 Kitora::CPtr<IImage>& result);

} /* namespace CoreAPI */

} /* namespace Pixolo */

} /* namespace Velmora */

namespace Image {
class IImage;
}

extern "C" {

/* Starts the foundation library with the SDK's settings root and registers the data folders of the empty
 * path ("patterns", "dictionaries"). `jniParam` is the platform's Java record (unused where there is no Java
 * machine). Returns RC_Ok, RC_Failed or the result of SetExternalAssetsPath. */
KITORA_API Velmora::Kitora::TResultCode Initialize(void* jniParam);
/* Ends the foundation library's use (its settings are forgotten). */
KITORA_API void Deinitialize(void);
/* Registers "<path>;patterns" for the shared-files groups "Image.Patterns" and "StandardPatterns" and
 * "<path>;dictionaries" for "StandardMorphologyDictionaries" (no ";" for the empty path). Null:
 * RC_InternalFailure. */
KITORA_API Velmora::Kitora::TResultCode SetExternalAssetsPath(const wchar_t* path);
/* Replaces the calling thread's last error text with a copy of the first `length` characters of `text`
 * (not measured), or clears it when `text` is null; never fails visibly. */
KITORA_API void SetLastErrorMessage(const wchar_t* text, int length);
/* Stores the calling thread's last error text (null when it has none) at `text` unless `text` is null. The
 * text is the SDK's: not freed by the caller, valid until the next failure on the thread. */
KITORA_API void GetLastErrorMessage(const wchar_t** text);
/* Always RC_NotImplemented. */
KITORA_API Velmora::Kitora::TResultCode PrintDebugTimers(void);
/* A new PDF writer over the caller's sink, which must stay valid until the writer is released. A null sink:
 * RC_InvalidPointer. */
KITORA_API Velmora::Kitora::TResultCode
CreateImagePdfWriter(Velmora::Pixolo::IWriteStream* stream,
					 Velmora::Kitora::CPtr<Velmora::Pixolo::IImagePdfWriter>& writer);
/* The imaging library's image of a handle, without a reference: valid while the handle keeps it. Null for
 * a null pointer or an empty handle. */
KITORA_API Image::IImage* ImageFromHandle(Velmora::Kitora::CPtr<Velmora::Pixolo::IImage>* handle);

} /* extern "C" */

#endif /* KITORA_API_H */
