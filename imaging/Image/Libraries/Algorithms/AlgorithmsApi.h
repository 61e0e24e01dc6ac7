#pragma once
// Export marker of the image feature algorithms: the imaging detectors and their tests call them directly.

#define IMAGEALG_API __attribute__((visibility("default")))
