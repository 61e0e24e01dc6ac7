#pragma once
// Trained models: classifiers (IModel), gradient-boosted tree ensembles and regression models, read and
// written through the foundation archive and created by their stored class names.
//
// Stored forms check every count against the bytes the archive holds and every feature index and tree link
// against the model (children lie after their parent, inside the tree, so no tree has a cycle); a forged
// model is "ERR_BAD_ARCHIVE".

#include "FloatVector.h"

#include <ZObj/Archive.h>
#include <ZObj/Object.h>

#include <vector>

namespace ZML {

// One class probability, a double between 0 and 1; constructing one outside [minValue - precision,
// maxValue + precision] is an internal error.
class ZML_API CClassificationProbability {
public:
	static constexpr double minValue = 0.0;
	static constexpr double maxValue = 1.0;
	static constexpr double precision = 1e-6;

	CClassificationProbability() : value(0) {}
	explicit CClassificationProbability(double value);
	double GetValue() const { return value; }

private:
	double value;
};

struct ZML_API CClassificationResult {
	int PreferredClass = 0;
	CClassificationProbability ExceptionProbability;
	ZObj::CArray<CClassificationProbability> Probability;

	CClassificationResult() = default;
	CClassificationResult(int preferredClass, const CClassificationProbability& exceptionProbability)
		: PreferredClass(preferredClass), ExceptionProbability(exceptionProbability)
	{}
};

// Models are made and released on either side of the library; both go through its own allocator.
class ZML_API CModelObject : public virtual ZObj::IObject {
public:
	static void* operator new(std::size_t size);
	static void operator delete(void* block);
};

class ZML_API IModel : public CModelObject {
public:
	virtual int GetClassCount() const = 0;
	// False when the vector cannot be classified (a dense vector shorter than the model's features).
	virtual bool Classify(const CFloatVector& data, CClassificationResult& result) const = 0;
	virtual bool Classify(const CSparseFloatVector& data, CClassificationResult& result) const = 0;
	~IModel() override;
};

class ZML_API IRegressionModel : public CModelObject {
public:
	virtual double Predict(const CFloatVector& data) const = 0;
	virtual double Predict(const CSparseFloatVector& data) const = 0;
	~IRegressionModel() override;
};

class ZML_API IGradientBoostModel : public IModel {
public:
	virtual int GetTreeCount() const = 0;
	~IGradientBoostModel() override;
};

// A decision tree node: inner nodes test feature < threshold (left) and send missing values (NaN) the
// default way; leaves hold a value.
struct ZML_API CTreeNode {
	int Feature = -1; // -1 for a leaf
	float Threshold = 0;
	int Left = -1;
	int Right = -1;
	bool DefaultLeft = true;
	double Value = 0;
};

// The ensemble's margin: base margin plus, per group, the sum of the leaves reached in the group's trees
// (tree i belongs to group i % groups).
class ZML_API CTreeEnsemble {
public:
	// Largest number of trees and of nodes per tree a stored model may hold.
	static const int MaxTrees = 1 << 16;
	static const int MaxNodes = 1 << 20;

	void SetFeatureCount(int count);
	int GetFeatureCount() const { return featureCount; }
	void SetGroupCount(int count);
	int GetGroupCount() const { return groupCount; }
	void SetBaseMargin(double value) { baseMargin = value; }
	// Adds a tree; its links and features are checked (internal error).
	void AddTree(const CTreeNode* nodes, int count);
	int GetTreeCount() const { return static_cast<int>(trees.size()); }
	// Margins of the groups (`margins` gets GetGroupCount() values).
	void Margins(const CFloatVector& data, std::vector<double>& margins) const;
	void Margins(const CSparseFloatVector& data, std::vector<double>& margins) const;
	void Serialize(ZObj::CArchive& archive);

private:
	int featureCount = 1;
	int groupCount = 1;
	double baseMargin = 0;
	std::vector<std::vector<CTreeNode>> trees;
	// Every tree's nodes one after another, links made absolute: the walk stays in one block of memory.
	std::vector<CTreeNode> flat;
	std::vector<int> roots;

	void flatten();
	bool isValidTree(const std::vector<CTreeNode>& nodes) const;
};

// Gradient-boosted classifier ("ZML.GradientBoostModel"): two classes from one group (probability of class
// 1 is the logistic of the margin), more classes from one group each (softmax of the margins).
class ZML_API CGradientBoostModel : public IGradientBoostModel {
public:
	CGradientBoostModel();
	~CGradientBoostModel() override;
	// classCount 2 uses one group; more classes use one group per class.
	void SetClassCount(int count);
	CTreeEnsemble& Ensemble() { return ensemble; }
	const CTreeEnsemble& Ensemble() const { return ensemble; }

	int GetClassCount() const override { return classCount; }
	int GetTreeCount() const override { return ensemble.GetTreeCount(); }
	bool Classify(const CFloatVector& data, CClassificationResult& result) const override;
	bool Classify(const CSparseFloatVector& data, CClassificationResult& result) const override;
	void Serialize(ZObj::CArchive& archive) override;

private:
	int classCount;
	CTreeEnsemble ensemble;

	void fillResult(const std::vector<double>& margins, CClassificationResult& result) const;
};

// Gradient-boosted regression ("ZML.GradientBoostRegressionModel"): the margin itself.
class ZML_API CGradientBoostRegressionModel : public IRegressionModel {
public:
	CGradientBoostRegressionModel();
	~CGradientBoostRegressionModel() override;
	CTreeEnsemble& Ensemble() { return ensemble; }
	double Predict(const CFloatVector& data) const override;
	double Predict(const CSparseFloatVector& data) const override;
	void Serialize(ZObj::CArchive& archive) override;

private:
	CTreeEnsemble ensemble;
};

// Weights and a bias over the features.
class ZML_API CLinearFunction {
public:
	void Set(const float* weights, int count, double bias);
	int GetFeatureCount() const { return static_cast<int>(weights.size()); }
	double Value(const CFloatVector& data) const;
	double Value(const CSparseFloatVector& data) const;
	void Serialize(ZObj::CArchive& archive);

private:
	std::vector<float> weights = std::vector<float>(1, 0.f);
	double bias = 0;
};

// Two-class logistic regression ("ZML.LogisticRegressionModel"): class 1 with the logistic of the linear
// function.
class ZML_API CLogisticRegressionModel : public IModel {
public:
	CLogisticRegressionModel();
	~CLogisticRegressionModel() override;
	CLinearFunction& Function() { return function; }
	int GetClassCount() const override { return 2; }
	bool Classify(const CFloatVector& data, CClassificationResult& result) const override;
	bool Classify(const CSparseFloatVector& data, CClassificationResult& result) const override;
	void Serialize(ZObj::CArchive& archive) override;

private:
	CLinearFunction function;
	bool fill(double margin, CClassificationResult& result) const;
};

// Linear regression ("ZML.LinearRegressionModel").
class ZML_API CLinearRegressionModel : public IRegressionModel {
public:
	CLinearRegressionModel();
	~CLinearRegressionModel() override;
	CLinearFunction& Function() { return function; }
	double Predict(const CFloatVector& data) const override;
	double Predict(const CSparseFloatVector& data) const override;
	void Serialize(ZObj::CArchive& archive) override;

private:
	CLinearFunction function;
};

} // namespace ZML
