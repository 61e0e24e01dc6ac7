#pragma once
// The property set that image information carries beside its metadata.
//
// Implementations are registered with the object factory (image information is written into archives by
// class name). The image model needs one operation of them: copying every property of another set.

#include "ImageApi.h"

#include <ZObj/Object.h>

class IMAGE_API IPropertySet : public virtual ZObj::IObject {
public:
	// Copies every property of the other set into this one, duplicating the values.
	virtual void CopyFrom(const IPropertySet* other) = 0;
};
