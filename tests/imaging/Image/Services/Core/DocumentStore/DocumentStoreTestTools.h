#pragma once
// Shared pieces of the document store tests: a scratch folder per test, small page images, file bytes and
// an auxiliary object class.

#include "../ImageModelTestTools.h"

#include <Image/ImageDocument.h>

#include <ZObj/FileSystem.h>

#include <string>
#include <vector>

namespace DocumentStoreTest {

// A fresh folder under the virtual root, deleted with the object.
class CScratchFolder {
public:
	CScratchFolder();
	~CScratchFolder();
	const ZObj::CUnicodeString& Path() const { return path; }
	ZObj::CUnicodeString File(const wchar_t* name) const { return ZObj::FileSystem::Merge(path, name); }

private:
	ZObj::CUnicodeString path;
};

std::vector<ZObj::uint8> ReadBytes(const ZObj::CUnicodeString& path);
void WriteBytes(const ZObj::CUnicodeString& path, const std::vector<ZObj::uint8>& bytes);
// Every regular file of a folder with its bytes, by name.
std::vector<std::pair<std::string, std::vector<ZObj::uint8>>> FolderContents(const ZObj::CUnicodeString& folder);

// Images with a recognisable pattern.
ZObj::CPtr<Image::IImage> MakeGrayImage(int width, int height, int resolution);
ZObj::CPtr<Image::IImage> MakeColorImage(int width, int height, int resolution);
ZObj::CPtr<Image::IImage> MakeBitonalImage(int width, int height, int resolution);
// Row bytes of gray and colour images, and runs of bitonal ones, in one comparable form.
std::vector<int> Pixels(const Image::IImage& image);

// An auxiliary object holding one number; valid for pages up to its number in both sides.
class CNote : public Image::IAuxiliaryData {
public:
	int Value = 0;
	bool Persistent = true;
	bool IsPersistent() const override { return Persistent; }
	bool IsValidForSize(int width, int height) const override { return width <= Value && height <= Value; }
	ZObj::CPtr<Image::IAuxiliaryData> StretchToSize(int, int, int) const override { return nullptr; }
	ZObj::CPtr<Image::IAuxiliaryData> Rotate(const ZObj::rational&) const override { return nullptr; }
	ZObj::CPtr<Image::IAuxiliaryData> Mirror(int) const override { return nullptr; }
	ZObj::CPtr<Image::IAuxiliaryData> Invert() const override { return nullptr; }
	ZObj::CPtr<Image::IAuxiliaryData> CutToRegion(const Image::IRegion*) const override { return nullptr; }
	void Serialize(ZObj::CArchive& archive) override { archive.Serialize(Value); }
};

} // namespace DocumentStoreTest
