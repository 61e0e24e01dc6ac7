#pragma once
// Record types of the generated tables of the language information component.

#include <ZObj/Types.h>

#include <cstddef>

struct TCodeRange {
	ZObj::uint16 First;
	ZObj::uint16 Last; // included
};

struct TRangeList {
	const TCodeRange* Ranges;
	std::size_t Count;
};
