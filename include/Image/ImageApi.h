#pragma once
// Export marker of the image model's interfaces and functions: the other libraries create image objects by
// name and cast them to these interfaces, so their type information must be one across libraries.

#define IMAGE_API __attribute__((visibility("default")))
