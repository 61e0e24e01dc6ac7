#pragma once
// What the layer kinds share: checked transfer of weight arrays and of small integer parameters.

#include <Dravon/Layers.h>

#include <vector>

namespace Dravon {

// Storing writes the count and the values. Loading reads them and requires exactly `expectedCount`
// values, all present in the archive, before anything is allocated ("ERR_BAD_ARCHIVE" otherwise).
void SerializeFloats(ZObj::CArchive& archive, std::vector<float>& values, long long expectedCount);
// One 32-bit parameter; loading requires min <= value <= max.
void SerializeInt(ZObj::CArchive& archive, int& value, int min, int max);
void SerializeFloat(ZObj::CArchive& archive, float& value);

// A run of `count` floats copied from the caller, with the count checked against the expected one.
void AssignFloats(std::vector<float>& target, const float* values, long long count, long long expectedCount);

// Internal error unless the input has depth 1 (the layers work on height x width x channels objects).
void CheckPlanar(const CBlobDesc& desc);

} // namespace Dravon
