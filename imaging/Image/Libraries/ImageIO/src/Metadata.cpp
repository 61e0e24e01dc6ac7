#include "../Metadata.h"

#include <ZObj/Memory.h>
#include <ZObj/Sort.h>

namespace Image {

using ZObj::CArchive;
using ZObj::CArray;
using ZObj::CPtr;
using ZObj::CUnicodeString;

namespace {

const int NodeVersion = 0;
// Smallest stored records, for checking a stored count against the bytes left: an entry is at least a
// one-byte name length, its version and its kind; a node at least a name length, its version and two
// 32-bit counts.
const int MinStoredEntryRecordBytes = 3;
const int MinStoredNodeRecordBytes = 10;
const wchar_t* const TagPrefix = L"{id=";
const int TagPrefixLength = 4;
// "{id=" + at least one digit + "}".
const int ShortestTagName = 6;
const unsigned LargestTag = 0xFFFF;

ZObj::CSerializableClassRegistration<CMetadata> registration("Image.Metadata");

// One step of a path: a leading "/" dropped, then cut at the next "/". An empty head means the tail is a
// name of the node itself.
struct CPathStep {
	CUnicodeString Head;
	CUnicodeString Tail;
};

CPathStep splitPath(const CUnicodeString& path)
{
	CPathStep step;
	SplitMetadataPath(path, step.Head, step.Tail);
	return step;
}

// A name one step of a path can reach: not empty and without "/". Stored trees hold only such names, so
// that every name the listings report can be looked up again.
bool isStepName(const CUnicodeString& name)
{
	return !name.IsEmpty() && name.Find(L'/') < 0;
}

void checkStoredName(const CUnicodeString& name)
{
	if (!isStepName(name)) {
		ZObj::GenerateCheck(ZObj::CMessage("ERR_BAD_ARGUMENT"),
							L"The metadata name \"%1\" cannot be stored: it is empty or holds \"/\".", name.Ptr());
	}
}

CUnicodeString readStoredName(CArchive& archive)
{
	CUnicodeString name = archive.ReadUnicodeString();
	if (!isStepName(name)) {
		archive.ThrowBadArchive();
	}
	return name;
}

void sortNoCase(CArray<CUnicodeString>& names)
{
	ZObj::Sort(names, [](const CUnicodeString& a, const CUnicodeString& b) { return a.CmpNoCase(b) < 0; });
}

// A stored record count: a negative one stands for no records, a positive one must fit the bytes left.
int checkedRecordCount(CArchive& archive, int minRecordBytes)
{
	const ZObj::int32 count = archive.readSimpleType<ZObj::int32>();
	if (count <= 0) {
		return 0;
	}
	archive.CheckCount(count, minRecordBytes);
	return count;
}

} // namespace

void SplitMetadataPath(const CUnicodeString& path, CUnicodeString& first, CUnicodeString& rest)
{
	const int start = !path.IsEmpty() && path[0] == L'/' ? 1 : 0;
	const int slash = path.Find(L'/', start);
	if (slash < 0) {
		first = CUnicodeString();
		rest = path.Mid(start);
	} else {
		first = path.Mid(start, slash - start);
		rest = path.Mid(slash + 1);
	}
}

CUnicodeString FormatMetadataTagId(ZObj::uint16 tag)
{
	return CUnicodeString(TagPrefix) + ZObj::UnicodeStr(static_cast<unsigned>(tag)) + L"}";
}

int ParseMetadataTagId(const CUnicodeString& name)
{
	const int length = name.Length();
	if (length < ShortestTagName || name.Left(TagPrefixLength) != TagPrefix || name[length - 1] != L'}') {
		return -1;
	}
	unsigned tag = 0;
	if (!name.Mid(TagPrefixLength, length - TagPrefixLength - 1).Value(tag, 10) || tag > LargestTag) {
		return -1;
	}
	return static_cast<int>(tag);
}

CMetadata::CMetadata() {}

CMetadata::~CMetadata()
{
	DeleteAll();
}

void CMetadata::DeleteAll()
{
	entries.DeleteAll();
	children.DeleteAll();
}

IMetadata* CMetadata::findChild(const CUnicodeString& name) const
{
	// A name may hold "/": a path that starts with two slashes names a child of the node itself.
	const CPtr<IMetadata>* child = children.Lookup(name);
	return child == nullptr ? nullptr : child->Ptr();
}

CPtr<IMetadata> CMetadata::childForSetter(const CUnicodeString& name)
{
	IMetadata* existing = findChild(name);
	if (existing != nullptr) {
		return existing;
	}
	CPtr<IMetadata> created(new CMetadata());
	SetMetadata(name, created);
	return created;
}

// ---------------------------------------------------------------------------------------------------------
// Paths

CPtr<IMetadataEntry> CMetadata::GetEntry(const CUnicodeString& path) const
{
	const CPathStep step = splitPath(path);
	if (step.Head.IsEmpty()) {
		const CPtr<IMetadataEntry>* entry = entries.Lookup(step.Tail);
		return entry == nullptr ? CPtr<IMetadataEntry>() : *entry;
	}
	IMetadata* child = findChild(step.Head);
	return child == nullptr ? CPtr<IMetadataEntry>() : child->GetEntry(step.Tail);
}

CPtr<IMetadata> CMetadata::GetMetadata(const CUnicodeString& path) const
{
	const CPathStep step = splitPath(path);
	if (step.Head.IsEmpty()) {
		return findChild(step.Tail);
	}
	IMetadata* child = findChild(step.Head);
	return child == nullptr ? CPtr<IMetadata>() : child->GetMetadata(step.Tail);
}

void CMetadata::SetEntry(const CUnicodeString& path, IMetadataEntry* entry)
{
	ZOBJ_ASSERT(entry != nullptr);
	const CPathStep step = splitPath(path);
	if (step.Head.IsEmpty()) {
		entries.Set(step.Tail, CPtr<IMetadataEntry>(entry));
		return;
	}
	childForSetter(step.Head)->SetEntry(step.Tail, entry);
}

void CMetadata::SetMetadata(const CUnicodeString& path, IMetadata* node)
{
	ZOBJ_ASSERT(node != nullptr);
	const CPathStep step = splitPath(path);
	if (step.Head.IsEmpty()) {
		children.Set(step.Tail, CPtr<IMetadata>(node));
		return;
	}
	childForSetter(step.Head)->SetMetadata(step.Tail, node);
}

void CMetadata::DeleteEntry(const CUnicodeString& path)
{
	const CPathStep step = splitPath(path);
	if (step.Head.IsEmpty()) {
		entries.Delete(step.Tail);
		return;
	}
	IMetadata* child = findChild(step.Head);
	if (child != nullptr) {
		child->DeleteEntry(step.Tail);
	}
}

// ---------------------------------------------------------------------------------------------------------
// Listing and copying

void CMetadata::GetEntryNames(CArray<CUnicodeString>& names, bool recursive) const
{
	// The node's own entries, sorted.
	names.DeleteAll();
	for (const auto& entry : entries) {
		names.Add(entry.Key);
	}
	sortNoCase(names);
	if (!recursive) {
		return;
	}
	// Each child's entries in the order of the child names, below the child's name; not sorted again.
	CArray<CUnicodeString> childNames;
	GetMetadataNames(childNames, false);
	CArray<CUnicodeString> below;
	for (const CUnicodeString& childName : childNames) {
		const CPtr<IMetadata>* child = children.Lookup(childName);
		ZOBJ_ASSERT(child != nullptr && !child->IsNull());
		(*child)->GetEntryNames(below, true);
		for (const CUnicodeString& name : below) {
			names.Add(childName + L"/" + name);
		}
	}
}

void CMetadata::GetMetadataNames(CArray<CUnicodeString>& names, bool recursive) const
{
	// Every child, and with the flag every node below it as a path.
	names.DeleteAll();
	CArray<CUnicodeString> below;
	for (const auto& child : children) {
		names.Add(child.Key);
		if (recursive) {
			ZOBJ_ASSERT(!child.Value.IsNull());
			child.Value->GetMetadataNames(below, true);
			for (const CUnicodeString& name : below) {
				names.Add(child.Key + L"/" + name);
			}
		}
	}
	// One order for all of them.
	sortNoCase(names);
}

void CMetadata::CopyFrom(const IMetadata* source)
{
	ZOBJ_ASSERT(source != nullptr);
	// The copies are made before this node is emptied, so a source that is or contains this node is
	// copied as it was.
	// Copies of the entries, each read through the source's own GetEntry. A listed name the source does
	// not answer (a root's derived key it cannot derive) has nothing to copy.
	CArray<CUnicodeString> entryNames;
	source->GetEntryNames(entryNames, false);
	CArray<CPtr<IMetadataEntry>> entryCopies;
	for (const CUnicodeString& name : entryNames) {
		CPtr<IMetadataEntry> entry = source->GetEntry(name);
		entryCopies.Add(entry.IsNull() ? CPtr<IMetadataEntry>() : CPtr<IMetadataEntry>(new CMetadataEntry(entry)));
	}
	// Copies of the children, as plain nodes.
	CArray<CUnicodeString> childNames;
	source->GetMetadataNames(childNames, false);
	CArray<CPtr<IMetadata>> childCopies;
	for (const CUnicodeString& name : childNames) {
		CPtr<IMetadata> child = source->GetMetadata(name);
		CPtr<IMetadata> copy;
		if (!child.IsNull()) {
			copy = new CMetadata();
			copy->CopyFrom(child);
		}
		childCopies.Add(copy);
	}
	// Release the old content, then store the copies through this node's own setters.
	DeleteAll();
	for (int i = 0; i < entryNames.Size(); i++) {
		if (!entryCopies[i].IsNull()) {
			SetEntry(entryNames[i], entryCopies[i]);
		}
	}
	for (int i = 0; i < childNames.Size(); i++) {
		if (!childCopies[i].IsNull()) {
			SetMetadata(childNames[i], childCopies[i]);
		}
	}
}

// ---------------------------------------------------------------------------------------------------------
// Stored form

void CMetadata::Serialize(CArchive& archive)
{
	if (archive.IsStoring()) {
		store(archive, 1);
	} else {
		load(archive, 1);
	}
}

void CMetadata::store(CArchive& archive, int depth) const
{
	// Whatever the caller installed, the tree's own memory is the default manager's.
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	if (depth > MaxLoadedNodeDepth) {
		ZObj::GenerateCheck(ZObj::CMessage("ERR_BAD_ARGUMENT"), L"The metadata tree is deeper than %1 levels.",
							ZObj::UnicodeStr(MaxLoadedNodeDepth).Ptr());
	}
	// Version.
	archive.SerializeVersion(NodeVersion);
	// Entries: name, then the entry's own record.
	archive << static_cast<ZObj::int32>(entries.Size());
	for (const auto& entry : entries) {
		checkStoredName(entry.Key);
		archive << entry.Key;
		entry.Value->Serialize(archive);
	}
	// Children: name, then the child's own node record.
	archive << static_cast<ZObj::int32>(children.Size());
	for (const auto& child : children) {
		checkStoredName(child.Key);
		archive << child.Key;
		const CMetadata* node = dynamic_cast<const CMetadata*>(child.Value.Ptr());
		if (node != nullptr) {
			node->store(archive, depth + 1);
		} else {
			child.Value->Serialize(archive);
		}
	}
}

void CMetadata::load(CArchive& archive, int depth)
{
	// Nodes and entries made here belong to the default manager.
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	if (depth > MaxLoadedNodeDepth) {
		archive.ThrowBadArchive();
	}
	// Version.
	archive.SerializeVersion(NodeVersion);
	// Entries; a later record of a name replaces an earlier one.
	entries.DeleteAll();
	const int entryCount = checkedRecordCount(archive, MinStoredEntryRecordBytes);
	for (int i = 0; i < entryCount; i++) {
		const CUnicodeString name = readStoredName(archive);
		CPtr<CMetadataEntry> entry(new CMetadataEntry());
		entry->Serialize(archive);
		entries.Set(name, CPtr<IMetadataEntry>(entry));
	}
	// Children, as plain nodes, in the same way.
	children.DeleteAll();
	const int childCount = checkedRecordCount(archive, MinStoredNodeRecordBytes);
	for (int i = 0; i < childCount; i++) {
		const CUnicodeString name = readStoredName(archive);
		CPtr<CMetadata> child(new CMetadata());
		child->load(archive, depth + 1);
		children.Set(name, CPtr<IMetadata>(child));
	}
}

} // namespace Image
