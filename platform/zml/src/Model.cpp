// Classification probabilities, tree ensembles, and the gradient-boosted, logistic and linear models.

#include <ZML/Model.h>

#include <cmath>

namespace ZML {

namespace {

// A stored model may describe at most this many features or classes.
const int MaxFeatures = 1 << 24;
const int MaxClasses = 1 << 16;

double Logistic(double margin)
{
	return 1 / (1 + std::exp(-margin));
}

void SerializeBounded(ZObj::CArchive& archive, int& value, int min, int max)
{
	if (archive.IsStoring()) {
		archive << static_cast<ZObj::int32>(value);
		return;
	}
	ZObj::int32 stored;
	archive >> stored;
	if (stored < min || stored > max) {
		archive.ThrowBadArchive();
	}
	value = stored;
}

// Feature i of a dense vector (false when the vector is shorter) or of a sparse one (absent is 0).
struct CDenseFeatures {
	const CFloatVector& Data;
	float operator()(int index) const { return Data.GetPtr()[index]; }
};
struct CSparseFeatures {
	const CSparseFloatVector& Data;
	float operator()(int index) const { return Data.GetValue(index); }
};

template <class TGet>
void EnsembleMargins(const std::vector<CTreeNode>& flat, const std::vector<int>& roots, int groups, double base,
					 const TGet& value, std::vector<double>& margins)
{
	margins.assign(groups, base);
	const CTreeNode* nodes = flat.data();
	for (std::size_t t = 0; t < roots.size(); t++) {
		int at = roots[t];
		// Children lie after their parents inside their tree, so the walk ends at one of the tree's leaves.
		while (nodes[at].Feature >= 0) {
			const CTreeNode& node = nodes[at];
			const float x = value(node.Feature);
			const bool left = std::isnan(x) ? node.DefaultLeft : x < node.Threshold;
			at = left ? node.Left : node.Right;
		}
		margins[t % groups] += nodes[at].Value;
	}
}

} // namespace

CClassificationProbability::CClassificationProbability(double value_) : value(value_)
{
	if (!(value_ >= minValue - precision && value_ <= maxValue + precision)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"probability out of range", 0);
	}
}

void* CModelObject::operator new(std::size_t size)
{
	return ::operator new(size);
}

void CModelObject::operator delete(void* block)
{
	::operator delete(block);
}

IModel::~IModel() = default;
IRegressionModel::~IRegressionModel() = default;
IGradientBoostModel::~IGradientBoostModel() = default;

// ---------------------------------------------------------------------------------------------------------
// Tree ensembles.

void CTreeEnsemble::SetFeatureCount(int count)
{
	ZOBJ_ASSERT(count >= 1 && count <= MaxFeatures);
	featureCount = count;
}

void CTreeEnsemble::SetGroupCount(int count)
{
	ZOBJ_ASSERT(count >= 1 && count <= MaxClasses);
	groupCount = count;
}

bool CTreeEnsemble::isValidTree(const std::vector<CTreeNode>& nodes) const
{
	const int count = static_cast<int>(nodes.size());
	if (count < 1 || count > MaxNodes) {
		return false;
	}
	for (int i = 0; i < count; i++) {
		const CTreeNode& node = nodes[i];
		if (node.Feature < 0) {
			if (node.Feature != -1 || !std::isfinite(node.Value)) {
				return false;
			}
			continue;
		}
		// Each child after its parent and inside the tree: no cycle, no link out of the tree.
		if (node.Feature >= featureCount || std::isnan(node.Threshold) || node.Left <= i || node.Left >= count ||
			node.Right <= i || node.Right >= count) {
			return false;
		}
	}
	return true;
}

void CTreeEnsemble::AddTree(const CTreeNode* nodes, int count)
{
	ZOBJ_ASSERT(nodes != nullptr && count >= 1);
	ZOBJ_ASSERT(GetTreeCount() < MaxTrees);
	std::vector<CTreeNode> tree(nodes, nodes + count);
	ZOBJ_ASSERT(isValidTree(tree));
	trees.push_back(std::move(tree));
	flatten();
}

void CTreeEnsemble::flatten()
{
	flat.clear();
	roots.clear();
	for (const std::vector<CTreeNode>& tree : trees) {
		const int root = static_cast<int>(flat.size());
		roots.push_back(root);
		for (CTreeNode node : tree) {
			if (node.Feature >= 0) {
				node.Left += root;
				node.Right += root;
			}
			flat.push_back(node);
		}
	}
}

void CTreeEnsemble::Margins(const CFloatVector& data, std::vector<double>& margins) const
{
	EnsembleMargins(flat, roots, groupCount, baseMargin, CDenseFeatures{data}, margins);
}

void CTreeEnsemble::Margins(const CSparseFloatVector& data, std::vector<double>& margins) const
{
	EnsembleMargins(flat, roots, groupCount, baseMargin, CSparseFeatures{data}, margins);
}

void CTreeEnsemble::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	int features = featureCount;
	int groups = groupCount;
	SerializeBounded(archive, features, 1, MaxFeatures);
	SerializeBounded(archive, groups, 1, MaxClasses);
	double base = baseMargin;
	archive.Serialize(base);
	int treeCount = GetTreeCount();
	SerializeBounded(archive, treeCount, 0, MaxTrees);
	// A node takes 21 bytes: feature, threshold, children, default direction and value.
	const int nodeBytes = 4 + 4 + 4 + 4 + 1 + 8;
	if (archive.IsStoring()) {
		for (const std::vector<CTreeNode>& tree : trees) {
			archive << static_cast<ZObj::int32>(tree.size());
			for (const CTreeNode& node : tree) {
				archive << static_cast<ZObj::int32>(node.Feature) << node.Threshold
						<< static_cast<ZObj::int32>(node.Left) << static_cast<ZObj::int32>(node.Right);
				archive.WriteBool(node.DefaultLeft);
				archive << node.Value;
			}
		}
		return;
	}
	if (!std::isfinite(base)) {
		archive.ThrowBadArchive();
	}
	archive.CheckCount(treeCount, 4 + nodeBytes);
	std::vector<std::vector<CTreeNode>> loaded;
	loaded.reserve(treeCount);
	featureCount = features;
	for (int t = 0; t < treeCount; t++) {
		ZObj::int32 count;
		archive >> count;
		if (count < 1 || count > MaxNodes) {
			archive.ThrowBadArchive();
		}
		archive.CheckCount(count, nodeBytes);
		std::vector<CTreeNode> tree(count);
		for (CTreeNode& node : tree) {
			ZObj::int32 feature;
			ZObj::int32 left;
			ZObj::int32 right;
			archive >> feature >> node.Threshold >> left >> right;
			node.DefaultLeft = archive.ReadBool();
			archive >> node.Value;
			node.Feature = feature;
			node.Left = left;
			node.Right = right;
		}
		if (!isValidTree(tree)) {
			archive.ThrowBadArchive();
		}
		loaded.push_back(std::move(tree));
	}
	groupCount = groups;
	baseMargin = base;
	trees.swap(loaded);
	flatten();
}

// ---------------------------------------------------------------------------------------------------------
// Gradient-boosted models.

CGradientBoostModel::CGradientBoostModel() : classCount(2) {}
CGradientBoostModel::~CGradientBoostModel() = default;

void CGradientBoostModel::SetClassCount(int count)
{
	ZOBJ_ASSERT(count >= 2 && count <= MaxClasses);
	classCount = count;
	ensemble.SetGroupCount(count == 2 ? 1 : count);
}

void CGradientBoostModel::fillResult(const std::vector<double>& margins, CClassificationResult& result) const
{
	result.Probability.DeleteAll();
	if (classCount == 2) {
		const double p = Logistic(margins[0]);
		result.Probability.Add(CClassificationProbability(1 - p));
		result.Probability.Add(CClassificationProbability(p));
		result.PreferredClass = p > 0.5 ? 1 : 0;
		return;
	}
	double top = margins[0];
	for (double m : margins) {
		top = m > top ? m : top;
	}
	double sum = 0;
	std::vector<double> e(margins.size());
	for (std::size_t c = 0; c < margins.size(); c++) {
		e[c] = std::exp(margins[c] - top);
		sum += e[c];
	}
	result.PreferredClass = 0;
	for (std::size_t c = 0; c < margins.size(); c++) {
		result.Probability.Add(CClassificationProbability(e[c] / sum));
		if (e[c] > e[result.PreferredClass]) {
			result.PreferredClass = static_cast<int>(c);
		}
	}
}

bool CGradientBoostModel::Classify(const CFloatVector& data, CClassificationResult& result) const
{
	if (data.Size() < ensemble.GetFeatureCount()) {
		return false;
	}
	std::vector<double> margins;
	ensemble.Margins(data, margins);
	fillResult(margins, result);
	return true;
}

bool CGradientBoostModel::Classify(const CSparseFloatVector& data, CClassificationResult& result) const
{
	std::vector<double> margins;
	ensemble.Margins(data, margins);
	fillResult(margins, result);
	return true;
}

void CGradientBoostModel::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	int classes = classCount;
	SerializeBounded(archive, classes, 2, MaxClasses);
	ensemble.Serialize(archive);
	if (archive.IsLoading()) {
		if (ensemble.GetGroupCount() != (classes == 2 ? 1 : classes)) {
			archive.ThrowBadArchive();
		}
		classCount = classes;
	}
}

CGradientBoostRegressionModel::CGradientBoostRegressionModel() = default;
CGradientBoostRegressionModel::~CGradientBoostRegressionModel() = default;

double CGradientBoostRegressionModel::Predict(const CFloatVector& data) const
{
	ZOBJ_ASSERT(data.Size() >= ensemble.GetFeatureCount());
	std::vector<double> margins;
	ensemble.Margins(data, margins);
	return margins[0];
}

double CGradientBoostRegressionModel::Predict(const CSparseFloatVector& data) const
{
	std::vector<double> margins;
	ensemble.Margins(data, margins);
	return margins[0];
}

void CGradientBoostRegressionModel::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	ensemble.Serialize(archive);
	if (archive.IsLoading() && ensemble.GetGroupCount() != 1) {
		archive.ThrowBadArchive();
	}
}

// ---------------------------------------------------------------------------------------------------------
// Linear models.

void CLinearFunction::Set(const float* values, int count, double value)
{
	ZOBJ_ASSERT(values != nullptr && count >= 1 && count <= MaxFeatures);
	weights.assign(values, values + count);
	bias = value;
}

double CLinearFunction::Value(const CFloatVector& data) const
{
	double sum = bias;
	const float* x = data.GetPtr();
	for (std::size_t i = 0; i < weights.size(); i++) {
		sum += static_cast<double>(weights[i]) * x[i];
	}
	return sum;
}

double CLinearFunction::Value(const CSparseFloatVector& data) const
{
	double sum = bias;
	for (int k = 0; k < data.EntryCount(); k++) {
		const std::pair<int, float> entry = data.GetEntry(k);
		if (entry.first < GetFeatureCount()) {
			sum += static_cast<double>(weights[entry.first]) * entry.second;
		}
	}
	return sum;
}

void CLinearFunction::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	int count = GetFeatureCount();
	SerializeBounded(archive, count, 1, MaxFeatures);
	if (archive.IsLoading()) {
		archive.CheckCount(count, sizeof(float));
		std::vector<float> stored(count);
		archive.Read(stored.data(), count * static_cast<int>(sizeof(float)));
		double storedBias;
		archive >> storedBias;
		weights.swap(stored);
		bias = storedBias;
		return;
	}
	archive.Write(weights.data(), count * static_cast<int>(sizeof(float)));
	archive << bias;
}

CLogisticRegressionModel::CLogisticRegressionModel() = default;
CLogisticRegressionModel::~CLogisticRegressionModel() = default;

bool CLogisticRegressionModel::fill(double margin, CClassificationResult& result) const
{
	if (std::isnan(margin)) {
		return false;
	}
	const double p = Logistic(margin);
	result.Probability.DeleteAll();
	result.Probability.Add(CClassificationProbability(1 - p));
	result.Probability.Add(CClassificationProbability(p));
	result.PreferredClass = p > 0.5 ? 1 : 0;
	return true;
}

bool CLogisticRegressionModel::Classify(const CFloatVector& data, CClassificationResult& result) const
{
	return data.Size() >= function.GetFeatureCount() && fill(function.Value(data), result);
}

bool CLogisticRegressionModel::Classify(const CSparseFloatVector& data, CClassificationResult& result) const
{
	return fill(function.Value(data), result);
}

void CLogisticRegressionModel::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	function.Serialize(archive);
}

CLinearRegressionModel::CLinearRegressionModel() = default;
CLinearRegressionModel::~CLinearRegressionModel() = default;

double CLinearRegressionModel::Predict(const CFloatVector& data) const
{
	ZOBJ_ASSERT(data.Size() >= function.GetFeatureCount());
	return function.Value(data);
}

double CLinearRegressionModel::Predict(const CSparseFloatVector& data) const
{
	return function.Value(data);
}

void CLinearRegressionModel::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	function.Serialize(archive);
}

const ZObj::CSerializableClassRegistration<CGradientBoostModel> gradientBoostRegistration("ZML.GradientBoostModel");
const ZObj::CSerializableClassRegistration<CGradientBoostRegressionModel>
	gradientBoostRegressionRegistration("ZML.GradientBoostRegressionModel");
const ZObj::CSerializableClassRegistration<CLogisticRegressionModel>
	logisticRegistration("ZML.LogisticRegressionModel");
const ZObj::CSerializableClassRegistration<CLinearRegressionModel> linearRegistration("ZML.LinearRegressionModel");

} // namespace ZML
