// The tree ensemble trained by tools/train/train_text_object_trees.py (xgboost, 200 trees) gives xgboost's
// own probabilities on held-out rows.

#include <ZML/CudaArchive.h>
#include <ZML/Model.h>

#include <ZObj/File.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

TEST(ZmlTrainedTrees, MatchTheTrainerOnHeldOutRows)
{
	const std::string folder = std::string(LECTRA_TEST_DATA_DIR) + "/ml/";
	ZObj::CFile file(ZObj::CUnicodeString((folder + "TextObjectTrees.imodel").c_str(), -1, 65001),
					 ZObj::CFile::OpenForReading);
	ZML::CCudaArchive archive(&file, ZObj::CArchive::D_Load, 4096);
	ZObj::CPtr<ZML::IGradientBoostModel> model;
	archive.ReadObject(model);
	ASSERT_NE(model, nullptr);
	EXPECT_EQ(model->GetTreeCount(), 200);

	std::ifstream rows(folder + "TextObjectTreesHeldOut.txt");
	std::string line;
	int count = 0;
	while (std::getline(rows, line)) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		std::istringstream in(line);
		double expected;
		in >> expected;
		std::vector<float> values;
		float value;
		while (in >> value) {
			values.push_back(value);
		}
		ZML::CFloatVector vector(static_cast<int>(values.size()));
		for (std::size_t i = 0; i < values.size(); i++) {
			vector.SetAt(static_cast<int>(i), values[i]);
		}
		ZML::CClassificationResult result;
		ASSERT_TRUE(model->Classify(vector, result));
		ASSERT_NEAR(result.Probability[1].GetValue(), expected, 1e-5) << "row " << count;
		count++;
	}
	EXPECT_GE(count, 100);
}
