#pragma once
// Export marker of the small numeric tools: the other imaging components and their tests call them
// directly.

#define IMAGEMATH_API __attribute__((visibility("default")))
