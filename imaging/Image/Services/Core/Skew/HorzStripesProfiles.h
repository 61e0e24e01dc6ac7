#pragma once
// Profiles of the 15-row stripes of an image at one angle: each stripe summed along 15-row line pieces
// tilted by the angle, so that the profiles of any band can later be shifted and added to project the band
// at a nearby angle without reading the image again.

#include <Image/Image.h>

#include <vector>

namespace Image {

class CHorzStripesProfiles {
public:
	static constexpr int StripeHeight = 15;

	struct CStripe {
		int FirstValue;
		int Top;
	};

	CHorzStripesProfiles() = default;
	CHorzStripesProfiles(const CHorzStripesProfiles&) = delete;
	CHorzStripesProfiles& operator=(const CHorzStripesProfiles&) = delete;

	// Once per object; the image must be bitonal or gray. Bitonal samples count 255 per black pixel.
	void Build(const IImage* image, double angle);

	bool IsBuilt() const { return built; }
	double GetAngle() const { return angle; }
	int GetStripesCount() const { return static_cast<int>(stripes.size()); }
	int GetLength() const { return length; }
	int GetWidth() const { return width; }
	double GetOffset() const { return offset; }
	const std::vector<float>& Values() const { return values; }
	const std::vector<CStripe>& Stripes() const { return stripes; }
	const float* Profile(int stripe) const { return &values[static_cast<std::size_t>(stripes[stripe].FirstValue)]; }

private:
	bool built = false;
	double angle = 0;
	std::vector<float> values;
	std::vector<CStripe> stripes;
	int length = 0;
	int width = 0;
	double offset = 0;
	int shifts[StripeHeight] = {};
	std::vector<int> runCounters;
	std::vector<ZObj::uint16> graySums;

	void buildBitonal(const IImage* image);
	void buildGray(const IImage* image);
};

} // namespace Image
