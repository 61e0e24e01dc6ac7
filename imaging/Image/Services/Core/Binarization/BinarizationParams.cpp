// Binarization parameters and their archive form.

#include "BinarizationParams.h"

namespace Image {

void CBinarizationParams::GetRects(ZObj::CArray<ZObj::CRect>& target) const
{
	if (&target == &rects) {
		return;
	}
	target.DeleteAll();
	target.AddArray(rects);
}

void CBinarizationParams::SetRects(const ZObj::CArray<ZObj::CRect>& source)
{
	if (&source == &rects) {
		return;
	}
	rects.DeleteAll();
	rects.AddArray(source);
}

void CBinarizationParams::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	if (archive.IsStoring()) {
		archive << static_cast<ZObj::int32>(resolution);
		archive.WriteBool(textureSmoothingAllowed);
		archive.WriteBool(brightnessAdjustmentMode);
		archive << rect.left << rect.top << rect.right << rect.bottom;
		archive.WriteBool(auxFlag1);
		archive.WriteBool(edgeClassifierFlag);
		archive.WriteBool(auxFlag2);
		archive << static_cast<ZObj::int32>(rects.Size());
		for (const ZObj::CRect& r : rects) {
			archive << r.left << r.top << r.right << r.bottom;
		}
		return;
	}
	ZObj::int32 value = 0;
	archive >> value;
	resolution = value;
	textureSmoothingAllowed = archive.ReadBool();
	brightnessAdjustmentMode = archive.ReadBool();
	archive >> rect.left >> rect.top >> rect.right >> rect.bottom;
	auxFlag1 = archive.ReadBool();
	edgeClassifierFlag = archive.ReadBool();
	auxFlag2 = archive.ReadBool();
	ZObj::int32 count = 0;
	archive >> count;
	// Negative or larger than the bytes left: the archive's bad-archive error.
	archive.CheckCount(count, 16);
	rects.DeleteAll();
	rects.Add(ZObj::CRect(), count);
	for (ZObj::CRect& r : rects) {
		archive >> r.left >> r.top >> r.right >> r.bottom;
	}
}

namespace {

const ZObj::CSerializableClassRegistration<CBinarizationParams> paramsRegistration("Image.BinarizationParams");

} // namespace

} // namespace Image
