#pragma once
// Boosted binary classifiers over named numeric features: a table of features with their normalisation
// and weighted weak classifiers (one-feature stumps or two-feature linear separators). Models come from
// the text format beginning "DataType=AdaBoostModel" or from an archive; a loaded model scores from any
// number of threads, loading must not overlap any other use.

#include <Image/Image.h>

#include <ZObj/Archive.h>
#include <ZObj/Array.h>
#include <ZObj/UnicodeString.h>

#include <map>
#include <vector>

class CTextFileParametersReader;

#define IMAGEBINARIZATION_API __attribute__((visibility("default")))

namespace Image {

struct TFeatureValue {
	ZObj::int32 Id;
	double Value;
};

struct TFeatureNormalization {
	double Offset;
	double Scale;
};

enum TAdaBoostModelType { ABMT_None = 0, ABMT_OneFeature = 1, ABMT_TwoFeatures = 2 };

struct TTwoFeaturesWeakClassifier {
	ZObj::int32 FeatureId1 = -1;
	ZObj::int32 FeatureId2 = -1;
	double Bias = 0;
	double Coefficient1 = 0;
	double Coefficient2 = 0;
	double Weight = 0;
};

struct TOneFeatureWeakClassifier {
	ZObj::int32 FeatureId = -1;
	double Threshold = 0;
	ZObj::int32 Polarity = 1;
	double Weight = 0;
};

class IMAGEBINARIZATION_API IBinaryClassifier : public virtual ZObj::IObject {
public:
	// Check errors "ERR_BAD_ARCHIVE" (malformed) and "ERR_BAD_ARCHIVE_VERSION" with the file name.
	virtual void LoadTextModel(const ZObj::CUnicodeString& fileName) = 0;
	virtual void GetFeatureIds(ZObj::CArray<int>& ids) const = 0;
	// +1 when the score is at least 0, else -1.
	virtual int Classify(const ZObj::CArray<TFeatureValue>& features) const = 0;
	// 1 / (1 + exp(-2 F)), exactly 0 and 1 beyond |F| > 15.
	virtual double GetProbability(const ZObj::CArray<TFeatureValue>& features) const = 0;
};

class IMAGEBINARIZATION_API CAdaBoostClassifier : public IBinaryClassifier {
public:
	CAdaBoostClassifier();

	void LoadTextModel(const ZObj::CUnicodeString& fileName) override;
	// Reads the text model from lines already in memory; `name` names it in errors.
	void LoadTextModel(const ZObj::CArray<ZObj::CUnicodeString>& lines, const ZObj::CUnicodeString& name);
	// Writes the model in the text form that LoadTextModel reads back exactly.
	ZObj::CUnicodeString SaveTextModel() const;
	void GetFeatureIds(ZObj::CArray<int>& ids) const override;
	int Classify(const ZObj::CArray<TFeatureValue>& features) const override;
	double GetProbability(const ZObj::CArray<TFeatureValue>& features) const override;
	// The boosted score F.
	double GetScore(const ZObj::CArray<TFeatureValue>& features) const;
	void Serialize(ZObj::CArchive& archive) override;

	TAdaBoostModelType ModelType() const { return modelType; }

private:
	TAdaBoostModelType modelType;
	// Features in the order they were read: the order of their slots.
	std::vector<ZObj::int32> featureOrder;
	std::map<ZObj::int32, TFeatureNormalization> features;
	std::map<ZObj::int32, int> featureSlots;
	std::vector<TTwoFeaturesWeakClassifier> twoFeaturesWeakClassifiers;
	std::vector<TOneFeatureWeakClassifier> oneFeatureWeakClassifiers;
	std::vector<int> weakClassifierSlots;

	class CTextModelReader;
	void load(CTextFileParametersReader& lines, const ZObj::CUnicodeString& name);
	void rebuildSlots();
	void addFeature(ZObj::int32 id, const TFeatureNormalization& normalization);
};

} // namespace Image
