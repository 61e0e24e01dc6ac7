#include "ImageObjectClassifier.h"

#include "LineStackSplitter.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Segmentation/CjkObjectClassifier.h>
#include <ZREmbed/DA/Segmentation/ObjectClassifier.h>

namespace DAEmbed_PAVO4 {

namespace {

// Splits every classified object that is a stack of lines.
class CLineStackCheck : public IObjectLetterCheck {
public:
	explicit CLineStackCheck(const CHugeRLEImage* pageImage) : params(pageImage, 0) {}
	bool Check(CImageObject* object, void*) override { return CLineStackSplitter::TrySplit(params, object, nullptr); }

private:
	CLineStackSplitterParams params;
};

} // namespace

void CImageObjectClassifier::Init(const CHugeRLEImage* pageImage, uint8_t value, uint8_t selector)
{
	PageImage = pageImage;
	Value = value;
	Selector = selector;
}

void CImageObjectClassifier::Classify(CImageObject* container, CImageObject* second, void*, void* options,
									  bool extraFlag) const
{
	if (Selector != 0) {
		CCjkObjectClassifier cjk;
		cjk.Init(CDAParameters::Current().Resolution, extraFlag);
		cjk.ClassifyChildren(container, second);
		return;
	}
	CGeneralObjectClassifier european;
	if (PageImage != nullptr && !PageImage->IsEmpty()) {
		CLineStackCheck splitter(PageImage);
		european.Init(&splitter, Value != 0);
		european.Run(container, second, options);
	} else {
		european.Init(nullptr, Value != 0);
		european.Run(container, second, options);
	}
}

} // namespace DAEmbed_PAVO4
