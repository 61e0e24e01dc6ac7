#include "HorzStripesProfiles.h"

#include <Image/Libraries/ImageStructs/RleLine.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>

namespace Image {

namespace {

const char* const Source = "Image/Services/Core/src/HorzStripesProfiles";
const int MiddleRow = 7;

void fail(const wchar_t* message, int line)
{
	ZObj::GenerateInternalError(0, message, L"", Source, line, 0);
}

int roundAway(double value)
{
	return static_cast<int>(value < 0 ? value - 0.5 : value + 0.5);
}

} // namespace

void CHorzStripesProfiles::Build(const IImage* image, double angleDegrees)
{
	if (built) {
		fail(L"stripe profiles built twice", __LINE__);
	}
	angle = angleDegrees;
	if (image == nullptr || (image->GetColorType() != CT_BW && image->GetColorType() != CT_Gray)) {
		fail(L"stripe profiles need a bitonal or gray image", __LINE__);
	}
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	const int height = info->GetHeight();
	width = info->GetWidth();
	const double t = std::tan(angle * M_PI / 180);
	const int count = height / StripeHeight;
	const int top = (height % StripeHeight) / 2;
	for (int k = 0; k < StripeHeight; k++) {
		shifts[k] = roundAway((k - MiddleRow) * t);
	}
	const int lowest = std::min(shifts[0], shifts[StripeHeight - 1]);
	offset = -lowest;
	for (int& shift : shifts) {
		shift -= lowest;
	}
	length = width + std::max(shifts[0], shifts[StripeHeight - 1]);
	values.assign(static_cast<std::size_t>(length) * count, 0.0f);
	stripes.resize(static_cast<std::size_t>(count));
	for (int i = 0; i < count; i++) {
		stripes[static_cast<std::size_t>(i)] = CStripe{length * i, top + StripeHeight * i};
	}
	if (image->GetColorType() == CT_BW) {
		buildBitonal(image);
	} else {
		buildGray(image);
	}
	built = true;
}

void CHorzStripesProfiles::buildBitonal(const IImage* image)
{
	const ZObj::CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	runCounters.resize(static_cast<std::size_t>(length) + 1);
	for (const CStripe& stripe : stripes) {
		std::fill(runCounters.begin(), runCounters.end(), 0);
		for (int k = 0; k < StripeHeight; k++) {
			const int y = stripe.Top + k;
			for (const CRleStroke* run = reader->GetLine(y); !IsRleTerminator(*run); run++) {
				runCounters[static_cast<std::size_t>(run->Start + shifts[k])]++;
				runCounters[static_cast<std::size_t>(run->End + shifts[k])]--;
			}
			reader->ReleaseLine(y);
		}
		float* out = &values[static_cast<std::size_t>(stripe.FirstValue)];
		int sum = 0;
		for (int x = 0; x < length; x++) {
			sum += runCounters[static_cast<std::size_t>(x)];
			out[x] = static_cast<float>(sum * 255);
		}
		if (sum + runCounters[static_cast<std::size_t>(length)] != 0) {
			fail(L"unbalanced run counters", __LINE__);
		}
	}
}

void CHorzStripesProfiles::buildGray(const IImage* image)
{
	const ZObj::CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	graySums.resize(static_cast<std::size_t>(length));
	for (const CStripe& stripe : stripes) {
		std::fill(graySums.begin(), graySums.end(), 0);
		for (int k = 0; k < StripeHeight; k++) {
			const int y = stripe.Top + k;
			const CGrayColor* row = reader->GetLine(y);
			// Fixed stride, no branch: the compiler vectorises the row addition.
			ZObj::uint16* sums = graySums.data() + shifts[k];
			for (int x = 0; x < width; x++) {
				sums[x] = static_cast<ZObj::uint16>(sums[x] + row[x]);
			}
			reader->ReleaseLine(y);
		}
		float* out = &values[static_cast<std::size_t>(stripe.FirstValue)];
		for (int x = 0; x < length; x++) {
			out[x] = graySums[static_cast<std::size_t>(x)];
		}
	}
}

} // namespace Image
