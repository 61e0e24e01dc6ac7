#include "Morvane/src/ModelDataLocator.h"

#include "MorvaneTestTools.h"

#include <ZObj/FileSystem.h>

using Morvane::CModelDataLocator;
using namespace MorvaneTest;

namespace {

// The bytes at the location of the name, or "<none>".
std::string found(const CModelDataLocator& locator, const ZObj::CUnicodeString& name)
{
	ZObj::CPtr<CModelDataLocator::ILocation> location = locator.Find(name);
	if (location.IsNull()) {
		return "<none>";
	}
	ZObj::CBaseFile& file = location->GetFile();
	std::string bytes;
	char buffer[1000];
	for (int read = file.Read(buffer, sizeof(buffer)); read > 0; read = file.Read(buffer, sizeof(buffer))) {
		bytes.append(buffer, static_cast<size_t>(read));
	}
	return bytes;
}

// Packages made by python: a zip archive with a description, string blobs made by python's zlib and
// base64, and plain folders.
const char PackageWriter[] = R"PY(
import base64, os, sys, zipfile, zlib
d = sys.argv[1]
def blob(data): return base64.b64encode(zlib.compress(data)).decode()
os.makedirs(os.path.join(d, "A"), exist_ok=True)
os.makedirs(os.path.join(d, "B/sub"), exist_ok=True)
os.makedirs(os.path.join(d, "A/dirmodel"), exist_ok=True)
open(os.path.join(d, "A/both.model"), "w").write("from A")
open(os.path.join(d, "B/both.model"), "w").write("from B")
open(os.path.join(d, "B/sub/deep.model"), "w").write("deep")
open(os.path.join(d, "outside.model"), "w").write("outside")
description = """Redirects:
  alias.model: Inner/Net.Model
  toblob: blobbed
Tags:
  fast: [inner/net.model, blobbed]
  single: blobbed
StringBlobs:
  blobbed: %s
""" % blob(b"blob bytes " * 100)
with zipfile.ZipFile(os.path.join(d, "pack.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("Description", description)
    z.writestr("inner/net.model", b"network" * 1000)
    z.writestr("folder/", b"")
    z.writestr("../escape.model", b"evil")
open(os.path.join(d, "blob.txt"), "w").write(blob(b"python made this"))
)PY";

class ModelDataLocatorTest : public testing::Test {
protected:
	CScratchFolder folder;

	void SetUp() override
	{
		std::string script = folder.Write("writer.py", PackageWriter);
		ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + folder.Path() + "'").c_str()), 0);
	}
	ZObj::CUnicodeString path(const std::string& name) const { return Wide(folder.File(name)); }
};

TEST_F(ModelDataLocatorTest, GroupFoldersAreSearchedInTheirOrder)
{
	const ZObj::CUnicodeString group = L"Morvane.Test.Group";
	ZObj::SetSharedFilesPath(group, path("A"));
	ZObj::SetSharedFilesPath(group, path("B"));
	CModelDataLocator locator;
	locator.AddSharedFilesFolders(group, L"");
	ZObj::RemoveSharedFilesPaths(group);
	EXPECT_EQ(found(locator, L"both.model"), "from A");
	EXPECT_EQ(found(locator, L"sub/deep.model"), "deep");
	// Folders are not files; a name is merged with each folder as it is written.
	EXPECT_EQ(found(locator, L"dirmodel"), "<none>");
	EXPECT_EQ(found(locator, L"../outside.model"), "outside");
	EXPECT_EQ(found(locator, L""), "<none>");
	EXPECT_EQ(found(locator, L"missing.model"), "<none>");
	// A name that is itself a file is found after all packages.
	EXPECT_EQ(found(locator, path("outside.model")), "outside");
}

TEST_F(ModelDataLocatorTest, SameFolderTwiceStaysOnePackage)
{
	CModelDataLocator locator;
	locator.AddPackage(path("A"));
	locator.AddPackage(path("B"));
	locator.AddPackage(Wide(folder.Path() + "//./A/"));
	locator.AddPackage(path("nowhere"));
	EXPECT_EQ(locator.GetPackagesCount(), 2);
	EXPECT_EQ(found(locator, L"both.model"), "from A");
}

TEST_F(ModelDataLocatorTest, ZipPackagesWithDescriptions)
{
	CModelDataLocator locator;
	locator.AddPackage(path("pack.zip"));
	ASSERT_EQ(locator.GetPackagesCount(), 1);
	EXPECT_EQ(locator.GetPackage(0).Type, CModelDataLocator::PT_Archive);
	const std::string network = found(locator, L"inner/net.model");
	EXPECT_EQ(network.size(), 7000u);
	EXPECT_EQ(found(locator, L"INNER\\Net.Model"), network);
	EXPECT_EQ(found(locator, L"alias.model"), network);
	EXPECT_EQ(found(locator, L"toblob").substr(0, 11), "blob bytes ");
	EXPECT_EQ(found(locator, L"blobbed").size(), 1100u);
	// The description and folder entries are not members; escaping members are not listed.
	EXPECT_EQ(found(locator, L"Description"), "<none>");
	EXPECT_EQ(found(locator, L"folder"), "<none>");
	EXPECT_EQ(found(locator, L"../escape.model"), "<none>");
	EXPECT_EQ(found(locator, L"escape.model"), "<none>");

	EXPECT_TRUE(locator.HasTag(L"Inner/Net.Model", L"fast"));
	EXPECT_TRUE(locator.HasTag(L"blobbed", L"single"));
	EXPECT_FALSE(locator.HasTag(L"blobbed", L"slow"));
	ZObj::CArray<ZObj::CUnicodeString> names;
	locator.GetNamesWithTag(L"fast", names);
	EXPECT_EQ(names.Size(), 2);
	locator.GetTags(L"blobbed", names);
	EXPECT_EQ(names.Size(), 2);
}

TEST_F(ModelDataLocatorTest, DescriptionTextsAndTheirOrder)
{
	folder.Write("X/m.model", "from X");
	folder.Write("Y/m.model", "from Y");
	const std::string packages = "Packages: [" + folder.File("X") + ", " + folder.File("Y") + "]\n";
	std::system(("mkdir -p '" + folder.File("X") + "' '" + folder.File("Y") + "'").c_str());
	folder.Write("X/m.model", "from X");
	folder.Write("Y/m.model", "from Y");
	{
		// Through a file: the last listed package is searched first.
		folder.Write("desc.yaml", packages + "StringBlobs:\n  m.model: " + ReadBytes(folder.File("blob.txt")) + "\n");
		CModelDataLocator locator;
		locator.AddPackage(path("desc.yaml"));
		EXPECT_EQ(found(locator, L"m.model"), "from Y");
		EXPECT_EQ(locator.GetPackagesCount(), 3);
	}
	{
		// As text: the description's own blobs come first.
		CModelDataLocator locator;
		locator.AddDescriptionText(
			Wide(packages + "StringBlobs:\n  m.model: " + ReadBytes(folder.File("blob.txt")) + "\n"));
		EXPECT_EQ(found(locator, L"m.model"), "python made this");
		locator.AddDescriptionText(L"StringBlobs:\n  other: ''\n");
		EXPECT_EQ(locator.GetPackagesCount(), 4);
	}
}

TEST_F(ModelDataLocatorTest, RedirectsAndTags)
{
	const std::string blob = ReadBytes(folder.File("blob.txt"));
	CModelDataLocator locator;
	locator.AddDescriptionText(Wide("Redirects: {a: b, c: d}\nStringBlobs: {b: " + blob +
									"}\n"
									"Tags: {solo: a, ~gone: [nobody]}\n"));
	EXPECT_EQ(found(locator, L"a"), "python made this");
	EXPECT_TRUE(locator.HasTag(L"a", L"solo"));
	locator.AddDescriptionText(L"Redirects: {a: ''}\nTags: {~solo: a}\n");
	EXPECT_EQ(found(locator, L"a"), "<none>");
	EXPECT_FALSE(locator.HasTag(L"a", L"solo"));
	// A tag removed from a name that does not hold it changes nothing, and the rest of the description
	// still applies.
	locator.AddDescriptionText(L"Tags: {kept: a}\n");
	EXPECT_EQ(ErrorOf([&] { locator.AddDescriptionText(L"Tags: {~other: a, more: a}\n"); }), "");
	EXPECT_TRUE(locator.HasTag(L"a", L"kept"));
	EXPECT_TRUE(locator.HasTag(L"a", L"more"));
}

// Names equal as file names share one entry in every table of the locator, beyond ASCII letters too.
TEST_F(ModelDataLocatorTest, NamesEqualAsFileNamesShareEntries)
{
	const std::string blob = ReadBytes(folder.File("blob.txt"));
	const struct {
		const char* stored;
		const wchar_t* asked;
	} names[] = {{"caf\u00e9.model", L"CAF\u00c9.MODEL"},
				 {"\u03c3\u03c2/x", L"\u03a3\u03a3\\X"},
				 {"Inner/Net.Model", L"inner\\net.model\\"}};
	for (const auto& item : names) {
		const ZObj::CUnicodeString stored = Wide(item.stored);
		ASSERT_EQ(ZObj::FileSystem::CmpNames(stored, item.asked), 0) << item.stored;
		CModelDataLocator locator;
		locator.AddDescriptionText(Wide(std::string("StringBlobs: {'") + item.stored + "': " + blob +
										"}\n"
										"Redirects: {'alias/" +
										item.stored + "': '" + item.stored + "'}\nTags: {t: ['" + item.stored +
										"']}\n"));
		EXPECT_EQ(found(locator, item.asked), "python made this") << item.stored;
		EXPECT_EQ(found(locator, ZObj::CUnicodeString(L"ALIAS\\") + item.asked), "python made this") << item.stored;
		EXPECT_TRUE(locator.HasTag(item.asked, L"t")) << item.stored;
	}
}

TEST_F(ModelDataLocatorTest, RedirectCyclesAndLongChainsAreRefused)
{
	CModelDataLocator locator;
	locator.AddDescriptionText(L"Redirects: {a: b, b: c, c: A, self: SELF}\n");
	EXPECT_EQ(ErrorOf([&] { locator.Find(L"a"); }), "ERR_MV_MODELDATA_BAD_REDIRECT");
	EXPECT_EQ(ErrorOf([&] { locator.Find(L"self"); }), "ERR_MV_MODELDATA_BAD_REDIRECT");
	std::string chain = "Redirects:\n";
	for (int i = 0; i < 100; i++) {
		chain += "  n" + std::to_string(i) + ": n" + std::to_string(i + 1) + "\n";
	}
	CModelDataLocator longChain;
	longChain.AddDescriptionText(Wide(chain));
	EXPECT_EQ(ErrorOf([&] { longChain.Find(L"n0"); }), "ERR_MV_MODELDATA_BAD_REDIRECT");
	EXPECT_EQ(found(longChain, L"n90"), "<none>");
}

TEST_F(ModelDataLocatorTest, BadStringBlobsAreRefused)
{
	CModelDataLocator locator;
	locator.AddDescriptionText(L"StringBlobs:\n  notbase64: 'abc!'\n  notzlib: 'aGVsbG8gd29ybGQ='\n"
							   L"  truncated: 'eJzLSM3JyVcozy'\n");
	EXPECT_EQ(ErrorOf([&] { locator.Find(L"notbase64"); }), "ERR_MV_MODELDATA_BAD_STRING_BLOB");
	EXPECT_EQ(ErrorOf([&] { locator.Find(L"notzlib"); }), "ERR_BAD_ARCHIVE");
	EXPECT_NE(ErrorOf([&] { locator.Find(L"truncated"); }), "");
}

TEST_F(ModelDataLocatorTest, MadeStringBlobsReadBack)
{
	std::string data(200000, 'm');
	data[5] = 'x';
	ZObj::CMemoryFile source(data.data(), static_cast<int>(data.size()));
	const ZObj::CUnicodeString blob = CModelDataLocator::MakeStringBlob(source);
	CModelDataLocator locator;
	locator.AddDescriptionText(ZObj::CUnicodeString(L"StringBlobs:\n  made: ") + blob + L"\n");
	EXPECT_EQ(found(locator, L"made"), data);
	// python decodes it too.
	folder.Write("made.txt", Narrow(blob));
	EXPECT_EQ(std::system(("/usr/bin/python3 -c \"import base64,zlib,sys; "
						   "d=zlib.decompress(base64.b64decode(open(sys.argv[1]).read()));"
						   " sys.exit(0 if len(d)==200000 and d[5:6]==b'x' else 1)\" '" +
						   folder.File("made.txt") + "'")
							  .c_str()),
			  0);
}

TEST_F(ModelDataLocatorTest, DescriptionsListingThemselvesAreRefused)
{
	folder.Write("loop.yaml", "Packages: [loop.yaml]\n");
	folder.Write("one.yaml", "Packages: [two.yaml]\n");
	folder.Write("two.yaml", "Packages: [one.yaml]\n");
	// Archives whose descriptions list the archive itself, each other, or a description file that lists
	// the archive again.
	const std::string zips = folder.Write("zips.py", R"PY(
import os, sys, zipfile
d = sys.argv[1]
def pack(name, description):
    with zipfile.ZipFile(os.path.join(d, name), "w") as z:
        z.writestr("Description", description)
        z.writestr("m.model", name)
pack("self.zip", "Packages: [self.zip]\n")
pack("ping.zip", "Packages: [pong.zip]\n")
pack("pong.zip", "Packages: [ping.zip]\n")
pack("mixed.zip", "Packages: [mixed.yaml]\n")
open(os.path.join(d, "mixed.yaml"), "w").write("Packages: [mixed.zip]\n")
)PY");
	ASSERT_EQ(std::system(("/usr/bin/python3 '" + zips + "' '" + folder.Path() + "'").c_str()), 0);
	for (const char* name : {"loop.yaml", "one.yaml", "self.zip", "ping.zip", "mixed.zip", "mixed.yaml"}) {
		CModelDataLocator locator;
		EXPECT_EQ(ErrorOf([&] { locator.AddPackage(path(name)); }), "ERR_MV_MODELDATA_BAD_PACKAGE") << name;
	}
	// The same archive listed twice side by side is no cycle.
	folder.Write("twice.yaml", "Packages: [pong.zip.copy, pong.zip.copy]\n");
	std::system(("cd '" + folder.Path() +
				 "' && /usr/bin/python3 -c \"import zipfile; zipfile.ZipFile('pong.zip.copy', 'w')"
				 ".writestr('m.model', 'copy')\"")
					.c_str());
	CModelDataLocator twice;
	twice.AddPackage(path("twice.yaml"));
	EXPECT_EQ(twice.GetPackagesCount(), 2);
	EXPECT_EQ(found(twice, L"m.model"), "copy");

	CModelDataLocator locator;
	EXPECT_EQ(ErrorOf([&] { locator.AddDescriptionText(L"Redirects: [not, a, mapping]\n"); }),
			  "ERR_MV_YAMLHELPER_MAPPING_EXPECTED");
	EXPECT_EQ(ErrorOf([&] { locator.AddDescriptionText(L"Redirects: {a: [b]}\n"); }),
			  "ERR_MV_YAMLHELPER_SCALAR_EXPECTED");
	EXPECT_EQ(ErrorOf([&] { locator.AddDescriptionText(L"[unclosed\n"); }), "ERR_ZF_YAML_PARSE_ERROR");
}

TEST_F(ModelDataLocatorTest, CopiesShareThePackages)
{
	CModelDataLocator locator;
	locator.AddPackage(path("pack.zip"));
	CModelDataLocator copy(locator);
	copy.AddPackage(path("A"));
	EXPECT_EQ(locator.GetPackagesCount(), 1);
	EXPECT_EQ(copy.GetPackagesCount(), 2);
	EXPECT_EQ(&copy.GetPackage(1), &locator.GetPackage(0));
	EXPECT_TRUE(copy.HasTag(L"blobbed", L"fast"));
	EXPECT_EQ(found(copy, L"alias.model").size(), 7000u);
}

} // namespace
