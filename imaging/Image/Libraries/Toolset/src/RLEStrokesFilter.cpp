// Long-stroke filter of bitonal images and its parameters.

#include "../RLEStrokesFilter.h"

#include "../BWImageHelper.h"

#include <Image/Services/Core/src/MemoryRLEImage.h>
#include <Image/Services/Transforms/src/TransformTools.h>

#include <ZObj/Archive.h>
#include <ZObj/Exceptions.h>

#include <vector>

namespace Image {

namespace {

const char* const FilterSource = "Image/Libraries/Toolset/src/RLEStrokesFilter";

void require(bool condition, const wchar_t* text, int line)
{
	if (!condition) {
		ZObj::GenerateInternalError(0, text, L"", FilterSource, line, 0);
	}
}

class CRLEStrokesFiltrationParams : public IRLEStrokesFiltrationParams {
public:
	void SetMode(int value) override
	{
		require(value == 0 || value == 1, L"stroke filter mode", __LINE__);
		mode = value;
	}
	void SetMaximumThickness(int rows) override
	{
		require(rows >= 0, L"negative stroke thickness", __LINE__);
		thickness = rows;
	}
	void SetLength(int value) override
	{
		require(value >= 1, L"stroke filter length below 1", __LINE__);
		length = value;
	}
	int GetMode() const override { return mode; }
	int GetMaximumThickness() const override { return thickness; }
	int GetLength() const override { return length; }
	void Serialize(ZObj::CArchive& archive) override
	{
		archive.SerializeVersion(0);
		archive.Serialize(mode);
		archive.Serialize(thickness);
		archive.Serialize(length);
	}

private:
	int mode = 0;
	int thickness = 0;
	int length = 1;
};

bool isLong(const CRleStroke& run, int length)
{
	return run.End - run.Start >= length;
}

// True when a long run of the neighbouring row touches the run (8-connected).
bool touchedByLong(const CRleStroke* row, const CRleStroke& run, int length)
{
	if (row == nullptr) {
		return false;
	}
	for (; !IsRleTerminator(*row) && row->Start <= run.End; row++) {
		if (row->End >= run.Start && isLong(*row, length)) {
			return true;
		}
	}
	return false;
}

class CRLEStrokesFilter : public IImageTransformer {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override
	{
		CheckImageArgument(image, FilterSource, __LINE__);
		require(image->GetColorType() == CT_BW, L"bitonal image expected", __LINE__);
		const IRLEStrokesFiltrationParams* settings =
			CastParams<IRLEStrokesFiltrationParams>(params, FilterSource, __LINE__);
		const int length = settings->GetLength();
		const bool needsNeighbour = settings->GetMode() == 1;
		const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
		const int height = info->GetHeight();
		ZObj::CPtr<IImage> result(new CMemoryRLEImage(info));
		ZObj::CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
		ZObj::CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
		for (int y = 0; y < height; y++) {
			const CRleStroke* above = y > 0 ? reader->GetLine(y - 1) : nullptr;
			const CRleStroke* row = reader->GetLine(y);
			const CRleStroke* below = y + 1 < height ? reader->GetLine(y + 1) : nullptr;
			CRleStroke* out = writer->GetLineBuffer(y);
			CRleStroke* end = out;
			for (const CRleStroke* run = row; !IsRleTerminator(*run); run++) {
				if (!isLong(*run, length)) {
					continue;
				}
				if (needsNeighbour && !touchedByLong(above, *run, length) && !touchedByLong(below, *run, length)) {
					continue;
				}
				*end++ = *run;
			}
			*end++ = RleTerminator();
			writer->CommitLine(y, end);
			writer->ReleaseLine(y);
			for (int k = y - 1; k <= y + 1; k++) {
				if (k >= 0 && k < height) {
					reader->ReleaseLine(k);
				}
			}
		}
		AppendOwnConverter(*this, image, params, converters);
		return result;
	}
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject*) const override
	{
		return CreateConvertersCreator()->CreateIdenticalConverter(sourceSize);
	}
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject*, ZObj::CSize& resultSize) const override
	{
		resultSize = sourceSize;
		return true;
	}
};

const ZObj::CSerializableClassRegistration<CRLEStrokesFiltrationParams>
	paramsRegistration("Image.RLEStrokesFiltrationParams");
const ZObj::CClassRegistration<CRLEStrokesFilter> filterRegistration("Image.RLEStrokesFilter");

} // namespace

ZObj::CPtr<IImage> FilterRleStrokes(IImage* image, int mode, int length, ICompoundCoordinatesConverter* converters)
{
	ZObj::CPtr<IRLEStrokesFiltrationParams> params =
		ZObj::CreateObject<IRLEStrokesFiltrationParams>("Image.RLEStrokesFiltrationParams");
	params->SetMode(mode);
	params->SetLength(length);
	return TransformImageByName("Image.RLEStrokesFilter", image, params, converters);
}

ZObj::CPtr<IImage> FilterStrokesInBothDirections(IImage* image, int length)
{
	require(image != nullptr && image->GetColorType() == CT_BW, L"bitonal image expected", __LINE__);
	require(length >= 1, L"stroke length below 1", __LINE__);
	const ZObj::CPtr<IImage> rows = FilterRleStrokes(image, 0, length, nullptr);
	const ZObj::CPtr<IImage> columns = FilterRleStrokes(TransposeBitonalImage(rows), 0, length, nullptr);
	return TransposeBitonalImage(columns);
}

ZObj::CPtr<IImage> ExpandStrokesInBothDirections(IImage* image, int amount)
{
	require(image != nullptr && image->GetColorType() == CT_BW, L"bitonal image expected", __LINE__);
	require(amount >= 1, L"expansion below 1", __LINE__);
	const ZObj::CPtr<IImage> rows = ExpandRleStrokes(image, amount, false);
	return TransposeBitonalImage(ExpandRleStrokes(TransposeBitonalImage(rows), amount, false));
}

} // namespace Image
