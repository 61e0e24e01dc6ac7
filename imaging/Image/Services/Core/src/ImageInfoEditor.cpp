#include "ImageWrappers.h"

#include <Image/ImageInfoEditor.h>

namespace Image {

using ZObj::CPtr;
using ZObj::CUnicodeString;

namespace {

// Changes one entry of a copy of the metadata, so that the source's tree stays as it was.
enum TEntryChange { EC_Set, EC_Remove };

CPtr<IMetadata> changedRoot(const IImageInfo* info, const CUnicodeString& key, IMetadataEntry* entry,
							TEntryChange change)
{
	CPtr<IMetadata> root = ZObj::CreateObject<IMetadata>("Image.RootMetadata");
	CPtr<IMetadata> old = info->GetMetadata();
	if (!old.IsNull()) {
		root->CopyFrom(old);
	}
	if (change == EC_Set) {
		root->SetEntry(key, entry);
	} else {
		root->DeleteEntry(key);
	}
	return root;
}

CImageInfo* ownInfo(IImageInfo* info)
{
	CImageInfo* own = dynamic_cast<CImageInfo*>(info);
	ZOBJ_ASSERT(own != nullptr);
	return own;
}

} // namespace

class CImageInfoEditor : public IImageInfoEditor {
public:
	CPtr<IImage> ReplaceImageInfo(IImage* image, const IImageInfo* info, bool copyProperties) override
	{
		ZOBJ_ASSERT(info != nullptr);
		CPtr<CImageWithModifiedInfo> derived = derive(image);
		derived->SetImageInfo(CPtr<CImageInfo>(new CImageInfo(info, copyProperties)));
		return derived.Ptr();
	}
	CPtr<IImage> SetImageResolution(IImage* image, int resolution) override
	{
		CPtr<CImageWithModifiedInfo> derived = derive(image);
		derived->SetResolution(resolution);
		return derived.Ptr();
	}
	CPtr<IImage> SetImageResolution(IImage* image, int horizontal, int vertical) override
	{
		CPtr<CImageWithModifiedInfo> derived = derive(image);
		derived->SetResolution(horizontal, vertical);
		return derived.Ptr();
	}
	CPtr<IImage> SetImageHorizontalResolution(IImage* image, int horizontal) override
	{
		CPtr<CImageWithModifiedInfo> derived = derive(image);
		derived->SetResolution(horizontal, image->GetImageInfo()->GetVerticalResolution());
		return derived.Ptr();
	}
	CPtr<IImage> SetImageVerticalResolution(IImage* image, int vertical) override
	{
		CPtr<CImageWithModifiedInfo> derived = derive(image);
		derived->SetResolution(image->GetImageInfo()->GetHorizontalResolution(), vertical);
		return derived.Ptr();
	}
	CPtr<IImage> SetImageMetadata(IImage* image, IMetadata* metadata, bool copy) override
	{
		ZOBJ_ASSERT(metadata != nullptr);
		CPtr<CImageWithModifiedInfo> derived = derive(image);
		if (copy) {
			derived->CopyMetadata(metadata);
		} else {
			derived->SetMetadata(metadata);
		}
		return derived.Ptr();
	}
	CPtr<IImage> SetImageMetadataEntry(IImage* image, const CUnicodeString& key, IMetadataEntry* entry) override
	{
		ZOBJ_ASSERT(entry != nullptr);
		CPtr<CImageWithModifiedInfo> derived = derive(image);
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		derived->SetMetadata(changedRoot(derived->GetModifiableInfo(), key, entry, EC_Set));
		return derived.Ptr();
	}
	CPtr<IImage> RemoveImageMetadataEntry(IImage* image, const CUnicodeString& key) override
	{
		ZOBJ_ASSERT(image != nullptr);
		CPtr<IMetadata> metadata = image->GetImageInfo()->GetMetadata();
		ZOBJ_ASSERT(!metadata.IsNull());
		if (metadata->GetEntry(key).IsNull()) {
			return CPtr<IImage>(image);
		}
		CPtr<CImageWithModifiedInfo> derived = derive(image);
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		derived->SetMetadata(changedRoot(derived->GetModifiableInfo(), key, nullptr, EC_Remove));
		return derived.Ptr();
	}
	CPtr<IImage> SetImageProperties(IImage* image, IPropertySet* properties, bool copy) override
	{
		CPtr<CImageWithModifiedInfo> derived = derive(image);
		if (copy) {
			derived->CopyProperties(properties);
		} else {
			derived->SetProperties(properties);
		}
		return derived.Ptr();
	}
	CPtr<IImageInfo> CopyImageInfo(const IImageInfo* info, bool copyProperties, bool copyMetadata) override
	{
		CPtr<CImageInfo> copy(new CImageInfo());
		if (info == nullptr) {
			return copy.Ptr();
		}
		copy->SetWidth(info->GetWidth());
		copy->SetHeight(info->GetHeight());
		copy->SetHorizontalResolution(info->GetHorizontalResolution());
		copy->SetVerticalResolution(info->GetVerticalResolution());
		if (copyMetadata) {
			copy->CopyMetadata(info->GetMetadata());
		} else {
			copy->SetMetadata(info->GetMetadata());
		}
		if (copyProperties) {
			copy->CopyProperties(info->GetProperties());
		} else {
			copy->SetProperties(info->GetProperties());
		}
		return copy.Ptr();
	}
	CPtr<IImageInfo> CreateImageInfo(int width, int height, int resolution) override
	{
		return CPtr<IImageInfo>(new CImageInfo(width, height, resolution, resolution));
	}
	CPtr<IImageInfo> CreateImageInfo(int width, int height, int horizontal, int vertical) override
	{
		return CPtr<IImageInfo>(new CImageInfo(width, height, horizontal, vertical));
	}
	void SetWidth(IImageInfo* info, int width) override { ownInfo(info)->SetWidth(width); }
	void SetHeight(IImageInfo* info, int height) override { ownInfo(info)->SetHeight(height); }
	void SetSize(IImageInfo* info, int width, int height) override
	{
		CImageInfo* own = ownInfo(info);
		own->SetWidth(width);
		own->SetHeight(height);
	}
	void SetSize(IImageInfo* info, const ZObj::CSize& size) override { SetSize(info, size.cx, size.cy); }
	void SetHorizontalResolution(IImageInfo* info, int value) override
	{
		ownInfo(info)->SetHorizontalResolution(value);
	}
	void SetVerticalResolution(IImageInfo* info, int value) override { ownInfo(info)->SetVerticalResolution(value); }
	void SetResolution(IImageInfo* info, int horizontal, int vertical) override
	{
		CImageInfo* own = ownInfo(info);
		own->SetHorizontalResolution(horizontal);
		own->SetVerticalResolution(vertical);
	}
	void SetResolution(IImageInfo* info, int value) override { ownInfo(info)->SetResolution(value); }
	void SetMetadata(IImageInfo* info, IMetadata* metadata, bool copy) override
	{
		CImageInfo* own = ownInfo(info);
		if (copy) {
			own->CopyMetadata(metadata);
		} else {
			own->SetMetadata(metadata);
		}
	}
	void SetMetadataEntry(IImageInfo* info, const CUnicodeString& key, IMetadataEntry* entry) override
	{
		// A null entry would leave a hole in the tree that every reader trusts to be filled.
		ZOBJ_ASSERT(entry != nullptr);
		CImageInfo* own = ownInfo(info);
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		own->SetMetadata(changedRoot(own, key, entry, EC_Set));
	}
	void RemoveMetadataEntry(IImageInfo* info, const CUnicodeString& key) override
	{
		CImageInfo* own = ownInfo(info);
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		own->SetMetadata(changedRoot(own, key, nullptr, EC_Remove));
	}
	void SetProperties(IImageInfo* info, IPropertySet* properties, bool copy) override
	{
		CImageInfo* own = ownInfo(info);
		if (copy) {
			own->CopyProperties(properties);
		} else {
			own->SetProperties(properties);
		}
	}

private:
	static CPtr<CImageWithModifiedInfo> derive(IImage* image)
	{
		ZOBJ_ASSERT(image != nullptr);
		return CPtr<CImageWithModifiedInfo>(new CImageWithModifiedInfo(image));
	}
};

namespace {
ZObj::CClassRegistration<CImageInfoEditor> registration("Image.ImageInfoEditor");
}

} // namespace Image
