// The algorithm object and the transformation run through it.

#include <Image/Algorithm.h>
#include <Image/ImageTransformer.h>

#include <ZObj/Archive.h>

namespace Image {

namespace {

class CAlgorithm : public IAlgorithm {
public:
	ZObj::CUnicodeString GetName() const override { return name; }
	void SetName(const ZObj::CUnicodeString& value) override { name = value; }
	ZObj::CPtr<ZObj::IObject> GetParams() const override { return params; }
	// The new object is referenced before the old one is released, so setting the held object keeps it.
	void SetParams(ZObj::IObject* value) override { params = value; }

	// The name, then the parameter object by class name. Loading refuses a missing parameter object.
	void Serialize(ZObj::CArchive& archive) override
	{
		if (archive.IsStoring()) {
			archive << name;
			archive.WriteObject(params.Ptr());
			return;
		}
		ZObj::CUnicodeString loadedName;
		archive >> loadedName;
		ZObj::CPtr<ZObj::IObject> loadedParams = archive.ReadObject();
		if (loadedParams == nullptr) {
			ZObj::GenerateCheck(ZObj::MsgBadArchiveVersion(), L"%1", archive.GetName().Ptr());
		}
		name = loadedName;
		params = loadedParams;
	}

private:
	ZObj::CUnicodeString name;
	ZObj::CPtr<ZObj::IObject> params;
};

const ZObj::CSerializableClassRegistration<CAlgorithm> registration(AlgorithmClassName);

} // namespace

ZObj::CPtr<IAlgorithm> CreateAlgorithm(const ZObj::CUnicodeString& transformerName, ZObj::IObject* params)
{
	ZObj::CPtr<IAlgorithm> algorithm = ZObj::CreateObject<IAlgorithm>(AlgorithmClassName);
	algorithm->SetName(transformerName);
	algorithm->SetParams(params);
	return algorithm;
}

ZObj::CPtr<IImage> TransformImage(const IImage* image, const IAlgorithm* algorithm,
								  ICompoundCoordinatesConverter* converters)
{
	ZOBJ_ASSERT(algorithm != nullptr);
	const ZObj::CUnicodeString name = algorithm->GetName();
	const ZObj::CString narrowName = name.ToUtf8();
	ZObj::CPtr<IImageTransformer> transformer = ZObj::CreateObject<IImageTransformer>(narrowName.Ptr());
	const ZObj::CPtr<ZObj::IObject> params = algorithm->GetParams();
	return transformer->Transform(image, params.Ptr(), converters);
}

} // namespace Image
