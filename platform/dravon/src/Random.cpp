// The network's random generator.

#include <Dravon/Random.h>

#include <cmath>

namespace Dravon {

namespace {

// The generator adds the words 1024 and 273 places back (mod 2^32); the output is tempered by a 32-bit
// finaliser so that neighbouring words do not show their sums.
const unsigned int ShortLag = 273;

unsigned int SplitMix(unsigned long long& state)
{
	unsigned long long z = (state += 0x9E3779B97F4A7C15ULL);
	z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
	z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
	return static_cast<unsigned int>((z ^ (z >> 31)) >> 32);
}

unsigned int Temper(unsigned int x)
{
	x ^= x >> 16;
	x *= 0x7FEB352DU;
	x ^= x >> 15;
	x *= 0x846CA68BU;
	x ^= x >> 16;
	return x;
}

} // namespace

CRandom::CRandom(unsigned int seed)
{
	Reset(seed);
}

void CRandom::Reset(unsigned int seed)
{
	unsigned long long state = seed;
	for (unsigned int& word : words) {
		word = SplitMix(state);
	}
	position = 0;
	drawn = 0;
}

unsigned int CRandom::Next()
{
	const unsigned int lagged = words[(position + StateWords - ShortLag) % StateWords];
	words[position] += lagged;
	const unsigned int result = Temper(words[position]);
	position = (position + 1) % StateWords;
	drawn++;
	return result;
}

double CRandom::Uniform(double min, double max)
{
	const double unit = Next() / 4294967296.0;
	return min + (max - min) * unit;
}

double CRandom::Normal(double mean, double sigma)
{
	const double pi = 3.14159265358979323846;
	double u1 = Uniform(0, 1);
	while (u1 <= 0) {
		u1 = Uniform(0, 1);
	}
	const double u2 = Uniform(0, 1);
	return mean + sigma * std::sqrt(-2 * std::log(u1)) * std::cos(2 * pi * u2);
}

void CRandom::Serialize(ZObj::CArchive& archive)
{
	if (archive.IsStoring()) {
		for (unsigned int word : words) {
			archive << static_cast<ZObj::uint32>(word);
		}
		archive << static_cast<ZObj::uint32>(position) << static_cast<ZObj::uint32>(drawn);
		return;
	}
	unsigned int stored[StateWords];
	for (unsigned int& word : stored) {
		ZObj::uint32 value;
		archive >> value;
		word = value;
	}
	ZObj::uint32 storedPosition;
	ZObj::uint32 storedDrawn;
	archive >> storedPosition >> storedDrawn;
	if (storedPosition >= StateWords) {
		archive.ThrowBadArchive();
	}
	for (int i = 0; i < StateWords; i++) {
		words[i] = stored[i];
	}
	position = storedPosition;
	drawn = storedDrawn;
}

bool CRandom::operator==(const CRandom& other) const
{
	for (int i = 0; i < StateWords; i++) {
		if (words[i] != other.words[i]) {
			return false;
		}
	}
	return position == other.position && drawn == other.drawn;
}

} // namespace Dravon
