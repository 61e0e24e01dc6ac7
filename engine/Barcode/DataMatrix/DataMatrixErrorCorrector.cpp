#include "DataMatrixErrorCorrector.h"

#include <Barcode/ReedSolomon/ReedSolomonDecoder.h>

namespace Barcodes_PAVO4 {

namespace {

// The largest symbol's first eight blocks carry one data word more than the last two.
const int LargestMappingSize = 132;
const int LongBlocksOfLargest = 8;

} // namespace

bool CDataMatrixErrorCorrector::Correct(std::vector<int>& codeWords, const TDataMatrixSymbolAttributes& attributes,
										int* corrected)
{
	const int blocks = attributes.Blocks;
	const int checkPerBlock = attributes.CheckWordsPerBlock;
	const int t = attributes.CorrectablePerBlock;
	if (static_cast<int>(codeWords.size()) != attributes.DataWords + attributes.CheckWords) {
		return false;
	}
	int total = 0;
	std::vector<int> block(CReedSolomonDecoder<CDataMatrixField>::BlockSize);
	for (int b = 0; b < blocks; b++) {
		// Separate the interleaved block: data word k of block b is code word b + k * blocks, check word j
		// is check word b + j * blocks.
		int dataWords = attributes.DataWords / blocks;
		if (b < LongBlocksOfLargest && attributes.MappingRows() == LargestMappingSize &&
			attributes.MappingColumns() == LargestMappingSize) {
			dataWords++;
		}
		const int n = dataWords + checkPerBlock;
		std::fill(block.begin(), block.end(), 0);
		auto position = [&](int k) {
			return k < dataWords
					   ? static_cast<size_t>(b) + static_cast<size_t>(k) * blocks
					   : static_cast<size_t>(attributes.DataWords) + b + static_cast<size_t>(k - dataWords) * blocks;
		};
		for (int k = 0; k < n; k++) {
			const size_t index = position(k);
			if (index >= codeWords.size()) {
				return false;
			}
			block[n - 1 - k] = codeWords[index] & 0xFF;
		}
		CReedSolomonDecoder<CDataMatrixField> decoder(block.data(), n, t, false);
		int count = 0;
		if (!decoder.Correct(nullptr, count)) {
			return false;
		}
		total += count;
		// An odd number of check words leaves one for detection only: the block must be a code word.
		std::vector<int> words(n);
		for (int k = 0; k < n; k++) {
			words[k] = block[n - 1 - k];
		}
		if (!IsCodeword<CDataMatrixField>(words.data(), n, checkPerBlock, false, 2 * t)) {
			return false;
		}
		for (int k = 0; k < n; k++) {
			codeWords[position(k)] = words[k] & 0xFF;
		}
	}
	if (corrected != nullptr) {
		*corrected = total;
	}
	return t < 0 || total <= t;
}

} // namespace Barcodes_PAVO4
