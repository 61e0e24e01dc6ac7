// Fuzz target of model-data descriptions given as text: the description is taken or refused with the
// locator's errors, and finding and reading the models it names (redirects, Base64 string blobs of zlib
// streams, tags) fails only with them as well.

#include "FuzzSupport.h"

#include "Morvane/src/ModelDataLocator.h"

#include <vector>

namespace {

// The names the seed descriptions use; the fuzzer keeps to them.
const wchar_t* const ModelNames[] = {L"a", L"b", L"c", L"model.bin", L"x/y"};
const int MaxModelBytes = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	Morvane::CModelDataLocator locator;
	const ZObj::CUnicodeString text(reinterpret_cast<const char*>(data), static_cast<int>(size), ZObj::CP_UTF8_);
	if (!LectraFuzz::RunRefusingCleanly([&] { locator.AddDescriptionText(text); }, true)) {
		return 0;
	}
	std::vector<std::uint8_t> buffer(4096);
	for (const wchar_t* name : ModelNames) {
		LectraFuzz::RunRefusingCleanly(
			[&] {
				ZObj::CPtr<Morvane::CModelDataLocator::ILocation> location = locator.Find(name);
				if (location.IsNull()) {
					return;
				}
				ZObj::CBaseFile& file = location->GetFile();
				int total = 0;
				for (int got; total < MaxModelBytes && (got = file.Read(buffer.data(), 4096)) > 0;) {
					total += got;
				}
			},
			true);
		ZObj::CArray<ZObj::CUnicodeString> tags;
		locator.GetTags(name, tags);
		for (const ZObj::CUnicodeString& tag : tags) {
			LectraFuzz::Require(locator.HasTag(name, tag), "a listed tag is not held");
		}
	}
	return 0;
}
