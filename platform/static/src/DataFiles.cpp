// Data files and shared-files folders, looked up by the foundation given the resources directory.

#include "StaticPart/StaticPart.h"

#include <ZObj/FileSystem.h>

namespace StaticPart {

ZObj::CUnicodeString GetDataFilePath(const ZObj::CUnicodeString& fileName, const ZObj::CUnicodeString& group,
									 const ZObj::CUnicodeString& subKey)
{
	return ZObj::GetSharedFilePath(ZObj::FileSystem::GetResourcesDir(), fileName, group, subKey);
}

ZObj::CUnicodeString GetSharedFilesFolder(const ZObj::CUnicodeString& group, const ZObj::CUnicodeString& subKey)
{
	return ZObj::GetSharedFilesFolder(ZObj::FileSystem::GetResourcesDir(), group, subKey);
}

void GetSharedFilesFolders(ZObj::CArray<ZObj::CUnicodeString>& folders, const ZObj::CUnicodeString& group,
						   const ZObj::CUnicodeString& subKey)
{
	ZObj::GetSharedFilesFolders(ZObj::FileSystem::GetResourcesDir(), folders, group, subKey);
}

} // namespace StaticPart
