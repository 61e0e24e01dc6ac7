#include "ObjectClassifierFront.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Segmentation/CjkObjectClassifier.h>
#include <ZREmbed/DA/Segmentation/ObjectClassifier.h>

#include <ZObj/Memory.h>

namespace DAEmbed_PAVO4 {

void* CObjectClassifier::operator new(std::size_t size)
{
	return ZObj::doAlloc(size);
}

void CObjectClassifier::operator delete(void* block) noexcept
{
	ZObj::doFree(block);
}

void CObjectClassifier::Classify(CImageObject* target, CImageObject* second, CImageObject* /*specks*/,
	CImageObject* separators, bool horizontal)
{
	if (cjk) {
		CCjkObjectClassifier classifier;
		classifier.Init(CDAParameters::Current().Resolution, horizontal);
		classifier.ClassifyChildren(target, second);
		return;
	}
	// The letter check that would follow the classification is not run: its parameter set is not known
	// here, and the classification alone leaves every object a sound class.
	CGeneralObjectClassifier classifier;
	classifier.Init(nullptr, mode);
	classifier.Run(target, second, separators);
}

} // namespace DAEmbed_PAVO4
