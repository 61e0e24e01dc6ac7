// AdaBoost model reading, writing and scoring.

#include "AdaBoostClassifier.h"

#include <Image/Libraries/Toolset/TextFileParametersReader.h>

#include <ZObj/Exceptions.h>
#include <ZObj/File.h>
#include <ZObj/Message.h>
#include <ZObj/Trace.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <set>

namespace Image {

namespace {

const char* const AdaBoostSource = "Image/Services/Core/src/AdaBoostClassifier";
const double MinimumScale = 2.220446049250313e-16;
// Beyond this score the probability is exactly 0 or 1.
const double ScoreLimit = 15;
const int ArchiveVersion = 1;
const int TextModelVersion = 1;
const wchar_t* const DataSeparators = L", \t";

[[noreturn]] void internalError(const wchar_t* text, int line)
{
	ZObj::GenerateInternalError(0, text, L"", AdaBoostSource, line, 0);
}

bool parseInt(const ZObj::CUnicodeString& text, ZObj::int32& value)
{
	if (text.IsEmpty()) {
		return false;
	}
	wchar_t* end = nullptr;
	errno = 0;
	const long parsed = std::wcstol(text.Ptr(), &end, 10);
	if (errno != 0 || *end != L'\0' || parsed < -2147483647L - 1 || parsed > 2147483647L) {
		return false;
	}
	value = static_cast<ZObj::int32>(parsed);
	return true;
}

bool parseDouble(const ZObj::CUnicodeString& text, double& value)
{
	if (text.IsEmpty()) {
		return false;
	}
	wchar_t* end = nullptr;
	errno = 0;
	value = std::wcstod(text.Ptr(), &end);
	return errno == 0 && *end == L'\0';
}

ZObj::CUnicodeString formatted(const char* format, ...)
{
	char buffer[512];
	va_list args;
	va_start(args, format);
	std::vsnprintf(buffer, sizeof(buffer), format, args);
	va_end(args);
	return ZObj::CUnicodeString(buffer, static_cast<int>(std::strlen(buffer)), 65001);
}

} // namespace

// The text model's line reader: every failure is "ERR_BAD_ARCHIVE" with the model's name.
class CAdaBoostClassifier::CTextModelReader {
public:
	CTextModelReader(CTextFileParametersReader& reader_, const ZObj::CUnicodeString& name_)
		: reader(reader_), name(name_)
	{}

	[[noreturn]] void Fail() const { ZObj::GenerateCheck(ZObj::MsgBadArchive(), L"", name); }
	void Require(bool condition) const
	{
		if (!condition) {
			Fail();
		}
	}

	ZObj::CUnicodeString Line()
	{
		ZObj::CUnicodeString line;
		Require(reader.ReadNextLine(line));
		return line;
	}
	ZObj::CUnicodeString Value(const wchar_t* expectedKey)
	{
		ZObj::CUnicodeString key;
		ZObj::CUnicodeString value;
		Require(CTextFileParametersReader::SplitKeyValue(Line(), key, value) && key == expectedKey);
		return value;
	}
	ZObj::int32 Int(const wchar_t* key)
	{
		ZObj::int32 value = 0;
		Require(parseInt(Value(key), value));
		return value;
	}
	// A data line of exactly `count` tokens numbered `number` in the first.
	void Tokens(int count, int number, ZObj::CArray<ZObj::CUnicodeString>& tokens)
	{
		CTextFileParametersReader::SplitString(tokens, Line(), DataSeparators, false);
		Require(tokens.Size() == count);
		for (int i = 0; i < tokens.Size(); i++) {
			tokens[i].Trim();
		}
		ZObj::int32 index = 0;
		Require(parseInt(tokens[0], index) && index == number);
	}
	const ZObj::CUnicodeString& Name() const { return name; }

private:
	CTextFileParametersReader& reader;
	ZObj::CUnicodeString name;
};

CAdaBoostClassifier::CAdaBoostClassifier() : modelType(ABMT_None) {}

void CAdaBoostClassifier::addFeature(ZObj::int32 id, const TFeatureNormalization& normalization)
{
	if (features.emplace(id, normalization).second) {
		featureOrder.push_back(id);
	}
}

void CAdaBoostClassifier::LoadTextModel(const ZObj::CUnicodeString& fileName)
{
	CTextFileParametersReader reader(fileName);
	load(reader, fileName);
}

void CAdaBoostClassifier::LoadTextModel(const ZObj::CArray<ZObj::CUnicodeString>& lines,
										const ZObj::CUnicodeString& name)
{
	CTextFileParametersReader reader(lines);
	load(reader, name);
}

void CAdaBoostClassifier::load(CTextFileParametersReader& lines, const ZObj::CUnicodeString& name)
{
	CTextModelReader model(lines, name);
	model.Require(model.Line() == L"DataType=AdaBoostModel");
	if (model.Int(L"Version") > TextModelVersion) {
		ZObj::GenerateCheck(ZObj::MsgBadArchiveVersion(), L"", name);
	}
	features.clear();
	featureOrder.clear();
	const ZObj::int32 featureCount = model.Int(L"FeaturesCount");
	model.Require(featureCount >= 1);
	ZObj::CArray<ZObj::CUnicodeString> tokens;
	for (int i = 1; i <= featureCount; i++) {
		model.Tokens(4, i, tokens);
		ZObj::int32 id = 0;
		TFeatureNormalization normalization;
		model.Require(parseInt(tokens[1], id) && id > 0 && parseDouble(tokens[2], normalization.Offset) &&
					  parseDouble(tokens[3], normalization.Scale) && normalization.Scale >= MinimumScale &&
					  features.count(id) == 0);
		addFeature(id, normalization);
	}
	const ZObj::CUnicodeString type = model.Value(L"ModelType");
	if (type == L"OneFeature") {
		modelType = ABMT_OneFeature;
	} else if (type == L"TwoFeatures") {
		modelType = ABMT_TwoFeatures;
	} else {
		model.Fail();
	}
	const ZObj::int32 weakCount = model.Int(L"WeakClassifiersCount");
	model.Require(weakCount >= 1);
	const auto known = [this](ZObj::int32 id) { return features.count(id) != 0; };
	if (modelType == ABMT_OneFeature) {
		oneFeatureWeakClassifiers.clear();
		for (int i = 1; i <= weakCount; i++) {
			model.Tokens(5, i, tokens);
			TOneFeatureWeakClassifier weak;
			model.Require(parseDouble(tokens[1], weak.Weight) && weak.Weight >= 0 &&
						  parseInt(tokens[2], weak.FeatureId) && known(weak.FeatureId) &&
						  parseDouble(tokens[3], weak.Threshold) && parseInt(tokens[4], weak.Polarity) &&
						  (weak.Polarity == 1 || weak.Polarity == -1));
			oneFeatureWeakClassifiers.push_back(weak);
		}
	} else {
		twoFeaturesWeakClassifiers.clear();
		for (int i = 1; i <= weakCount; i++) {
			model.Tokens(7, i, tokens);
			TTwoFeaturesWeakClassifier weak;
			model.Require(parseDouble(tokens[1], weak.Weight) && weak.Weight >= 0 &&
						  parseInt(tokens[2], weak.FeatureId1) && known(weak.FeatureId1) &&
						  parseInt(tokens[3], weak.FeatureId2) && known(weak.FeatureId2) &&
						  parseDouble(tokens[4], weak.Bias) && parseDouble(tokens[5], weak.Coefficient1) &&
						  parseDouble(tokens[6], weak.Coefficient2));
			twoFeaturesWeakClassifiers.push_back(weak);
		}
	}
	rebuildSlots();
}

ZObj::CUnicodeString CAdaBoostClassifier::SaveTextModel() const
{
	if (modelType != ABMT_OneFeature && modelType != ABMT_TwoFeatures) {
		internalError(L"text form of an empty AdaBoost model", __LINE__);
	}
	// 17 significant digits read back as the same double.
	ZObj::CUnicodeString text(L"DataType=AdaBoostModel\nVersion=1\n");
	text += formatted("FeaturesCount=%d\n", static_cast<int>(featureOrder.size()));
	for (std::size_t i = 0; i < featureOrder.size(); i++) {
		const TFeatureNormalization& n = features.at(featureOrder[i]);
		text += formatted("%d, %d, %.17g, %.17g\n", static_cast<int>(i + 1), featureOrder[i], n.Offset, n.Scale);
	}
	if (modelType == ABMT_OneFeature) {
		text += formatted("ModelType=OneFeature\nWeakClassifiersCount=%d\n",
						  static_cast<int>(oneFeatureWeakClassifiers.size()));
		for (std::size_t i = 0; i < oneFeatureWeakClassifiers.size(); i++) {
			const TOneFeatureWeakClassifier& w = oneFeatureWeakClassifiers[i];
			text += formatted("%d, %.17g, %d, %.17g, %d\n", static_cast<int>(i + 1), w.Weight, w.FeatureId, w.Threshold,
							  w.Polarity);
		}
	} else {
		text += formatted("ModelType=TwoFeatures\nWeakClassifiersCount=%d\n",
						  static_cast<int>(twoFeaturesWeakClassifiers.size()));
		for (std::size_t i = 0; i < twoFeaturesWeakClassifiers.size(); i++) {
			const TTwoFeaturesWeakClassifier& w = twoFeaturesWeakClassifiers[i];
			text += formatted("%d, %.17g, %d, %d, %.17g, %.17g, %.17g\n", static_cast<int>(i + 1), w.Weight,
							  w.FeatureId1, w.FeatureId2, w.Bias, w.Coefficient1, w.Coefficient2);
		}
	}
	return text;
}

void CAdaBoostClassifier::rebuildSlots()
{
	if (features.empty()) {
		internalError(L"AdaBoost model without features", __LINE__);
	}
	featureSlots.clear();
	for (std::size_t i = 0; i < featureOrder.size(); i++) {
		featureSlots[featureOrder[i]] = static_cast<int>(i);
	}
	const auto slotOf = [this](ZObj::int32 id) {
		const auto found = featureSlots.find(id);
		if (found == featureSlots.end()) {
			internalError(L"weak classifier of an unknown feature", __LINE__);
		}
		return found->second;
	};
	weakClassifierSlots.clear();
	if (modelType == ABMT_OneFeature) {
		for (const TOneFeatureWeakClassifier& weak : oneFeatureWeakClassifiers) {
			weakClassifierSlots.push_back(slotOf(weak.FeatureId));
		}
	} else if (modelType == ABMT_TwoFeatures) {
		for (const TTwoFeaturesWeakClassifier& weak : twoFeaturesWeakClassifiers) {
			weakClassifierSlots.push_back(slotOf(weak.FeatureId1));
			weakClassifierSlots.push_back(slotOf(weak.FeatureId2));
		}
	} else {
		internalError(L"unknown AdaBoost model type", __LINE__);
	}
}

void CAdaBoostClassifier::GetFeatureIds(ZObj::CArray<int>& ids) const
{
	ids.DeleteAll();
	for (ZObj::int32 id : featureOrder) {
		ids.Add(id);
	}
}

double CAdaBoostClassifier::GetScore(const ZObj::CArray<TFeatureValue>& vector) const
{
	std::vector<double> values(featureOrder.size(), 0.0);
	std::set<ZObj::int32> seen;
	for (int i = 0; i < vector.Size(); i++) {
		const auto slot = featureSlots.find(vector[i].Id);
		if (slot == featureSlots.end()) {
			ZObj::Trace(L"Adaboost classifier warning: extra feature in feature vector, id = %i\n", vector[i].Id);
			continue;
		}
		if (!seen.insert(vector[i].Id).second) {
			internalError(L"feature given twice", __LINE__);
		}
		const TFeatureNormalization& n = features.at(vector[i].Id);
		values[static_cast<std::size_t>(slot->second)] = (vector[i].Value - n.Offset) / n.Scale;
	}
	if (seen.size() != featureOrder.size()) {
		internalError(L"model feature missing from the vector", __LINE__);
	}
	double score = 0;
	if (modelType == ABMT_OneFeature) {
		for (std::size_t k = 0; k < oneFeatureWeakClassifiers.size(); k++) {
			const TOneFeatureWeakClassifier& weak = oneFeatureWeakClassifiers[k];
			const double x = values[static_cast<std::size_t>(weakClassifierSlots[k])];
			const int h = x > weak.Threshold ? weak.Polarity : -weak.Polarity;
			score += weak.Weight * static_cast<double>(h);
		}
	} else if (modelType == ABMT_TwoFeatures) {
		for (std::size_t k = 0; k < twoFeaturesWeakClassifiers.size(); k++) {
			const TTwoFeaturesWeakClassifier& weak = twoFeaturesWeakClassifiers[k];
			const double x = values[static_cast<std::size_t>(weakClassifierSlots[2 * k])];
			const double y = values[static_cast<std::size_t>(weakClassifierSlots[2 * k + 1])];
			const double s = (weak.Bias + weak.Coefficient1 * x) + weak.Coefficient2 * y;
			score += weak.Weight * (s >= 0 ? 1.0 : -1.0);
		}
	} else {
		internalError(L"AdaBoost model never loaded", __LINE__);
	}
	return score;
}

int CAdaBoostClassifier::Classify(const ZObj::CArray<TFeatureValue>& vector) const
{
	return GetScore(vector) >= 0 ? 1 : -1;
}

double CAdaBoostClassifier::GetProbability(const ZObj::CArray<TFeatureValue>& vector) const
{
	const double score = GetScore(vector);
	if (score > ScoreLimit) {
		return 1.0;
	}
	if (score < -ScoreLimit) {
		return 0.0;
	}
	const double e = std::exp(score);
	return e / (1 / e + e);
}

void CAdaBoostClassifier::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(ArchiveVersion);
	const auto badArchive = [&archive]() { ZObj::GenerateCheck(ZObj::MsgBadArchive(), L"", archive.GetName()); };
	if (archive.IsStoring()) {
		if (modelType < 0 || modelType > ABMT_TwoFeatures) {
			internalError(L"unknown AdaBoost model type", __LINE__);
		}
		archive.WriteSmallValue(modelType);
		archive << static_cast<ZObj::int32>(featureOrder.size());
		for (ZObj::int32 id : featureOrder) {
			const TFeatureNormalization& n = features.at(id);
			archive << id << n.Offset << n.Scale;
		}
		archive << static_cast<ZObj::int32>(twoFeaturesWeakClassifiers.size());
		for (const TTwoFeaturesWeakClassifier& w : twoFeaturesWeakClassifiers) {
			archive << w.FeatureId1 << w.FeatureId2 << w.Bias << w.Coefficient1 << w.Coefficient2 << w.Weight;
		}
		archive << static_cast<ZObj::int32>(oneFeatureWeakClassifiers.size());
		for (const TOneFeatureWeakClassifier& w : oneFeatureWeakClassifiers) {
			archive << w.FeatureId << w.Threshold << w.Polarity << w.Weight;
		}
		return;
	}
	const int type = archive.ReadSmallValue();
	if (type < 0 || type > ABMT_TwoFeatures) {
		badArchive();
	}
	modelType = static_cast<TAdaBoostModelType>(type);
	ZObj::int32 count = 0;
	archive >> count;
	// Each entry takes 20 bytes; the archive refuses counts its bytes cannot hold.
	archive.CheckCount(count, 20);
	features.clear();
	featureOrder.clear();
	for (int i = 0; i < count; i++) {
		ZObj::int32 id = 0;
		TFeatureNormalization n;
		archive >> id >> n.Offset >> n.Scale;
		addFeature(id, n);
	}
	archive >> count;
	if (count < 0) {
		badArchive();
	}
	archive.CheckCount(count, 40);
	twoFeaturesWeakClassifiers.assign(static_cast<std::size_t>(count), TTwoFeaturesWeakClassifier());
	for (TTwoFeaturesWeakClassifier& w : twoFeaturesWeakClassifiers) {
		archive >> w.FeatureId1 >> w.FeatureId2 >> w.Bias >> w.Coefficient1 >> w.Coefficient2 >> w.Weight;
	}
	archive >> count;
	if (count < 0) {
		badArchive();
	}
	archive.CheckCount(count, 24);
	oneFeatureWeakClassifiers.assign(static_cast<std::size_t>(count), TOneFeatureWeakClassifier());
	for (TOneFeatureWeakClassifier& w : oneFeatureWeakClassifiers) {
		archive >> w.FeatureId >> w.Threshold >> w.Polarity >> w.Weight;
	}
	rebuildSlots();
}

namespace {

const ZObj::CSerializableClassRegistration<CAdaBoostClassifier> adaBoostRegistration("Image.AdaBoostClassifier");

} // namespace

} // namespace Image
