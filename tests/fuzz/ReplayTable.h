// The fuzz targets linked into one replay program, by name; the table ends with a null name.

#pragma once

#include <cstddef>
#include <cstdint>

struct LectraFuzzTarget {
	const char* Name;
	int (*Run)(const std::uint8_t* data, std::size_t size);
};

extern const LectraFuzzTarget LectraFuzzTargets[];
