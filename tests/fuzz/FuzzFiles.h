#pragma once
// Readers that take a file by name get the input through one temporary file per process, rewritten for
// every input (the fuzzer runs inputs one after another).

#include <ZObj/UnicodeString.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace LectraFuzz {

inline const std::string& InputFilePath(const char* suffix)
{
	static const std::string path = std::string("/tmp/lectra-fuzz-") + std::to_string(getpid()) + "-input" + suffix;
	return path;
}

// Writes the bytes to the process's input file and gives its name; the file is removed at exit.
inline ZObj::CUnicodeString WriteInputFile(const std::uint8_t* data, std::size_t size, const char* suffix = "")
{
	const std::string& path = InputFilePath(suffix);
	std::FILE* file = std::fopen(path.c_str(), "wb");
	if (file == nullptr) {
		std::perror(path.c_str());
		std::abort();
	}
	if (size > 0) {
		std::fwrite(data, 1, size, file);
	}
	std::fclose(file);
	struct CRemover {
		std::string path;
		~CRemover() { std::remove(path.c_str()); }
	};
	static const CRemover remover{path};
	return ZObj::CUnicodeString(path.c_str(), static_cast<int>(path.size()), ZObj::CP_UTF8_);
}

} // namespace LectraFuzz
