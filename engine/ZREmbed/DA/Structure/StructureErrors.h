#pragma once
// One place where the page-structure steps report a broken invariant: an internal error of the foundation
// library naming the broken condition and the unit it was found in. It unwinds the whole analysis call.

namespace DAEmbed_PAVO4 {

[[noreturn]] void RaiseStructureError(const wchar_t* condition, const wchar_t* unit, const char* file, int line);

} // namespace DAEmbed_PAVO4

#define DA_STRUCT_CHECK(condition, unit)                                                                               \
	do {                                                                                                               \
		if (!(condition)) {                                                                                            \
			::DAEmbed_PAVO4::RaiseStructureError(L"" #condition, unit, __FILE__, __LINE__);                            \
		}                                                                                                              \
	} while (false)
