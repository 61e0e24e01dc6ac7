#include "MetadataImpl.h"

#include <ZObj/Archive.h>

namespace Image {

using ZObj::CArchive;
using ZObj::CPtr;
using ZObj::CUnicodeString;
using ZObj::int64;

namespace {

const int EntryArchiveVersion = 0;
const int NodeArchiveVersion = 0;
const int MaxTagId = 0xFFFF;
// Trees of real images are a few levels deep; a forged archive could nest nodes until the stack runs out.
const int MaxLoadedNesting = 64;

thread_local int loadingNesting = 0;

struct CNestingGuard {
	CNestingGuard() { loadingNesting++; }
	~CNestingGuard() { loadingNesting--; }
};

ZObj::CSerializableClassRegistration<CMetadata> metadataRegistration("Image.Metadata");
ZObj::CSerializableClassRegistration<CMetadataEntry> metadataEntryRegistration("Image.MetadataEntry");

// Splits "a/b/c" into the first part and the rest; false when there is no "/" left.
bool splitPath(const CUnicodeString& path, CUnicodeString& first, CUnicodeString& rest)
{
	const int slash = path.Find(L'/');
	if (slash < 0) {
		return false;
	}
	first = path.Left(slash);
	rest = path.Mid(slash + 1);
	return true;
}

CUnicodeString withoutLeadingSlash(const CUnicodeString& path)
{
	return path.Length() > 0 && path[0] == L'/' ? path.Mid(1) : path;
}

} // namespace

CUnicodeString FormatMetadataTagId(int tag)
{
	return CUnicodeString(L"{id=") + ZObj::UnicodeStr(tag & MaxTagId) + L"}";
}

// ---------------------------------------------------------------------------------------------------------
// Entries

CMetadataEntry::CMetadataEntry() : type(MT_None) {}

bool CMetadataEntry::IsIntegerType(int type)
{
	switch (type) {
	case MT_Byte:
	case MT_Short:
	case MT_Long:
	case MT_SignedByte:
	case MT_SignedShort:
	case MT_SignedLong:
		return true;
	default:
		return false;
	}
}

int CMetadataEntry::GetCount() const
{
	if (IsIntegerType(type)) {
		return integers.Size();
	}
	if (IsRationalType(type)) {
		return rationals.Size();
	}
	if (IsFloatingType(type)) {
		return reals.Size();
	}
	if (type == MT_Text) {
		return 1;
	}
	if (type == MT_Opaque) {
		return bytes.Size();
	}
	return 0;
}

bool CMetadataEntry::GetValue(int64& value) const
{
	if (!IsIntegerType(type)) {
		return false;
	}
	ZOBJ_ASSERT(integers.Size() > 0);
	value = integers[0];
	return true;
}

bool CMetadataEntry::GetValue(CUnicodeString& value) const
{
	if (type != MT_Text) {
		return false;
	}
	value = text;
	return true;
}

bool CMetadataEntry::GetValue(ZObj::rational& value) const
{
	if (!IsRationalType(type)) {
		return false;
	}
	ZOBJ_ASSERT(rationals.Size() > 0);
	value = rationals[0];
	return true;
}

bool CMetadataEntry::GetDoubleValue(double& value) const
{
	if (!IsFloatingType(type)) {
		return false;
	}
	ZOBJ_ASSERT(reals.Size() > 0);
	value = reals[0];
	return true;
}

void CMetadataEntry::clear()
{
	integers.DeleteAll();
	rationals.DeleteAll();
	reals.DeleteAll();
	bytes.DeleteAll();
	text.Empty();
}

void CMetadataEntry::SetValue(int64 value, int newType)
{
	ZOBJ_ASSERT(IsIntegerType(newType));
	ZOBJ_ASSERT(value >= 0 || (newType != MT_Byte && newType != MT_Short && newType != MT_Long));
	clear();
	integers.Add(value);
	type = newType;
}

void CMetadataEntry::SetValue(const ZObj::rational& value, int newType)
{
	ZOBJ_ASSERT(IsRationalType(newType));
	ZOBJ_ASSERT(newType != MT_Rational || value.Numerator() >= 0);
	clear();
	rationals.Add(value);
	type = newType;
}

void CMetadataEntry::SetValue(const CUnicodeString& value, int newType)
{
	ZOBJ_ASSERT(newType == MT_Text);
	clear();
	text = value;
	type = newType;
}

void CMetadataEntry::SetDoubleValue(double value, int newType)
{
	ZOBJ_ASSERT(IsFloatingType(newType));
	clear();
	reals.Add(value);
	type = newType;
}

void CMetadataEntry::SetBytes(const ZObj::uint8* data, int count)
{
	ZOBJ_ASSERT(count >= 0 && (data != nullptr || count == 0));
	clear();
	bytes.SetSize(count);
	for (int i = 0; i < count; i++) {
		bytes[i] = data[i];
	}
	type = MT_Opaque;
}

const ZObj::uint8* CMetadataEntry::GetBytes(int& count) const
{
	count = type == MT_Opaque ? bytes.Size() : 0;
	return type == MT_Opaque ? bytes.GetPtr() : nullptr;
}

CPtr<IMetadataEntry> CMetadataEntry::Clone() const
{
	CPtr<CMetadataEntry> copy(new CMetadataEntry());
	copy->type = type;
	integers.CopyTo(copy->integers);
	rationals.CopyTo(copy->rationals);
	reals.CopyTo(copy->reals);
	bytes.CopyTo(copy->bytes);
	copy->text = text;
	return copy;
}

void CMetadataEntry::Serialize(CArchive& archive)
{
	archive.SerializeVersion(EntryArchiveVersion);
	if (archive.IsStoring()) {
		archive.WriteSmallValue(type);
		archive << integers << rationals << reals << bytes << text;
		return;
	}
	CMetadataEntry loaded;
	loaded.type = archive.ReadSmallValue();
	if (loaded.type < MT_None || loaded.type > MT_Double) {
		archive.ThrowBadArchive();
	}
	archive >> loaded.integers >> loaded.rationals >> loaded.reals >> loaded.bytes >> loaded.text;
	// Getters trust that an entry of a kind holds its value.
	const bool fits = (IsIntegerType(loaded.type) && loaded.integers.Size() > 0) ||
		(IsRationalType(loaded.type) && loaded.rationals.Size() > 0) ||
		(IsFloatingType(loaded.type) && loaded.reals.Size() > 0) || loaded.type == MT_Text ||
		loaded.type == MT_Opaque || loaded.type == MT_None;
	if (!fits) {
		archive.ThrowBadArchive();
	}
	type = loaded.type;
	loaded.integers.MoveTo(integers);
	loaded.rationals.MoveTo(rationals);
	loaded.reals.MoveTo(reals);
	loaded.bytes.MoveTo(bytes);
	text = loaded.text;
}

// ---------------------------------------------------------------------------------------------------------
// Nodes

CMetadata::CMetadata() {}

int CMetadata::findEntry(const CUnicodeString& name) const
{
	for (int i = 0; i < entries.Size(); i++) {
		if (entries[i].Name == name) {
			return i;
		}
	}
	return -1;
}

int CMetadata::findChild(const CUnicodeString& name) const
{
	for (int i = 0; i < children.Size(); i++) {
		if (children[i].Name == name) {
			return i;
		}
	}
	return -1;
}

CPtr<IMetadataEntry> CMetadata::findStoredEntry(const CUnicodeString& path) const
{
	const CUnicodeString rest = withoutLeadingSlash(path);
	CUnicodeString first;
	CUnicodeString tail;
	if (splitPath(rest, first, tail)) {
		const int child = findChild(first);
		return child < 0 ? CPtr<IMetadataEntry>() : children[child].Child->GetEntry(tail);
	}
	const int entry = findEntry(rest);
	return entry < 0 ? CPtr<IMetadataEntry>() : entries[entry].Entry;
}

CPtr<IMetadataEntry> CMetadata::GetEntry(const CUnicodeString& path) const
{
	return findStoredEntry(path);
}

CPtr<IMetadata> CMetadata::GetChild(const CUnicodeString& path) const
{
	CUnicodeString rest = withoutLeadingSlash(path);
	if (rest.IsEmpty()) {
		return CPtr<IMetadata>();
	}
	CUnicodeString first;
	CUnicodeString tail;
	if (!splitPath(rest, first, tail)) {
		first = rest;
	}
	const int child = findChild(first);
	if (child < 0) {
		return CPtr<IMetadata>();
	}
	if (tail.IsEmpty()) {
		return children[child].Child;
	}
	return children[child].Child->GetChild(tail);
}

void CMetadata::GetEntryNames(ZObj::CArray<CUnicodeString>& names) const
{
	names.DeleteAll();
	for (const CNamedEntry& entry : entries) {
		names.Add(entry.Name);
	}
}

void CMetadata::GetChildNames(ZObj::CArray<CUnicodeString>& names) const
{
	names.DeleteAll();
	for (const CNamedChild& child : children) {
		names.Add(child.Name);
	}
}

void CMetadata::SetEntry(const CUnicodeString& path, IMetadataEntry* entry)
{
	ZOBJ_ASSERT(entry != nullptr);
	const CUnicodeString rest = withoutLeadingSlash(path);
	CUnicodeString first;
	CUnicodeString tail;
	if (splitPath(rest, first, tail)) {
		const int child = findChild(first);
		if (child >= 0) {
			children[child].Child->SetEntry(tail, entry);
			return;
		}
		CPtr<IMetadata> node(new CMetadata());
		node->SetEntry(tail, entry);
		SetChild(first, node);
		return;
	}
	const int existing = findEntry(rest);
	if (existing >= 0) {
		entries[existing].Entry = entry;
		return;
	}
	CNamedEntry named;
	named.Name = rest;
	named.Entry = entry;
	entries.Add(std::move(named));
}

void CMetadata::SetChild(const CUnicodeString& name, IMetadata* child)
{
	ZOBJ_ASSERT(child != nullptr && !name.IsEmpty());
	const int existing = findChild(name);
	if (existing >= 0) {
		children[existing].Child = child;
		return;
	}
	CNamedChild named;
	named.Name = name;
	named.Child = child;
	children.Add(std::move(named));
}

void CMetadata::RemoveEntry(const CUnicodeString& path)
{
	const CUnicodeString rest = withoutLeadingSlash(path);
	CUnicodeString first;
	CUnicodeString tail;
	if (splitPath(rest, first, tail)) {
		const int child = findChild(first);
		if (child >= 0) {
			children[child].Child->RemoveEntry(tail);
		}
		return;
	}
	const int entry = findEntry(rest);
	if (entry >= 0) {
		entries.DeleteAt(entry);
	}
}

void CMetadata::CopyFrom(const IMetadata* other)
{
	ZOBJ_ASSERT(other != nullptr);
	if (other == this) {
		return;
	}
	ZObj::CArray<CNamedEntry> newEntries;
	ZObj::CArray<CNamedChild> newChildren;
	const CMetadata* plain = dynamic_cast<const CMetadata*>(other);
	ZObj::CArray<CUnicodeString> names;
	other->GetEntryNames(names);
	for (const CUnicodeString& name : names) {
		// Stored entries, never the derived answers a root gives for some names.
		CPtr<IMetadataEntry> entry = plain != nullptr ? plain->entries[plain->findEntry(name)].Entry :
														other->GetEntry(name);
		if (entry.IsNull()) {
			continue;
		}
		CNamedEntry named;
		named.Name = name;
		named.Entry = entry->Clone();
		newEntries.Add(std::move(named));
	}
	other->GetChildNames(names);
	for (const CUnicodeString& name : names) {
		CPtr<IMetadata> source = other->GetChild(name);
		if (source.IsNull()) {
			continue;
		}
		CPtr<IMetadata> copy(new CMetadata());
		copy->CopyFrom(source);
		CNamedChild named;
		named.Name = name;
		named.Child = copy;
		newChildren.Add(std::move(named));
	}
	newEntries.MoveTo(entries);
	newChildren.MoveTo(children);
}

void CMetadata::Serialize(CArchive& archive)
{
	archive.SerializeVersion(NodeArchiveVersion);
	if (archive.IsStoring()) {
		archive << static_cast<ZObj::int32>(entries.Size());
		for (const CNamedEntry& entry : entries) {
			archive << entry.Name;
			archive.WriteObject(entry.Entry);
		}
		archive << static_cast<ZObj::int32>(children.Size());
		for (const CNamedChild& child : children) {
			archive << child.Name;
			archive.WriteObject(child.Child);
		}
		return;
	}
	const CNestingGuard nesting;
	if (loadingNesting > MaxLoadedNesting) {
		archive.ThrowBadArchive();
	}
	ZObj::CArray<CNamedEntry> newEntries;
	ZObj::CArray<CNamedChild> newChildren;
	ZObj::int32 count = 0;
	archive >> count;
	archive.CheckCount(count, 2);
	for (int i = 0; i < count; i++) {
		CNamedEntry named;
		archive >> named.Name;
		archive.ReadObject(named.Entry);
		if (named.Entry.IsNull()) {
			archive.ThrowBadArchive();
		}
		newEntries.Add(std::move(named));
	}
	archive >> count;
	archive.CheckCount(count, 2);
	for (int i = 0; i < count; i++) {
		CNamedChild named;
		archive >> named.Name;
		archive.ReadObject(named.Child);
		if (named.Child.IsNull() || named.Name.IsEmpty()) {
			archive.ThrowBadArchive();
		}
		newChildren.Add(std::move(named));
	}
	newEntries.MoveTo(entries);
	newChildren.MoveTo(children);
}

} // namespace Image
