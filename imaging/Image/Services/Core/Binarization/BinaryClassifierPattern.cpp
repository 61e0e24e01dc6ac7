// Binary classifier pattern and its archive form.

#include "BinaryClassifierPattern.h"

#include <ZObj/Exceptions.h>

namespace Image {

namespace {

const char* const PatternSource = "Image/Services/Core/src/BinaryClassifierPattern";

} // namespace

void CBinaryClassifierPattern::SetClassifier(IBinaryClassifier* newClassifier)
{
	if (newClassifier == nullptr) {
		ZObj::GenerateInternalError(0, L"empty classifier", L"", PatternSource, __LINE__, 0);
	}
	classifier = newClassifier;
}

void CBinaryClassifierPattern::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	if (archive.IsStoring()) {
		if (classifier == nullptr) {
			ZObj::GenerateInternalError(0, L"pattern without a classifier", L"", PatternSource, __LINE__, 0);
		}
		archive << static_cast<ZObj::int32>(patternId) << trainingBaseName;
		archive.WriteObject(classifier.Ptr());
		return;
	}
	ZObj::int32 id = 0;
	ZObj::CUnicodeString name;
	archive >> id >> name;
	const ZObj::CPtr<ZObj::IObject> object = archive.ReadObject();
	IBinaryClassifier* loaded = dynamic_cast<IBinaryClassifier*>(object.Ptr());
	if (loaded == nullptr) {
		ZObj::GenerateInternalError(0, L"stored object is no binary classifier", L"", PatternSource, __LINE__, 0);
	}
	patternId = id;
	trainingBaseName = name;
	classifier = loaded;
}

namespace {

const ZObj::CSerializableClassRegistration<CBinaryClassifierPattern>
	patternRegistration("Image.BinaryClassifierPattern");

} // namespace

} // namespace Image
