// AdaBoost text models, scores, probabilities and archive forms; the binary classifier pattern.

#include "Image/Services/Core/Binarization/BinaryClassifierPattern.h"

#include "../ImageModelTestTools.h"

#include <ZObj/File.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Image;

namespace {

ZObj::CArray<ZObj::CUnicodeString> linesOf(const std::vector<std::wstring>& texts)
{
	ZObj::CArray<ZObj::CUnicodeString> lines;
	for (const std::wstring& text : texts) {
		lines.Add(ZObj::CUnicodeString(text.c_str()));
	}
	return lines;
}

const std::vector<std::wstring> StumpModel = {
	L"// a model of two stumps", L"DataType=AdaBoostModel",		  L"Version = 1",
	L"FeaturesCount = 2",		 L"1, 7, 10.0, 2.0 // feature 7", L"2,, 9, 0, 1",
	L"ModelType=OneFeature",	 L"WeakClassifiersCount=2",		  L"1, 0.5, 7, 0.0, 1",
	L"2, 0.25, 9, 3.0, -1",		 L"this line is not read",
};

ZObj::CArray<TFeatureValue> vectorOf(std::initializer_list<std::pair<int, double>> values)
{
	ZObj::CArray<TFeatureValue> vector;
	for (const auto& value : values) {
		vector.Add(TFeatureValue{value.first, value.second});
	}
	return vector;
}

std::vector<std::wstring> with(std::vector<std::wstring> lines, std::size_t index, const std::wstring& line)
{
	lines[index] = line;
	return lines;
}

} // namespace

TEST(AdaBoostClassifierTest, StumpScoresAndProbabilities)
{
	ZObj::CPtr<CAdaBoostClassifier> classifier(new CAdaBoostClassifier);
	classifier->LoadTextModel(linesOf(StumpModel), L"stumps.txt");
	ZObj::CArray<int> ids;
	classifier->GetFeatureIds(ids);
	ASSERT_EQ(2, ids.Size());
	EXPECT_EQ(7, ids[0]);
	EXPECT_EQ(9, ids[1]);
	// Feature 7: (12 - 10) / 2 = 1 > 0 gives +0.5; feature 9: 5 > 3 gives -0.25.
	EXPECT_DOUBLE_EQ(0.25, classifier->GetScore(vectorOf({{9, 5}, {7, 12}})));
	// At the threshold a stump votes -polarity: -0.5 + 0.25.
	EXPECT_DOUBLE_EQ(-0.25, classifier->GetScore(vectorOf({{7, 10}, {9, 3}})));
	EXPECT_EQ(-1, classifier->Classify(vectorOf({{7, 10}, {9, 3}})));
	// A score of exactly 0 is +1 with probability 0.5; an unknown id only warns.
	ZObj::CPtr<CAdaBoostClassifier> even(new CAdaBoostClassifier);
	even->LoadTextModel(linesOf(with(with(StumpModel, 8, L"1, 0.25, 7, 0.0, 1"), 9, L"2, 0.25, 9, 3.0, 1")), L"even");
	const ZObj::CArray<TFeatureValue> zero = vectorOf({{7, 12}, {9, 0}, {100, 1}});
	EXPECT_EQ(0.0, even->GetScore(zero));
	EXPECT_EQ(1, even->Classify(zero));
	EXPECT_DOUBLE_EQ(0.5, even->GetProbability(zero));
	EXPECT_INTERNAL_ERROR(classifier->GetScore(vectorOf({{7, 1}})));
	EXPECT_INTERNAL_ERROR(classifier->GetScore(vectorOf({{7, 1}, {9, 1}, {7, 2}})));
	EXPECT_INTERNAL_ERROR(CAdaBoostClassifier().GetScore(vectorOf({{7, 1}})));

	// Probabilities at the limits: one stump of weight w on feature 7 scores +-w.
	for (double weight : {15.0, 15.0001, 1.0}) {
		ZObj::CPtr<CAdaBoostClassifier> one(new CAdaBoostClassifier);
		one->LoadTextModel(
			linesOf({L"DataType=AdaBoostModel", L"Version=0", L"FeaturesCount=1", L"1 5 0 1", L"ModelType=OneFeature",
					 L"WeakClassifiersCount=1", L"1 " + std::to_wstring(weight) + L" 5 0 1"}),
			L"one");
		const double w = one->GetScore(vectorOf({{5, 1}}));
		const double e = std::exp(w);
		EXPECT_DOUBLE_EQ(w > 15 ? 1.0 : e / (1 / e + e), one->GetProbability(vectorOf({{5, 1}})));
		EXPECT_DOUBLE_EQ(w > 15 ? 0.0 : (1 / e) / (e + 1 / e), one->GetProbability(vectorOf({{5, -1}})));
	}
}

TEST(AdaBoostClassifierTest, TwoFeatureSeparators)
{
	ZObj::CPtr<CAdaBoostClassifier> classifier(new CAdaBoostClassifier);
	classifier->LoadTextModel(linesOf({L"DataType=AdaBoostModel", L"Version=1", L"FeaturesCount=2", L"1\t3\t0\t1",
									   L"2 4 0 1", L"ModelType=TwoFeatures", L"WeakClassifiersCount=2",
									   L"1, 1.0, 3, 4, -1, 1, 1", L"2, 0.5, 4, 3, 0, 1, -1"}),
							  L"two");
	EXPECT_EQ(ABMT_TwoFeatures, classifier->ModelType());
	// (x, y) = (1, 0): s1 = 0 -> +1; s2 = -1 -> -1 (first id 4 is y): 1.0 - 0.5.
	EXPECT_DOUBLE_EQ(0.5, classifier->GetScore(vectorOf({{3, 1}, {4, 0}})));
	EXPECT_DOUBLE_EQ(-0.5, classifier->GetScore(vectorOf({{3, 0}, {4, 0.5}})));
}

TEST(AdaBoostClassifierTest, MalformedTextModelsAreRefused)
{
	const std::vector<std::vector<std::wstring>> refused = {
		with(StumpModel, 1, L"DataType = AdaBoostModel"),
		with(StumpModel, 2, L"Version="),
		with(StumpModel, 2, L"version=1"),
		with(StumpModel, 3, L"FeaturesCount=0"),
		with(StumpModel, 4, L"2, 7, 10.0, 2.0"),
		with(StumpModel, 4, L"1, 0, 10.0, 2.0"),
		with(StumpModel, 4, L"1, 7, 10.0, 1e-17"),
		with(StumpModel, 4, L"1, 7, 10.0"),
		with(StumpModel, 5, L"2, 7, 0, 1"),
		with(StumpModel, 6, L"ModelType=onefeature"),
		with(StumpModel, 7, L"WeakClassifiersCount=0"),
		with(StumpModel, 8, L"1, 0.5, 7, 0.0, 0"),
		with(StumpModel, 8, L"1, -0.1, 7, 0.0, 1"),
		with(StumpModel, 8, L"1, 0.5, 8, 0.0, 1"),
		with(StumpModel, 8, L"1, 0.5, 7, x, 1"),
		std::vector<std::wstring>(StumpModel.begin(), StumpModel.begin() + 9),
	};
	for (const auto& lines : refused) {
		CAdaBoostClassifier classifier;
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", classifier.LoadTextModel(linesOf(lines), L"bad.txt"));
	}
	CAdaBoostClassifier classifier;
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION",
					   classifier.LoadTextModel(linesOf(with(StumpModel, 2, L"Version=2")), L"v2"));
	classifier.LoadTextModel(linesOf(with(StumpModel, 2, L"Version=0")), L"v0");
}

TEST(AdaBoostClassifierTest, TextAndArchiveFormsRoundTrip)
{
	ZObj::CPtr<CAdaBoostClassifier> classifier(new CAdaBoostClassifier);
	classifier->LoadTextModel(linesOf(with(StumpModel, 9, L"2, 0.1, 9, 0.30000000000000004, -1")), L"m");
	const ZObj::CArray<TFeatureValue> probe = vectorOf({{7, 10.1}, {9, 0.3}});

	// The text form written by the classifier reads back to the same scores; through a file too.
	const std::string path = testing::TempDir() + "adaboost_model.txt";
	{
		const ZObj::CUnicodeString text = classifier->SaveTextModel();
		std::string utf8;
		for (int i = 0; i < text.Length(); i++) {
			utf8 += static_cast<char>(text[i]);
		}
		FILE* file = std::fopen(path.c_str(), "wb");
		ASSERT_NE(nullptr, file);
		std::fwrite(utf8.data(), 1, utf8.size(), file);
		std::fclose(file);
	}
	ZObj::CPtr<CAdaBoostClassifier> fromText(new CAdaBoostClassifier);
	fromText->LoadTextModel(ZObj::CUnicodeString(path.c_str(), static_cast<int>(path.size()), 65001));
	std::remove(path.c_str());
	EXPECT_EQ(classifier->GetScore(probe), fromText->GetScore(probe));
	EXPECT_EQ(classifier->SaveTextModel(), fromText->SaveTextModel());

	const std::vector<ZObj::uint8> bytes =
		ImageModelTest::Store([&](ZObj::CArchive& archive) { classifier->Serialize(archive); });
	ZObj::CPtr<CAdaBoostClassifier> fromArchive(new CAdaBoostClassifier);
	ImageModelTest::Load(bytes, [&](ZObj::CArchive& archive) { fromArchive->Serialize(archive); });
	EXPECT_EQ(classifier->SaveTextModel(), fromArchive->SaveTextModel());

	// A model type of 3 and a negative list count are bad archives; a new classifier cannot be read back.
	std::vector<ZObj::uint8> forged = bytes;
	forged[1] = 3;
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", ImageModelTest::Load(forged, [&](ZObj::CArchive& archive) {
						   CAdaBoostClassifier().Serialize(archive);
					   }));
	const std::vector<ZObj::uint8> empty =
		ImageModelTest::Store([&](ZObj::CArchive& archive) { CAdaBoostClassifier().Serialize(archive); });
	EXPECT_INTERNAL_ERROR(
		ImageModelTest::Load(empty, [&](ZObj::CArchive& archive) { CAdaBoostClassifier().Serialize(archive); }));
	std::vector<ZObj::uint8> negative = ImageModelTest::CBytes().Small(1).Small(1).Int(0).Int(-1).Data;
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", ImageModelTest::Load(negative, [&](ZObj::CArchive& archive) {
						   CAdaBoostClassifier().Serialize(archive);
					   }));
}

TEST(BinaryClassifierPatternTest, StoresItsClassifier)
{
	ZObj::CPtr<CBinaryClassifierPattern> pattern(new CBinaryClassifierPattern);
	EXPECT_EQ(nullptr, pattern->GetClassifier().Ptr());
	EXPECT_INTERNAL_ERROR(ImageModelTest::Store([&](ZObj::CArchive& archive) { archive.WriteObject(pattern.Ptr()); }));
	EXPECT_INTERNAL_ERROR(pattern->SetClassifier(nullptr));
	ZObj::CPtr<CAdaBoostClassifier> classifier(new CAdaBoostClassifier);
	classifier->LoadTextModel(linesOf(StumpModel), L"m");
	pattern->SetClassifier(classifier);
	pattern->SetPatternId(17);
	pattern->SetTrainingBaseName(L"rendered pages");
	const std::vector<ZObj::uint8> bytes =
		ImageModelTest::Store([&](ZObj::CArchive& archive) { archive.WriteObject(pattern.Ptr()); });
	ZObj::CPtr<IBinaryClassifierPattern> loaded;
	ImageModelTest::Load(bytes, [&](ZObj::CArchive& archive) { archive.ReadObject(loaded); });
	ASSERT_NE(nullptr, loaded.Ptr());
	EXPECT_EQ(17, loaded->GetPatternId());
	EXPECT_EQ(ZObj::CUnicodeString(L"rendered pages"), loaded->GetTrainingBaseName());
	const CAdaBoostClassifier* back = dynamic_cast<const CAdaBoostClassifier*>(loaded->GetClassifier().Ptr());
	ASSERT_NE(nullptr, back);
	EXPECT_EQ(classifier->SaveTextModel(), back->SaveTextModel());
}
