#include "UnderlineProcessor.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

bool touches(const CImageObject* v, const CImageObject* line)
{
	const int32_t reach = 2 * v->Width();
	const int32_t rise = 2 * line->Height();
	return (v->KindFlags & IOF_VertSeparator) != 0 && v->left < line->right + reach && line->left < v->right + reach &&
		   v->top < line->bottom + rise && line->top < v->bottom + rise;
}

} // namespace

void CUnderlineProcessor::SetOwner(const CImageObject* words)
{
	ZOBJ_ASSERT(words != nullptr);
	owner = words;
}

bool IsNearVerticalSeparator(const CImageObject* line)
{
	for (const CImageObject* v = line->GetPreviousSibling(); v != nullptr; v = v->GetPreviousSibling()) {
		if (touches(v, line)) {
			return true;
		}
	}
	for (const CImageObject* v = line->GetNextSibling(); v != nullptr; v = v->GetNextSibling()) {
		if (v->top > line->bottom + 4 * line->Height()) {
			return false;
		}
		if (touches(v, line)) {
			return true;
		}
	}
	return false;
}

void CUnderlineProcessor::Process(CImageObject* container, int32_t maxWidth)
{
	ZOBJ_ASSERT(owner != nullptr);
	for (CImageObject* line = container->GetFirstChild(); line != nullptr;) {
		CImageObject* next = line->GetNextSibling();
		const int32_t w = line->Width();
		if ((line->KindFlags & IOF_HorzSeparator) == 0 || w > maxWidth || IsNearVerticalSeparator(line)) {
			line = next;
			continue;
		}
		int64_t covered = 0;
		for (const CImageObject* t = owner->GetFirstChild(); t != nullptr && t->top <= line->top;
			 t = t->GetNextSibling()) {
			if ((t->KindFlags & IOF_Word) == 0) {
				continue;
			}
			const int32_t m = std::min(3 * t->Width() / 4, w / 2);
			if (line->left < t->right - m && t->left < line->right - m && line->top < t->bottom + 2 &&
				t->top < line->bottom + 2) {
				covered += t->Width();
			}
		}
		// The words over the rule cover more than 4/5 of its width.
		if (4 * static_cast<int64_t>(w) < 5 * covered) {
			delete line;
		}
		line = next;
	}
}

} // namespace DAEmbed_PAVO4
