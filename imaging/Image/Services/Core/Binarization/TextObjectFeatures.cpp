// Features of the text-object classifier.

#include "TextObjectFeatures.h"

#include <algorithm>

namespace Image {

void ExtractAndScoreObjects(IImage* bitonal, CEdgeObjectsCollection& collection)
{
	collection.Clear();
	CEdgeObjectsExtractor extractor(bitonal);
	extractor.Extract(true, collection);
	const ZObj::CPtr<IImageInfo> info = bitonal->GetImageInfo();
	CEdgeObjectsClassifier classifier(ZObj::CSize(info->GetWidth(), info->GetHeight()), true);
	classifier.Classify(collection, false, false);
}

void TextObjectFeatures(const CEdgeObject& object, ZObj::CArray<TFeatureValue>& features)
{
	const ZObj::int64 w = std::max(object.Width(), 1);
	const ZObj::int64 h = std::max(object.Height(), 1);
	const ZObj::int64 area = object.Area;
	const auto value = [](TTextObjectFeature id, ZObj::int64 v) { return TFeatureValue{id, static_cast<double>(v)}; };
	features.DeleteAll();
	for (const TFeatureValue& feature : {
			 value(TOF_Area, area),
			 value(TOF_Width, w),
			 value(TOF_Height, h),
			 value(TOF_RunCount, object.RunCount),
			 value(TOF_TopEdgeCount, object.TopEdgeCount),
			 value(TOF_FillPermille, 1000 * area / (w * h)),
			 value(TOF_AspectPermille, 1000 * std::min(w, h) / std::max(w, h)),
			 value(TOF_RunsPerRowPermille, 1000 * object.RunCount / h),
			 value(TOF_NestedCount, object.GetNestedCount()),
			 value(TOF_Score, object.Score),
		 }) {
		features.Add(feature);
	}
}

} // namespace Image
