#include "Morvane/src/ModelDataLocator.h"

#include "Morvane/src/TextTools.h"
#include "Morvane/src/YamlHelper.h"
#include "ZeltTools/Src/Base64Coder.h"

#include <ZObj/FileSystem.h>
#include <ZObj/Message.h>
#include <Zlib/ZipArchive.h>
#include <Zlib/ZlibFile.h>

namespace Morvane {

namespace {

// Buffer of the zlib streams of string blobs.
const int BlobStreamBuffer = 4096;
// MakeStringBlob reads its file in blocks of this size.
const int BlobReadBlock = 65536;
// Access mode that asks AccessFile for existence only.
const int AccessExists = static_cast<int>(0xFF00FF00);
// Text descriptions are decoded with the system's default code page unless they carry a byte-order mark.
const int DescriptionCodePage = 0;
// The member of a zip archive that describes the archive.
const wchar_t DescriptionMemberName[] = L"Description";

const ZObj::CMessage& msgBadRedirect()
{
	static const ZObj::CMessage message("ERR_MV_MODELDATA_BAD_REDIRECT");
	return message;
}

const ZObj::CMessage& msgBadStringBlob()
{
	static const ZObj::CMessage message("ERR_MV_MODELDATA_BAD_STRING_BLOB");
	return message;
}

const ZObj::CMessage& msgBadPackage()
{
	static const ZObj::CMessage message("ERR_MV_MODELDATA_BAD_PACKAGE");
	return message;
}

bool exists(const ZObj::CUnicodeString& path)
{
	return ZObj::FileSystem::AccessFile(path, AccessExists) || ZObj::FileSystem::AccessDir(path);
}

class CStringBlobLocation : public CModelDataLocator::ILocation {
public:
	CStringBlobLocation() : stream(BlobStreamBuffer) {}
	ZObj::CBaseFile& GetFile() override { return stream; }
	ZObj::CMemoryFile Memory;
	Zlib::CZlibFile& Stream() { return stream; }

private:
	Zlib::CZlibFile stream;
};

class CContainerLocation : public CModelDataLocator::ILocation {
public:
	CContainerLocation(const ZObj::CUnicodeString& archivePath, const ZObj::CUnicodeString& name)
		: archive(archivePath, ZObj::CFile::OpenForReading), member(archive.OpenFile(name))
	{}
	~CContainerLocation() override { delete member; }
	ZObj::CBaseFile& GetFile() override
	{
		ZOBJ_ASSERT(member != nullptr);
		return *member;
	}

private:
	Zlib::CZipArchive archive;
	ZObj::CBaseFile* member;
};

class CFileLocation : public CModelDataLocator::ILocation {
public:
	explicit CFileLocation(const ZObj::CUnicodeString& path) : file(path, ZObj::CFile::OpenForReading) {}
	ZObj::CBaseFile& GetFile() override { return file; }

private:
	ZObj::CFile file;
};

} // namespace

bool CFileNameKey::operator==(const CFileNameKey& other) const
{
	return ZObj::FileSystem::CmpNames(Name, other.Name) == 0;
}

unsigned HashKey(const CFileNameKey& key)
{
	int length = key.Name.Length();
	while (length > 0 && (key.Name[length - 1] == L'/' || key.Name[length - 1] == L'\\')) {
		length--;
	}
	const wchar_t* text = key.Name.Ptr();
	unsigned hash = 0;
	for (int i = 0; i < length; i++) {
		const wchar_t ch = text[i] == L'/' ? L'\\' : text[i];
		// Folded the way CmpNames folds case before upper-casing: the C library's towupper knows only
		// ASCII here, and letters with two lower-case forms must hash alike as well.
		const wchar_t upper = ZObj::ToUpper(ZObj::ToLower(ZObj::ToUpper(ch)));
		hash = hash * 33 + static_cast<unsigned>(upper);
	}
	return hash;
}

CModelDataLocator::ILocation::~ILocation() = default;

CModelDataLocator::CPackage::CPackage(TPackageType type, const ZObj::CUnicodeString& path) : Type(type), Path(path) {}

CModelDataLocator::CPackage::~CPackage() = default;

CModelDataLocator::CModelDataLocator() {}

CModelDataLocator::CModelDataLocator(const CModelDataLocator& other) : ZObj::IObject()
{
	packages.SetBufferSize(other.packages.Size());
	for (int i = 0; i < other.packages.Size(); i++) {
		packages.Add(other.packages[i]);
	}
	other.redirects.CopyTo(redirects);
	for (const auto& entry : other.tags) {
		entry.Value.CopyTo(tags.GetOrCreate(entry.Key));
	}
}

CModelDataLocator::~CModelDataLocator() = default;

void CModelDataLocator::AddPackage(const ZObj::CUnicodeString& path)
{
	AddPackage(path, ZObj::CUnicodeString());
}

void CModelDataLocator::AddPackage(const ZObj::CUnicodeString& path, const ZObj::CUnicodeString& baseFolder)
{
	// 1. A path that exists nowhere is skipped.
	const ZObj::CUnicodeString full = resolvePath(path, baseFolder);
	if (full.IsEmpty()) {
		return;
	}
	// 2-4. The new package replaces one of the same path and goes in front before it is read, so that the
	// packages its description names end up in front of it.
	ZObj::CPtr<CPackage> package(new CPackage(PT_Description, ZObj::FileSystem::CanonicalizePath(full)));
	for (int i = 0; i < packages.Size(); i++) {
		if (ZObj::FileSystem::CmpNames(packages[i]->Path, package->Path) == 0) {
			packages.DeleteAt(i);
			break;
		}
	}
	packages.InsertAt(0, package);
	// 5. Its type and contents; folders are not read now.
	if (ZObj::FileSystem::AccessDir(package->Path)) {
		package->Type = PT_Folder;
		return;
	}
	package->Type = Zlib::CZipArchive::IsArchive(package->Path) ? PT_Archive : PT_Description;
	for (int i = 0; i < packagesInProgress.Size(); i++) {
		if (ZObj::FileSystem::CmpNames(packagesInProgress[i], package->Path) == 0) {
			ZObj::GenerateCheck(msgBadPackage(), L"Model data package %1 lists itself as a package.",
								package->Path.Ptr());
		}
	}
	packagesInProgress.Add(package->Path);
	try {
		if (package->Type == PT_Archive) {
			readArchiveContents(package);
		} else {
			readDescriptionFile(package);
		}
	} catch (...) {
		packagesInProgress.DeleteLast();
		throw;
	}
	packagesInProgress.DeleteLast();
}

ZObj::CUnicodeString CModelDataLocator::resolvePath(const ZObj::CUnicodeString& path,
													const ZObj::CUnicodeString& baseFolder) const
{
	if (path.IsEmpty()) {
		return ZObj::CUnicodeString();
	}
	if (!baseFolder.IsEmpty()) {
		const ZObj::CUnicodeString merged = ZObj::FileSystem::MergePath(baseFolder, path);
		if (exists(merged)) {
			return merged;
		}
	}
	for (int i = 0; i < packages.Size(); i++) {
		if (packages[i]->Type == PT_Folder) {
			const ZObj::CUnicodeString merged = ZObj::FileSystem::MergePath(packages[i]->Path, path);
			if (exists(merged)) {
				return merged;
			}
		}
	}
	return exists(path) ? path : ZObj::CUnicodeString();
}

void CModelDataLocator::readArchiveContents(CPackage* package)
{
	ZOBJ_ASSERT(package != nullptr);
	Zlib::CZipArchive archive(package->Path, ZObj::CFile::OpenForReading);
	ZObj::CArray<ZObj::CUnicodeString> names;
	archive.GetContents(names);
	for (int i = 0; i < names.Size(); i++) {
		const ZObj::CUnicodeString& name = names[i];
		const wchar_t last = name.IsEmpty() ? 0 : name[name.Length() - 1];
		if (last == L'/' || last == L'\\') {
			continue;
		}
		if (ZObj::FileSystem::CmpNames(name, DescriptionMemberName) == 0) {
			ZObj::CBaseFile* member = archive.OpenFile(name);
			ZOBJ_ASSERT(member != nullptr);
			try {
				const ZObj::CUnicodeString text = TextTools::ReadTextStream(member, DescriptionCodePage);
				parseDescription(text, ZObj::FileSystem::GetDrivePath(package->Path), package);
			} catch (...) {
				delete member;
				throw;
			}
			delete member;
		} else {
			package->Members.Add(CFileNameKey(name));
		}
	}
}

void CModelDataLocator::readDescriptionFile(CPackage* package)
{
	const ZObj::CUnicodeString text = TextTools::LoadTextFile(package->Path, DescriptionCodePage);
	parseDescription(text, ZObj::FileSystem::GetDrivePath(package->Path), package);
}

void CModelDataLocator::parseDescription(const ZObj::CUnicodeString& text, const ZObj::CUnicodeString& baseFolder,
										 CPackage* package)
{
	ZOBJ_ASSERT(package != nullptr);
	const CYamlHelperNode root = OpenYamlString(text);
	ZObj::CArray<ZObj::CUnicodeString> keys;

	// Redirects belong to the locator; an empty value removes one.
	const CYamlHelperNode redirectsNode = root.GetChild(L"Redirects");
	redirectsNode.GetKeys(keys);
	for (int i = 0; i < keys.Size(); i++) {
		const ZObj::CUnicodeString target = redirectsNode.GetChild(keys[i]).GetScalarValue();
		redirects.Delete(CFileNameKey(keys[i]));
		if (!target.IsEmpty()) {
			redirects.Set(CFileNameKey(keys[i]), target);
		}
	}

	// String blobs belong to the package of this description.
	const CYamlHelperNode blobsNode = root.GetChild(L"StringBlobs");
	blobsNode.GetKeys(keys);
	for (int i = 0; i < keys.Size(); i++) {
		const ZObj::CUnicodeString blob = blobsNode.GetChild(keys[i]).GetScalarValue();
		package->StringBlobs.Delete(CFileNameKey(keys[i]));
		if (!blob.IsEmpty()) {
			package->StringBlobs.Set(CFileNameKey(keys[i]), blob);
		}
	}

	// Tags: each key a tag, its value the names that carry it.
	const CYamlHelperNode tagsNode = root.GetChild(L"Tags");
	tagsNode.GetKeys(keys);
	for (int i = 0; i < keys.Size(); i++) {
		const CYamlHelperNode namesNode = tagsNode.GetChild(keys[i]);
		for (int k = 0; k < namesNode.GetSequenceSize(); k++) {
			addTag(keys[i], namesNode.GetSequenceElement(k).GetScalarValue());
		}
	}

	// Further packages, each inserted in front, so the last listed is searched first.
	const CYamlHelperNode packagesNode = root.GetChild(L"Packages");
	for (int k = 0; k < packagesNode.GetSequenceSize(); k++) {
		AddPackage(packagesNode.GetSequenceElement(k).GetScalarValue(), baseFolder);
	}
}

void CModelDataLocator::addTag(const ZObj::CUnicodeString& tag, const ZObj::CUnicodeString& name)
{
	if (!tag.IsEmpty() && tag[0] == L'~') {
		// Removing a tag the name does not carry changes nothing, as for a name without tags: descriptions
		// come from outside, and a stale removal must not fail the whole description.
		ZObj::CHashTable<ZObj::CUnicodeString>* set = tags.Lookup(CFileNameKey(name));
		if (set != nullptr) {
			set->Delete(tag.Mid(1));
		}
		return;
	}
	tags.GetOrCreate(CFileNameKey(name)).Add(tag);
}

void CModelDataLocator::AddDescriptionText(const ZObj::CUnicodeString& text)
{
	if (text.IsEmpty()) {
		return;
	}
	ZObj::CPtr<CPackage> package(new CPackage(PT_Description, ZObj::CUnicodeString()));
	parseDescription(text, ZObj::CUnicodeString(), package);
	packages.InsertAt(0, package);
}

void CModelDataLocator::AddSharedFilesFolders(const ZObj::CUnicodeString& group,
											  const ZObj::CUnicodeString& relativePath)
{
	ZObj::CArray<ZObj::CUnicodeString> folders;
	ZObj::GetSharedFilesFolders(ZObj::FileSystem::GetResourcesDir(), folders, group, relativePath);
	for (int i = folders.Size() - 1; i >= 0; i--) {
		AddPackage(folders[i]);
	}
}

ZObj::CPtr<CModelDataLocator::ILocation> CModelDataLocator::Find(const ZObj::CUnicodeString& requested) const
{
	// 1. An empty name is found nowhere.
	if (requested.IsEmpty()) {
		return nullptr;
	}
	// 2. Redirect chains are followed to their end; a chain that comes back on itself, or never ends, is
	// an error of the descriptions and is reported as such.
	ZObj::CUnicodeString name = requested;
	ZObj::CArray<ZObj::CUnicodeString> chain;
	for (const ZObj::CUnicodeString* target = redirects.Lookup(CFileNameKey(name)); target != nullptr;
		 target = redirects.Lookup(CFileNameKey(name))) {
		chain.Add(name);
		for (int i = 0; i < chain.Size(); i++) {
			if (ZObj::FileSystem::CmpNames(chain[i], *target) == 0) {
				ZObj::GenerateCheck(msgBadRedirect(), L"Model data redirects of %1 form a cycle through %2.",
									requested.Ptr(), target->Ptr());
			}
		}
		if (chain.Size() >= MaxRedirects) {
			ZObj::GenerateCheck(msgBadRedirect(), L"Model data redirects of %1 are chained too deeply.",
								requested.Ptr());
		}
		name = *target;
	}
	// 3. The packages from the front: string blobs, archive members, files below folders.
	const CFileNameKey key(name);
	for (int i = 0; i < packages.Size(); i++) {
		const CPackage& package = *packages[i];
		const ZObj::CUnicodeString* blob = package.StringBlobs.Lookup(key);
		if (blob != nullptr) {
			return createStringBlobLocation(name, *blob);
		}
		if (package.Members.Has(key)) {
			ZOBJ_ASSERT(package.Type == PT_Archive);
			return createContainerLocation(package.Path, name);
		}
		if (package.Type == PT_Folder) {
			const ZObj::CUnicodeString merged = ZObj::FileSystem::MergePath(package.Path, name);
			if (ZObj::FileSystem::AccessFile(merged, AccessExists)) {
				return createFileLocation(merged);
			}
		}
	}
	// 4. The name itself as a path.
	if (ZObj::FileSystem::AccessFile(name, AccessExists)) {
		return createFileLocation(name);
	}
	return nullptr;
}

ZObj::CPtr<CModelDataLocator::ILocation>
CModelDataLocator::createStringBlobLocation(const ZObj::CUnicodeString& name, const ZObj::CUnicodeString& blob) const
{
	ZObj::CPtr<CStringBlobLocation> location(new CStringBlobLocation);
	const CBase64Coder coder(CBase64Coder::StandardAlphabet(), CBase64Coder::StandardPadding);
	if (!coder.Decode(blob.ToUtf8(), location->Memory)) {
		ZObj::GenerateCheck(msgBadStringBlob(), L"The string blob of %1 is not valid Base64.", name.Ptr());
	}
	location->Memory.SeekToBegin();
	location->Stream().Open(location->Memory, Zlib::CZlibFile::D_Read);
	// Measuring the length inflates the whole stream, so a damaged blob fails here and not in a reader.
	location->Stream().GetLength();
	return ZObj::CPtr<ILocation>(location.Ptr());
}

ZObj::CPtr<CModelDataLocator::ILocation>
CModelDataLocator::createContainerLocation(const ZObj::CUnicodeString& archivePath,
										   const ZObj::CUnicodeString& name) const
{
	return ZObj::CPtr<ILocation>(new CContainerLocation(archivePath, name));
}

ZObj::CPtr<CModelDataLocator::ILocation> CModelDataLocator::createFileLocation(const ZObj::CUnicodeString& path) const
{
	return ZObj::CPtr<ILocation>(new CFileLocation(path));
}

bool CModelDataLocator::HasTag(const ZObj::CUnicodeString& name, const ZObj::CUnicodeString& tag) const
{
	const ZObj::CHashTable<ZObj::CUnicodeString>* set = tags.Lookup(CFileNameKey(name));
	return set != nullptr && set->Has(tag);
}

void CModelDataLocator::GetTags(const ZObj::CUnicodeString& name, ZObj::CArray<ZObj::CUnicodeString>& result) const
{
	result.DeleteAll();
	const ZObj::CHashTable<ZObj::CUnicodeString>* set = tags.Lookup(CFileNameKey(name));
	if (set != nullptr) {
		for (const auto& entry : *set) {
			result.Add(entry.Key);
		}
	}
}

void CModelDataLocator::GetNamesWithTag(const ZObj::CUnicodeString& tag,
										ZObj::CArray<ZObj::CUnicodeString>& names) const
{
	names.DeleteAll();
	for (const auto& entry : tags) {
		if (entry.Value.Has(tag)) {
			names.Add(entry.Key.Name);
		}
	}
}

ZObj::CUnicodeString CModelDataLocator::MakeStringBlob(ZObj::CBaseFile& file)
{
	ZObj::CMemoryFile memory;
	{
		Zlib::CZlibFile stream(BlobStreamBuffer);
		stream.Open(memory, Zlib::CZlibFile::D_Write);
		ZObj::CArray<ZObj::uint8> buffer;
		buffer.SetSize(BlobReadBlock);
		for (;;) {
			const int read = file.Read(buffer.GetPtr(), BlobReadBlock);
			stream.Write(buffer.GetPtr(), read);
			if (read < BlobReadBlock) {
				break;
			}
		}
		stream.Close();
	}
	memory.SeekToBegin();
	const ZObj::CString text =
		CBase64Coder(CBase64Coder::StandardAlphabet(), CBase64Coder::StandardPadding).Encode(memory);
	return ZObj::CUnicodeString(text.Ptr(), text.Length(), ZObj::CP_UTF8_);
}

} // namespace Morvane
