#pragma once
// What every converter does the same way: clip points, rectangles and regions to an image of a given size,
// serialise sizes and flags, refuse stored data and round half away from zero.

#include <Image/CoordinatesConverter.h>
#include <Image/Libraries/ImageIO/ClampToImage.h>

#include <ZObj/Archive.h>
#include <ZObj/Message.h>

namespace Image {

inline ZObj::CRect ImageRect(const ZObj::CSize& size)
{
	return ZObj::CRect(0, 0, size.cx, size.cy);
}

inline void ClipPoint(ZObj::CPoint& point, const ZObj::CSize& size, bool clip)
{
	if (clip) {
		ClampToImage(point, size.cx, size.cy);
	}
}

inline void ClipPoint(CFPoint& point, const ZObj::CSize& size, bool clip)
{
	if (clip) {
		ClampToImage(point, size.cx, size.cy);
	}
}

inline void ClipRect(ZObj::CRect& rect, const ZObj::CSize& size, bool clip)
{
	if (clip) {
		rect.IntersectRect(ZObj::CRect(rect), ImageRect(size));
	}
}

inline void ClipRegion(ZObj::CPtr<IRegion>& region, const ZObj::CSize& size, bool clip)
{
	if (clip) {
		region->IntersectRect(ImageRect(size));
	}
}

// Raises the internal error for a null region pointer before anything else happens.
inline void CheckRegion(const ZObj::CPtr<IRegion>& region)
{
	if (region.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"null region", 0);
	}
}

inline void SerializeFlag(ZObj::CArchive& archive, bool& flag)
{
	if (archive.IsLoading()) {
		flag = archive.ReadBool();
	} else {
		archive.WriteBool(flag);
	}
}

// Stored fields that contradict each other: reported as a version the reader does not know.
[[noreturn]] inline void RejectStoredConverter(const ZObj::CArchive& archive)
{
	ZObj::GenerateCheck(ZObj::MsgBadArchiveVersion(), L"The archive %1 holds an inconsistent converter.",
						archive.GetName().Ptr());
}

// A double limited to the 32-bit range (a NaN to the top) and rounded half away from zero.
inline ZObj::int32 RoundToInt32(double value)
{
	if (!(value <= 2147483647.0)) {
		value = 2147483647.0;
	}
	if (value < -2147483648.0) {
		value = -2147483648.0;
	}
	const double rounded = value > 0 ? value + 0.5 : value - 0.5;
	if (rounded >= 2147483647.0) {
		return 2147483647;
	}
	if (rounded <= -2147483648.0) {
		return -2147483647 - 1;
	}
	return static_cast<ZObj::int32>(rounded);
}

// Integer division rounded to the nearest, halves away from zero; formed in 64 bits so that points far
// outside the image cannot overflow, the result limited to 32 bits.
inline int RoundDiv(ZObj::int64 value, ZObj::int64 divisor)
{
	const ZObj::int64 half = divisor / 2;
	const ZObj::int64 result = value > 0 ? (value + half) / divisor : (value - half) / divisor;
	return result > 2147483647 ? 2147483647 : (result < -2147483647 - 1 ? -2147483647 - 1 : static_cast<int>(result));
}

} // namespace Image
