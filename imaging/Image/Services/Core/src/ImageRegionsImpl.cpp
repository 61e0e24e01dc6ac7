#include "ImageRegionsImpl.h"

#include <ZObj/Archive.h>

namespace Image {

using ZObj::CArchive;
using ZObj::CPtr;

namespace {

const int EntryVersion = 0;
const int ListVersion = 0;

ZObj::CSerializableClassRegistration<CPaintRegions> paintRegionsRegistration("Image.PaintRegions");
ZObj::CSerializableClassRegistration<CPaintRegion> paintRegionRegistration("Image.PaintRegion");
ZObj::CSerializableClassRegistration<CReplacePaintRegions> replaceRegionsRegistration("Image.ReplacePaintRegions");
ZObj::CSerializableClassRegistration<CReplacePaintRegion> replaceRegionRegistration("Image.ReplacePaintRegion");
ZObj::CSerializableClassRegistration<CRegionsWithGarbage> garbageRegionsRegistration("Image.RegionsWithGarbage");
ZObj::CSerializableClassRegistration<CRegionWithGarbage> garbageRegionRegistration("Image.RegionWithGarbage");

bool isValidRemovalParameter(int value)
{
	return value == -1 || value >= 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Entries

CPaintRegion::CPaintRegion() : region(new CRegionImpl()) {}

void CPaintRegion::Serialize(CArchive& archive)
{
	archive.SerializeVersion(EntryVersion);
	region->Serialize(archive);
	SerializeColor(archive, color);
}

CPtr<CPaintRegion> CPaintRegion::CopyOf(const IPaintRegion* entry)
{
	ZOBJ_ASSERT(entry != nullptr);
	CPtr<CPaintRegion> copy(new CPaintRegion());
	copy->region->Assign(entry->GetRegion());
	copy->color = entry->GetColor();
	return copy;
}

CReplacePaintRegion::CReplacePaintRegion() : region(new CRegionImpl()), parameter(0) {}

void CReplacePaintRegion::Serialize(CArchive& archive)
{
	archive.SerializeVersion(EntryVersion);
	region->Serialize(archive);
	SerializeColor(archive, color);
	archive.Serialize(parameter);
}

CPtr<CReplacePaintRegion> CReplacePaintRegion::CopyOf(const IReplacePaintRegion* entry)
{
	ZOBJ_ASSERT(entry != nullptr);
	CPtr<CReplacePaintRegion> copy(new CReplacePaintRegion());
	copy->region->Assign(entry->GetRegion());
	copy->color = entry->GetColor();
	copy->parameter = entry->GetParameter();
	return copy;
}

CRegionWithGarbage::CRegionWithGarbage() : region(new CRegionImpl()), removalParameter(-1), flags(0) {}

void CRegionWithGarbage::Serialize(CArchive& archive)
{
	archive.SerializeVersion(EntryVersion);
	region->Serialize(archive);
	archive.Serialize(removalParameter);
	archive.Serialize(flags);
}

CPtr<CRegionWithGarbage> CRegionWithGarbage::CopyOf(const IRegionWithGarbage* entry)
{
	ZOBJ_ASSERT(entry != nullptr);
	CPtr<CRegionWithGarbage> copy(new CRegionWithGarbage());
	copy->region->Assign(entry->GetRegion());
	copy->removalParameter = entry->GetRemovalParameter();
	copy->flags = entry->GetFlags();
	return copy;
}

// ---------------------------------------------------------------------------------------------------------
// Lists

template <class TEntry> void CRegionList<TEntry>::serialize(CArchive& archive)
{
	archive.SerializeVersion(ListVersion);
	if (archive.IsStoring()) {
		archive << static_cast<ZObj::int32>(entries.Size());
		for (const CPtr<TEntry>& entry : entries) {
			entry->Serialize(archive);
		}
		return;
	}
	const ZObj::int32 count = archive.readSimpleType<ZObj::int32>();
	deleteAll();
	// Stored entries are kept as they are: no copying, no merging.
	for (int i = 0; i < count; i++) {
		CPtr<TEntry> entry(new TEntry());
		entry->Serialize(archive);
		entries.Add(entry);
	}
}

void CPaintRegions::Add(const IPaintRegion* entry)
{
	list.append(CPaintRegion::CopyOf(entry));
}

void CPaintRegions::AddRegion(const IRegion* region, const CColor& color)
{
	ZOBJ_ASSERT(region != nullptr);
	CPaintRegion entry;
	entry.GetRegion()->Assign(region);
	entry.SetColor(color);
	Add(&entry);
}

void CReplacePaintRegions::Add(const IReplacePaintRegion* entry)
{
	list.append(CReplacePaintRegion::CopyOf(entry));
}

void CReplacePaintRegions::AddRegion(const IRegion* region, const CColor& color, int parameter)
{
	ZOBJ_ASSERT(region != nullptr);
	CReplacePaintRegion entry;
	entry.GetRegion()->Assign(region);
	entry.SetColor(color);
	entry.SetParameter(parameter);
	Add(&entry);
}

void CRegionsWithGarbage::Add(const IRegionWithGarbage* entry)
{
	ZOBJ_ASSERT(entry != nullptr);
	const ZObj::uint32 newFlags = entry->GetFlags();
	for (int i = 0; i < list.count(); i++) {
		CRegionWithGarbage* like = list.at(i);
		if (like->GetRemovalParameter() == entry->GetRemovalParameter() &&
			((like->GetFlags() ^ newFlags) & ~GF_WholeImage) == 0) {
			// Build the union before anything changes, so that a failure leaves the entry as it was.
			CRegionImpl united(like->GetRegion());
			united.Unite(entry->GetRegion());
			like->GetRegion()->Assign(&united);
			like->SetFlags(like->GetFlags() | (newFlags & GF_WholeImage));
			return;
		}
	}
	list.append(CRegionWithGarbage::CopyOf(entry));
}

void CRegionsWithGarbage::AddRegion(const IRegion* region, int removalParameter, ZObj::uint32 flags)
{
	ZOBJ_ASSERT(region != nullptr);
	ZOBJ_ASSERT(isValidRemovalParameter(removalParameter));
	CRegionWithGarbage entry;
	entry.GetRegion()->Assign(region);
	entry.SetRemovalParameter(removalParameter);
	entry.SetFlags(flags);
	Add(&entry);
}

template class CRegionList<CPaintRegion>;
template class CRegionList<CReplacePaintRegion>;
template class CRegionList<CRegionWithGarbage>;

} // namespace Image
