#pragma once
// Support of the stacked-symbology tests.

#include <ZObj/Exceptions.h>

namespace Pdf417Test {

// True when the body raises the foundation's internal error (the exception object is released).
template <class F> bool RaisesInternalError(F body)
{
	try {
		body();
	} catch (ZObj::CException* exception) {
		const bool internal = exception->Kind() == ZObj::EK_Internal;
		exception->Delete();
		return internal;
	}
	return false;
}

} // namespace Pdf417Test
