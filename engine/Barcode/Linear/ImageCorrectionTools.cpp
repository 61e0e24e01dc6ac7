#include "ImageCorrectionTools.h"

#include <climits>

namespace Barcodes_PAVO4 {

namespace BarcodeImageCorrectionTools {

bool CollectRowEnds(const CRLEImageHolder& image, CRowEnds& ends)
{
	ends.LeftEnds.DeleteAll();
	ends.RightEnds.DeleteAll();
	ends.FirstLeftmost = ends.LastLeftmost = ends.FirstRightmost = ends.LastRightmost = -1;
	const CRLEImageData& data = *image;
	// One point per line at most: no reallocation while filling.
	ends.LeftEnds.SetBufferSize(data.LineCount);
	ends.RightEnds.SetBufferSize(data.LineCount);

	int smallest = INT_MAX, largest = INT_MIN;
	const TRunWord* word = data.Runs();
	for (int y = 0; y < data.LineCount; y++) {
		if (*word == RleLineEnd) {
			word++;
			continue;
		}
		const int start = RunStart(*word);
		if (start <= smallest) {
			ends.LastLeftmost = ends.LeftEnds.Size();
			if (start < smallest) {
				ends.FirstLeftmost = ends.LeftEnds.Size();
				smallest = start;
			}
		}
		ends.LeftEnds.Add(CRowEndPoint{start, y});
		while (word[1] != RleLineEnd)
			word++;
		const int end = RunEnd(*word);
		if (end >= largest) {
			ends.LastRightmost = ends.RightEnds.Size();
			if (end > largest) {
				ends.FirstRightmost = ends.RightEnds.Size();
				largest = end;
			}
		}
		ends.RightEnds.Add(CRowEndPoint{end, y});
		word += 2;
	}
	return true;
}

} // namespace BarcodeImageCorrectionTools

} // namespace Barcodes_PAVO4
