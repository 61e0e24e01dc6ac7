// Fuzz target of the foundation archives of libpixolo's serialisable classes: the first byte picks a
// class (or the archive's own class-name form, or the rows of a run-length image), the rest is the
// archive. What loads must store, and what it stores must load back and store to the same bytes.

#include "FuzzSupport.h"

#include "Image/Services/Core/src/MemoryRLEImage.h"

#include <Image/Metadata.h>

#include <ZObj/Archive.h>
#include <ZObj/File.h>
#include <ZObj/Sort.h>

#include <vector>

namespace {

using LectraFuzz::Require;
using LectraFuzz::RunRefusingCleanly;

const char* const SerializableClasses[] = {"Image.CutParams",
										   "Image.CutRectParams",
										   "Image.DocumentParams",
										   "Image.ExifInfo",
										   "Image.GrayMorphologyParams",
										   "Image.ImageInfo",
										   "Image.ImageModification",
										   "Image.InversionParams",
										   "Image.Metadata",
										   "Image.MetadataEntry",
										   "Image.MirrorParams",
										   "Image.PaintRegion",
										   "Image.PaintRegions",
										   "Image.Region",
										   "Image.RegionWithGarbage",
										   "Image.RegionsWithGarbage",
										   "Image.ReplacePaintRegion",
										   "Image.ReplacePaintRegions",
										   "Image.RgbColorMap",
										   "Image.RootMetadata",
										   "Image.RotationParams",
										   "Image.StretchParams"};
const int ClassCount = static_cast<int>(sizeof(SerializableClasses) / sizeof(SerializableClasses[0]));
// Selectors past the classes.
const int ReadObjectMode = ClassCount;
const int RleRowsMode = ClassCount + 1;
// Run-length images are kept small: their rows are what is read, not their size.
const int MaxRleWidth = 512;
const int MaxRleHeight = 64;

std::vector<std::uint8_t> store(ZObj::IObject& object)
{
	ZObj::CMemoryFile file;
	{
		ZObj::CArchive archive(&file, ZObj::CArchive::D_Store);
		object.Serialize(archive);
		archive.Close();
	}
	return std::vector<std::uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

template <class TLoad> void loadFrom(const std::uint8_t* data, std::size_t size, TLoad load)
{
	ZObj::CMemoryFile file(data, static_cast<int>(size));
	file.SetFileName(L"fuzz.arc");
	ZObj::CArchive archive(&file, ZObj::CArchive::D_Load);
	load(archive);
}

// The content of a metadata tree independent of the order its tables keep: every entry path (sorted)
// with its entry's stored bytes, then every node path. Stored trees follow table order, which depends on
// the order of insertion, so two equal trees may store their records in different orders.
std::vector<std::uint8_t> treeContent(const Image::IMetadata& tree)
{
	std::vector<std::uint8_t> content;
	ZObj::CArray<ZObj::CUnicodeString> names;
	tree.GetEntryNames(names, true);
	ZObj::Sort(names, [](const ZObj::CUnicodeString& a, const ZObj::CUnicodeString& b) { return a.Cmp(b) < 0; });
	for (const ZObj::CUnicodeString& name : names) {
		const ZObj::CString utf8 = name.ToUtf8();
		content.insert(content.end(), utf8.Ptr(), utf8.Ptr() + utf8.Length() + 1);
		// (A root tree may list a derived key it cannot derive.)
		ZObj::CPtr<Image::IMetadataEntry> entry = tree.GetEntry(name);
		if (!entry.IsNull()) {
			const std::vector<std::uint8_t> bytes = store(*entry);
			content.insert(content.end(), bytes.begin(), bytes.end());
		}
	}
	tree.GetMetadataNames(names, true);
	ZObj::Sort(names, [](const ZObj::CUnicodeString& a, const ZObj::CUnicodeString& b) { return a.Cmp(b) < 0; });
	for (const ZObj::CUnicodeString& name : names) {
		const ZObj::CString utf8 = name.ToUtf8();
		content.insert(content.end(), utf8.Ptr(), utf8.Ptr() + utf8.Length() + 1);
	}
	return content;
}

// Store, load into a fresh object of the class, store again: both stored forms are equal (for metadata
// trees, both hold the same content).
void checkRoundTrip(const char* className, ZObj::IObject& loaded)
{
	const std::vector<std::uint8_t> first = store(loaded);
	ZObj::CPtr<ZObj::IObject> again = ZObj::DoCreateObject(className);
	const bool reloaded = RunRefusingCleanly(
		[&] { loadFrom(first.data(), first.size(), [&](ZObj::CArchive& archive) { again->Serialize(archive); }); });
	Require(reloaded, "a stored object does not load back");
	const Image::IMetadata* tree = dynamic_cast<const Image::IMetadata*>(&loaded);
	if (tree != nullptr) {
		Require(treeContent(*tree) == treeContent(dynamic_cast<const Image::IMetadata&>(*again)),
				"a metadata tree holds other content after a store and a load");
		return;
	}
	Require(store(*again) == first, "an object stores differently after a store and a load");
}

// Every name a metadata tree lists is found again by the same name.
void checkNamesReachable(const Image::IMetadata& tree)
{
	ZObj::CArray<ZObj::CUnicodeString> names;
	tree.GetEntryNames(names, true);
	for (const ZObj::CUnicodeString& name : names) {
		Require(!tree.GetEntry(name).IsNull(), "a listed metadata entry is not found by its name");
	}
	tree.GetMetadataNames(names, true);
	for (const ZObj::CUnicodeString& name : names) {
		Require(!tree.GetMetadata(name).IsNull(), "a listed metadata node is not found by its name");
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	if (size < 1) {
		return 0;
	}
	const int mode = data[0] % (RleRowsMode + 1);
	const std::uint8_t* rest = data + 1;
	const std::size_t restSize = size - 1;
	if (mode < ClassCount) {
		const char* className = SerializableClasses[mode];
		ZObj::CPtr<ZObj::IObject> object = ZObj::DoCreateObject(className);
		Require(!object.IsNull(), "a serialisable class is not registered");
		if (RunRefusingCleanly(
				[&] { loadFrom(rest, restSize, [&](ZObj::CArchive& archive) { object->Serialize(archive); }); })) {
			// (A root tree may list derived keys it cannot derive; plain trees answer every name.)
			const Image::IMetadata* tree = dynamic_cast<const Image::IMetadata*>(object.Ptr());
			if (tree != nullptr && std::strcmp(className, "Image.Metadata") == 0) {
				checkNamesReachable(*tree);
			}
			checkRoundTrip(className, *object);
		}
	} else if (mode == ReadObjectMode) {
		// Any registered class name: the classes without a stored form must be refused as well.
		RunRefusingCleanly([&] { loadFrom(rest, restSize, [&](ZObj::CArchive& archive) { archive.ReadObject(); }); });
	} else {
		LectraFuzz::CInputCursor cursor(rest, restSize);
		const int width = cursor.TakeIn(1, MaxRleWidth);
		const int height = cursor.TakeIn(1, MaxRleHeight, 1);
		ZObj::CPtr<Image::CCompactableMemoryRLEImage> image(new Image::CCompactableMemoryRLEImage(width, height, 0));
		if (RunRefusingCleanly([&] {
				loadFrom(cursor.Rest(), cursor.RestSize(),
						 [&](ZObj::CArchive& archive) { image->LoadLinesFromArchive(archive); });
			})) {
			auto storeRows = [](const Image::CCompactableMemoryRLEImage& rows) {
				ZObj::CMemoryFile file;
				{
					ZObj::CArchive archive(&file, ZObj::CArchive::D_Store);
					rows.StoreLinesToArchive(archive);
					archive.Close();
				}
				return std::vector<std::uint8_t>(file.GetData(), file.GetData() + file.GetSize());
			};
			const std::vector<std::uint8_t> first = storeRows(*image);
			ZObj::CPtr<Image::CCompactableMemoryRLEImage> again(
				new Image::CCompactableMemoryRLEImage(width, height, 0));
			loadFrom(first.data(), first.size(),
					 [&](ZObj::CArchive& archive) { again->LoadLinesFromArchive(archive); });
			Require(storeRows(*again) == first, "run-length rows store differently after a store and a load");
		}
	}
	return 0;
}
