#pragma once
// The library's archive over a foundation file: the foundation archive with the library's buffer size,
// through which model files are read and written (one object per file, created by its stored class name).

#include "ZmlApi.h"

#include <ZObj/Archive.h>

namespace ZML {

class ZML_API CCudaArchive : public ZObj::CArchive {
public:
	CCudaArchive(ZObj::CBaseFile* file, TDirection direction, int bufferSize = DefaultBufferSize);
	~CCudaArchive();
};

} // namespace ZML
