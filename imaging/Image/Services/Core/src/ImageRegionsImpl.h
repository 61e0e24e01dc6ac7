#pragma once
// Paint regions, replace paint regions and regions with garbage, and their lists.

#include "RegionImpl.h"

#include <Image/PaintRegions.h>

namespace Image {

class CPaintRegion : public IPaintRegion {
public:
	CPaintRegion();
	IRegion* GetRegion() const override { return region; }
	CColor GetColor() const override { return color; }
	void SetColor(const CColor& value) override { color = value; }
	void Serialize(ZObj::CArchive& archive) override;

	// A deep copy: the values and a new region holding the same pixels.
	static ZObj::CPtr<CPaintRegion> CopyOf(const IPaintRegion* entry);

private:
	ZObj::CPtr<CRegionImpl> region;
	CColor color;
};

class CReplacePaintRegion : public IReplacePaintRegion {
public:
	CReplacePaintRegion();
	IRegion* GetRegion() const override { return region; }
	CColor GetColor() const override { return color; }
	void SetColor(const CColor& value) override { color = value; }
	int GetParameter() const override { return parameter; }
	void SetParameter(int value) override { parameter = value; }
	void Serialize(ZObj::CArchive& archive) override;

	static ZObj::CPtr<CReplacePaintRegion> CopyOf(const IReplacePaintRegion* entry);

private:
	ZObj::CPtr<CRegionImpl> region;
	CColor color;
	int parameter;
};

class CRegionWithGarbage : public IRegionWithGarbage {
public:
	CRegionWithGarbage();
	IRegion* GetRegion() const override { return region; }
	int GetRemovalParameter() const override { return removalParameter; }
	void SetRemovalParameter(int value) override { removalParameter = value; }
	ZObj::uint32 GetFlags() const override { return flags; }
	void SetFlags(ZObj::uint32 value) override { flags = value; }
	void Serialize(ZObj::CArchive& archive) override;

	static ZObj::CPtr<CRegionWithGarbage> CopyOf(const IRegionWithGarbage* entry);

private:
	ZObj::CPtr<CRegionImpl> region;
	int removalParameter;
	ZObj::uint32 flags;
};

// What the three lists share: entries in insertion order, one reference each.
template <class TEntry> class CRegionList {
public:
	int count() const { return entries.Size(); }
	TEntry* at(int index) const { return entries[index]; }
	void append(const ZObj::CPtr<TEntry>& entry) { entries.Add(entry); }
	void deleteAt(int index) { entries.DeleteAt(index); }
	void deleteAll()
	{
		while (!entries.IsEmpty()) {
			entries.DeleteLast();
		}
	}
	void serialize(ZObj::CArchive& archive);

private:
	ZObj::CArray<ZObj::CPtr<TEntry>> entries;
};

class CPaintRegions : public IPaintRegions {
public:
	int GetCount() const override { return list.count(); }
	IPaintRegion* GetPaintRegion(int index) const override { return list.at(index); }
	void Add(const IPaintRegion* entry) override;
	void AddRegion(const IRegion* region, const CColor& color) override;
	void DeleteAt(int index) override { list.deleteAt(index); }
	void DeleteAll() override { list.deleteAll(); }
	void Serialize(ZObj::CArchive& archive) override { list.serialize(archive); }

private:
	CRegionList<CPaintRegion> list;
};

class CReplacePaintRegions : public IReplacePaintRegions {
public:
	int GetCount() const override { return list.count(); }
	IReplacePaintRegion* GetReplacePaintRegion(int index) const override { return list.at(index); }
	void Add(const IReplacePaintRegion* entry) override;
	void AddRegion(const IRegion* region, const CColor& color, int parameter) override;
	void DeleteAt(int index) override { list.deleteAt(index); }
	void DeleteAll() override { list.deleteAll(); }
	void Serialize(ZObj::CArchive& archive) override { list.serialize(archive); }

private:
	CRegionList<CReplacePaintRegion> list;
};

class CRegionsWithGarbage : public IRegionsWithGarbage {
public:
	int GetCount() const override { return list.count(); }
	IRegionWithGarbage* GetRegionWithGarbage(int index) const override { return list.at(index); }
	void Add(const IRegionWithGarbage* entry) override;
	void AddRegion(const IRegion* region, int removalParameter, ZObj::uint32 flags) override;
	void DeleteAt(int index) override { list.deleteAt(index); }
	void DeleteAll() override { list.deleteAll(); }
	void Serialize(ZObj::CArchive& archive) override { list.serialize(archive); }

private:
	CRegionList<CRegionWithGarbage> list;
};

} // namespace Image
