#pragma once
// The random generator of a network: an additive lagged generator over 1024 words with tempered output.
// Its state (the 1024 words, then the position and the count of numbers drawn) is stored with models.

#include "DravonApi.h"

#include <ZObj/Archive.h>

namespace Dravon {

class DRAVON_API CRandom {
public:
	static const int StateWords = 1024;

	explicit CRandom(unsigned int seed = 0);

	void Reset(unsigned int seed);
	unsigned int Next();
	// Uniform in [min, max).
	double Uniform(double min, double max);
	// Normal with the mean and deviation (Box-Muller).
	double Normal(double mean, double sigma);

	// 1026 raw 32-bit words. A stored position outside the state is "ERR_BAD_ARCHIVE".
	void Serialize(ZObj::CArchive& archive);

	bool operator==(const CRandom& other) const;

private:
	unsigned int words[StateWords];
	unsigned int position;
	unsigned int drawn;
};

} // namespace Dravon
