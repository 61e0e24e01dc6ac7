#pragma once
// Resources of loaded modules as read-only, seekable files.
//
// Module resources are named blocks of bytes (name and type) that a library carries and registers at
// load. The portability layer of this platform keeps no resource tables of its own, so the registry lives
// here: a library registers its blocks with RegisterModuleResource and removes them at unload.

#include "Morvane/src/MorvaneApi.h"

#include <ZObj/File.h>

namespace Morvane {

// Registers a block as the resource (name, type) of a module; the block must stay valid until it is
// unregistered. A later registration of the same module, name and type replaces the earlier one.
MORVANE_API void RegisterModuleResource(void* module, const wchar_t* name, const wchar_t* type, const void* data,
										int size);
MORVANE_API void UnregisterModuleResources(void* module);

class MORVANE_API CResourceFile : public ZObj::CBaseFile {
public:
	CResourceFile();
	// Opens at once; see Open.
	CResourceFile(const wchar_t* name, const wchar_t* type, void* module);
	~CResourceFile() override;

	// A null module searches every module. A resource that no module holds raises CLastErrorException 1814.
	void Open(const wchar_t* name, const wchar_t* type, void* module);
	bool IsOpen() const { return data != nullptr; }

	// The file name of the module.
	ZObj::CUnicodeString GetFileName() const override;
	// Reading at or past the end raises the end-of-file exception (14).
	int Read(void* buffer, int count) override;
	// The file is read-only: an internal error.
	void Write(const void* buffer, int count) override;
	ZObj::int64 GetPosition() const override;
	// A position before the start raises the bad-seek exception (9); past the end is accepted.
	ZObj::int64 Seek(ZObj::int64 offset, TSeekPosition origin) override;
	// Only the resource's own size is accepted.
	void SetLength(ZObj::int64 length) override;
	ZObj::int64 GetLength() const override;
	void Abort() override;
	void Flush() override;
	void Close() override;

private:
	void* module;
	const void* information;
	const void* loaded;
	const ZObj::uint8* data;
	int size;
	ZObj::int64 position;
};

} // namespace Morvane
