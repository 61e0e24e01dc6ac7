#pragma once
// Export marker of the image toolset: the detectors, crop, skew and transform code call it directly.

#define IMAGETOOLSET_API __attribute__((visibility("default")))
