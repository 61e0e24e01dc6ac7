// Edge objects, their collection and the one-pass extractor.

#include "../EdgeObjects.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Image {

namespace {

const char* const ExtractorSource = "Image/Libraries/Algorithms/src/EdgeObjectsExtractor";
// Counters of a side are balanced when both exceed this and neither is more than three times the other.
const int BalanceMinimum = 100;
const int GradientSampleStep = 10;

// -1 means "not counted": it adds nothing and is replaced by any counted value.
ZObj::int32 addCounted(ZObj::int32 own, ZObj::int32 other)
{
	if (other == -1) {
		return own;
	}
	return own == -1 ? other : own + other;
}

bool balanced(int p, int n)
{
	const int low = std::min(p, n);
	return low > BalanceMinimum && 3 * low >= std::max(p, n);
}

CEdgeRunRecord terminatorRecord()
{
	return CEdgeRunRecord{RleTerminatorStart, RleTerminatorEnd, nullptr};
}

CEdgeObject* finalObject(CEdgeObject* object)
{
	while (object->MergedInto != nullptr) {
		object = object->MergedInto;
	}
	return object;
}

} // namespace

void CEdgeObject::AddRun(const CRleStroke& run, int overlap, int y)
{
	const int length = run.End - run.Start;
	Area += length;
	Rect.left = std::min<int>(Rect.left, run.Start);
	Rect.top = std::min(Rect.top, y);
	Rect.right = std::max<int>(Rect.right, run.End);
	Rect.bottom = std::max(Rect.bottom, y + 1);
	RunCount++;
	TopEdgeCount += length - overlap;
}

void CEdgeObject::Merge(const CEdgeObject& other)
{
	Area += other.Area;
	RunCount += other.RunCount;
	TopEdgeCount += other.TopEdgeCount;
	Score += other.Score;
	BrightnessSum += other.BrightnessSum;
	CoreArea += other.CoreArea;
	ValueSum += other.ValueSum;
	ContrastPenalty += other.ContrastPenalty;
	FrameBorderCount += other.FrameBorderCount;
	ZObj::CRect joined;
	joined.UnionRect(Rect, other.Rect);
	Rect = joined;
	NestedCounter = addCounted(NestedCounter, other.NestedCounter);
	MeanBrightness = addCounted(MeanBrightness, other.MeanBrightness);
	MeanValue = addCounted(MeanValue, other.MeanValue);
}

int CEdgeObject::ComputeMeanBrightness()
{
	MeanBrightness = Area == 0 ? -1 : static_cast<ZObj::int32>(BrightnessSum * 4096 / Area);
	return MeanBrightness;
}

void CEdgeObject::AddGradientSample(int dx, int dy)
{
	if (dx > GradientSampleStep) {
		GradientCounters[0]++;
	} else if (dx < -GradientSampleStep) {
		GradientCounters[1]++;
	}
	if (dy > GradientSampleStep) {
		GradientCounters[2]++;
	} else if (dy < -GradientSampleStep) {
		GradientCounters[3]++;
	}
}

bool CEdgeObject::IsLargeContainer() const
{
	return NestedCounter >= 2 && std::min(Width(), Height()) >= 11;
}

void CEdgeObject::UpdateBalanceVerdict()
{
	if (!Separator) {
		ContrastBalance = 2;
		return;
	}
	const bool horizontal = balanced(GradientCounters[0], GradientCounters[1]);
	const bool vertical = balanced(GradientCounters[2], GradientCounters[3]);
	if (IsLargeContainer()) {
		ContrastBalance = horizontal && vertical ? 1 : 0;
	} else {
		ContrastBalance = (Width() > Height() ? vertical : horizontal) ? 1 : 0;
	}
}

CEdgeObjectsCollection::CEdgeObjectsCollection() = default;

CEdgeObjectsCollection::~CEdgeObjectsCollection() = default;

void CEdgeObjectsCollection::BuildRowIndex()
{
	for (int i = 0; i < runs.Size();) {
		rowIndex.Add(i);
		while (!runs[i].IsTerminator()) {
			i++;
		}
		i++;
	}
}

void CEdgeObjectsCollection::Clear()
{
	DeleteAllChildren();
	runs.DeleteAll();
	rowIndex.DeleteAll();
}

CEdgeObjectsExtractor::CEdgeObjectsExtractor(IImage* image) : width(0), height(0)
{
	if (image == nullptr || image->GetColorType() != CT_BW) {
		ZObj::GenerateInternalError(0, L"bitonal run-length image expected", L"", ExtractorSource, __LINE__, 0);
	}
	reader = image->GetImageReader<IRLEImageReader>();
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
}

int CEdgeObjectsExtractor::GetRunCount()
{
	int count = 0;
	for (int y = 0; y < height; y++) {
		for (const CRleStroke* run = reader->GetLine(y); !IsRleTerminator(*run); run++) {
			count++;
		}
		count++;
		reader->ReleaseLine(y);
	}
	return count;
}

void CEdgeObjectsExtractor::Extract(bool eightConnected, CEdgeObjectsCollection& collection)
{
	ZObj::CArray<CEdgeRunRecord>& records = collection.Runs();
	records.DeleteAll();
	records.Add(terminatorRecord(), GetRunCount());
	// Objects joined into others wait here until their statistics have been merged and the records fixed.
	ZObj::CTree<ZObj::CTreeBase, CEdgeObject, ZObj::CTreeBase> dead;
	const CEdgeRunRecord startRow = terminatorRecord();
	const CEdgeRunRecord* previous = &startRow;
	int out = 0;
	for (int y = 0; y < height; y++) {
		const int rowStart = out;
		bool joined = false;
		const CEdgeRunRecord* p = previous;
		for (const CRleStroke* run = reader->GetLine(y); !IsRleTerminator(*run); run++) {
			const int s = run->Start;
			const int e = run->End;
			// The terminator's end read as unsigned (0xFFFF) stops the walk.
			while (static_cast<ZObj::uint16>(p->End) < s) {
				p++;
			}
			CEdgeObject* object = nullptr;
			CEdgeObject* target = nullptr;
			int overlap = 0;
			for (const CEdgeRunRecord* q = p; !q->IsTerminator() && q->Start <= e; q++) {
				const bool touches = eightConnected ? (q->End >= s && q->Start <= e) : (q->Start < e && s < q->End);
				if (!touches) {
					continue;
				}
				if (object == nullptr) {
					object = q->Object;
					overlap = std::min<int>(q->End, e) - std::max<int>(s, q->Start);
					continue;
				}
				overlap += std::min<int>(q->End, e) - q->Start;
				if (target == nullptr) {
					target = finalObject(object);
				}
				CEdgeObject* other = finalObject(q->Object);
				if (other != target) {
					other->MergedInto = target;
					joined = true;
				}
			}
			if (object == nullptr) {
				object = new CEdgeObject;
				collection.AddChildLast(object);
			}
			object->AddRun(*run, overlap, y);
			records[out++] = CEdgeRunRecord{run->Start, run->End, object};
		}
		reader->ReleaseLine(y);
		records[out++] = terminatorRecord();
		if (joined) {
			for (int i = rowStart; i + 1 < out; i++) {
				if (records[i].Object->MergedInto != nullptr) {
					records[i].Object = finalObject(records[i].Object);
				}
			}
			for (const CEdgeRunRecord* q = previous; !q->IsTerminator(); q++) {
				CEdgeObject* x = q->Object;
				if (x->MergedInto != nullptr && x->GetParent() != &dead) {
					finalObject(x)->Merge(*x);
					dead.AddChildLast(x);
				}
			}
		}
		previous = &records[rowStart];
	}
	if (dead.HasChildren()) {
		std::vector<CEdgeObject*> chain;
		for (CEdgeRunRecord& record : records) {
			if (record.IsTerminator() || record.Object->MergedInto == nullptr) {
				continue;
			}
			chain.clear();
			CEdgeObject* object = record.Object;
			while (object->MergedInto != nullptr) {
				chain.push_back(object);
				object = object->MergedInto;
			}
			record.Object = object;
			for (CEdgeObject* link : chain) {
				link->MergedInto = object;
			}
		}
		dead.DeleteAllChildren();
	}
	collection.BuildRowIndex();
}

} // namespace Image
