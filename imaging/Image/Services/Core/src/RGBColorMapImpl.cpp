#include <Image/ColorMap.h>

#include <ZObj/Archive.h>

namespace Image {

namespace {

const int ColorMapVersion = 1;
const CRGBColor WhiteEntry = {255, 255, 255};

} // namespace

class CRGBColorMap : public IRGBColorMap {
public:
	CRGBColorMap() : colorCount(0) {}

	int GetColorCount() const override
	{
		ZOBJ_ASSERT(colorCount <= entries.Size());
		return colorCount;
	}
	void SetColorCount(int count) override
	{
		ZOBJ_ASSERT(count >= 0);
		if (count > entries.Size()) {
			entries.SetSize(count);
		}
		colorCount = count;
		whitenFromCount();
	}
	int GetSize() const override
	{
		ZOBJ_ASSERT(entries.Size() >= colorCount);
		return entries.Size();
	}
	void SetMaxIndex(int index) override
	{
		ZOBJ_ASSERT(index >= colorCount && index < INT32_MAX);
		entries.SetSize(index + 1);
		whitenFromCount();
	}
	const CRGBColor& GetColor(int index) const override
	{
		// Palette indexes come from image data: one beyond the table must not read outside it.
		ZOBJ_ASSERT(index >= 0 && index < entries.Size());
		return entries[index];
	}
	void SetColor(int index, const CRGBColor& color) override
	{
		ZOBJ_ASSERT(index >= 0 && index < colorCount && index < entries.Size());
		entries[index] = color;
	}
	bool IsGray() const override
	{
		for (int i = 0; i < usedCount(); i++) {
			const CRGBColor& color = entries[i];
			if (color.Blue != color.Green || color.Green != color.Red) {
				return false;
			}
		}
		return true;
	}
	bool IsBlackAndWhite() const override
	{
		const CRGBColor black = {0, 0, 0};
		for (int i = 0; i < usedCount(); i++) {
			if (entries[i] != black && entries[i] != WhiteEntry) {
				return false;
			}
		}
		return true;
	}

	void Serialize(ZObj::CArchive& archive) override
	{
		if (archive.IsStoring()) {
			archive.SerializeVersion(ColorMapVersion);
			archive << static_cast<ZObj::int32>(entries.Size());
			archive.Write(entries.GetPtr(), entries.Size() * static_cast<int>(sizeof(CRGBColor)));
			archive << static_cast<ZObj::int32>(colorCount);
			return;
		}
		const int version = archive.SerializeVersion(ColorMapVersion);
		const ZObj::int32 count = archive.readSimpleType<ZObj::int32>();
		archive.CheckCount(count, static_cast<ZObj::int64>(sizeof(CRGBColor)));
		ZObj::CArray<CRGBColor> loaded;
		loaded.SetSize(count);
		archive.Read(loaded.GetPtr(), count * static_cast<int>(sizeof(CRGBColor)));
		ZObj::int32 loadedCount = count;
		if (version >= 1) {
			loadedCount = archive.readSimpleType<ZObj::int32>();
			// A count the table cannot hold would make every reader of the map step outside it.
			if (loadedCount < 0 || loadedCount > count) {
				archive.ThrowBadArchive();
			}
		}
		loaded.MoveTo(entries);
		colorCount = loadedCount;
	}

private:
	ZObj::CArray<CRGBColor> entries;
	int colorCount;

	int usedCount() const { return colorCount < entries.Size() ? colorCount : entries.Size(); }
	void whitenFromCount()
	{
		for (int i = colorCount; i < entries.Size(); i++) {
			entries[i] = WhiteEntry;
		}
	}
};

namespace {
ZObj::CSerializableClassRegistration<CRGBColorMap> registration("Image.RgbColorMap");
}

} // namespace Image
