// Feature vectors, probabilities, tree ensembles and linear models, their stored forms and forged files.

#include <ZML/CudaArchive.h>
#include <ZML/Model.h>

#include <ZObj/File.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace ZML;
using ZObj::CPtr;

namespace {

std::string FailureOf(const std::function<void()>& call)
{
	try {
		call();
	} catch (ZObj::CException* exception) {
		std::string result = exception->Kind() == ZObj::EK_Internal ? "internal"
							 : exception->Kind() == ZObj::EK_Check
								 ? static_cast<ZObj::CCheckException*>(exception)->Message().Name()
								 : "kind " + std::to_string(static_cast<int>(exception->Kind()));
		exception->Delete();
		return result;
	}
	return "";
}

std::vector<unsigned char> Stored(const ZObj::IObject* object)
{
	ZObj::CMemoryFile file;
	{
		CCudaArchive archive(&file, ZObj::CArchive::D_Store);
		archive.WriteObject(object);
		archive.Close();
	}
	return std::vector<unsigned char>(file.GetData(), file.GetData() + file.GetSize());
}

CPtr<ZObj::IObject> Loaded(const std::vector<unsigned char>& bytes)
{
	ZObj::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
	CCudaArchive archive(&file, ZObj::CArchive::D_Load, 4096);
	return archive.ReadObject();
}

// Feature 0 < 0.5 ? (feature 1 < 2 ? -1 : 0.5) : 2.
const CTreeNode TreeA[] = {{0, 0.5f, 1, 2, true, 0},
						   {1, 2.f, 3, 4, false, 0},
						   {-1, 0, -1, -1, true, 2},
						   {-1, 0, -1, -1, true, -1},
						   {-1, 0, -1, -1, true, 0.5}};
// Feature 2 < 1 ? 0.25 : -0.75.
const CTreeNode TreeB[] = {{2, 1.f, 1, 2, true, 0}, {-1, 0, -1, -1, true, 0.25}, {-1, 0, -1, -1, true, -0.75}};

CPtr<CGradientBoostModel> TwoClassModel()
{
	CPtr<CGradientBoostModel> model(new CGradientBoostModel());
	model->SetClassCount(2);
	model->Ensemble().SetFeatureCount(3);
	model->Ensemble().SetBaseMargin(0.1);
	model->Ensemble().AddTree(TreeA, 5);
	model->Ensemble().AddTree(TreeB, 3);
	return model;
}

CFloatVector Dense(const std::vector<float>& values)
{
	CFloatVector vector(static_cast<int>(values.size()));
	for (std::size_t i = 0; i < values.size(); i++) {
		vector.SetAt(static_cast<int>(i), values[i]);
	}
	return vector;
}

} // namespace

TEST(ZmlVectors, SharedBodiesAreCopiedBeforeWrites)
{
	CFloatVector a(3);
	a.SetAt(1, 2.f);
	CFloatVector b = a;
	b.SetAt(1, 5.f);
	EXPECT_EQ(a[1], 2.f);
	EXPECT_EQ(b[1], 5.f);
	EXPECT_EQ(FailureOf([&] { a.SetAt(3, 1.f); }), "internal");

	CSparseFloatVector s(4);
	s.SetAt(7, 1.5f);
	s.SetAt(2, -1.f);
	s.SetAt(7, 3.f);
	CSparseFloatVector t;
	t = s;
	t.SetAt(0, 9.f);
	EXPECT_EQ(s.EntryCount(), 2);
	EXPECT_EQ(s.GetEntry(0).first, 2);
	EXPECT_EQ(s.GetValue(7), 3.f);
	EXPECT_EQ(s.GetValue(5), 0.f);
	EXPECT_EQ(t.EntryCount(), 3);
	EXPECT_EQ(FailureOf([&] { s.SetAt(-1, 1.f); }), "internal");
}

TEST(ZmlProbability, RangeIsChecked)
{
	const struct {
		double Value;
		bool Valid;
	} cases[] = {{0, true}, {1, true}, {-1e-7, true}, {1 + 1e-7, true}, {-1e-5, false}, {1.01, false}, {NAN, false}};
	for (const auto& c : cases) {
		EXPECT_EQ(FailureOf([&] { CClassificationProbability p(c.Value); }), c.Valid ? "" : "internal") << c.Value;
	}
}

TEST(ZmlGradientBoost, ClassifiesWithTreesAndSurvivesTheArchive)
{
	CPtr<CGradientBoostModel> model = TwoClassModel();
	const struct {
		std::vector<float> Features;
		double Margin;
	} cases[] = {
		{{0.f, 1.f, 0.f}, 0.1 - 1 + 0.25},
		{{0.f, 2.f, 5.f}, 0.1 + 0.5 - 0.75},
		{{0.5f, 0.f, 1.f}, 0.1 + 2 - 0.75},
		{{NAN, 3.f, 0.f}, 0.1 + 0.5 + 0.25}, // missing feature 0 goes the default (left) way, feature 1 right
	};
	CPtr<IModel> loaded = ZObj::CheckedCast<IModel>(Loaded(Stored(model)));
	ASSERT_NE(dynamic_cast<IGradientBoostModel*>(loaded.Ptr()), nullptr);
	EXPECT_EQ(loaded->GetClassCount(), 2);
	for (const auto& c : cases) {
		const double p = 1 / (1 + std::exp(-c.Margin));
		for (const IModel* m : std::vector<const IModel*>{model.Ptr(), loaded.Ptr()}) {
			CClassificationResult result(0, CClassificationProbability(0));
			ASSERT_TRUE(m->Classify(Dense(c.Features), result));
			ASSERT_EQ(result.Probability.Size(), 2);
			EXPECT_NEAR(result.Probability[1].GetValue(), p, 1e-12);
			EXPECT_EQ(result.PreferredClass, p > 0.5 ? 1 : 0);
		}
	}
	// Sparse vectors: absent features are 0.
	CSparseFloatVector sparse;
	sparse.SetAt(1, 2.f);
	sparse.SetAt(2, 5.f);
	CClassificationResult result;
	ASSERT_TRUE(loaded->Classify(sparse, result));
	EXPECT_NEAR(result.Probability[1].GetValue(), 1 / (1 + std::exp(-(0.1 + 0.5 - 0.75))), 1e-12);
	// A dense vector shorter than the features cannot be classified.
	EXPECT_FALSE(loaded->Classify(Dense({1.f}), result));

	// Three classes: one group of trees per class, softmax of the margins.
	CPtr<CGradientBoostModel> three(new CGradientBoostModel());
	three->SetClassCount(3);
	three->Ensemble().SetFeatureCount(3);
	three->Ensemble().AddTree(TreeA, 5);
	three->Ensemble().AddTree(TreeB, 3);
	three->Ensemble().AddTree(TreeB, 3);
	ASSERT_TRUE(three->Classify(Dense({0.f, 1.f, 0.f}), result));
	const double e[] = {std::exp(-1.0), std::exp(0.25), std::exp(0.25)};
	EXPECT_NEAR(result.Probability[0].GetValue(), e[0] / (e[0] + e[1] + e[2]), 1e-12);
	EXPECT_EQ(result.PreferredClass, 1);
}

TEST(ZmlGradientBoost, ForgedTreesAreBadArchives)
{
	CPtr<CGradientBoostModel> model = TwoClassModel();
	const std::vector<unsigned char> valid = Stored(model);
	// Class name (1 + 22), version, class count (4), ensemble version, features (4), groups (4), base (8),
	// tree count (4), then the first tree: node count (4) and nodes of 25 bytes.
	const std::size_t treeCount = 1 + 22 + 1 + 4 + 1 + 4 + 4 + 8;
	const std::size_t firstNode = treeCount + 4 + 4;
	const auto withInt = [&](std::size_t offset, int value) {
		std::vector<unsigned char> bytes = valid;
		std::memcpy(&bytes[offset], &value, 4);
		return bytes;
	};
	const std::size_t node = 25;
	const struct {
		const char* Name;
		std::vector<unsigned char> Bytes;
	} forged[] = {
		{"a child pointing back to its parent (a cycle)", withInt(firstNode + node + 8, 1)},
		{"a child pointing to the root", withInt(firstNode + 8, 0)},
		{"a child beyond the tree", withInt(firstNode + 12, 5)},
		{"a feature beyond the model's", withInt(firstNode, 3)},
		{"a feature below -1", withInt(firstNode + 2 * node, -2)},
		{"no nodes", withInt(treeCount + 4, 0)},
		{"more nodes than the bytes hold", withInt(treeCount + 4, 1000)},
		{"a negative tree count", withInt(treeCount, -1)},
		{"more trees than the bytes hold", withInt(treeCount, 60000)},
		{"one class", withInt(1 + 22 + 1, 1)},
		{"groups that do not match the classes", withInt(1 + 22 + 1 + 4 + 1 + 4, 2)},
	};
	for (const auto& f : forged) {
		EXPECT_EQ(FailureOf([&] { Loaded(f.Bytes); }), "ERR_BAD_ARCHIVE") << f.Name;
	}
	for (std::size_t size = 0; size < valid.size(); size++) {
		ASSERT_EQ(FailureOf([&] { Loaded(std::vector<unsigned char>(valid.begin(), valid.begin() + size)); }),
				  "ERR_BAD_ARCHIVE")
			<< size;
	}
	// Trees given in code are checked the same way.
	CTreeNode cycle[] = {{0, 1.f, 1, 2, true, 0}, {0, 1.f, 0, 2, true, 0}, {-1, 0, -1, -1, true, 1}};
	EXPECT_EQ(FailureOf([&] { model->Ensemble().AddTree(cycle, 3); }), "internal");
}

TEST(ZmlLinear, LogisticAndLinearModels)
{
	const float weights[] = {0.5f, -2.f, 1.f};
	CPtr<CLogisticRegressionModel> logistic(new CLogisticRegressionModel());
	logistic->Function().Set(weights, 3, 0.25);
	CPtr<CLinearRegressionModel> linear(new CLinearRegressionModel());
	linear->Function().Set(weights, 3, -1);
	const CFloatVector x = Dense({2.f, 0.5f, 3.f});
	CPtr<IModel> loadedLogistic = ZObj::CheckedCast<IModel>(Loaded(Stored(logistic)));
	CPtr<IRegressionModel> loadedLinear = ZObj::CheckedCast<IRegressionModel>(Loaded(Stored(linear)));
	CClassificationResult result;
	ASSERT_TRUE(loadedLogistic->Classify(x, result));
	EXPECT_NEAR(result.Probability[1].GetValue(), 1 / (1 + std::exp(-(1 - 1 + 3 + 0.25))), 1e-12);
	EXPECT_NEAR(loadedLinear->Predict(x), 1 - 1 + 3 - 1, 1e-12);
	CSparseFloatVector s;
	s.SetAt(2, 3.f);
	s.SetAt(9, 100.f); // beyond the model's features: ignored
	EXPECT_NEAR(loadedLinear->Predict(s), 3 - 1, 1e-12);
	// A model read where a regression model is expected is not one.
	EXPECT_EQ(dynamic_cast<IRegressionModel*>(loadedLogistic.Ptr()), nullptr);
}
