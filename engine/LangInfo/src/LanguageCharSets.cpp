#include "LangInfo/LangInfoModule.h"

#include "TableTypes.h"

#include <ZObj/Exceptions.h>

namespace {

struct TCharSetRecipe {
	const wchar_t* Chars; // literal list, or null
	const TCodeRange* Ranges;
	std::size_t RangeCount;
	const short* Sets; // catalogue sets joined in, or null
	std::size_t SetCount;
};

#include "CharSetCatalogue.inc"

static_assert(sizeof(CharSetRecipes) / sizeof(CharSetRecipes[0]) == LanguageCharSetCount, "one recipe per set");

} // namespace

ZObj::CUnicodeSet MakeRangeSet(wchar_t first, wchar_t last)
{
	if (last < first) {
		ZObj::GenerateInternalError(0, L"", L"", "LanguagesTables", __LINE__, 0);
	}
	ZObj::CUnicodeSet set;
	set.AddRange(first, last);
	return set;
}

void BuildLanguageCharSets(CLanguageCharSetCache& cache, int index)
{
	if (index < 0 || index >= LanguageCharSetCount) {
		return;
	}
	const TCharSetRecipe& recipe = CharSetRecipes[index];
	ZObj::CUnicodeSet* set = new ZObj::CUnicodeSet();
	try {
		if (recipe.Chars != nullptr) {
			set->Add(ZObj::CUnicodeString(recipe.Chars));
		}
		for (std::size_t i = 0; i < recipe.RangeCount; i++) {
			*set |=
				MakeRangeSet(static_cast<wchar_t>(recipe.Ranges[i].First), static_cast<wchar_t>(recipe.Ranges[i].Last));
		}
		for (std::size_t i = 0; i < recipe.SetCount; i++) {
			*set |= *GetLanguageCharSet(cache, recipe.Sets[i]);
		}
	} catch (...) {
		delete set;
		throw;
	}
	delete cache.Slots[index];
	cache.Slots[index] = set;
}
