#include "DataMatrixReader.h"

#include "DataMatrix.h"
#include "DataMatrixErrorCorrector.h"
#include "DataMatrixScheme.h"

#include <memory>

namespace Barcodes_PAVO4 {

bool DecodeDataMatrixPlacement(CDataMatrixModulePlacement& placement, unsigned codePage, CMatrixLetters& letters)
{
	const TDataMatrixSymbolAttributes& attributes = placement.Attributes();
	for (int reading = 0; reading < 2; reading++) {
		if (reading == 1 && !placement.ToggleMirror()) {
			break;
		}
		std::vector<int> codeWords;
		placement.ReadCodewords(codeWords);
		if (!CDataMatrixErrorCorrector::Correct(codeWords, attributes)) {
			continue;
		}
		CDataMatrixSchemeDecoder decoder(codePage);
		if (decoder.Decode(codeWords, attributes.DataWords)) {
			letters = decoder.Letters();
			return true;
		}
	}
	return false;
}

bool DecodeDataMatrixModules(const std::vector<unsigned char>& dark, int rows, int columns, unsigned codePage,
							 CMatrixLetters& letters)
{
	std::unique_ptr<CDataMatrixModulePlacement> placement(CreateDataMatrixPlacement(dark, rows, columns));
	return placement && DecodeDataMatrixPlacement(*placement, codePage, letters);
}

} // namespace Barcodes_PAVO4
