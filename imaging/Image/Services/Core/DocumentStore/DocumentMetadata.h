#pragma once
// Flags a document reads from the metadata of its page: the photo flag, the text-layer source and the
// source file format. Integer entries count only when their 64-bit value fits 32 bits.

#include <Image/Metadata.h>

namespace Image {

// The XPS entry of the image file formats: a source with a text layer.
const int XpsSourceFileFormat = 13;

// The entry exists, holds an integer, and that value is not 0 and fits a signed 32-bit integer.
bool IsMetadataFlagSet(const IMetadataEntry* entry);
// "isPDFWithTextLayer" set; false for null metadata.
bool IsPdfWithTextLayer(const IMetadata* metadata);
// "img/sourceFileFormat" when it fits 32 bits, else 0; 0 for null metadata.
int GetSourceFileFormat(const IMetadata* metadata);
// The page comes from an XPS file or a PDF with a text layer.
bool IsTextLayerSource(const IMetadata* metadata);

} // namespace Image
