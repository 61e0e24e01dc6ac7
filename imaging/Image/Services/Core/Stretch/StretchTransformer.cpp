#include "StretchTransformer.h"

#include <Image/Libraries/ImageIO/ImageIOMessages.h>
#include <Image/Services/Core/Converters/CoordinatesConverters.h>
#include <Image/ImageInfoEditor.h>
#include <Image/Services/Core/src/ImageInfoImpl.h>
#include <Image/Services/Transforms/src/TransformTools.h>

#include <ZObj/Archive.h>

#include <algorithm>
#include <cmath>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

const int ImageSizeLimit = 32512;
// Bitonal target pixels are black from this share of black under the filter.
const float BlackCoverage = 127.0f / 255.0f;
const double SinglePrecisionEpsilon = 1.1920929e-7;

int roundAway(double value)
{
	return static_cast<int>(value > 0 ? value + 0.5 : value - 0.5);
}

void checkSize(int width, int height, const char* file, int line)
{
	if (width < 1 || height < 1) {
		ZObj::GenerateInternalError(0, L"empty stretch size", L"", file, line, 0);
	}
	CheckImageSizeLimit(width <= ImageSizeLimit && height <= ImageSizeLimit);
}

// The size and resolutions of the result.
CSize resultSize(const IImageInfo* info, const IStretchParams& params, int& xResolution, int& yResolution)
{
	if (params.HasSize()) {
		CSize size;
		params.GetSize(size, xResolution, yResolution);
		return size;
	}
	const double scale = params.GetScale();
	if (!(scale > 0)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"scale not above 0", 0);
	}
	const int rx = info->GetHorizontalResolution();
	const int ry = info->GetVerticalResolution();
	xResolution = rx != 0 ? std::max(1, roundAway(rx * scale)) : 0;
	yResolution = ry != 0 ? std::max(1, roundAway(ry * scale)) : 0;
	return CSize(std::max(1, roundAway(info->GetWidth() * scale)), std::max(1, roundAway(info->GetHeight() * scale)));
}

// The source's sizes and the target's, checked.
class CStretchBase : public CStripFetcherBase {
protected:
	CStretchBase(const IImage* image, const IImageInfo* targetInfo)
		: CStripFetcherBase(image, __FILE__, __LINE__), targetWidth(targetInfo->GetWidth()),
		  targetHeight(targetInfo->GetHeight())
	{
		checkSize(width, height, __FILE__, __LINE__);
		checkSize(targetWidth, targetHeight, __FILE__, __LINE__);
		info = const_cast<IImageInfo*>(targetInfo);
	}
	int targetWidth;
	int targetHeight;
};

// Interpolating stretch of gray and colour images: rows weighted into a float accumulator, then columns.
template <class TFetcher, class TReader, class TWriter, class TPixel>
class CStretchImpl : public TFetcher, public CStretchBase {
public:
	CStretchImpl(const IImage* image, const IImageInfo* targetInfo) : CStretchBase(image, targetInfo)
	{
		BuildStretchWeights(width, targetWidth, columns);
		BuildStretchWeights(height, targetHeight, rows);
		linesPerStrip = LinesPerStrip(static_cast<ZObj::int64>(sizeof(TPixel)) * targetWidth);
	}
	void Fetch(int y, TWriter* writer) override
	{
		const int channels = static_cast<int>(sizeof(TPixel));
		int first = 0;
		int last = 0;
		stripOf(y, targetHeight, first, last, __FILE__, __LINE__);
		CPtr<TReader> reader = source->template GetImageReader<TReader>();
		std::vector<float> accumulator(static_cast<std::size_t>(width) * channels);
		std::vector<const unsigned char*> held(static_cast<std::size_t>(height), nullptr);
		int heldFirst = 0;
		int heldLast = -1;
		for (int t = first; t < last; t++) {
			const CStretchWeightEntry& row = rows[t];
			for (int j = heldFirst; j <= heldLast && j < row.First; j++) {
				reader->ReleaseLine(j);
				held[j] = nullptr;
			}
			for (int j = std::max(row.First, heldLast + 1); j <= row.Last; j++) {
				held[j] = reinterpret_cast<const unsigned char*>(reader->GetLine(j));
			}
			heldFirst = row.First;
			heldLast = std::max(heldLast, row.Last);
			std::fill(accumulator.begin(), accumulator.end(), 0.0f);
			for (int j = row.First; j <= row.Last; j++) {
				const float weight = row.Weights[j - row.First];
				const unsigned char* in = held[j];
				for (std::size_t k = 0; k < accumulator.size(); k++) {
					accumulator[k] += weight * in[k];
				}
			}
			unsigned char* out = reinterpret_cast<unsigned char*>(writer->GetLine(t));
			for (int x = 0; x < targetWidth; x++) {
				const CStretchWeightEntry& column = columns[x];
				for (int c = 0; c < channels; c++) {
					float value = 0.5f;
					for (int k = 0; k <= column.Last - column.First; k++) {
						value +=
							column.Weights[k] * accumulator[static_cast<std::size_t>(column.First + k) * channels + c];
					}
					out[x * channels + c] = static_cast<unsigned char>(value);
				}
			}
			writer->ReleaseLine(t);
		}
		for (int j = heldFirst; j <= heldLast; j++) {
			if (held[j] != nullptr) {
				reader->ReleaseLine(j);
			}
		}
	}

private:
	std::vector<CStretchWeightEntry> columns;
	std::vector<CStretchWeightEntry> rows;
};

template <class TFetcher, class TReader, class TWriter, class TPixel>
class CStretchByNeighbourImpl : public TFetcher, public CStretchBase {
public:
	CStretchByNeighbourImpl(const IImage* image, const IImageInfo* targetInfo) : CStretchBase(image, targetInfo)
	{
		BuildStretchIndexMap(width, targetWidth, columns);
		BuildStretchIndexMap(height, targetHeight, rows);
		linesPerStrip = LinesPerStrip(static_cast<ZObj::int64>(sizeof(TPixel)) * targetWidth);
	}
	void Fetch(int y, TWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, targetHeight, first, last, __FILE__, __LINE__);
		CPtr<TReader> reader = source->template GetImageReader<TReader>();
		int heldRow = -1;
		const TPixel* in = nullptr;
		for (int t = first; t < last; t++) {
			if (rows[t] != heldRow) {
				if (heldRow >= 0) {
					reader->ReleaseLine(heldRow);
				}
				heldRow = rows[t];
				in = reader->GetLine(heldRow);
			}
			TPixel* out = writer->GetLine(t);
			for (int x = 0; x < targetWidth; x++) {
				out[x] = in[columns[x]];
			}
			writer->ReleaseLine(t);
		}
		if (heldRow >= 0) {
			reader->ReleaseLine(heldRow);
		}
	}

private:
	std::vector<int> columns;
	std::vector<int> rows;
};

// Interpolating stretch of run-length images: the black share of every target pixel under the same
// filter, black from 127/255 on.
class CStretchRleImpl : public IRLEImageFetcher, public CStretchBase {
public:
	CStretchRleImpl(const IImage* image, const IImageInfo* targetInfo) : CStretchBase(image, targetInfo)
	{
		BuildStretchWeights(width, targetWidth, columns);
		BuildStretchWeights(height, targetHeight, rows);
		linesPerStrip = LinesPerStrip(LineBytes(CT_BW, targetWidth));
	}
	void Fetch(int y, IRLEImageWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, targetHeight, first, last, __FILE__, __LINE__);
		CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
		std::vector<float> accumulator(static_cast<std::size_t>(width));
		for (int t = first; t < last; t++) {
			const CStretchWeightEntry& row = rows[t];
			std::fill(accumulator.begin(), accumulator.end(), 0.0f);
			for (int j = row.First; j <= row.Last; j++) {
				const float weight = row.Weights[j - row.First];
				for (const CRleStroke* run = reader->GetLine(j); !IsRleTerminator(*run); run++) {
					for (int x = run->Start; x < run->End; x++) {
						accumulator[x] += weight;
					}
				}
				reader->ReleaseLine(j);
			}
			CRleStroke* out = writer->GetLineBuffer(t);
			CRleStroke* position = out;
			int start = -1;
			for (int x = 0; x <= targetWidth; x++) {
				bool black = false;
				if (x < targetWidth) {
					const CStretchWeightEntry& column = columns[x];
					float coverage = 0;
					for (int k = 0; k <= column.Last - column.First; k++) {
						coverage += column.Weights[k] * accumulator[column.First + k];
					}
					black = coverage >= BlackCoverage;
				}
				if (black && start < 0) {
					start = x;
				} else if (!black && start >= 0) {
					*position++ = MakeRleStroke(start, x);
					start = -1;
				}
			}
			*position++ = RleTerminator();
			writer->CommitLine(t, position);
			writer->ReleaseLine(t);
		}
	}

private:
	std::vector<CStretchWeightEntry> columns;
	std::vector<CStretchWeightEntry> rows;
};

// Neighbour stretch of run-length images: run boundaries moved to the nearest target boundary, rows taken
// at the floor of their proportional position.
class CRleByNeighbourStretcher : public IRLEImageFetcher, public CStretchBase {
public:
	CRleByNeighbourStretcher(const IImage* image, const IImageInfo* targetInfo) : CStretchBase(image, targetInfo)
	{
		linesPerStrip = LinesPerStrip(LineBytes(CT_BW, targetWidth));
		columnBoundaries.resize(static_cast<std::size_t>(width) + 1);
		for (int x = 0; x <= width; x++) {
			columnBoundaries[x] = static_cast<int>((static_cast<ZObj::int64>(x) * targetWidth + width / 2) / width);
		}
		rows.resize(static_cast<std::size_t>(targetHeight) + 1);
		for (int j = 0; j <= targetHeight; j++) {
			rows[j] = static_cast<int>(static_cast<ZObj::int64>(j) * height / targetHeight);
		}
	}
	void Fetch(int y, IRLEImageWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, targetHeight, first, last, __FILE__, __LINE__);
		CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
		for (int t = first; t < last; t++) {
			CRleStroke* out = writer->GetLineBuffer(t);
			CRleStroke* position = out;
			for (const CRleStroke* run = reader->GetLine(rows[t]); !IsRleTerminator(*run); run++) {
				const int d = columnBoundaries[run->Start];
				const int e = columnBoundaries[run->End];
				if (d == e) {
					continue;
				}
				if (position != out && position[-1].End == d) {
					position[-1].End = static_cast<ZObj::int16>(e);
				} else {
					*position++ = MakeRleStroke(d, e);
				}
			}
			*position++ = RleTerminator();
			reader->ReleaseLine(rows[t]);
			writer->CommitLine(t, position);
			writer->ReleaseLine(t);
		}
	}

private:
	std::vector<int> columnBoundaries;
	std::vector<int> rows;
};

template <class TFetcher> CPtr<IImage> over(TFetcher* fetcher, CPtr<IImage> (*make)(const IImageInfo*, TFetcher*))
{
	CPtr<TFetcher> hold(fetcher);
	return make(dynamic_cast<CStripFetcherBase*>(fetcher)->GetTargetImageInfo(), fetcher);
}

} // namespace

void BuildStretchWeights(int s, int t, std::vector<CStretchWeightEntry>& table)
{
	if (s < 1 || t < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"empty stretch length", 0);
	}
	table.assign(static_cast<std::size_t>(t), CStretchWeightEntry());
	const double r = static_cast<double>(s) / t;
	for (int i = 0; i < t; i++) {
		CStretchWeightEntry& entry = table[i];
		if (s == 1) {
			entry = CStretchWeightEntry{0, 0, {1.0f}};
		} else if (t == 1) {
			entry = CStretchWeightEntry{0, s - 1, std::vector<float>(static_cast<std::size_t>(s), 1.0f / s)};
		} else if (t < s) {
			const double d = i * r;
			const int first = static_cast<int>(std::floor(d));
			const int e = std::min(s, static_cast<int>(std::ceil(d + r)));
			entry.First = first;
			entry.Last = e - 1;
			if (!(r > 1) || first < 0 || first >= entry.Last) {
				ZOBJ_INTERNAL_ERROR_TEXT(L"inconsistent shrinking weights", 0);
			}
			entry.Weights.assign(static_cast<std::size_t>(entry.Last - first + 1), 1.0f);
			entry.Weights.front() = static_cast<float>(1 - (d - first));
			entry.Weights.back() = static_cast<float>(1 - (e - (d + r)));
			double sum = std::max(0, static_cast<int>(entry.Weights.size()) - 2);
			if (entry.Weights.front() < SinglePrecisionEpsilon) {
				entry.Weights.erase(entry.Weights.begin());
				entry.First++;
			} else {
				sum += entry.Weights.front();
			}
			if (entry.Weights.back() < SinglePrecisionEpsilon) {
				entry.Weights.pop_back();
				entry.Last--;
			} else if (entry.Weights.size() >= 2) {
				sum += entry.Weights.back();
			}
			if (entry.Last < entry.First || !(sum >= SinglePrecisionEpsilon)) {
				ZOBJ_INTERNAL_ERROR_TEXT(L"inconsistent shrinking weights", 0);
			}
			for (float& weight : entry.Weights) {
				weight = static_cast<float>(weight / sum);
			}
		} else {
			const double p = (i + 0.5) * r - 0.5;
			if (p <= 0) {
				entry = CStretchWeightEntry{0, 0, {1.0f}};
			} else if (p >= s - 1) {
				entry = CStretchWeightEntry{s - 1, s - 1, {1.0f}};
			} else {
				const int first = static_cast<int>(std::floor(p));
				const float f = static_cast<float>(p) - static_cast<float>(first);
				entry = CStretchWeightEntry{first, first + 1, {1 - f, f}};
			}
		}
	}
}

void BuildStretchIndexMap(int s, int t, std::vector<int>& map)
{
	if (s < 1 || t < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"empty stretch length", 0);
	}
	map.assign(static_cast<std::size_t>(t), 0);
	if (t == 1) {
		map[0] = (s - 1) / 2;
		return;
	}
	const ZObj::int64 step = (static_cast<ZObj::int64>(s - 1) * 32768) / (t - 1);
	for (int i = 1; i < t; i++) {
		map[i] = static_cast<int>((i * step + 16384) >> 15);
		if (map[i] < 0 || map[i] >= s) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"index outside the source", 0);
		}
	}
}

void CStretchParams::GetSize(CSize& outSize, int& outX, int& outY) const
{
	outSize = size;
	outX = xResolution;
	outY = yResolution;
}

void CStretchParams::SetSize(const CSize& value, int x, int y)
{
	size = value;
	xResolution = x;
	yResolution = y;
}

bool CStretchParams::HasSize() const
{
	return size != CSize(-1, -1) && xResolution != -1 && yResolution != -1;
}

void CStretchParams::Serialize(ZObj::CArchive& archive)
{
	const int version = archive.SerializeVersion(1);
	archive.Serialize(size);
	archive.Serialize(xResolution);
	archive.Serialize(yResolution);
	if (archive.IsStoring()) {
		archive.WriteSmallValue(method);
		archive.WriteBool(flag);
	} else {
		method = archive.ReadSmallValue();
		if (version >= 1) {
			flag = archive.ReadBool();
		}
	}
	if (method != 0 && method != 1) {
		if (archive.IsLoading()) {
			archive.ThrowBadArchive();
		}
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid stretch method", 0);
	}
}

CPtr<IImage> CStretchTransformer::Transform(const IImage* image, const ZObj::IObject* params,
											ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	const IStretchParams* stretch = CastParams<IStretchParams>(params, __FILE__, __LINE__);
	const CPtr<IImageInfo> sourceInfo = image->GetImageInfo();
	int xResolution = 0;
	int yResolution = 0;
	const CSize size = resultSize(sourceInfo, *stretch, xResolution, yResolution);
	checkSize(size.cx, size.cy, __FILE__, __LINE__);
	CPtr<CImageInfo> info(new CImageInfo(sourceInfo, true));
	info->SetWidth(size.cx);
	info->SetHeight(size.cy);
	if (xResolution < 0 || yResolution < 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"negative resolution", 0);
	}
	info->SetHorizontalResolution(xResolution);
	info->SetVerticalResolution(yResolution);
	const int method = stretch->GetStretchMethod();
	CPtr<IImage> result;
	if (size == CSize(sourceInfo->GetWidth(), sourceInfo->GetHeight())) {
		// Nothing to resample: the source's pixels under the new information.
		CPtr<IImageInfoEditor> editor = ZObj::CreateObject<IImageInfoEditor>("Image.ImageInfoEditor");
		result = editor->ReplaceImageInfo(const_cast<IImage*>(image), info, false);
	} else {
		if (method != 0 && method != 1) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"invalid stretch method", 0);
		}
		switch (image->GetColorType()) {
		case CT_BW:
			result = method == 0 ? over<IRLEImageFetcher>(new CStretchRleImpl(image, info), CachedRLEImage)
								 : over<IRLEImageFetcher>(new CRleByNeighbourStretcher(image, info), CachedRLEImage);
			break;
		case CT_Gray:
			result =
				method == 0
					? over<IGrayImageFetcher>(
						  new CStretchImpl<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>(image,
																											  info),
						  CachedGrayImage)
					: over<IGrayImageFetcher>(new CStretchByNeighbourImpl<IGrayImageFetcher, IGrayImageReader,
																		  IGrayImageWriter, CGrayColor>(image, info),
											  CachedGrayImage);
			break;
		case CT_RGB:
			result =
				method == 0
					? over<IRGBImageFetcher>(
						  new CStretchImpl<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>(image, info),
						  CachedRGBImage)
					: over<IRGBImageFetcher>(
						  new CStretchByNeighbourImpl<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>(
							  image, info),
						  CachedRGBImage);
			break;
		default:
			ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
		}
	}
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<ICoordinatesConverter> CStretchTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																			const ZObj::IObject* params) const
{
	CSize target;
	GetResultSize(sourceSize, params, target);
	return CPtr<ICoordinatesConverter>(new CStretchCoordinatesConverter(sourceSize, target));
}

bool CStretchTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject* params, CSize& size) const
{
	const IStretchParams* stretch = CastParams<IStretchParams>(params, __FILE__, __LINE__);
	if (stretch->HasSize()) {
		int x = 0;
		int y = 0;
		stretch->GetSize(size, x, y);
		return true;
	}
	const double scale = stretch->GetScale();
	if (!(scale > 0)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"scale not above 0", 0);
	}
	size = CSize(std::max(1, roundAway(sourceSize.cx * scale)), std::max(1, roundAway(sourceSize.cy * scale)));
	return true;
}

namespace {

const ZObj::CSerializableClassRegistration<CStretchParams> paramsRegistration("Image.StretchParams");
const ZObj::CClassRegistration<CStretchTransformer> transformerRegistration("Image.StretchTransformer");

} // namespace

} // namespace Image
