#include "CjkDocumentAnalyzer.h"

#include "DAParameters.h"

#include <ZREmbed/DA/Layout/LargeObjectMerger.h>
#include <ZREmbed/DA/Segmentation/RXYCConnect.h>
#include <ZREmbed/DA/Structure/CjkDirectionDetector.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <memory>

namespace DAEmbed_PAVO4 {

using PAVO4::CTextLayout;
using ZObj::CRect;

namespace {

CRXYCBlock* asBlock(CImageObject* object)
{
	CRXYCBlock* block = dynamic_cast<CRXYCBlock*>(object);
	if (block == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: block == nullptr", 0);
	}
	return block;
}

// Appends copies of the layout's blocks to the result's and deletes the layout.
void appendBlocks(CTextLayout& result, CTextLayout* part)
{
	if (part == nullptr || part == &result) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: part == nullptr || part == &result", 0);
	}
	std::unique_ptr<CTextLayout> owned(part);
	for (int i = 0; i < owned->Blocks.Size(); i++) {
		std::unique_ptr<PAVO4::CTextBlock> copy(new PAVO4::CTextBlock);
		owned->Blocks[i].Assign(*copy);
		result.Blocks.Add(copy.release());
	}
}

} // namespace

CAnalysisSource AnalysisSourceOf(CImageSourceObjects& objects)
{
	CAnalysisSource source;
	source.Objects = &objects;
	source.PageObject = &objects.Letters;
	source.PageImages = objects.PageImages;
	source.TextObjects = &objects.Letters;
	source.InvertedAreas = &objects.InvertedAreas;
	source.Letters = &objects.Letters;
	source.NonText = &objects.Separators;
	return source;
}

CCjkDocumentAnalyzer::CCjkDocumentAnalyzer(CImageSourceObjects* source, CImageObject* pageObject,
										   const ZObj::CArray<CRect>& blocks)
	: source(source), pageObject(pageObject), transposedSource(nullptr), blockTree(nullptr)
{
	if (!CDAParameters::Current().IsCjk || source == nullptr || source->PageImages == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(
			L"unexpected: !CDAParameters::Current().IsCjk || source == nullptr || source->PageImages == nullptr", 0);
	}
	pageImages = *source->PageImages;
	blocks.CopyTo(givenBlocks);
}

CCjkDocumentAnalyzer::~CCjkDocumentAnalyzer()
{
	delete blockTree;
	delete transposedSource;
}

CRect CCjkDocumentAnalyzer::givenBlockBox() const
{
	if (givenBlocks.Size() == 0) {
		return CRect();
	}
	const int32_t f = pageImages.Factor;
	if (f <= 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: f <= 0", 0);
	}
	int32_t left = givenBlocks[0].left;
	int32_t right = givenBlocks[0].right;
	for (int k = 1; k < givenBlocks.Size(); k++) {
		left = std::min(left, givenBlocks[k].left);
		right = std::max(right, givenBlocks[k].right);
	}
	return CRect(left / f, givenBlocks[0].top / f, right / f, givenBlocks.Last().bottom / f);
}

void CCjkDocumentAnalyzer::Prepare()
{
	CRXYCParams params;
	params.SetDefaultXYCutParams();
	CRXYCContext context;
	BuildRXYCBlocks(context, source, &separators, &params, givenBlockBox(), true);
	CImageObject collector;
	CLargeObjectMergerParams mergerParams;
	mergerParams.LineLimit = 1;
	CLargeObjectMerger merger(&collector, &mergerParams);
	merger.Run(&GetRXYCRoot(context)->Words);
	ProcessRXYCLeaves(context);
	delete blockTree;
	blockTree = GetRXYCRoot(context);
	while (CImageObject* object = collector.GetFirstChild()) {
		blockTree->Words.AddChildLast(object);
		blockTree->Words.UnionRect(blockTree->Words, *object);
		blockTree->WordCount++;
	}
}

void CCjkDocumentAnalyzer::record(const CRXYCBlock* block, TBlockDirection code)
{
	if (!codes.emplace(block, code).second) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: !codes.emplace(block, code).second", 0);
	}
}

void CCjkDocumentAnalyzer::forgetSubtree(const CRXYCBlock* block)
{
	for (CImageObject* child = block->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const CRXYCBlock* sub = asBlock(child);
		forgetSubtree(sub);
		codes.erase(sub);
	}
}

TBlockDirection CCjkDocumentAnalyzer::ClassifyLeaf(CRXYCBlock* block)
{
	const int64_t w = block->Limits.Width();
	const int64_t h = block->Limits.Height();
	const int64_t m = std::min(w, h);
	const int64_t longer = std::max(w, h);
	const CRXYCBlock* parent = dynamic_cast<const CRXYCBlock*>(block->GetParentObject());
	TBlockDirection code = BD_Undecided;
	bool judged = false;
	if (parent != nullptr) {
		const int64_t c = parent->TextHeight;
		if (2 * m < c || longer < 4 * c) {
			code = BD_Undecided;
			judged = true;
		} else if (h < 3 * c) {
			code = BD_Horizontal;
			judged = true;
		}
	}
	if (!judged) {
		CCjkDirectionDetector estimator(block, CDAParameters::Current().Resolution);
		switch (estimator.Decide()) {
		case CTD_Horizontal:
			code = BD_Horizontal;
			break;
		case CTD_Vertical:
			code = BD_Vertical;
			break;
		case CTD_Undecided:
			code =
				parent != nullptr && m <= 5 * static_cast<int64_t>(parent->TextHeight) ? BD_Undecided : BD_Horizontal;
			break;
		default:
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of estimator.Decide()", 0);
		}
	}
	record(block, code);
	return code;
}

TBlockDirection CCjkDocumentAnalyzer::ClassifyNode(CRXYCBlock* block)
{
	if (!block->HasChildren()) {
		return ClassifyLeaf(block);
	}
	bool mixed = false;
	bool horizontal = false;
	bool vertical = false;
	for (CImageObject* child = block->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		switch (ClassifyNode(asBlock(child))) {
		case BD_Horizontal:
			horizontal = true;
			break;
		case BD_Vertical:
			vertical = true;
			break;
		case BD_Undecided:
			break;
		case BD_Mixed:
			mixed = true;
			break;
		default:
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of ClassifyNode(asBlock(child))", 0);
		}
	}
	const TBlockDirection code = mixed || (horizontal && vertical) ? BD_Mixed
								 : horizontal					   ? BD_Horizontal
								 : vertical						   ? BD_Vertical
																   : BD_Undecided;
	record(block, code);
	if (code != BD_Mixed) {
		// The subtree agrees: the block becomes one leaf with the common direction.
		forgetSubtree(block);
		block->DeleteAllChildren();
	}
	return code;
}

void CCjkDocumentAnalyzer::CollectLeaves(CRXYCBlock* block)
{
	if (block->HasChildren()) {
		for (CImageObject* child = block->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			CollectLeaves(asBlock(child));
		}
		return;
	}
	const auto found = codes.find(block);
	if (found == codes.end()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: found == codes.end()", 0);
	}
	switch (found->second) {
	case BD_Horizontal:
	case BD_Undecided:
		horzBlocks.Add(block);
		break;
	case BD_Vertical:
		vertBlocks.Add(block);
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of found->second", 0);
	}
}

void CCjkDocumentAnalyzer::ClassifyBlocks(CRXYCBlock* root)
{
	codes.clear();
	horzBlocks.DeleteAll();
	vertBlocks.DeleteAll();
	if (root != nullptr) {
		ClassifyNode(root);
		CollectLeaves(root);
	}
	codes.clear();
}

CTextLayout* CCjkDocumentAnalyzer::AnalyzeDirection(const CRXYCBlock& block, CImageSourceObjects* holder,
													CImageObject* page, bool vertical)
{
	const CRect rect = vertical ? TransposedRect(block) : block.Rect();
	ZObj::CArray<CRect> given;
	if (rect.top < rect.bottom && rect.left < rect.right) {
		const int32_t f = holder->PageImages->Factor;
		given.Add(CRect(rect.left * f, rect.top * f, rect.right * f, rect.bottom * f));
	}
	CImageObject leftovers;
	CDocumentAnalyzer analyzer(AnalysisSourceOf(*holder), given, page, &leftovers, true);
	CTextLayout* layout = analyzer.Analyze();
	if (vertical && layout != nullptr) {
		layout->TransposeBlocks();
	}
	return layout;
}

CTextLayout* CCjkDocumentAnalyzer::Analyze()
{
	CDAResolutionFrame frame(pageImages.ReducedResolution);
	Prepare();
	ClassifyBlocks(blockTree);
	std::unique_ptr<CTextLayout> result(new CTextLayout);
	for (int i = 0; i < horzBlocks.Size(); i++) {
		appendBlocks(*result, AnalyzeDirection(*horzBlocks[i], source, pageObject, false));
	}
	if (vertBlocks.Size() > 0) {
		if (transposedSource != nullptr) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: transposedSource != nullptr", 0);
		}
		transposedSource = new CImageSourceObjects(&pageImages);
		source->CopyTransposedTo(*transposedSource);
		for (int i = 0; i < vertBlocks.Size(); i++) {
			appendBlocks(*result, AnalyzeDirection(*vertBlocks[i], transposedSource,
												   AnalysisSourceOf(*transposedSource).PageObject, true));
		}
	}
	horzBlocks.DeleteAll();
	vertBlocks.DeleteAll();
	return result.release();
}

} // namespace DAEmbed_PAVO4
