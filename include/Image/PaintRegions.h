#pragma once
// Regions coupled with what an image transformer does inside them: paint regions (a colour), replace
// paint regions (a colour and a stroke-widening parameter) and regions with garbage (a removal parameter
// and flags), each in a list. Every entry owns its region; lists own copies of what is added to them.

#include "Color.h"
#include "ImageRegion.h"

namespace Image {

// Garbage flags.
const ZObj::uint32 GF_LightOnDark = 0x1;
const ZObj::uint32 GF_WholeImage = 0x2;

class IMAGE_API IPaintRegion : public virtual ZObj::IObject {
public:
	virtual IRegion* GetRegion() const = 0;
	virtual CColor GetColor() const = 0;
	virtual void SetColor(const CColor& color) = 0;
};

class IMAGE_API IReplacePaintRegion : public virtual ZObj::IObject {
public:
	virtual IRegion* GetRegion() const = 0;
	virtual CColor GetColor() const = 0;
	virtual void SetColor(const CColor& color) = 0;
	virtual int GetParameter() const = 0;
	virtual void SetParameter(int value) = 0;
};

class IMAGE_API IRegionWithGarbage : public virtual ZObj::IObject {
public:
	virtual IRegion* GetRegion() const = 0;
	virtual int GetRemovalParameter() const = 0;
	virtual void SetRemovalParameter(int value) = 0;
	virtual ZObj::uint32 GetFlags() const = 0;
	virtual void SetFlags(ZObj::uint32 flags) = 0;
};

// Index-taking operations check their index (an internal error outside 0 to count - 1).
class IMAGE_API IPaintRegions : public virtual ZObj::IObject {
public:
	virtual int GetCount() const = 0;
	virtual IPaintRegion* GetPaintRegion(int index) const = 0;
	virtual void Add(const IPaintRegion* entry) = 0;
	virtual void AddRegion(const IRegion* region, const CColor& color) = 0;
	virtual void DeleteAt(int index) = 0;
	virtual void DeleteAll() = 0;
};

class IMAGE_API IReplacePaintRegions : public virtual ZObj::IObject {
public:
	virtual int GetCount() const = 0;
	virtual IReplacePaintRegion* GetReplacePaintRegion(int index) const = 0;
	virtual void Add(const IReplacePaintRegion* entry) = 0;
	virtual void AddRegion(const IRegion* region, const CColor& color, int parameter) = 0;
	virtual void DeleteAt(int index) = 0;
	virtual void DeleteAll() = 0;
};

// Adding merges into the first entry of the same removal parameter and flags (bit 1 aside).
class IMAGE_API IRegionsWithGarbage : public virtual ZObj::IObject {
public:
	virtual int GetCount() const = 0;
	virtual IRegionWithGarbage* GetRegionWithGarbage(int index) const = 0;
	virtual void Add(const IRegionWithGarbage* entry) = 0;
	// The removal parameter is -1 or positive.
	virtual void AddRegion(const IRegion* region, int removalParameter, ZObj::uint32 flags) = 0;
	virtual void DeleteAt(int index) = 0;
	virtual void DeleteAll() = 0;
};

} // namespace Image
