#include "DocumentAnalyzer.h"

#include "DAParameters.h"
#include "DocumentBuilder.h"
#include "LayoutTextImagesExtractor.h"
#include "PageFrameCleaner.h"

#include <ZREmbed/DA/Layout/LargeObjectMerger.h>
#include <ZREmbed/DA/Layout/NeighbourBlockMerger.h>
#include <ZREmbed/DA/Layout/NeighbourFinder.h>
#include <ZREmbed/DA/Segmentation/RXYCConnect.h>
#include <ZREmbed/DA/Segmentation/SeparatorBuilder.h>
#include <ZREmbed/DA/Structure/AfterAllMerger.h>
#include <ZREmbed/DA/Structure/BlockRegionFormer.h>
#include <ZREmbed/DA/Structure/ColumnBuilder.h>
#include <ZREmbed/DA/Structure/DocBuild.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace DAEmbed_PAVO4 {

using PAVO4::CRectRegion;
using ZObj::CRect;

namespace {

CRect boundsOf(const CRectRegion& region)
{
	if (region.IsEmpty()) {
		return CRect();
	}
	int32_t left = region[0].left;
	int32_t right = region[0].right;
	for (int k = 1; k < region.Size(); k++) {
		left = std::min(left, region[k].left);
		right = std::max(right, region[k].right);
	}
	return CRect(left, region[0].top, right, region[region.Size() - 1].bottom);
}

// Width and area of a promotion candidate: a paragraph counts its lines.
void candidateMeasures(const CImageObject& candidate, int32_t& w, int32_t& h, int64_t& area)
{
	if ((candidate.KindFlags & IOF_Paragraph) == 0) {
		w = candidate.Width();
		h = candidate.Height();
		area = static_cast<int64_t>(w) * h;
		return;
	}
	w = 0;
	area = 0;
	for (const CImageObject* line = candidate.GetFirstChild(); line != nullptr; line = line->GetNextSibling()) {
		w += line->Width();
		area += static_cast<int64_t>(line->Width()) * line->Height();
	}
	const int64_t divisor = std::max(w, 1);
	h = static_cast<int32_t>(area > 0 ? (area + divisor / 2) / divisor : (area - divisor / 2) / divisor);
}

bool isPromotionCandidate(const CImageObject& object, bool loose)
{
	if ((object.KindFlags & IOM_AnyWordOrParagraph) == 0) {
		return false;
	}
	if (!loose && (object.KindFlags & IOF_Inverted) != 0) {
		return false;
	}
	return object.PixelCount >= object.RunCount + object.TopEdgePixelCount &&
		   2 * static_cast<int64_t>(object.PixelCount) >= 3 * static_cast<int64_t>(object.RunCount);
}

// Calls `work` on every band of the column hierarchy (page, halves, bands).
template <class TWork> void forEachBand(CDocumentObject* root, TWork work)
{
	for (CImageObject* half = root->GetFirstChild(); half != nullptr; half = half->GetNextSibling()) {
		for (CImageObject* band = half->GetFirstChild(); band != nullptr; band = band->GetNextSibling()) {
			if (CDocumentObject* bandObject = band->GetDocumentObject()) {
				work(bandObject);
			}
		}
	}
}

// Calls `work` on every block of a band, inside chain containers too.
template <class TWork> void forEachBlock(CImageObject* band, TWork work)
{
	for (CImageObject* child = band->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const CDocumentObject* block = child->GetConstDocumentObject();
		if (block != nullptr && block->Kind == DOK_Container) {
			forEachBlock(child, work);
		} else {
			work(child);
		}
	}
}

const uint32_t HorzRules = IOF_HorzSeparator | IOF_HorzSeparatorAux;
const uint32_t VertRules = IOF_VertSeparator | IOF_VertSeparatorAux;

// The box inside the rules around a text block, or the empty rectangle.
CRect ruledCellOf(const CDocumentObject& block, const CImageObject& rules)
{
	const int32_t reach = std::max(block.LineHeight, block.Height());
	int32_t top = INT32_MIN;
	int32_t bottom = INT32_MAX;
	int32_t left = INT32_MIN;
	int32_t right = INT32_MAX;
	for (const CImageObject* rule = rules.GetFirstChild(); rule != nullptr; rule = rule->GetNextSibling()) {
		if ((rule->KindFlags & HorzRules) != 0 && rule->left <= block.left && rule->right >= block.right) {
			if (rule->bottom <= block.top && block.top - rule->bottom <= reach) {
				top = std::max(top, rule->bottom);
			} else if (rule->top >= block.bottom && rule->top - block.bottom <= reach) {
				bottom = std::min(bottom, rule->top);
			}
		} else if ((rule->KindFlags & VertRules) != 0 && rule->top <= block.top && rule->bottom >= block.bottom) {
			if (rule->right <= block.left) {
				left = std::max(left, rule->right);
			} else if (rule->left >= block.right) {
				right = std::min(right, rule->left);
			}
		}
	}
	if (top == INT32_MIN || bottom == INT32_MAX || left == INT32_MIN || right == INT32_MAX) {
		return CRect();
	}
	return CRect(left, top, right, bottom);
}

} // namespace

CDocumentAnalyzer::CDocumentAnalyzer(const CAnalysisSource& source, const ZObj::CArray<CRect>& blocks,
									 CImageObject* pageObject, CImageObject* leftovers, bool builderFlag)
	: source(source), pageObject(pageObject), blockTree(nullptr), documentRoot(nullptr), leftovers(leftovers),
	  builderFlag(builderFlag)
{
	if (pageObject == nullptr || pageObject != source.PageObject || source.PageImages == nullptr ||
		leftovers == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"analyser built without its page", 0);
	}
	blocks.CopyTo(givenBlocks);
}

CDocumentAnalyzer::~CDocumentAnalyzer()
{
	delete documentRoot;
	delete blockTree;
}

void CDocumentAnalyzer::SetDocumentRoot(CDocumentObject* root)
{
	if (root != documentRoot) {
		delete documentRoot;
		documentRoot = root;
	}
}

int32_t CDocumentAnalyzer::factor() const
{
	const int32_t f = source.PageImages->Factor;
	if (f <= 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: f <= 0", 0);
	}
	return f;
}

CRect CDocumentAnalyzer::GivenBlockBox() const
{
	if (givenBlocks.Size() == 0) {
		return CRect();
	}
	const int32_t f = factor();
	int32_t left = givenBlocks[0].left;
	int32_t right = givenBlocks[0].right;
	for (int k = 1; k < givenBlocks.Size(); k++) {
		left = std::min(left, givenBlocks[k].left);
		right = std::max(right, givenBlocks[k].right);
	}
	return CRect(left / f, givenBlocks[0].top / f, right / f, givenBlocks.Last().bottom / f);
}

PAVO4::CTextLayout* CDocumentAnalyzer::Analyze()
{
	{
		CDAResolutionFrame frame(source.PageImages->ReducedResolution);
		Prepare();
		RunSteps();
	}
	if (documentRoot == nullptr) {
		// Without a document tree the layout is empty.
		SetDocumentRoot(new CDocumentObject(DOK_Container));
	}
	CLineCutObjects objects;
	objects.Letters = source.Letters;
	objects.NonText = source.NonText;
	CLayoutTextImagesExtractor extractor(documentRoot, *source.PageImages, objects, false);
	return extractor.Extract();
}

void CDocumentAnalyzer::Prepare()
{
	if (source.Objects == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: source.Objects == nullptr", 0);
	}
	CRXYCParams params;
	params.SetDefaultXYCutParams();
	CRXYCContext context;
	delete blockTree;
	blockTree = nullptr;
	BuildRXYCBlocks(context, source.Objects, &separators, &params, GivenBlockBox(), false);
	// The analyser owns the tree from here on, also when a later step fails.
	blockTree = GetRXYCRoot(context);

	// Loose fragments inside large pictures are kept apart while the tree is cut and join the root's text
	// afterwards.
	CImageObject collector;
	CLargeObjectMergerParams mergerParams;
	mergerParams.LineLimit = 1;
	CLargeObjectMerger(&collector, &mergerParams).Run(&blockTree->Words);

	ProcessRXYCLeaves(context);
	while (CImageObject* object = collector.GetFirstChild()) {
		object->Detach();
		blockTree->Words.AddChildLast(object);
		blockTree->Words.UnionRect(blockTree->Words, *object);
		blockTree->WordCount++;
	}
}

void CDocumentAnalyzer::RunSteps()
{
	BuildDocument();
	CleanPageFrame();
	BuildDocumentTree();
	if (CDAParameters::Current().Flag20) {
		PromotePictureTextLoose();
	} else {
		PromotePictureText();
	}
	MoveNarrowBlocks();
	CleanLeftovers();
	FormBlockRegions();
	if (documentRoot != nullptr && source.NonText != nullptr) {
		FitBlocksToRuledCells(documentRoot, *source.NonText);
	}
	if (documentRoot != nullptr) {
		OrderRowsLeftToRight(documentRoot);
	}
	ClipToGivenBlocks();
	if (CDAParameters::Current().Flag20) {
		DeletePictures();
	}
}

void CDocumentAnalyzer::BuildDocument()
{
	CDocumentBuilder builder(blockTree, leftovers, source.InvertedAreas, builderFlag ? 1 : 0);
	// Marks in the page's dark border and rules running off the page are no content.
	std::unique_ptr<CBorderShadowContext> border;
	if (source.PageImages != nullptr) {
		border.reset(new CBorderShadowContext(blockTree->Rect(), blockTree->Objects, source.PageImages->ReducedWidth,
											  source.PageImages->ReducedHeight, builderFlag));
		builder.Border = border.get();
	}
	builder.Run();
	// Small objects no block took join the nearest text: first the tree's own non-text objects, then copies
	// of the page letters the XY cut did not copy.
	CSmallObjectLimits limits;
	SetSmallObjectLimits(limits);
	AssignSmallObjects(limits, blockTree, &blockTree->Objects, false);
	AssignSmallObjects(limits, blockTree, pageObject, true);
}

void CDocumentAnalyzer::CleanPageFrame()
{
	const CPageFrameCleanerParams params;
	CPageFrameCleaner cleaner(&params, leftovers, source.PageImages);
	cleaner.Run(blockTree);
}

void CDocumentAnalyzer::BuildDocumentTree()
{
	CNeighbourFinderParams finderParams;
	CNeighbourFinder finder(&finderParams);
	SetDocumentRoot(finder.Build(&blockTree->Words, &blockTree->Objects));
	documentRoot->SetRect(GivenBlockBox());

	const CColumnBuilderParams groupParams;
	const CNeighbourBlockMergerParams mergeParams;
	CNeighbourBlockMerger merger(documentRoot->Rect(), &mergeParams);
	CAfterAllMerger afterAll(documentRoot, source.TextObjects);
	const bool rejoinDottedRules = CDAParameters::Current().Flag20;
	for (int pass = 0; pass < 3; pass++) {
		CColumnBuilder groups(&groupParams, documentRoot);
		groups.Build();
		if (pass < 2) {
			forEachBand(documentRoot, [&](CDocumentObject* band) {
				merger.Run(band);
				if (rejoinDottedRules) {
					forEachBlock(band, [](CImageObject* block) { RejoinMarkedChildren(block); });
				}
			});
		}
		afterAll.Run();
		if (pass == 2) {
			FormColumns();
		}
		groups.Flatten();
		// The last pass keeps the hierarchy's reading order (column by column) instead of re-sorting.
		if (pass < 2) {
			finder.Rebuild(documentRoot);
		}
	}
}

void CDocumentAnalyzer::FormColumns()
{
	// Blocks that still straddle a white channel between columns are cut there.
	SplitBlocksAtSeparators(documentRoot, separators);
}

void CDocumentAnalyzer::FormBlockRegions()
{
	if (documentRoot != nullptr) {
		CBlockRegionFormer former(documentRoot, leftovers, source.InvertedAreas);
		former.Form();
	}
	setAside.MoveChildrenToGroup(leftovers);
}

// Promotes each of a picture's candidates whose measures pass the test; the next candidate is taken before a
// promotion deletes the current one.
template <class TPromote, class TTest>
void promoteCandidatesWhere(CDocumentObject& picture, TPromote& promote, bool loose, TTest test)
{
	CImageObject* candidate = picture.GetFirstChild();
	while (candidate != nullptr) {
		CImageObject* next = candidate->GetNextSibling();
		int32_t w = 0;
		int32_t h = 0;
		int64_t area = 0;
		candidateMeasures(*candidate, w, h, area);
		if (isPromotionCandidate(*candidate, loose) && test(w, h)) {
			promote(candidate);
		}
		candidate = next;
	}
}

template <class TRule> void CDocumentAnalyzer::promoteFromPictures(TRule rule)
{
	if (documentRoot == nullptr) {
		return;
	}
	for (CImageObject* child = documentRoot->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		CDocumentObject* picture = child->GetDocumentObject();
		if (picture == nullptr || picture->Kind != DOK_Picture || (picture->KindFlags & IOF_Pending) != 0) {
			continue;
		}
		// The rule may look at every candidate before it promotes any; a promoted candidate becomes a text
		// block placed before its picture.
		rule(*picture, [&](CImageObject* candidate) {
			CDocumentObject* block = CDocumentObject::InitFromImageObject(*candidate);
			block->MergeSortedChildren(candidate);
			documentRoot->InsertChildBefore(picture, block);
			delete candidate;
		});
	}
}

void CDocumentAnalyzer::PromotePictureText()
{
	const int32_t R = CDAParameters::Current().Resolution;
	auto strong = [&](int32_t w, int32_t h) {
		return (w >= 4 * R / 3 && h >= (R / 6) / 2) || (w >= 2 * R && h >= R / 20);
	};
	promoteFromPictures([&](CDocumentObject& picture, auto promote) {
		int64_t totalWidth = 0;
		int64_t totalArea = 0;
		for (CImageObject* candidate = picture.GetFirstChild(); candidate != nullptr;
			 candidate = candidate->GetNextSibling()) {
			int32_t w = 0;
			int32_t h = 0;
			int64_t area = 0;
			candidateMeasures(*candidate, w, h, area);
			if (isPromotionCandidate(*candidate, false) && strong(w, h)) {
				totalWidth += w;
				totalArea += area;
			}
		}
		const int64_t meanHeight = totalArea / std::max<int64_t>(totalWidth, 1);
		if (totalWidth < 4 * R / 3 || meanHeight < R / 20) {
			return;
		}
		const int64_t minHeight = totalWidth > 5 * R ? (3 * meanHeight) / 4 : 2147483647;
		promoteCandidatesWhere(picture, promote, false, [&](int32_t w, int32_t h) {
			return strong(w, h) || (w >= (3 * R) / 4 && minHeight <= h && h < 2 * meanHeight);
		});
	});
}

void CDocumentAnalyzer::PromotePictureTextLoose()
{
	const int32_t R = CDAParameters::Current().Resolution;
	promoteFromPictures([&](CDocumentObject& picture, auto promote) {
		promoteCandidatesWhere(picture, promote, true,
							   [&](int32_t w, int32_t h) { return w >= R / 28 && h >= R / 20; });
	});
}

void CDocumentAnalyzer::MoveNarrowBlocks()
{
	if (documentRoot == nullptr) {
		return;
	}
	const CDAParameters& frame = CDAParameters::Current();
	const int64_t R = frame.Resolution;
	CImageObject* child = documentRoot->GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		const CDocumentObject* block = child->GetConstDocumentObject();
		const int64_t width = child->Width();
		bool moves = false;
		if (frame.Flag20) {
			moves = 16 * width <= R && (child->KindFlags & IOF_SmallText) == 0;
		} else if (block != nullptr) {
			moves = (block->Kind == DOK_Paragraph && 6 * width <= R) || (block->Kind == DOK_Text && 10 * width <= R);
		}
		if (moves) {
			leftovers->AddChildLast(child);
		}
		child = next;
	}
}

void CDocumentAnalyzer::CleanLeftovers()
{
	const int32_t q = ScaleByResolution(1, 4);
	pageObject->CopyMatchingChildrenTo(leftovers, IOF_VertSeparator);
	delete leftovers->ExtractChildren(IOF_CrossesText);
	CImageObject* child = leftovers->GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		const int32_t longer = std::max(child->Width(), child->Height());
		const int32_t shorter = std::min(child->Width(), child->Height());
		bool stays = (child->KindFlags & IOF_Bit2000000) != 0;
		if (!stays && (child->KindFlags & IOF_HorzSeparator) == 0) {
			stays = longer >= 2 * q || (q <= longer && longer < 2 * q && shorter >= q);
		}
		if (!stays) {
			if ((child->KindFlags & IOF_Persistent) != 0) {
				setAside.AddChildLast(child);
			} else {
				delete child;
			}
		}
		child = next;
	}
}

void CDocumentAnalyzer::FitBlocksToRuledCells(CImageObject* root, const CImageObject& rules)
{
	for (CImageObject* child = root->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		CDocumentObject* block = child->GetDocumentObject();
		if (block == nullptr || (block->Kind != DOK_Paragraph && block->Kind != DOK_Text)) {
			continue;
		}
		const CRect cell = ruledCellOf(*block, rules);
		if (cell.left >= cell.right || cell.top >= cell.bottom) {
			continue;
		}
		bool alone = true;
		for (const CImageObject* other = root->GetFirstChild(); other != nullptr && alone;
			 other = other->GetNextSibling()) {
			alone = other == child || other->right <= cell.left || other->left >= cell.right ||
					other->bottom <= cell.top || other->top >= cell.bottom;
		}
		if (alone) {
			block->SetRect(cell);
			block->Region.Empty();
			block->Region.AddRect(cell);
		}
	}
}

void CDocumentAnalyzer::OrderRowsLeftToRight(CImageObject* root)
{
	// Two blocks share a row when more than half of the lower one's height lies beside the other.
	auto sharesRow = [](const CImageObject& a, const CImageObject& b) {
		const int64_t overlap = static_cast<int64_t>(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
		return 2 * overlap > std::min(a.Height(), b.Height());
	};
	auto apart = [](const CImageObject& a, const CImageObject& b) { return a.right <= b.left || b.right <= a.left; };
	std::vector<CImageObject*> row;
	CImageObject* first = root->GetFirstChild();
	while (first != nullptr) {
		row.assign(1, first);
		CImageObject* next = first->GetNextSibling();
		for (; next != nullptr && sharesRow(*first, *next); next = next->GetNextSibling()) {
			const bool besideAll =
				std::all_of(row.begin(), row.end(), [&](const CImageObject* o) { return apart(*o, *next); });
			if (!besideAll) {
				break;
			}
			row.push_back(next);
		}
		if (row.size() > 1) {
			std::stable_sort(row.begin(), row.end(),
							 [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
			CImageObject* after = first->GetPreviousSibling();
			for (CImageObject* o : row) {
				if (after == nullptr) {
					root->AddChildFirst(o);
				} else {
					root->InsertChildAfter(after, o);
				}
				after = o;
			}
		}
		first = next;
	}
}

bool CDocumentAnalyzer::ClipObjectToRegion(CImageObject* object, const CRectRegion& region)
{
	CRect rect;
	if (object->GetDocumentObject() != nullptr) {
		CRectRegion clipped;
		clipped.SetIntersection(object->Region, region);
		object->Region = clipped;
		rect = boundsOf(object->Region);
	} else {
		rect.IntersectRect(object->Rect(), boundsOf(region));
	}
	object->SetRect(rect);
	if (rect.left >= rect.right || rect.top >= rect.bottom) {
		return true;
	}
	CImageObject* child = object->GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		if (ClipObjectToRegion(child, region)) {
			delete child;
		}
		child = next;
	}
	return false;
}

void CDocumentAnalyzer::ClipToGivenBlocks()
{
	if (documentRoot == nullptr) {
		return;
	}
	CRectRegion region;
	for (int k = 0; k < givenBlocks.Size(); k++) {
		region.AddRect(givenBlocks[k]);
	}
	region.ScaleDown(factor());
	region.IntersectRect(CRect(0, 0, source.PageImages->ReducedWidth, source.PageImages->ReducedHeight));
	CImageObject* child = documentRoot->GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		if (ClipObjectToRegion(child, region)) {
			delete child;
		}
		child = next;
	}
}

void CDocumentAnalyzer::DeletePictures()
{
	if (documentRoot == nullptr) {
		return;
	}
	CImageObject* child = documentRoot->GetFirstChild();
	while (child != nullptr) {
		CImageObject* next = child->GetNextSibling();
		const CDocumentObject* block = child->GetConstDocumentObject();
		if (block != nullptr && block->Kind == DOK_Picture) {
			delete child;
		}
		child = next;
	}
}

} // namespace DAEmbed_PAVO4
