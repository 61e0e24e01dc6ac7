#pragma once
// Where model data lives: an ordered list of packages (folders, zip archives, descriptions) with
// redirects and tags that apply across them. A description is YAML with the keys "Redirects",
// "StringBlobs" (Base64 of zlib-compressed model bytes), "Tags" and "Packages".
//
// Model names are compared as file names (ZObj::FileSystem::CmpNames). A published locator is only read,
// by any number of threads at once; it is built and changed by one thread before.

#include "Morvane/src/MorvaneApi.h"

#include <ZObj/Array.h>
#include <ZObj/File.h>
#include <ZObj/HashTable.h>
#include <ZObj/Map.h>
#include <ZObj/Object.h>

namespace Morvane {

// A model name as a key: equal when ZObj::FileSystem::CmpNames says so; the hash ignores case, the kind
// of slash and final separators to match.
struct CFileNameKey {
	ZObj::CUnicodeString Name;

	CFileNameKey() {}
	CFileNameKey(const ZObj::CUnicodeString& name) : Name(name) {}
	MORVANE_API bool operator==(const CFileNameKey& other) const;
};
MORVANE_API unsigned HashKey(const CFileNameKey& key);

class MORVANE_API CModelDataLocator : public virtual ZObj::IObject {
public:
	// Where one model was found; the file stays open while the location lives.
	class MORVANE_API ILocation : public virtual ZObj::IObject {
	public:
		virtual ZObj::CBaseFile& GetFile() = 0;
		~ILocation() override;
	};

	enum TPackageType { PT_Folder = 0, PT_Archive = 1, PT_Description = 2 };

	// One package; never changed once read, so copies of a locator share packages.
	class MORVANE_API CPackage : public virtual ZObj::IObject {
	public:
		TPackageType Type;
		// Canonical path; empty for a description given as text.
		ZObj::CUnicodeString Path;
		ZObj::CMap<CFileNameKey, ZObj::CUnicodeString> StringBlobs;
		ZObj::CHashTable<CFileNameKey> Members;

		CPackage(TPackageType type, const ZObj::CUnicodeString& path);
		~CPackage() override;
	};

	CModelDataLocator();
	CModelDataLocator(const CModelDataLocator& other);
	~CModelDataLocator() override;
	CModelDataLocator& operator=(const CModelDataLocator&) = delete;

	// Adds a folder, zip archive or description file in front of the others; a path that exists nowhere
	// is skipped.
	void AddPackage(const ZObj::CUnicodeString& path);
	void AddPackage(const ZObj::CUnicodeString& path, const ZObj::CUnicodeString& baseFolder);
	// Adds a description given as text.
	void AddDescriptionText(const ZObj::CUnicodeString& text);
	// Adds the folders of a shared-files group, the group's first folder ending up searched first.
	void AddSharedFilesFolders(const ZObj::CUnicodeString& group, const ZObj::CUnicodeString& relativePath);

	// Where the model of that name is, or null. Redirect chains are followed to their end; a chain that
	// comes back to a name it passed, or runs longer than MaxRedirects, raises
	// ERR_MV_MODELDATA_BAD_REDIRECT. A string blob that is not valid Base64 of a whole zlib stream is
	// refused (ERR_MV_MODELDATA_BAD_STRING_BLOB, or the stream's ERR_BAD_ARCHIVE) before any reader sees it.
	ZObj::CPtr<ILocation> Find(const ZObj::CUnicodeString& name) const;

	bool HasTag(const ZObj::CUnicodeString& name, const ZObj::CUnicodeString& tag) const;
	void GetTags(const ZObj::CUnicodeString& name, ZObj::CArray<ZObj::CUnicodeString>& tags) const;
	void GetNamesWithTag(const ZObj::CUnicodeString& tag, ZObj::CArray<ZObj::CUnicodeString>& names) const;

	// The string-blob text of the file's remaining bytes.
	static ZObj::CUnicodeString MakeStringBlob(ZObj::CBaseFile& file);

	int GetPackagesCount() const { return packages.Size(); }
	const CPackage& GetPackage(int index) const { return *packages[index]; }

	// Longest redirect chain followed.
	static constexpr int MaxRedirects = 64;

private:
	ZObj::CArray<ZObj::CPtr<CPackage>> packages;
	ZObj::CMap<CFileNameKey, ZObj::CUnicodeString> redirects;
	ZObj::CMap<CFileNameKey, ZObj::CHashTable<ZObj::CUnicodeString>> tags;
	// Archives and description files being read: a package whose description lists it again, directly or
	// through others, is refused instead of read again without end.
	ZObj::CArray<ZObj::CUnicodeString> packagesInProgress;

	ZObj::CUnicodeString resolvePath(const ZObj::CUnicodeString& path, const ZObj::CUnicodeString& baseFolder) const;
	void readArchiveContents(CPackage* package);
	void readDescriptionFile(CPackage* package);
	void parseDescription(const ZObj::CUnicodeString& text, const ZObj::CUnicodeString& baseFolder, CPackage* package);
	void addTag(const ZObj::CUnicodeString& tag, const ZObj::CUnicodeString& name);

	ZObj::CPtr<ILocation> createStringBlobLocation(const ZObj::CUnicodeString& name,
												   const ZObj::CUnicodeString& blob) const;
	ZObj::CPtr<ILocation> createContainerLocation(const ZObj::CUnicodeString& archivePath,
												  const ZObj::CUnicodeString& name) const;
	ZObj::CPtr<ILocation> createFileLocation(const ZObj::CUnicodeString& path) const;
};

} // namespace Morvane
