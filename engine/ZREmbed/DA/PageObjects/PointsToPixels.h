#pragma once
// Typographic points (1/72 inch) to pixels at a resolution, truncated toward zero. The products are taken
// in 64 bits, so large values do not wrap; a zero denominator is an internal error.

#include <ZObj/Exceptions.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

inline int32_t PointsToPixels(int32_t value, int32_t resolution)
{
	return static_cast<int32_t>(static_cast<int64_t>(value) * resolution / 72);
}

inline int32_t RationalPointsToPixels(int32_t numerator, int32_t denominator, int32_t resolution)
{
	ZOBJ_ASSERT(denominator != 0);
	return static_cast<int32_t>(static_cast<int64_t>(numerator) * resolution /
								(static_cast<int64_t>(denominator) * 72));
}

} // namespace DAEmbed_PAVO4
