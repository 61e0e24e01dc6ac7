// The committed text-object model against the trainer's own decisions on held-out rows, and the features
// that the dump tool feeds the trainer.

#include "Image/Services/Core/Binarization/TextObjectFeatures.h"

#include "../../../Libraries/Algorithms/AlgorithmsTestTools.h"

#include <fstream>
#include <sstream>
#include <string>

using namespace Image;

TEST(TextObjectClassifierTest, AgreesWithTheTrainerOnHeldOutRows)
{
	const std::string model = std::string(LECTRA_TEST_DATA_DIR) + "/../../tools/train/TextObjectClassifier.txt";
	ZObj::CPtr<CAdaBoostClassifier> classifier(new CAdaBoostClassifier);
	classifier->LoadTextModel(ZObj::CUnicodeString(model.c_str(), static_cast<int>(model.size()), 65001));
	ZObj::CArray<int> ids;
	classifier->GetFeatureIds(ids);
	ASSERT_EQ(10, ids.Size());

	std::ifstream rows(std::string(LECTRA_TEST_DATA_DIR) + "/imaging/TextObjectClassifierHeldOut.txt");
	ASSERT_TRUE(rows.good());
	std::string line;
	int compared = 0;
	while (std::getline(rows, line)) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		std::istringstream values(line);
		int decision = 0;
		values >> decision;
		ZObj::CArray<TFeatureValue> vector;
		for (int k = 0; k < ids.Size(); k++) {
			double value = 0;
			values >> value;
			vector.Add(TFeatureValue{ids[k], value});
		}
		if (decision == 0) {
			continue;
		}
		ASSERT_EQ(decision, classifier->Classify(vector)) << line;
		compared++;
	}
	EXPECT_GE(compared, 250);
}

TEST(TextObjectClassifierTest, FeaturesOfAnObject)
{
	// A 3 x 4 ring: area 10, 6 runs, a top edge of 3 on the first row and 1 where the bottom bar closes it;
	// the only score is the area penalty of a small object.
	CEdgeObjectsCollection collection;
	ExtractAndScoreObjects(
		TransformsTest::MakeBitonal(AlgorithmsTest::Picture({".....", ".###.", ".#.#.", ".#.#.", ".###.", "....."})),
		collection);
	ASSERT_EQ(1, collection.ChildCount());
	ZObj::CArray<TFeatureValue> features;
	TextObjectFeatures(*collection.GetFirstChild(), features);
	ASSERT_EQ(10, features.Size());
	const double expected[] = {10, 3, 4, 6, 3 + 0 + 0 + 1, 833, 750, 1500, 0, 100};
	for (int k = 0; k < features.Size(); k++) {
		EXPECT_EQ(1001 + k, features[k].Id);
		EXPECT_EQ(expected[k], features[k].Value) << features[k].Id;
	}
}
