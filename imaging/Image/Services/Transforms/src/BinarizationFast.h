#pragma once
// The fast binarizer: locally adaptive thresholds per 32 x 32 cell. Cells whose contrast pattern looks like
// text get a threshold between their mean and their ink level; the others take the threshold of the
// nearest text cell, and thresholds are smoothed between cells of similar brightness.

#include "TransformTools.h"

#include <Image/TransformParams.h>

#include <vector>

namespace Image {

class CBinarizationFast : public IBinarizationFast {
public:
	struct CCellInfo {
		int Threshold = 128;
		int Deviation = 0;
		int BlockSpread = 0;
		int Mean = 0;
		int BlockSkew = 0;
		int HorizontalVariation = 0;
		int VerticalVariation = 0;
		int LocalDeviation = 0;
		bool IsText = false;
		bool IsDirectional = false;
		bool HasThreshold = false;
	};

	// Parameters are not read. Bitonal sources come back as they are.
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
	void CalculateThresholds(const IImage* image) override;
	int GetThresholdAt(int x, int y) const override;

	const CCellInfo& Cell(int cx, int cy) const { return cells[static_cast<std::size_t>(cy) * cellsX + cx]; }

private:
	ZObj::CPtr<IImage> source;
	ZObj::CPtr<IImage> working;
	int width = 0;
	int height = 0;
	int cellsX = 0;
	int cellsY = 0;
	std::vector<CCellInfo> cells;

	CCellInfo& cell(int cx, int cy) { return cells[static_cast<std::size_t>(cy) * cellsX + cx]; }
	void measureCells();
	void averageLocalDeviation();
	void findTextCells();
	void spreadThresholds();
	void smoothThresholds();
	ZObj::CPtr<IImage> binarize() const;
};

} // namespace Image
