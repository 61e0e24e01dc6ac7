// The library's archive.

#include <ZML/CudaArchive.h>

namespace ZML {

CCudaArchive::CCudaArchive(ZObj::CBaseFile* file, TDirection direction, int bufferSize)
	: ZObj::CArchive(file, direction, bufferSize)
{}

CCudaArchive::~CCudaArchive() = default;

} // namespace ZML
