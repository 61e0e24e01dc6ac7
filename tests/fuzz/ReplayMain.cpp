// Replays a fuzz target's corpus in builds without libFuzzer: `fuzz_replay_<group> TARGET PATH...` sends
// every file below the given folders (or the given files) once through the named target.

#include "ReplayTable.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

void replay(const LectraFuzzTarget& target, const std::filesystem::path& path, int& count)
{
	std::ifstream in(path, std::ios::binary);
	const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	target.Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
	count++;
}

} // namespace

int main(int argc, char** argv)
{
	const LectraFuzzTarget* target = LectraFuzzTargets;
	while (argc > 1 && target->Name != nullptr && std::strcmp(target->Name, argv[1]) != 0) {
		target++;
	}
	if (argc < 2 || target->Name == nullptr) {
		std::fprintf(stderr, "usage: %s TARGET PATH...; targets:", argv[0]);
		for (const LectraFuzzTarget* t = LectraFuzzTargets; t->Name != nullptr; t++) {
			std::fprintf(stderr, " %s", t->Name);
		}
		std::fprintf(stderr, "\n");
		return 2;
	}
	int count = 0;
	for (int i = 2; i < argc; i++) {
		const std::filesystem::path path(argv[i]);
		if (std::filesystem::is_directory(path)) {
			for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
				if (entry.is_regular_file()) {
					replay(*target, entry.path(), count);
				}
			}
		} else {
			replay(*target, path, count);
		}
	}
	std::printf("replayed %d inputs\n", count);
	return count > 0 ? 0 : 1;
}
