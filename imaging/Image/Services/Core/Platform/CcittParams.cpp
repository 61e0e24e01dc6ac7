#include "CcittParams.h"

namespace Image {

void CCcittParams::SetColors(int black, int white)
{
	ZOBJ_ASSERT((black == 1 && white == 0) || (black == 0 && white == 1));
	SetBlackOne(black == 1);
}

void CCcittParams::SetScheme(int scheme)
{
	ZOBJ_ASSERT(scheme == CcittGroup4Scheme);
}

namespace {

const ZObj::CClassRegistration<CCcittParams> ccittParamsRegistration("Image.CcittParams");

} // namespace

} // namespace Image
