#pragma once
// Number text of the foundation is locale-independent: the decimal point is always '.', whatever locale
// the application sets. The C library's conversions run under the "C" locale for the calling thread only.

#include <clocale>
#include <locale.h>

namespace ZObj {
namespace StringDetail {

// The "C" locale object; glibc hands out its built-in one, so nothing is allocated.
inline locale_t CLocale()
{
	static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
	return locale;
}

// Makes the "C" locale current for the calling thread for the scope's lifetime.
class CCLocaleScope {
public:
	CCLocaleScope() : previous(uselocale(CLocale())) {}
	~CCLocaleScope() { uselocale(previous); }
	CCLocaleScope(const CCLocaleScope&) = delete;
	CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
	locale_t previous;
};

} // namespace StringDetail
} // namespace ZObj
