#pragma once
// The storable container of a trained binary classifier: the classifier, a pattern id and the name of the
// training base it was trained on.

#include "AdaBoostClassifier.h"

namespace Image {

class IMAGEBINARIZATION_API IBinaryClassifierPattern : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<IBinaryClassifier> GetClassifier() const = 0;
	// An empty pointer is an internal error.
	virtual void SetClassifier(IBinaryClassifier* classifier) = 0;
	virtual int GetPatternId() const = 0;
	virtual void SetPatternId(int id) = 0;
	virtual ZObj::CUnicodeString GetTrainingBaseName() const = 0;
	virtual void SetTrainingBaseName(const ZObj::CUnicodeString& name) = 0;
};

class IMAGEBINARIZATION_API CBinaryClassifierPattern : public IBinaryClassifierPattern {
public:
	ZObj::CPtr<IBinaryClassifier> GetClassifier() const override { return classifier; }
	void SetClassifier(IBinaryClassifier* classifier) override;
	int GetPatternId() const override { return patternId; }
	void SetPatternId(int id) override { patternId = id; }
	ZObj::CUnicodeString GetTrainingBaseName() const override { return trainingBaseName; }
	void SetTrainingBaseName(const ZObj::CUnicodeString& name) override { trainingBaseName = name; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	int patternId = 0;
	ZObj::CPtr<IBinaryClassifier> classifier;
	ZObj::CUnicodeString trainingBaseName;
};

} // namespace Image
