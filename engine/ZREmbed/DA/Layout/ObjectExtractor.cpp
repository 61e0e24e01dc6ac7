#include "ObjectExtractor.h"

#include "FrameLineFinder.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/PageObjects/ImageReader.h>
#include <ZREmbed/DA/PageObjects/LetterBuilder.h>
#include <ZREmbed/DA/PageObjects/LineStackSplitter.h>
#include <ZREmbed/DA/Segmentation/BlackSeparatorExtractor.h>
#include <ZREmbed/DA/Segmentation/BlackSeparators.h>
#include <ZREmbed/DA/Segmentation/ConnectedComponents.h>
#include <ZREmbed/DA/Segmentation/SeparatorBuilder.h>
#include <ZREmbed/DA/Segmentation/WordBuilder.h>
#include <ZREmbed/DA/Structure/CJKLetterBuilder.h>
#include <ZREmbed/DA/Structure/DottedLineFinder.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

CObjectExtractor::CObjectExtractor(CHugeRLEPageImages* pageImages, bool classifierMode, bool useCjkLetters,
								   bool buildVerticalWords)
	: CImageSourceObjects(pageImages), DoReclassifyShortSeparators(false), DoAfterDottedLines(false),
	  DoFindDottedLines(true), DoCropToContent(false), CloneDistributed(true), DoReadInvertedText(false),
	  DoFindFrameLines(false), DoRemoveTextures(false), BuildVerticalWords(buildVerticalWords),
	  UseCjkLetters(useCjkLetters), Classifier()
{
	Classifier.Init(pageImages == nullptr ? nullptr : &pageImages->ReducedImage, classifierMode ? 1 : 0,
					useCjkLetters ? 1 : 0);
}

CObjectExtractor::~CObjectExtractor()
{
	MarginObjects.DeleteAllChildren();
}

void CObjectExtractor::Extract()
{
	CDAResolutionFrame frame(PageImages->ReducedResolution);
	if (DoRemoveTextures) {
		RemoveTextures();
	}
	PageImages->BuildReducedImages();
	ContentRect = CRect(0, 0, PageImages->ReducedImage.Width(), PageImages->ReducedImage.Height());
	CropIfEnabled();
	if (DoReadInvertedText) {
		ReadInvertedText();
	}
	ExtractObjects();
	AfterObjects();
	ClassifyObjects();
	if (DoFindDottedLines) {
		FindDottedLines();
	}
	if (DoAfterDottedLines) {
		AfterDottedLines();
	}
	BuildSeparators();
	if (DoReclassifyShortSeparators) {
		ReclassifyShortSeparators();
	}
	if (CDAParameters::Current().Flag20) {
		SplitCrossedSeparators();
	}
	BeforeInvertedMerge();
	if (DoReadInvertedText) {
		MergeInvertedLetters();
	}
}

void CObjectExtractor::CropIfEnabled()
{
	if (DoCropToContent) {
		CropToContent();
	}
}

void CObjectExtractor::GetHorizontalShadowParams(CShadowCalculatorParams& params)
{
	params.PeakLevel = ZObj::rational(19, 20);
	params.BorderLevel = ZObj::rational(9, 10);
	params.PeakZone = ZObj::rational(1, 4);
	params.MaxLightLines = ScaleByResolution(1, 10);
	params.BorderDepth = ZObj::rational(0, 1);
}

void CObjectExtractor::GetVerticalShadowParams(CShadowCalculatorParams& params)
{
	params.PeakLevel = ZObj::rational(4, 5);
	params.BorderLevel = ZObj::rational(8, 10);
	params.PeakZone = ZObj::rational(1, 3);
	params.MaxLightLines = ScaleByResolution(1, 3);
	params.BorderDepth = ZObj::rational(0, 1);
}

void CObjectExtractor::CropToContent()
{
	CImageObject strips;
	CShadowCalculatorParams verticalParams(false);
	GetVerticalShadowParams(verticalParams);
	CVerticalShadowCalculator vertical(&PageImages->TransposedReducedImage, &verticalParams);
	vertical.Run(&strips);
	CShadowCalculatorParams horizontalParams(false);
	GetHorizontalShadowParams(horizontalParams);
	CHorizontalShadowCalculator horizontal(&PageImages->ReducedImage, &horizontalParams);
	horizontal.Run(&strips);
	if (vertical.ContentStart < vertical.ContentEnd && horizontal.ContentStart < horizontal.ContentEnd) {
		ContentRect = CRect(vertical.ContentStart, horizontal.ContentStart, vertical.ContentEnd, horizontal.ContentEnd);
	}
	const CHugeRLEImage& working = PageImages->ReducedImage;
	if (ContentRect != CRect(0, 0, working.Width(), working.Height())) {
		CHugeRLEImage cropped;
		CHugeRLEImage::ExtractArea(cropped, working, ContentRect);
		CHugeRLEImage croppedTransposed;
		CHugeRLEImage::ExtractArea(croppedTransposed, PageImages->TransposedReducedImage,
								   CRect(ContentRect.top, ContentRect.left, ContentRect.bottom, ContentRect.right));
		CHugeRLEImage::Assign(PageImages->ReducedImage, cropped);
		CHugeRLEImage::Assign(PageImages->TransposedReducedImage, croppedTransposed);
	}
	while (CImageObject* strip = strips.GetFirstChild()) {
		MarginObjects.AddChildLast(strip);
	}
}

void CObjectExtractor::ReadInvertedText()
{
	CImageObjectsReader reader(&PageImages->ReducedImage);
	reader.copyComponents = CloneDistributed ? 1 : 0;
	reader.componentsOnly = DoReadInvertedText ? 0 : 1;
	reader.Read();
	while (CImageObject* o = reader.components.GetFirstChild()) {
		InvertedComponents.AddChildLast(o);
	}
	while (CImageObject* o = reader.areaObjects.GetFirstChild()) {
		InvertedLetters.AddChildLast(o);
	}
	while (CImageObject* o = reader.areaStrips.GetFirstChild()) {
		InvertedAreas.AddChildLast(o);
	}
}

void CObjectExtractor::ExtractObjects()
{
	{
		// Solid rules go to the separators and are taken out of the working page image.
		CBlackSeparatorExtractor rules(PageImages);
		rules.Run(&Separators, &InvertedAreas);
	}
	ExtractRawComponents();
	BuildLetters();
	BuildWords();
}

void CObjectExtractor::ExtractRawComponents()
{
	ExtractComponents(PageImages->ReducedImage, &RawComponents, false);
	if (DoFindFrameLines) {
		CFrameLineFinder frames(&PageImages->ReducedImage, &RawComponents, &Separators);
		frames.Run();
	}
	DistributeRawComponents();
}

void CObjectExtractor::BuildLetters()
{
	if (CDAParameters::Current().Flag20) {
		CLetterBuilder letters(&Letters, 8, 50);
		letters.Build();
		Letters.SortChildrenByPosition();
	}
	if (UseCjkLetters) {
		CCJKLetterBuilder letters(CDAParameters::Current().Resolution, &Letters);
		letters.Build();
		Letters.SortChildrenByPosition();
	}
}

void CObjectExtractor::BuildWords()
{
	const CWordBuilderParams params(UseCjkLetters ? 1 : 0);
	if (BuildVerticalWords) {
		Letters.CopyChildrenTo(&VerticalLetters);
		CWordBuilder vertical(&VerticalLetters, &params, false);
		vertical.Build();
	}
	CWordBuilder horizontal(&Letters, &params, true);
	horizontal.Build();
}

void CObjectExtractor::ClassifyObjects()
{
	ClassifyObjectsSteps();
}

void CObjectExtractor::ClassifyObjectsSteps()
{
	SortAndClassify();
	OrientSeparators();
	CollectSeparators();
}

void CObjectExtractor::SortAndClassify()
{
	InvertedComponents.SortChildrenByPosition();
	Specks.SortChildrenByPosition();
	Letters.SortChildrenByPosition();
	Separators.SortChildrenByPosition();
	VerticalLetters.SortChildrenByLeft();
	Classifier.Classify(&Letters, &InvertedComponents, &Specks, &Separators, true);
	Classifier.Classify(&VerticalLetters, &InvertedComponents, &Specks, &Separators, false);
}

void CObjectExtractor::FindDottedLines()
{
	CDottedLineFinderParams params;
	params.TextHeight = std::min(MeanWordHeight(), params.MaxTextHeight);
	const CHugeRLEImage& working = PageImages->ReducedImage;
	CDottedLineFinder finder(&Letters, CRect(0, 0, working.Width(), working.Height()), &params);
	finder.Run(&Separators, &SeparatorLetters);
	Separators.SortChildrenByPosition();
	SeparatorLetters.SortChildrenByPosition();
}

void CObjectExtractor::BuildSeparators()
{
	CImageObject pass;
	CSeparatorBuilderParams params;
	params.AlignTolerance = ScaleByResolution(1, 50);
	params.GapUnit = ScaleByResolution(1, 9);
	params.MinLength = ScaleByResolution(1, 10);
	Separators.TransferChildrenTo(&pass, IOM_HorzSeparators);
	{
		CSeparatorBuilder builder(&pass, &params, nullptr);
		builder.Build();
	}
	Separators.MergeSortedChildren(&pass);

	// The vertical rules go through the same builder on transposed rectangles.
	Separators.TransferChildrenTo(&pass, IOM_VertSeparators);
	TransposeObjectTree(&pass);
	pass.SortChildren(CompareImageObjectsByPosition);
	params.MinLength = ScaleByResolution(1, 8);
	{
		CSeparatorBuilder builder(&pass, &params, nullptr);
		builder.Build();
	}
	TransposeObjectTree(&pass);
	pass.SortChildrenByPosition();
	Separators.MergeSortedChildren(&pass);

	SwallowLetters(&Letters, true);
	SwallowLetters(&VerticalLetters, false);
}

void CObjectExtractor::ReclassifyShortSeparators()
{
	const int32_t limit = ShortSeparatorLimit();
	CImageObject shortOnes;
	CImageObject* next = nullptr;
	for (CImageObject* s = Separators.GetFirstChild(); s != nullptr; s = next) {
		next = s->GetNextSibling();
		if (std::max(s->Width(), s->Height()) < limit) {
			s->KindFlags = 0;
			shortOnes.AddChildLast(s);
		}
	}
	if (!shortOnes.HasChildren()) {
		return;
	}
	Classifier.Classify(&shortOnes, nullptr, nullptr, nullptr, true);
	shortOnes.TransferChildrenTo(&Separators, IOF_HorzSeparator | IOF_VertSeparator);
	shortOnes.SortChildrenByPosition();
	Letters.MergeSortedChildren(&shortOnes);
}

void CObjectExtractor::SplitCrossedSeparators()
{
	CSeparatorCrossingCheck check(&Letters, CDAParameters::Current().Resolution / 50);
	check.SplitAtCrossings(&Separators);
}

void CObjectExtractor::DistributeRawComponents()
{
	CImageObject* next = nullptr;
	for (CImageObject* component = RawComponents.GetFirstChild(); component != nullptr; component = next) {
		next = component->GetNextSibling();
		CImageObject& target = std::max(component->Width(), component->Height()) <= 1 ? Specks : Letters;
		target.AddChildLast(CloneDistributed ? component->Clone() : component);
	}
}

void CObjectExtractor::OrientSeparators()
{
	for (CImageObject* s = Separators.GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		s->KindFlags |= s->Width() < s->Height() ? IOF_VertSeparator : IOF_HorzSeparator;
	}
	Separators.SortChildren(CompareImageObjectsByPosition);
}

void CObjectExtractor::CollectSeparators()
{
	Letters.TransferChildrenTo(&Separators, IOM_AnySeparator);
}

void CObjectExtractor::MergeInvertedLetters()
{
	for (const CImageObject* letter = InvertedLetters.GetFirstChild(); letter != nullptr;
		 letter = letter->GetNextSibling()) {
		Letters.AddChildLast(letter->Clone());
	}
	Letters.SortChildrenByPosition();
}

void CObjectExtractor::SwallowLetters(CImageObject* letters, bool alongRows)
{
	const int32_t d = CDAParameters::Current().Resolution / 110;
	CImageObject* cursor = letters->GetFirstChild();
	bool clonedAny = false;
	for (CImageObject* s = Separators.GetFirstChild(); s != nullptr && cursor != nullptr; s = s->GetNextSibling()) {
		CRect grown(s->left - d, s->top - d, 0, 0);
		grown.right = std::max(s->right + d, grown.left);
		grown.bottom = std::max(s->bottom + d, grown.top);
		// One cursor serves every separator: both lists are in position order.
		while (cursor != nullptr && (alongRows ? cursor->bottom <= grown.top : cursor->right <= grown.left)) {
			cursor = cursor->GetNextSibling();
		}
		if (cursor == nullptr) {
			break;
		}
		bool swallowed = false;
		CImageObject* next = nullptr;
		for (CImageObject* x = cursor; x != nullptr && (alongRows ? x->top < grown.bottom : x->left < grown.right);
			 x = next) {
			next = x->GetNextSibling();
			if (!(grown.left <= x->left && grown.top <= x->top && x->right <= grown.right &&
				  x->bottom <= grown.bottom)) {
				continue;
			}
			x->KindFlags = s->KindFlags & ~static_cast<uint32_t>(IOF_SolidLine);
			if (x == cursor) {
				cursor = next;
			}
			x->Detach();
			if (!s->HasChildren() && (s->KindFlags & IOF_SolidLine) != 0) {
				// The line keeps its own geometry as a part.
				CImageObject* part = s->Clone();
				s->AddChildFirst(part);
			}
			if ((s->KindFlags & IOF_SeparatorMark) != 0) {
				SeparatorLetters.AddChildLast(x->Clone());
				clonedAny = true;
			}
			if (!s->HasChildren()) {
				s->Absorb(x);
			} else {
				s->Rect().UnionRect(s->Rect(), x->Rect());
				s->AddCounters(*x);
				s->AddChildLast(x);
			}
			swallowed = true;
		}
		if (swallowed) {
			if (alongRows) {
				s->SortChildrenByPosition();
			} else {
				s->SortChildrenByLeft();
			}
		}
	}
	if (clonedAny) {
		SeparatorLetters.SortChildrenByPosition();
	}
}

void CObjectExtractor::CheckLetterShapes()
{
	// The letter check splits stacks of text lines glued into one object; what it splits is done with.
	const CLineStackSplitterParams check(&PageImages->ReducedImage, 0);
	const uint32_t letterBits = IOF_LetterClass80 | IOF_LetterClass100 | IOF_Word | IOF_HorzLine | IOF_LetterClass800 |
								IOF_VertWord | IOF_VertLine | IOF_SmallText | IOF_Paragraph;
	CImageObject* next = nullptr;
	for (CImageObject* p = Letters.GetFirstChild(); p != nullptr; p = next) {
		next = p->GetNextSibling();
		if (CLineStackSplitter::TrySplit(check, p, &Separators) ||
			(p->KindFlags & (IOF_LetterClass80 | IOM_AnyWordOrParagraph)) != IOF_LetterClass80) {
			continue;
		}
		const int64_t m = std::max(p->Width(), p->Height());
		const int64_t h = p->RunCount;
		const int64_t v = p->TopEdgePixelCount;
		const int64_t k = p->HoleCount;
		if (h - k > 5 * m || v - k > 4 * static_cast<int64_t>(p->Width()) || h + v - 2 * k > 6 * m) {
			p->KindFlags &= ~letterBits;
		}
	}
	Letters.SortChildrenByPosition();
}

int32_t CObjectExtractor::MeanWordHeight() const
{
	int64_t area = 0;
	int64_t width = 0;
	for (const CImageObject* o = Letters.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if ((o->KindFlags & IOM_AnyWord) != 0) {
			area += static_cast<int64_t>(o->Height()) * o->Width();
			width += o->Width();
		}
	}
	return width < 1 ? 0 : static_cast<int32_t>(area / width);
}

int32_t CObjectExtractor::ShortSeparatorLimit() const
{
	const int64_t cap = ScaleByResolution(1, 3);
	int64_t heights = 0;
	int64_t count = 0;
	for (const CImageObject* o = Letters.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if ((o->KindFlags & IOM_AnyWordOrParagraph) != 0) {
			heights += o->Height();
			count++;
		}
	}
	const int64_t n = std::max<int64_t>(count, 1);
	// Nearest integer, halves away from zero.
	const int64_t mean = heights >= 0 ? (heights + n / 2) / n : (heights - n / 2) / n;
	return static_cast<int32_t>(std::min(2 * mean, cap));
}

} // namespace DAEmbed_PAVO4
