#pragma once
// Export marker of the region and run-length structures: the other imaging components and their tests reach
// these value classes and functions directly.

#define IMAGESTRUCTS_API __attribute__((visibility("default")))
