#pragma once
// The chain of converters and the converters creator. A chain holds its members by reference (a copied
// chain shares them); neighbouring members agree in size, which AppendConverter and PrependConverter
// check and loading trusts.

#include <Image/CoordinatesConverter.h>

#include <ZObj/Array.h>

namespace Image {

class CCompoundCoordinatesConverter : public ICompoundCoordinatesConverter {
public:
	CCompoundCoordinatesConverter() {}
	// One member: the identity of that size.
	explicit CCompoundCoordinatesConverter(const ZObj::CSize& size);
	// The same members, one more reference on each.
	CCompoundCoordinatesConverter(const CCompoundCoordinatesConverter& other);

	ZObj::CSize GetSourceSize() const override;
	ZObj::CSize GetTargetSize() const override;
	bool IsExact() const override;
	void MapPointForward(ZObj::CPoint& point, bool clip) const override;
	void MapPointBackward(ZObj::CPoint& point, bool clip) const override;
	void MapFPointForward(CFPoint& point, bool clip) const override;
	void MapFPointBackward(CFPoint& point, bool clip) const override;
	void MapRectForward(ZObj::CRect& rect, bool clip) const override;
	void MapRectBackward(ZObj::CRect& rect, bool clip) const override;
	void MapRegionForward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void MapRegionBackward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void AppendConverter(ICoordinatesConverter* converter) override;
	void PrependConverter(ICoordinatesConverter* converter) override;
	void Serialize(ZObj::CArchive& archive) override;

	int GetConverterCount() const { return converters.Size(); }
	ZObj::CPtr<ICoordinatesConverter> GetConverter(int index) const { return converters[index]; }

	// Drops identities and flattens nested chains in place; returns the one member left, or the chain.
	ZObj::CPtr<ICoordinatesConverter> Simplify();

private:
	ZObj::CArray<ZObj::CPtr<ICoordinatesConverter>> converters;

	void checkNotEmpty() const;
	void removeIdentities();
	void flattenNestedChains();
};

class CCoordinatesConvertersCreator : public ICoordinatesConvertersCreator {
public:
	ZObj::CPtr<ICoordinatesConverter> CreateIdenticalConverter(const ZObj::CSize& size) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateShiftConverter(const ZObj::CSize& sourceSize, const ZObj::CSize& targetSize,
														   const ZObj::CPoint& offset) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateRotateConverter(const ZObj::CSize& sourceSize,
															const ZObj::CSize& targetSize,
															const ZObj::rational& angle) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateStretchConverter(const ZObj::CSize& sourceSize,
															 const ZObj::CSize& targetSize) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateMirrorConverter(const ZObj::CSize& size, bool leftRight) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateTransposeConverter(const ZObj::CSize& sourceSize,
															   const ZObj::CSize& targetSize) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateInverseConverter(ICoordinatesConverter* converter) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateSkewConverter(const ZObj::CSize& size, bool shiftRows,
														  const ZObj::rational& skew) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateProjectiveTransformationConverter(const ZObj::CSize& sourceSize,
																			  const ZObj::CSize& targetSize,
																			  const double* matrix) const override;
};

// The creator, made by its factory name (an internal error when that fails).
ZObj::CPtr<ICoordinatesConvertersCreator> ConvertersCreator();

} // namespace Image
