#include "StructureErrors.h"

#include <ZObj/Exceptions.h>

namespace DAEmbed_PAVO4 {

void RaiseStructureError(const wchar_t* condition, const wchar_t* unit, const char* file, int line)
{
	ZObj::GenerateInternalError(0, condition, unit, file, line, 0);
}

} // namespace DAEmbed_PAVO4
