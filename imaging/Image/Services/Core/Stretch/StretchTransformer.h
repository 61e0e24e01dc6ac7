#pragma once
// Resizing images of every colour type: interpolation (an area filter when shrinking, bilinear when
// enlarging) or nearest-neighbour replication, strip by strip under cached images; bitonal images stay in
// runs.

#include <Image/TransformParams.h>

#include <vector>

namespace Image {

class CStretchParams : public IStretchParams {
public:
	CStretchParams() : scale(1.0), size(-1, -1), xResolution(-1), yResolution(-1), method(0), flag(true) {}
	double GetScale() const override { return scale; }
	void SetScale(double value) override { scale = value; }
	void GetSize(ZObj::CSize& outSize, int& outX, int& outY) const override;
	void SetSize(const ZObj::CSize& value, int x, int y) override;
	bool HasSize() const override;
	int GetStretchMethod() const override { return method; }
	void SetStretchMethod(int value) override { method = value; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	double scale;
	ZObj::CSize size;
	int xResolution;
	int yResolution;
	int method;
	// Stored from version 1 on; nothing reads it.
	bool flag;
};

class CStretchTransformer : public IImageTransformer {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

// The source indices and normalised weights of one target index.
struct CStretchWeightEntry {
	int First;
	int Last;
	std::vector<float> Weights;
};

// Interpolation weights of every target index: an area filter when shrinking, bilinear between pixel
// centres when enlarging.
void BuildStretchWeights(int sourceLength, int targetLength, std::vector<CStretchWeightEntry>& table);
// Nearest source index of every target index, first and last pixels onto first and last.
void BuildStretchIndexMap(int sourceLength, int targetLength, std::vector<int>& map);

} // namespace Image
