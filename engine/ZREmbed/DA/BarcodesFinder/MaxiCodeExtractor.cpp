#include "MaxiCodeExtractor.h"

#include <ZObj/Exceptions.h>
#include <ZObj/Message.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace DAEmbed_PAVO4 {

namespace {

// Growth stops when a pass makes the side ratio worse than this share of the best one so far.
const int64_t GrowthLimitNumerator = 196;
const int64_t GrowthLimitDenominator = 100;

void Corners(const TRect16& r, TPoint16 (&corners)[4])
{
	corners[0] = TPoint16(r.left, r.top);
	corners[1] = TPoint16(r.right, r.top);
	corners[2] = TPoint16(r.right, r.bottom);
	corners[3] = TPoint16(r.left, r.bottom);
}

void Corners(const CSkewedRect& r, TPoint16 (&corners)[4])
{
	for (int i = 0; i < 4; i++) {
		corners[i] = r.P[i];
	}
}

// max(A, B) / min(A, B) of a rotated rectangle's squared sides, as a fraction.
void SideRatio(const CSkewedRect& r, int64_t& numerator, int64_t& denominator)
{
	const int64_t a = r.SideA(), b = r.SideB();
	numerator = std::max(a, b);
	denominator = std::min(a, b);
	if (denominator == 0) {
		ZObj::GenerateCheck(ZObj::MsgDivideZero());
	}
}

} // namespace

CMaxiCodeExtractor::CMaxiCodeExtractor(const CBarcodePage& page, const TRect16& searchArea,
									   const CBarcodeRecognitionParams& request, int32_t minLength,
									   int32_t minBarLength)
	: request(request), page(page), searchArea(searchArea), minLength(minLength), minBarLength(minBarLength)
{}

CMaxiCodeExtractor::~CMaxiCodeExtractor() {}

bool CMaxiCodeExtractor::IsSeedObject(const CImageObject& object) const
{
	const int32_t w = object.right - object.left, h = object.bottom - object.top;
	const int32_t m = std::min(w, h);
	if ((object.KindFlags & 0x2400) != 0) {
		bool supported = false;
		const CImageObject& words = page.Root(CBarcodePage::WordRoot);
		for (const CImageObject* n = words.GetFirstChild(); n != nullptr && !supported; n = n->GetNextSibling()) {
			supported = n != &object && (n->top < object.top - h / 8 || n->bottom > object.bottom + h / 8) &&
						n->left < object.right - m / 8 && n->top < object.bottom - m / 8 &&
						n->right > object.left + m / 8 && n->bottom > object.top + m / 8;
		}
		if (!supported) {
			return false;
		}
	}
	const int64_t area = static_cast<int64_t>(w) * h;
	if (area <= 150 * static_cast<int64_t>(page.Resolution) || (object.KindFlags & 0x40000000) != 0) {
		return true;
	}
	const int64_t black = object.PixelCount;
	return 5 * black >= area && 5 * (area - black) >= 2 * area;
}

bool CMaxiCodeExtractor::IsSeedFragment(const CBarcodeFragment& fragment) const
{
	const int64_t w = fragment.Width(), h = fragment.Height();
	const int64_t m = std::min(w, h), big = std::max(w, h);
	if (h < page.Resolution / 7 || w < page.Resolution / 7 || 4 * m < big) {
		return false;
	}
	// Bounds of runs and edges, times 11: L = side + 25 m / 11, U = L + floor(7 M / 2).
	const int64_t lowRuns = 11 * h + 25 * m, lowEdges = 11 * w + 25 * m;
	const int64_t upRuns = lowRuns + 11 * (7 * big / 2), upEdges = lowEdges + 11 * (7 * big / 2);
	if (11 * static_cast<int64_t>(fragment.RunCount) > upRuns ||
		11 * static_cast<int64_t>(fragment.TopEdgeCount) > upEdges) {
		return false;
	}
	int64_t black = 0, runs = 0, edges = 0;
	const CImageObject& components = page.Root(CBarcodePage::ComponentRoot);
	for (const CImageObject* c = components.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if (ObjectRect16(*c).IsInside(fragment.Rect)) {
			black += c->PixelCount;
			runs += c->RunCount;
			edges += c->TopEdgePixelCount;
		}
	}
	if (11 * runs > upRuns || 11 * edges < lowEdges || 11 * runs < lowRuns || 11 * edges > upEdges) {
		return false;
	}
	const int64_t area = w * h;
	return (m * m + area) / 5 <= black && area - black >= 2 * area / 5;
}

bool CMaxiCodeExtractor::Joins(const CSkewedRect& candidate, const TRect16& fragment) const
{
	const int32_t t = page.Resolution / 5;
	TPoint16 corners[4];
	Corners(fragment, corners);
	if (candidate.ContainsAll(corners, t, t)) {
		return true;
	}
	if (!candidate.ContainsAny(corners, t, t)) {
		return false;
	}
	const TRect16 box = candidate.BoundingBox();
	return UniteRects16(box, fragment).Area() == (box.IsEmpty() ? 0 : box.Area());
}

bool CMaxiCodeExtractor::PassesFinalTest(CMaxiCodeCandidate& candidate) const
{
	const CSkewedRect& r = candidate.Hull.GetEnclosingRect();
	const int64_t side = std::min(minLength == -1 ? page.Resolution / 16 : minLength,
								  minBarLength == -1 ? page.Resolution / 16 : minBarLength);
	const int64_t a = r.SideA(), b = r.SideB();
	if (a < side * side || b < side * side) {
		return false;
	}
	int64_t ratioNum = 0, ratioDen = 1;
	SideRatio(r, ratioNum, ratioDen);
	if (16 * ratioNum > 25 * ratioDen) {
		return false;
	}
	const TRect16 box = r.BoundingBox();
	if (candidate.Counters.RunCount < 5 * box.Height() / 2 || candidate.Counters.TopEdgeCount < 5 * box.Width() / 2) {
		return false;
	}
	const double root = std::sqrt(static_cast<double>(a) * static_cast<double>(b));
	const int64_t q = static_cast<int64_t>(std::llround(root));
	const int64_t black = candidate.Counters.BlackPixels;
	return 6 * black >= q && 4 * (q - black) >= q;
}

void CMaxiCodeExtractor::collectFragments()
{
	const CImageObject& words = page.Root(CBarcodePage::WordRoot);
	for (const CImageObject* child = words.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const TRect16 rect = ObjectRect16(*child);
		if (rect.IsInside(searchArea) && rect.Overlaps(searchArea) && rect != searchArea && IsSeedObject(*child)) {
			fragments.emplace_back(new CBarcodeFragment(*child));
		}
	}
	const CImageObject& setAside = page.Root(CBarcodePage::SetAsideRoot);
	for (const CImageObject* child = setAside.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if ((child->KindFlags & 0xC) != 0 && ObjectRect16(*child).IsInside(searchArea)) {
			fragments.emplace_back(new CBarcodeFragment(*child));
		}
	}
	for (const CImageObject* child = setAside.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		if ((child->KindFlags & 0x40) == 0) {
			continue;
		}
		for (const CImageObject* inner = child->GetFirstChild(); inner != nullptr; inner = inner->GetNextSibling()) {
			if (ObjectRect16(*inner).IsInside(searchArea)) {
				fragments.emplace_back(new CBarcodeFragment(*inner));
			}
		}
	}
}

void CMaxiCodeExtractor::grow(CMaxiCodeCandidate& candidate)
{
	const TRect16 box = candidate.Hull.GetEnclosingRect().BoundingBox();
	const int32_t margin = 2 * std::min(box.Width(), box.Height());
	const int32_t left = box.left - margin, top = box.top - margin;
	const TRect16 reach(left, top, std::max(left, box.right + margin), std::max(top, box.bottom + margin));
	std::vector<const CBarcodeFragment*> neighbours;
	for (const auto& f : fragments) {
		if (f->Rect.IsInside(reach) && f->Rect != box) {
			neighbours.push_back(f.get());
		}
	}
	// Fragments the candidate already holds count once.
	const std::unordered_set<const CBarcodeFragment*> members(candidate.Members.begin(), candidate.Members.end());
	std::vector<bool> used(neighbours.size(), false);
	for (size_t i = 0; i < neighbours.size(); i++) {
		used[i] = members.count(neighbours[i]) != 0;
	}
	int64_t bestNum = 16, bestDen = 1;
	for (;;) {
		const CSkewedRect start = candidate.Hull.GetEnclosingRect();
		CMaxiCodeCandidate working = candidate;
		std::vector<size_t> added;
		for (size_t i = 0; i < neighbours.size(); i++) {
			if (!used[i] && Joins(start, neighbours[i]->Rect)) {
				added.push_back(i);
				working.Counters.AddCounters(*neighbours[i]);
				working.Hull.AddRect(neighbours[i]->Rect);
				working.Members.push_back(neighbours[i]);
			}
		}
		int64_t num = 0, den = 1;
		SideRatio(working.Hull.GetEnclosingRect(), num, den);
		if (num * bestDen * GrowthLimitDenominator > bestNum * den * GrowthLimitNumerator) {
			return;
		}
		candidate = working;
		if (num * bestDen < bestNum * den) {
			bestNum = num;
			bestDen = den;
		}
		for (size_t i : added) {
			used[i] = true;
		}
		if (added.empty()) {
			return;
		}
	}
}

void CMaxiCodeExtractor::joinHalves(std::vector<std::unique_ptr<CMaxiCodeCandidate>>& failed)
{
	// A symbol whose objects group differently (a page read at a reduced size merges its modules into other
	// words) may grow as two halves, each too oblong alone. Two failed candidates within the join reach of
	// each other whose common box is square enough start one candidate over both their fragments.
	const int32_t t = page.Resolution / 5;
	std::vector<bool> joined(failed.size(), false);
	for (size_t i = 0; i < failed.size(); i++) {
		const TRect16 a = failed[i]->Hull.GetEnclosingRect().BoundingBox();
		for (size_t j = i + 1; j < failed.size() && !joined[i]; j++) {
			if (joined[j]) {
				continue;
			}
			const TRect16 b = failed[j]->Hull.GetEnclosingRect().BoundingBox();
			const TRect16 both = UniteRects16(a, b);
			const bool near =
				a.left - t < b.right && b.left - t < a.right && a.top - t < b.bottom && b.top - t < a.bottom;
			const int64_t lo = std::min(both.Width(), both.Height()), hi = std::max(both.Width(), both.Height());
			if (!near || 16 * hi * hi > 25 * lo * lo || both == a || both == b) {
				continue;
			}
			std::unique_ptr<CMaxiCodeCandidate> whole(new CMaxiCodeCandidate());
			for (const auto* half : {failed[i].get(), failed[j].get()}) {
				for (const CBarcodeFragment* f : half->Members) {
					if (std::find(whole->Members.begin(), whole->Members.end(), f) != whole->Members.end()) {
						continue;
					}
					if (whole->Members.empty()) {
						whole->Counters = *f;
					} else {
						whole->Counters.AddCounters(*f);
					}
					whole->Hull.AddRect(f->Rect);
					whole->Members.push_back(f);
				}
			}
			grow(*whole);
			if (PassesFinalTest(*whole)) {
				joined[i] = joined[j] = true;
				candidates.push_back(std::move(whole));
			}
		}
	}
}

void CMaxiCodeExtractor::removeNested()
{
	const size_t n = candidates.size();
	std::vector<bool> marked(n, false);
	for (size_t i = 0; i < n; i++) {
		if (marked[i]) {
			continue;
		}
		const CSkewedRect ri = candidates[i]->Hull.GetEnclosingRect();
		TPoint16 cornersI[4];
		Corners(ri, cornersI);
		for (size_t j = i + 1; j < n; j++) {
			if (marked[j]) {
				continue;
			}
			const CSkewedRect rj = candidates[j]->Hull.GetEnclosingRect();
			TPoint16 cornersJ[4];
			Corners(rj, cornersJ);
			if (ri.ContainsAll(cornersJ, 0, 0)) {
				marked[j] = true;
			} else if (rj.ContainsAll(cornersI, 0, 0)) {
				marked[i] = true;
				break;
			}
		}
	}
	for (size_t i = n; i-- > 0;) {
		if (marked[i]) {
			candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
		}
	}
}

void CMaxiCodeExtractor::Extract(ZObj::CArray<TBarcodeHypothesis>& output)
{
	if ((request.TypeMask & BarcodeMaxiCodeBit) == 0) {
		return;
	}
	output.DeleteAll();
	collectFragments();
	for (const auto& f : fragments) {
		if (f->Rect.IsInside(searchArea) && IsSeedFragment(*f)) {
			std::unique_ptr<CMaxiCodeCandidate> candidate(new CMaxiCodeCandidate());
			candidate->Counters = *f;
			candidate->Hull.AddRect(f->Rect);
			candidate->Members.push_back(f.get());
			candidates.push_back(std::move(candidate));
		}
	}
	for (const auto& candidate : candidates) {
		grow(*candidate);
	}
	std::vector<std::unique_ptr<CMaxiCodeCandidate>> failed;
	for (size_t i = 0; i < candidates.size();) {
		if (PassesFinalTest(*candidates[i])) {
			i++;
			continue;
		}
		failed.push_back(std::move(candidates[i]));
		candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
	}
	joinHalves(failed);
	removeNested();
	CBarcodeRecognitionParams restricted = request;
	restricted.TypeMask = BarcodeMaxiCodeBit;
	for (const auto& candidate : candidates) {
		const TRect16 box = candidate->Hull.GetEnclosingRect().BoundingBox();
		const TRect16 rect = IntersectRects16(box, searchArea);
		if (!rect.IsEmpty()) {
			output.Add(TBarcodeHypothesis::Make(candidate->Counters, rect, restricted));
		}
	}
}

} // namespace DAEmbed_PAVO4
