// The 200-tree ensemble trained by tools/train (text-object features) in our library beside the same trees
// in xgboost's C library, on 1000 rows of its features, when that library is installed.

#include <ZML/CudaArchive.h>
#include <ZML/Model.h>

#include <ZObj/File.h>

#include <benchmark/benchmark.h>

#ifdef LECTRA_BENCH_XGBOOST
#include <xgboost/c_api.h>
#endif

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int Rows = 1000;

// The held-out rows of the trainer, repeated with small seeded changes up to Rows rows.
std::vector<std::vector<float>> FeatureRows()
{
	std::ifstream in(std::string(LECTRA_SOURCE_DIR) + "/tests/data/ml/TextObjectTreesHeldOut.txt");
	std::vector<std::vector<float>> held;
	std::string line;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		std::istringstream values(line);
		double probability;
		values >> probability;
		std::vector<float> row;
		float v;
		while (values >> v) {
			row.push_back(v);
		}
		held.push_back(row);
	}
	std::vector<std::vector<float>> rows;
	std::mt19937 random(3);
	std::uniform_real_distribution<float> jitter(0.9f, 1.1f);
	for (int i = 0; i < Rows && !held.empty(); i++) {
		std::vector<float> row = held[i % held.size()];
		for (float& v : row) {
			v *= jitter(random);
		}
		rows.push_back(row);
	}
	return rows;
}

void BM_TreeEnsembleZml(benchmark::State& state)
{
	ZObj::CFile file(ZObj::CUnicodeString(
						 (std::string(LECTRA_SOURCE_DIR) + "/tests/data/ml/TextObjectTrees.imodel").c_str(), -1, 65001),
					 ZObj::CFile::OpenForReading);
	ZML::CCudaArchive archive(&file, ZObj::CArchive::D_Load, 4096);
	ZObj::CPtr<ZML::IModel> model;
	archive.ReadObject(model);
	const std::vector<std::vector<float>> rows = FeatureRows();
	std::vector<ZML::CFloatVector> vectors;
	for (const std::vector<float>& row : rows) {
		ZML::CFloatVector vector(static_cast<int>(row.size()));
		for (std::size_t i = 0; i < row.size(); i++) {
			vector.SetAt(static_cast<int>(i), row[i]);
		}
		vectors.push_back(vector);
	}
	ZML::CClassificationResult result;
	for (auto _ : state) {
		double sum = 0;
		for (const ZML::CFloatVector& vector : vectors) {
			model->Classify(vector, result);
			sum += result.Probability[1].GetValue();
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_TreeEnsembleZml)->Unit(benchmark::kMicrosecond);

#ifdef LECTRA_BENCH_XGBOOST
// xgboost keeps the predictions of every matrix it has seen, so each timed prediction is made on a matrix
// made in the loop (creating one from a row of floats is a copy, small beside 200 trees).

// Row by row, as a detector classifies one candidate at a time.
void BM_TreeEnsembleXgboostRowByRow(benchmark::State& state)
{
	BoosterHandle booster;
	XGBoosterCreate(nullptr, 0, &booster);
	if (XGBoosterLoadModel(booster, (std::string(LECTRA_SOURCE_DIR) + "/bench/platform/TextObjectTrees.xgb").c_str()) !=
		0) {
		state.SkipWithError(XGBGetLastError());
		return;
	}
	XGBoosterSetParam(booster, "nthread", "1");
	const std::vector<std::vector<float>> rows = FeatureRows();
	const int columns = static_cast<int>(rows[0].size());
	for (auto _ : state) {
		double sum = 0;
		for (const std::vector<float>& row : rows) {
			DMatrixHandle matrix;
			XGDMatrixCreateFromMat(row.data(), 1, columns, NAN, &matrix);
			bst_ulong length;
			const float* out;
			XGBoosterPredict(booster, matrix, 0, 0, 0, &length, &out);
			sum += out[0];
			XGDMatrixFree(matrix);
		}
		benchmark::DoNotOptimize(sum);
	}
	XGBoosterFree(booster);
	state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_TreeEnsembleXgboostRowByRow)->Unit(benchmark::kMicrosecond);

// All rows in one matrix: xgboost's best case.
void BM_TreeEnsembleXgboostBatch(benchmark::State& state)
{
	BoosterHandle booster;
	XGBoosterCreate(nullptr, 0, &booster);
	if (XGBoosterLoadModel(booster, (std::string(LECTRA_SOURCE_DIR) + "/bench/platform/TextObjectTrees.xgb").c_str()) !=
		0) {
		state.SkipWithError(XGBGetLastError());
		return;
	}
	XGBoosterSetParam(booster, "nthread", "1");
	const std::vector<std::vector<float>> rows = FeatureRows();
	const int columns = static_cast<int>(rows[0].size());
	std::vector<float> flat;
	for (const std::vector<float>& row : rows) {
		flat.insert(flat.end(), row.begin(), row.end());
	}
	for (auto _ : state) {
		DMatrixHandle matrix;
		XGDMatrixCreateFromMat(flat.data(), rows.size(), columns, NAN, &matrix);
		bst_ulong length;
		const float* out;
		XGBoosterPredict(booster, matrix, 0, 0, 0, &length, &out);
		benchmark::DoNotOptimize(out);
		XGDMatrixFree(matrix);
	}
	XGBoosterFree(booster);
	state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_TreeEnsembleXgboostBatch)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
