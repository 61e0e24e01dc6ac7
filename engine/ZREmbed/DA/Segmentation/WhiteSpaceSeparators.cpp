#include "WhiteSpaceSeparators.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Layout/LineBuilder.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace DAEmbed_PAVO4 {

using ZObj::CRect;
using ZObj::int64;
using ZObj::rational;

namespace {

const uint32_t LetterClasses = IOF_LetterClass80 | IOF_LetterClass8000;
const uint32_t TextKinds = IOF_Word | IOF_VertWord | IOF_LetterClass8000;
const uint32_t TextAlongsideKinds = IOF_HorzLine | IOF_VertLine | IOF_SmallText | IOF_Excluded;

void shift(CImageObject* object, int32_t dx, int32_t dy)
{
	object->left += dx;
	object->right += dx;
	object->top += dy;
	object->bottom += dy;
	for (CImageObject* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		shift(child, dx, dy);
	}
}

// A white run of one pixel column and the channel it belongs to.
struct TWhiteRun {
	int32_t Start;
	int32_t End;
	CConnectedComponent* Channel;
};

// Labels white runs column by column into channels: a run continues the channels of the previous column
// whose runs reach it with both ends within the tolerance, merging them when it continues several. A
// channel's left and right are its extent along the column, its top and bottom its first and last column.
class CWhiteRunLabeller {
public:
	CWhiteRunLabeller(int32_t tolerance, CImageObject* output) : tolerance(tolerance), output(output) {}

	void LabelColumn(int32_t x, const std::vector<std::pair<int32_t, int32_t>>& runs);

private:
	int32_t tolerance;
	CImageObject* output;
	std::vector<TWhiteRun> previous;
	std::vector<TWhiteRun> current;
};

void CWhiteRunLabeller::LabelColumn(int32_t x, const std::vector<std::pair<int32_t, int32_t>>& runs)
{
	current.clear();
	for (const auto& run : runs) {
		CConnectedComponent* channel = nullptr;
		for (TWhiteRun& before : previous) {
			if (!(before.End >= run.first && before.Start <= run.second &&
				  std::abs(before.Start - run.first) < tolerance && std::abs(before.End - run.second) < tolerance)) {
				continue;
			}
			if (channel == nullptr) {
				channel = before.Channel;
			} else if (before.Channel != channel) {
				CConnectedComponent* merged = before.Channel;
				channel->UnionRect(*channel, *merged);
				for (TWhiteRun& r : previous) {
					r.Channel = r.Channel == merged ? channel : r.Channel;
				}
				for (TWhiteRun& r : current) {
					r.Channel = r.Channel == merged ? channel : r.Channel;
				}
				delete merged;
			}
		}
		if (channel == nullptr) {
			channel = new CConnectedComponent(CRect(run.first, x, run.second, x + 1));
			output->AddChildLast(channel);
		}
		channel->left = std::min(channel->left, run.first);
		channel->right = std::max(channel->right, run.second);
		channel->bottom = x + 1;
		current.push_back(TWhiteRun{run.first, run.second, channel});
	}
	std::swap(previous, current);
}

} // namespace

CImageObject* ExtractWhiteSpaceSeparators(const CRXYCBlock* block, bool withHorzSeparators, bool lineMode)
{
	return CWhiteSpaceSeparatorExtractor(block, withHorzSeparators, lineMode).Extract();
}

CWhiteSpaceSeparatorExtractor::CWhiteSpaceSeparatorExtractor(const CRXYCBlock* block, bool withHorzSeparators,
															 bool lineMode)
	: U(0), V(0), Q(0), WithHorzSeparators(withHorzSeparators ? 1 : 0), LineMode(lineMode)
{
	ZOBJ_ASSERT(block != nullptr);
	U = block->TextHeight;
	V = block->LineGap;
	Q = block->HorzGapThreshold;
	BuildLines(block);
	for (CImageObject* c = GetFirstChild(); c != nullptr;) {
		CImageObject* next = c->GetNextSibling();
		const bool keep = (c->KindFlags & TextKinds) != 0 && 2 * std::max(c->Width(), c->Height()) >= U &&
						  ((c->KindFlags & IOF_LetterClass8000) != 0 || 3 * c->Height() >= U) &&
						  ((c->KindFlags & IOM_AnyLine) != 0 || 4 * U >= c->Height() || c->Width() >= 2 * c->Height());
		if (!keep) {
			delete c;
		}
		c = next;
	}
	if (WithHorzSeparators) {
		for (const CImageObject* o = block->Objects.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
			if ((o->KindFlags & IOF_HorzSeparator) != 0) {
				CImageObject* shrunk = o->Clone();
				shrunk->left += U / 2;
				shrunk->right = std::max(shrunk->right - U / 2, shrunk->left);
				shrunk->bottom = std::max(shrunk->bottom, shrunk->top);
				AddChildLast(shrunk);
			}
		}
	}
	SetRect(ChildrenBoundingRect(AllKinds));
	for (CImageObject* c = GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		shift(c, -left, -top);
	}
}

void CWhiteSpaceSeparatorExtractor::BuildLines(const CRXYCBlock* block)
{
	block->Words.CopyMatchingChildrenTo(this, LetterClasses);
	CLineBuilderParams params(LineMode);
	params.MaxGap = ScaleByResolution(1, 4);
	params.BaseRatio = rational(1, 2);
	params.LooseAlignment = rational(6, 10);
	params.TightAlignment = rational(5, 10);
	params.MarkGapFactor = rational(3, 4);
	params.WordGap = std::max({7 * Q / 8, V, 3 * U / 5, (U + V) / 2, params.MinGap});
	const rational g = WithHorzSeparators ? rational(params.WordGap, U + 1) : rational(3 * params.WordGap, 4 * (U + 1));
	params.GapRatio = std::max(params.BaseRatio, g);
	if (block->IsRegularColumn()) {
		params.WordGap = 3 * params.WordGap / 2;
		params.GapRatio = rational(3, 2) * params.GapRatio;
	}
	CImageObject noWhiteSeparators;
	CLineBuilder builder(this, const_cast<CImageObject*>(&block->Objects), &noWhiteSeparators, &params, true);
	builder.Build();
}

CImageObject* CWhiteSpaceSeparatorExtractor::Extract()
{
	std::unique_ptr<CImageObject> result(BuildWhiteSeparators());
	ZOBJ_ASSERT(result != nullptr);
	for (CImageObject* c = GetFirstChild(); c != nullptr;) {
		CImageObject* next = c->GetNextSibling();
		if ((c->KindFlags & IOM_AnySeparator) != 0) {
			delete c;
		}
		c = next;
	}
	FilterWhiteSeparators(result.get());
	for (CImageObject* s = result->GetFirstChild(); s != nullptr; s = s->GetNextSibling()) {
		shift(s, left, top);
	}
	return result.release();
}

CImageObject* CWhiteSpaceSeparatorExtractor::BuildWhiteSeparators()
{
	CImageObject* result = new CImageObject();
	FindWhiteChannels(result);
	for (CImageObject* c = result->GetFirstChild(); c != nullptr;) {
		CImageObject* next = c->GetNextSibling();
		if (c->right - c->left < tallGap()) {
			delete c;
		}
		c = next;
	}
	result->SortChildrenByPosition();
	BridgeAdjacentChannels(result);
	for (CImageObject* c = result->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		c->SetRect(CRect(c->top, c->left, c->bottom, c->right));
		c->KindFlags = IOF_VertWhiteSeparator;
	}
	return result;
}

void CWhiteSpaceSeparatorExtractor::FindWhiteChannels(CImageObject* result)
{
	const int32_t H = Height();
	const int32_t W = Width();
	std::vector<const CImageObject*> lines;
	for (const CImageObject* c = GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		lines.push_back(c);
	}
	std::stable_sort(lines.begin(), lines.end(), [](const CImageObject* a, const CImageObject* b) {
		return a->left != b->left ? a->left < b->left : a->top < b->top;
	});
	std::vector<const CImageObject*> active;
	std::vector<std::pair<int32_t, int32_t>> runs;
	size_t nextLine = 0;
	bool changed = true;
	CWhiteRunLabeller labeller(U, result);
	for (int32_t x = 0; x < W; x++) {
		// Lines join when x reaches their left edge and leave once x has passed their right edge.
		for (size_t i = 0; i < active.size();) {
			if (active[i]->right < x) {
				active.erase(active.begin() + static_cast<long>(i));
				changed = true;
			} else {
				i++;
			}
		}
		for (; nextLine < lines.size() && lines[nextLine]->left <= x; nextLine++) {
			if (lines[nextLine]->right < x) {
				continue;
			}
			const CImageObject* line = lines[nextLine];
			active.insert(
				std::upper_bound(active.begin(), active.end(), line,
								 [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; }),
				line);
			changed = true;
		}
		if (changed) {
			runs.clear();
			int32_t p = 0;
			for (const CImageObject* line : active) {
				if (line->top - p > tallGap()) {
					runs.emplace_back(p, line->top);
				}
				p = std::max(p, line->bottom);
			}
			if (H - p > tallGap()) {
				runs.emplace_back(p, H);
			}
			changed = false;
		}
		labeller.LabelColumn(x, runs);
	}
}

void CWhiteSpaceSeparatorExtractor::BridgeAdjacentChannels(CImageObject* result)
{
	const int32_t c = tallGap();
	for (CImageObject* p = result->GetFirstChild(); p != nullptr;) {
		for (CImageObject* q = p->GetNextSibling(); q != nullptr && q->top <= p->bottom;) {
			CImageObject* afterQ = q->GetNextSibling();
			if (q->top == p->bottom && q->left < p->right - c && p->left < q->right - c) {
				CImageObject* bridge = new CConnectedComponent(
					CRect(std::max(p->left, q->left), p->top, std::min(p->right, q->right), q->bottom),
					IOF_VertWhiteSeparator);
				result->InsertChildAfter(p, bridge);
				const bool coversP = bridge->left <= p->left && bridge->right >= p->right;
				const bool coversQ = bridge->left <= q->left && bridge->right >= q->right;
				if (coversQ) {
					delete q;
				}
				if (coversP) {
					delete p;
					p = bridge;
				}
			}
			q = afterQ;
		}
		p = p->GetNextSibling();
	}
}

void CWhiteSpaceSeparatorExtractor::FilterWhiteSeparators(CImageObject* result)
{
	for (CImageObject* s = result->GetFirstChild(); s != nullptr;) {
		CImageObject* next = s->GetNextSibling();
		if (3 * s->Width() < Q || s->Height() < tallGap()) {
			delete s;
		}
		s = next;
	}
	result->SortChildrenByPosition();
	DropNestedChannels(result);
	for (CImageObject* s = result->GetFirstChild(); s != nullptr;) {
		CImageObject* next = s->GetNextSibling();
		const bool keep = s->left != 0 && s->Height() >= 2 * s->Width() && s->right != Width() && 2 * s->Width() >= Q &&
						  static_cast<int64>(s->Height()) * s->Width() >= 3 * static_cast<int64>(Q) * (U + V);
		if (!keep) {
			delete s;
		}
		s = next;
	}
	CheckTextAlongside(result);
}

void CWhiteSpaceSeparatorExtractor::DropNestedChannels(CImageObject* result)
{
	const int32_t a = 3 * U / 2 + V;
	// The narrow one lies within the other (both ways up to a small margin) and is less than half as wide.
	auto nested = [&](const CImageObject* narrow, const CImageObject* other) {
		return narrow->left >= other->left - 2 && narrow->right <= other->right + 2 &&
			   2 * narrow->Width() < other->Width() && narrow->top >= other->top - a &&
			   narrow->bottom <= other->bottom + a && narrow->Height() + a < Height();
	};
	for (CImageObject* n = result->GetFirstChild(); n != nullptr;) {
		bool nDropped = false;
		for (CImageObject* k = n->GetNextSibling(); k != nullptr && k->top < n->bottom - a;) {
			CImageObject* afterK = k->GetNextSibling();
			if (nested(k, n)) {
				delete k;
			} else if (nested(n, k)) {
				nDropped = true;
				break;
			}
			k = afterK;
		}
		CImageObject* next = n->GetNextSibling();
		if (nDropped) {
			delete n;
		}
		n = next;
	}
}

void CWhiteSpaceSeparatorExtractor::CheckTextAlongside(CImageObject* result)
{
	SortChildrenByPosition();
	const int32_t f = U + V;
	const CImageObject* text = GetFirstChild();
	for (CImageObject* s = result->GetFirstChild(); s != nullptr;) {
		CImageObject* next = s->GetNextSibling();
		const int32_t h = s->Height();
		const int32_t reach = 8 * f < h ? std::min(3 * Q, s->Width() + Q) : std::max(2 * Q, s->Width());
		while (text != nullptr && text->bottom < s->top) {
			text = text->GetNextSibling();
		}
		int64 leftCover = 0;
		int64 rightCover = 0;
		for (const CImageObject* t = text; t != nullptr && t->top < s->bottom; t = t->GetNextSibling()) {
			if ((t->KindFlags & TextAlongsideKinds) != 0 && t->left < s->right + reach && t->top < s->bottom - U / 2 &&
				s->left < t->right + reach && t->bottom - U / 2 > s->top) {
				(t->left + t->right < s->left + s->right ? leftCover : rightCover) += t->Height() + V;
			}
		}
		const int64 most = std::max(leftCover, rightCover);
		const bool thin = (most < std::max(h / 3, 3 * f) && leftCover + rightCover < std::max(h / 2, 4 * f)) ||
						  (h < 6 * f && s->Width() < 2 * Q && most < std::max(4 * h / 5, 7 * f / 2)) ||
						  (h < 12 * f && 8 * s->Width() < 5 * Q && most < std::max(3 * h / 4, 4 * f));
		if (thin) {
			delete s;
		}
		// No text reaches down to this separator: the ones after it stay unchecked.
		if (text == nullptr) {
			break;
		}
		s = next;
	}
}

} // namespace DAEmbed_PAVO4
