#pragma once
// The export marker of the machine-learning library.

#define ZML_API __attribute__((visibility("default")))
