#include "CompoundCoordinatesConverter.h"

#include "ConverterTools.h"
#include "CoordinatesConverters.h"
#include "ProjectiveTransformationCoordinatesConverter.h"
#include "RotateCoordinatesConverter.h"

namespace Image {

using ZObj::CArchive;
using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;

namespace {

const int CurrentVersion = 0;

void sizeMismatch(int line)
{
	ZObj::GenerateInternalError(0, L"converter sizes do not meet", L"", __FILE__, line, 0);
}

bool isIdentity(const ICoordinatesConverter* converter)
{
	return dynamic_cast<const CIdenticalCoordinatesConverter*>(converter) != nullptr;
}

ICoordinatesConverter* checkedMember(const CPtr<ICoordinatesConverter>& member)
{
	if (member.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"null converter in a chain", 0);
	}
	return member.Ptr();
}

} // namespace

CCompoundCoordinatesConverter::CCompoundCoordinatesConverter(const CSize& size)
{
	converters.Add(CPtr<ICoordinatesConverter>(new CIdenticalCoordinatesConverter(size)));
}

CCompoundCoordinatesConverter::CCompoundCoordinatesConverter(const CCompoundCoordinatesConverter& other)
	: ZObj::IObject(), ICompoundCoordinatesConverter()
{
	for (int i = 0; i < other.converters.Size(); i++) {
		converters.Add(other.converters[i]);
	}
}

void CCompoundCoordinatesConverter::checkNotEmpty() const
{
	if (converters.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"empty converter chain", 0);
	}
}

CSize CCompoundCoordinatesConverter::GetSourceSize() const
{
	checkNotEmpty();
	return checkedMember(converters[0])->GetSourceSize();
}

CSize CCompoundCoordinatesConverter::GetTargetSize() const
{
	checkNotEmpty();
	return checkedMember(converters.Last())->GetTargetSize();
}

bool CCompoundCoordinatesConverter::IsExact() const
{
	checkNotEmpty();
	for (int i = 0; i < converters.Size(); i++) {
		if (!checkedMember(converters[i])->IsExact()) {
			return false;
		}
	}
	return true;
}

// Forward walks the members from the source end, backward from the target end.
#define LECTRA_CHAIN_FORWARD(call)                                                                                     \
	checkNotEmpty();                                                                                                   \
	for (int i = 0; i < converters.Size(); i++) {                                                                      \
		checkedMember(converters[i])->call;                                                                            \
	}
#define LECTRA_CHAIN_BACKWARD(call)                                                                                    \
	checkNotEmpty();                                                                                                   \
	for (int i = converters.Size() - 1; i >= 0; i--) {                                                                 \
		checkedMember(converters[i])->call;                                                                            \
	}

void CCompoundCoordinatesConverter::MapPointForward(CPoint& point, bool clip) const
{
	LECTRA_CHAIN_FORWARD(MapPointForward(point, clip))
}

void CCompoundCoordinatesConverter::MapPointBackward(CPoint& point, bool clip) const
{
	LECTRA_CHAIN_BACKWARD(MapPointBackward(point, clip))
}

void CCompoundCoordinatesConverter::MapFPointForward(CFPoint& point, bool clip) const
{
	LECTRA_CHAIN_FORWARD(MapFPointForward(point, clip))
}

void CCompoundCoordinatesConverter::MapFPointBackward(CFPoint& point, bool clip) const
{
	LECTRA_CHAIN_BACKWARD(MapFPointBackward(point, clip))
}

void CCompoundCoordinatesConverter::MapRectForward(CRect& rect, bool clip) const
{
	LECTRA_CHAIN_FORWARD(MapRectForward(rect, clip))
}

void CCompoundCoordinatesConverter::MapRectBackward(CRect& rect, bool clip) const
{
	LECTRA_CHAIN_BACKWARD(MapRectBackward(rect, clip))
}

void CCompoundCoordinatesConverter::MapRegionForward(CPtr<IRegion>& region, bool clip) const
{
	LECTRA_CHAIN_FORWARD(MapRegionForward(region, clip))
}

void CCompoundCoordinatesConverter::MapRegionBackward(CPtr<IRegion>& region, bool clip) const
{
	LECTRA_CHAIN_BACKWARD(MapRegionBackward(region, clip))
}

#undef LECTRA_CHAIN_FORWARD
#undef LECTRA_CHAIN_BACKWARD

void CCompoundCoordinatesConverter::AppendConverter(ICoordinatesConverter* converter)
{
	// A null member would only fail later, in the middle of some mapping: refused here.
	if (converter == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"null converter appended", 0);
	}
	if (!converters.IsEmpty() && converters.Last()->GetTargetSize() != converter->GetSourceSize()) {
		sizeMismatch(__LINE__);
	}
	converters.Add(CPtr<ICoordinatesConverter>(converter));
}

void CCompoundCoordinatesConverter::PrependConverter(ICoordinatesConverter* converter)
{
	if (converter == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"null converter prepended", 0);
	}
	if (!converters.IsEmpty() && converter->GetTargetSize() != converters[0]->GetSourceSize()) {
		sizeMismatch(__LINE__);
	}
	converters.InsertAt(0, CPtr<ICoordinatesConverter>(converter));
}

void CCompoundCoordinatesConverter::Serialize(CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	if (archive.IsStoring()) {
		checkNotEmpty();
		int count = converters.Size();
		archive.Serialize(count);
		for (int i = 0; i < count; i++) {
			archive.WriteObject(converters[i].Ptr());
		}
		return;
	}
	int count = 0;
	archive.Serialize(count);
	if (count < 1) {
		RejectStoredConverter(archive);
	}
	// Every member takes at least its class name's length byte.
	archive.CheckCount(count);
	converters.DeleteAll();
	for (int i = 0; i < count; i++) {
		CPtr<ZObj::IObject> object = archive.ReadObject();
		CPtr<ICoordinatesConverter> member(dynamic_cast<ICoordinatesConverter*>(object.Ptr()));
		if (member.IsNull()) {
			RejectStoredConverter(archive);
		}
		converters.Add(member);
	}
}

void CCompoundCoordinatesConverter::removeIdentities()
{
	for (int i = converters.Size() - 1; i >= 0 && converters.Size() > 1; i--) {
		if (!isIdentity(converters[i])) {
			continue;
		}
		converters.DeleteAt(i);
		if (i > 0 && i < converters.Size() && converters[i - 1]->GetTargetSize() != converters[i]->GetSourceSize()) {
			sizeMismatch(__LINE__);
		}
	}
}

void CCompoundCoordinatesConverter::flattenNestedChains()
{
	for (int i = converters.Size() - 1; i >= 0; i--) {
		CCompoundCoordinatesConverter* nested = dynamic_cast<CCompoundCoordinatesConverter*>(converters[i].Ptr());
		if (nested == nullptr) {
			continue;
		}
		CPtr<CCompoundCoordinatesConverter> copy(new CCompoundCoordinatesConverter(*nested));
		copy->Simplify();
		const ZObj::CArray<CPtr<ICoordinatesConverter>>& members = copy->converters;
		if (members.IsEmpty()) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"empty nested chain", 0);
		}
		const bool singleIdentity = members.Size() == 1 && isIdentity(members[0]);
		if (nested->GetSourceSize() != members[0]->GetSourceSize() ||
			nested->GetTargetSize() != members.Last()->GetTargetSize()) {
			sizeMismatch(__LINE__);
		}
		converters.DeleteAt(i);
		if (!converters.IsEmpty() && singleIdentity) {
			if (members[0]->GetSourceSize() != members[0]->GetTargetSize()) {
				sizeMismatch(__LINE__);
			}
			continue;
		}
		for (int k = 0; k < members.Size(); k++) {
			converters.InsertAt(i + k, members[k]);
		}
	}
}

CPtr<ICoordinatesConverter> CCompoundCoordinatesConverter::Simplify()
{
	checkNotEmpty();
	if (converters.Size() >= 2) {
		removeIdentities();
	}
	flattenNestedChains();
	checkNotEmpty();
	if (converters.Size() == 1) {
		return converters[0];
	}
	return CPtr<ICoordinatesConverter>(this);
}

// ---------------------------------------------------------------------------------------------------------
// Creator

CPtr<ICoordinatesConverter> CCoordinatesConvertersCreator::CreateIdenticalConverter(const CSize& size) const
{
	return CPtr<ICoordinatesConverter>(new CIdenticalCoordinatesConverter(size));
}

CPtr<ICoordinatesConverter> CCoordinatesConvertersCreator::CreateShiftConverter(const CSize& sourceSize,
																				const CSize& targetSize,
																				const CPoint& offset) const
{
	return CPtr<ICoordinatesConverter>(new CShiftCoordinatesConverter(sourceSize, targetSize, offset));
}

CPtr<ICoordinatesConverter> CCoordinatesConvertersCreator::CreateRotateConverter(const CSize& sourceSize,
																				 const CSize& targetSize,
																				 const ZObj::rational& angle) const
{
	return CPtr<ICoordinatesConverter>(
		new CRotateCoordinatesConverter(sourceSize, targetSize, angle.Numerator(), angle.Denominator()));
}

CPtr<ICoordinatesConverter> CCoordinatesConvertersCreator::CreateStretchConverter(const CSize& sourceSize,
																				  const CSize& targetSize) const
{
	return CPtr<ICoordinatesConverter>(new CStretchCoordinatesConverter(sourceSize, targetSize));
}

CPtr<ICoordinatesConverter> CCoordinatesConvertersCreator::CreateMirrorConverter(const CSize& size,
																				 bool leftRight) const
{
	return CPtr<ICoordinatesConverter>(new CMirrorCoordinatesConverter(size, leftRight));
}

CPtr<ICoordinatesConverter> CCoordinatesConvertersCreator::CreateTransposeConverter(const CSize& sourceSize,
																					const CSize& targetSize) const
{
	return CPtr<ICoordinatesConverter>(new CTransposeCoordinatesConverter(sourceSize, targetSize));
}

CPtr<ICoordinatesConverter>
CCoordinatesConvertersCreator::CreateInverseConverter(ICoordinatesConverter* converter) const
{
	return CPtr<ICoordinatesConverter>(new CInverseCoordinatesConverter(converter));
}

CPtr<ICoordinatesConverter> CCoordinatesConvertersCreator::CreateSkewConverter(const CSize& size, bool shiftRows,
																			   const ZObj::rational& skew) const
{
	return CPtr<ICoordinatesConverter>(new CSkewCoordinatesConverter(size, shiftRows, skew));
}

CPtr<ICoordinatesConverter>
CCoordinatesConvertersCreator::CreateProjectiveTransformationConverter(const CSize& sourceSize, const CSize& targetSize,
																	   const double* matrix) const
{
	return CPtr<ICoordinatesConverter>(
		new CProjectiveTransformationCoordinatesConverter(sourceSize, targetSize, MatrixFromArray(matrix)));
}

CPtr<ICoordinatesConvertersCreator> ConvertersCreator()
{
	return ZObj::CreateObject<ICoordinatesConvertersCreator>("Image.CoordinatesConvertersCreator");
}

// ---------------------------------------------------------------------------------------------------------
// Registrations: chains and inverses recreate their members through these names when they are loaded.

namespace {

const ZObj::CSerializableClassRegistration<CCompoundCoordinatesConverter>
	compoundRegistration("Image.CompoundCoordinatesConverter");
const ZObj::CClassRegistration<CCoordinatesConvertersCreator> creatorRegistration("Image.CoordinatesConvertersCreator");
const ZObj::CSerializableClassRegistration<CIdenticalCoordinatesConverter>
	identityRegistration("Image.IdenticalCoordinatesConverter");
const ZObj::CSerializableClassRegistration<CInverseCoordinatesConverter>
	inverseRegistration("Image.InverseCoordinatesConverter");
const ZObj::CSerializableClassRegistration<CMirrorCoordinatesConverter>
	mirrorRegistration("Image.MirrorCoordinatesConverter");
const ZObj::CSerializableClassRegistration<CProjectiveTransformationCoordinatesConverter>
	projectiveRegistration("Image.ProjectiveTransformationCoordinatesConverter");
const ZObj::CSerializableClassRegistration<CRotateCoordinatesConverter>
	rotateRegistration("Image.RotateCoordinatesConverter");
const ZObj::CSerializableClassRegistration<CShiftCoordinatesConverter>
	shiftRegistration("Image.ShiftCoordinatesConverter");
const ZObj::CSerializableClassRegistration<CSkewCoordinatesConverter>
	skewRegistration("Image.SkewCoordinatesConverter");
const ZObj::CSerializableClassRegistration<CStretchCoordinatesConverter>
	stretchRegistration("Image.StretchCoordinatesConverter");
const ZObj::CSerializableClassRegistration<CTransposeCoordinatesConverter>
	transposeRegistration("Image.TransposeCoordinatesConverter");

} // namespace

} // namespace Image
