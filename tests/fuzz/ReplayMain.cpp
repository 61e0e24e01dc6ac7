// Replays a fuzz target's corpus in builds without libFuzzer: every file below the given folders (or the
// given files) goes once through the target.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void replay(const std::filesystem::path& path, int& count)
{
	std::ifstream in(path, std::ios::binary);
	const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
	count++;
}

} // namespace

int main(int argc, char** argv)
{
	int count = 0;
	for (int i = 1; i < argc; i++) {
		const std::filesystem::path path(argv[i]);
		if (std::filesystem::is_directory(path)) {
			for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
				if (entry.is_regular_file()) {
					replay(entry.path(), count);
				}
			}
		} else {
			replay(path, count);
		}
	}
	std::printf("replayed %d inputs\n", count);
	return count > 0 ? 0 : 1;
}
