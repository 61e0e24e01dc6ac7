#pragma once
// Module matrices made by independent encoders (qrencode, dmtxwrite, zint), for the decoders' tests.

#include <random>
#include <string>
#include <vector>

namespace MatrixTest {

struct TModules {
	int Width = 0;
	int Height = 0;
	std::vector<unsigned char> Dark; // entry x + Width * y

	bool Empty() const { return Width == 0; }
	bool At(int x, int y) const { return Dark[x + Width * y] != 0; }
	void Flip(int x, int y) { Dark[x + Width * y] ^= 1; }
	// Rows and columns exchanged: the matrix of the mirrored symbol, read turned by a quarter.
	TModules Transposed() const;
};

// True when the tool is on the path; tests that need it skip with a message otherwise.
bool HasTool(const char* name);

// Runs a shell command with the bytes on its standard input; its standard output, or "" on failure.
std::string RunWithInput(const std::string& command, const std::string& input);

// `qrencode -t ASCII -m 0 <options>` of the bytes.
TModules QrencodeModules(const std::string& options, const std::string& bytes);
// The same for many symbols in one shell, which saves most of the cost of starting the tool per symbol.
std::vector<TModules> QrencodeModulesBatch(const std::vector<std::pair<std::string, std::string>>& requests);
// `dmtxwrite -p <options>` of the bytes.
TModules DmtxwriteModules(const std::string& options, const std::string& bytes);
std::vector<TModules> DmtxwriteModulesBatch(const std::vector<std::pair<std::string, std::string>>& requests);
// `zint --dump <options>` of the bytes; rows of hexadecimal digits, `width` modules per row (0: square).
TModules ZintModules(const std::string& options, const std::string& bytes, int width);
std::vector<TModules> ZintModulesBatch(const std::vector<std::pair<std::string, std::string>>& requests);

// A shell-quoted word.
std::string Quote(const std::string& text);

} // namespace MatrixTest
