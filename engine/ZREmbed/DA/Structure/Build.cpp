#include "Build.h"

#include "StructureErrors.h"

namespace DAEmbed_PAVO4 {

CAbstractLineBuilder::CAbstractLineBuilder(CImageObject* source) : source(source)
{
	DA_STRUCT_CHECK(source != nullptr, L"ZREmbed/DA/Src/Build");
}

} // namespace DAEmbed_PAVO4
