#pragma once
// Histogram-of-oriented-gradients descriptor of a whole gray image. Orientation votes go to half-cells
// (squares of half the cell side); cells and blocks are sums of half-cells, so blocks can advance by half a
// block even for an odd number of cells per block; each block is normalised on its own.

#include "AlgorithmsApi.h"

#include <Image/Image.h>

#include <ZObj/Array.h>

#include <vector>

namespace Image {

struct IMAGEALG_API CHOGFeaturesParams {
	int WindowWidth = 0;
	int WindowHeight = 0;
	int WindowLeft = 0;
	int WindowTop = 0;
	int BinsCount = 8;
	bool IsSignedOrientation = false;
	int CellSize = 8;
	bool HasHalfBlockStep = false;
	int BlockSize = 1;
	// 0: L2; 1: L2, clip, L2 again.
	int NormalizationType = 0;
	float ClipThreshold = 0.2f;
	int VotingType = 0;
	int ReservedCount = 8;
};

class IMAGEALG_API IHOGFeaturesCalculator : public virtual ZObj::IObject {
public:
	// Empties `output` and fills it with the descriptor; rejected input is an internal error.
	virtual void Calculate(IImage* image, ZObj::CArray<float>& output) = 0;
};

class IMAGEALG_API CHOGFeaturesCalculatorCustom : public IHOGFeaturesCalculator {
public:
	CHOGFeaturesCalculatorCustom();
	explicit CHOGFeaturesCalculatorCustom(const CHOGFeaturesParams& params);

	void Calculate(IImage* image, ZObj::CArray<float>& output) override;

private:
	CHOGFeaturesParams params;
	int halfCell;
	int blockStep; // in half-cells
	int blockStepPixels;
	int blockOverlap;
	int width;
	int height;
	std::vector<float> halfCells;
	std::vector<float> blocks;
	std::vector<float> edges;

	void init();
	void validate() const;
};

} // namespace Image
