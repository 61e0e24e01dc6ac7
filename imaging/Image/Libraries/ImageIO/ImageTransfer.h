#pragma once
// Whole images row by row between the image model and pixel streams. Rows in a stream follow each other
// without gaps: run-length rows as their words up to and including the terminator, grey rows as width
// bytes, colour rows as 3 x width bytes; the region forms add a transparency byte per pixel (0 inside the
// region, 255 outside) and write grey as brightness, colour as red, green, blue.

#include "PixelStreams.h"

#include <Image/Image.h>
#include <Image/ImageRegion.h>
#include <Image/Metadata.h>

namespace Image {

void WriteRLEImageToStream(IImage* image, CWriteImageStream* stream);
void WriteGrayImageToStream(IImage* image, CWriteImageStream* stream);
void WriteRGBImageToStream(IImage* image, CWriteImageStream* stream);
// A null region writes what the plain form writes.
void WriteGrayImageWithRegionToStream(IImage* image, IRegion* region, CWriteImageStream* stream);
void WriteRGBImageWithRegionToStream(IImage* image, IRegion* region, CWriteImageStream* stream);

// A stream that ends early, or a run-length row that is not valid for the width, is
// "ERR_IMAGE_INVALID_IMAGE_FILE"; the rows read before stay in the image.
void ReadRLEImageFromStream(IImage* image, CReadImageStream* stream);
void ReadGrayImageFromStream(IImage* image, CReadImageStream* stream);
void ReadRGBImageFromStream(IImage* image, CReadImageStream* stream);

// A root metadata node whose "img/sourceFileFormat" holds the code as a signed 32-bit integer entry.
ZObj::CPtr<IMetadata> CreateSourceFormatMetadata(int format);

} // namespace Image
