#pragma once
// The verdict of the quality gate on an image area: a grade, a value and one record per block of the area.

#include <ZObj/Array.h>

namespace Image {

// Grades: the number of the whole-area model's thresholds that the value does not exceed.
enum TQualityStatus {
	QS_Good = 0,
	QS_Acceptable = 1,
	QS_Poor = 2,
	// Also the grade of a result that no analysis completed.
	QS_Unsuitable = 3
};

// Kinds of blocks, as bits.
enum TQualityBlockFlag {
	// Enough contrast and contour, not nearly blank: the only blocks with a quality.
	QBF_Text = 1,
	// A text block whose quality is below 10.
	QBF_Poor = 2,
	// Brightness range at most 30 or standard deviation at most 7.
	QBF_Flat = 4,
	// Marked by the glare detector.
	QBF_Glare = 8,
	// Contrasty, with too little contour.
	QBF_NoEdges = 16,
	// Contrasty, its light pixels filling at least the model's light share.
	QBF_NearlyBlank = 32,
	// Every block starts so; text blocks keep the bit, other kinds replace it.
	QBF_Unclassified = 64
};

struct CQualityBlockResult {
	// TQualityBlockFlag bits.
	int Flags;
	// Top-left pixel in the coordinates of the assessed image.
	int X;
	int Y;
	// 0-100 for text blocks, 0 for the others.
	int Quality;
};

struct CQualityAssessmentResult {
	TQualityStatus Status = QS_Unsuitable;
	// In [0, 1], higher is better.
	float Value = 0;
	// Rows top to bottom, each left to right.
	ZObj::CArray<CQualityBlockResult> Blocks;
	// Side of the square blocks in pixels.
	int BlockSize = 0;

	// Good and acceptable results pass the gate.
	bool Passes() const { return Status < QS_Poor; }
};

} // namespace Image
