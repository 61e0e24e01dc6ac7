// Xorshift draws with rejection of the incomplete last bucket, so every value has the same chance.

#include "../RandomInRange.h"

#include <ZObj/Exceptions.h>

namespace Image {

namespace {

const char* const RandomSource = "Image/Libraries/Algorithms/src/RandomInRange";

// A zero state would stay zero and the rejection loop would never end.
ZObj::uint64 usableState(ZObj::uint64 state)
{
	return state == 0 ? 1 : state;
}

} // namespace

ZObj::uint64 XorShiftStep(ZObj::uint64 x)
{
	x ^= x << 13;
	x ^= x >> 7;
	x ^= x << 17;
	return x;
}

int RandomInRange(ZObj::uint64& state, int min, int max)
{
	if (min > max) {
		ZObj::GenerateInternalError(0, L"random range with min above max", L"", RandomSource, __LINE__, min);
	}
	const ZObj::int64 n = static_cast<ZObj::int64>(max) - min + 1;
	const ZObj::uint64 bucket = ~static_cast<ZObj::uint64>(0) / static_cast<ZObj::uint64>(n);
	const ZObj::int64 span = static_cast<ZObj::int64>(max) - min;
	ZObj::uint64 x = usableState(state);
	ZObj::uint64 d = 0;
	do {
		x = XorShiftStep(x);
		d = (x - 1) / bucket;
	} while (static_cast<ZObj::int64>(d) > span);
	state = x;
	return static_cast<int>(min + static_cast<ZObj::int64>(d));
}

double RandomDoubleInRange(ZObj::uint64& state, double min, double max)
{
	const ZObj::uint64 x = XorShiftStep(usableState(state));
	state = x;
	return static_cast<double>(x - 1) * (max - min) * 5.421010862427522e-20 + min;
}

} // namespace Image
