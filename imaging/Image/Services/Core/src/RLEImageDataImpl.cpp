#include <Image/RLEImageDataBlock.h>

#include <ZObj/Array.h>
#include <ZObj/FastArray.h>

#include <climits>
#include <cstring>

namespace Image {

namespace {

// The data starts with room for one byte inside the object.
const int InlineBytes = 1;

} // namespace

class CRLEImageData : public IRLEImageData {
public:
	const ZObj::uint8* GetLine(int index) const override { return start() + offsets[index]; }
	ZObj::uint8* GetLine(int index) override { return start() + offsets[index]; }

	void Reserve(int lines, int bytesPerLine) override
	{
		ZOBJ_ASSERT(lines >= 1 && bytesPerLine >= 1);
		const ZObj::int64 needed = static_cast<ZObj::int64>(lines) * bytesPerLine;
		if (needed > INT_MAX) {
			ZObj::ThrowMemoryException();
		}
		data.SetBufferSize(static_cast<int>(needed));
	}

	ZObj::uint8* AddLine(int count, int size) override
	{
		ZOBJ_ASSERT(count >= 0 && size >= 0);
		const ZObj::int64 grown = static_cast<ZObj::int64>(data.Size()) + static_cast<ZObj::int64>(count) * size;
		if (grown > INT_MAX) {
			ZObj::ThrowMemoryException();
		}
		const int offset = data.Size();
		offsets.SetBufferSize(offsets.Size() + 1);
		data.SetSize(static_cast<int>(grown));
		offsets.Add(offset);
		return data.GetPtr() + offset;
	}

	void SetEnd(const ZObj::uint8* end) override
	{
		const std::ptrdiff_t length = end - start();
		ZOBJ_ASSERT(length >= 0 && length <= INT_MAX);
		data.SetSize(static_cast<int>(length));
	}

	int GetLineCount() const { return offsets.Size(); }

private:
	ZObj::CFastArray<ZObj::uint8, InlineBytes> data;
	ZObj::CArray<ZObj::int32> offsets;

	// Null while the data is empty, so that addresses computed before the first line compare as offsets.
	ZObj::uint8* start() { return data.Size() == 0 ? nullptr : data.GetPtr(); }
	const ZObj::uint8* start() const { return data.Size() == 0 ? nullptr : data.GetPtr(); }
};

namespace {
ZObj::CClassRegistration<CRLEImageData> registration("Image.RLEImageData");
}

} // namespace Image
