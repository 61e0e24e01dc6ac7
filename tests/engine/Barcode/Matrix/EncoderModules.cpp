#include "EncoderModules.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace MatrixTest {

TModules TModules::Transposed() const
{
	TModules t;
	t.Width = Height;
	t.Height = Width;
	t.Dark.resize(Dark.size());
	for (int y = 0; y < Height; y++) {
		for (int x = 0; x < Width; x++) {
			t.Dark[y + t.Width * x] = Dark[x + Width * y];
		}
	}
	return t;
}

bool HasTool(const char* name)
{
	const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
	return std::system(command.c_str()) == 0;
}

std::string Quote(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text) {
		if (c == '\'') {
			quoted += "'\\''";
		} else {
			quoted += c;
		}
	}
	return quoted + "'";
}

std::string RunWithInput(const std::string& command, const std::string& input)
{
	char path[] = "/tmp/matrix-test-XXXXXX";
	const int fd = mkstemp(path);
	if (fd < 0) {
		return "";
	}
	{
		std::ofstream file(path, std::ios::binary);
		file.write(input.data(), static_cast<std::streamsize>(input.size()));
	}
	close(fd);
	std::string output;
	FILE* pipe = popen((command + " < " + path + " 2>/dev/null").c_str(), "r");
	if (pipe != nullptr) {
		char buffer[4096];
		size_t n;
		while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
			output.append(buffer, n);
		}
		if (pclose(pipe) != 0) {
			output.clear();
		}
	}
	unlink(path);
	return output;
}

namespace {

// Rows of two characters per module, dark where the first is `darkChar`; `skip` characters lead each row.
TModules parseArt(const std::string& text, char darkChar, size_t skip)
{
	TModules modules;
	std::istringstream lines(text);
	std::string line;
	while (std::getline(lines, line)) {
		if (line.size() <= skip || line.find_first_not_of(' ') == std::string::npos) {
			continue;
		}
		line = line.substr(skip);
		const int width = static_cast<int>(line.size() / 2);
		if (modules.Width == 0) {
			modules.Width = width;
		}
		for (int x = 0; x < modules.Width; x++) {
			modules.Dark.push_back(2 * x < static_cast<int>(line.size()) && line[2 * x] == darkChar ? 1 : 0);
		}
		modules.Height++;
	}
	return modules;
}

} // namespace

namespace {

// Runs "<tool> <options> < input" for every request in one shell; the outputs, "" for a failed command.
std::vector<std::string> runBatch(const std::string& tool,
								  const std::vector<std::pair<std::string, std::string>>& requests)
{
	const std::string separator = "=====matrix-test-separator=====";
	std::vector<std::string> files;
	std::string script;
	for (const auto& request : requests) {
		char path[] = "/tmp/matrix-test-XXXXXX";
		const int fd = mkstemp(path);
		if (fd < 0) {
			break;
		}
		{
			std::ofstream file(path, std::ios::binary);
			file.write(request.second.data(), static_cast<std::streamsize>(request.second.size()));
		}
		close(fd);
		files.push_back(path);
		script += tool + " " + request.first + " < " + path + " 2>/dev/null; echo " + separator + "\n";
	}
	std::string output;
	FILE* pipe = popen(("printf '" + script + "' | sh").c_str(), "r");
	if (pipe != nullptr) {
		char buffer[4096];
		size_t n;
		while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
			output.append(buffer, n);
		}
		pclose(pipe);
	}
	for (const std::string& file : files) {
		unlink(file.c_str());
	}
	std::vector<std::string> outputs;
	size_t start = 0;
	for (size_t i = 0; i < requests.size(); i++) {
		const size_t end = output.find(separator + "\n", start);
		if (end == std::string::npos) {
			outputs.push_back("");
			continue;
		}
		outputs.push_back(output.substr(start, end - start));
		start = end + separator.size() + 1;
	}
	return outputs;
}

TModules parseQrencode(const std::string& art)
{
	// Each row is the full width; light rows hold spaces only, so parse by row length.
	TModules modules;
	std::istringstream lines(art);
	std::string line;
	while (std::getline(lines, line)) {
		if (line.empty()) {
			continue;
		}
		const int width = static_cast<int>(line.size() / 2);
		modules.Width = width;
		for (int x = 0; x < width; x++) {
			modules.Dark.push_back(line[2 * x] == '#' ? 1 : 0);
		}
		modules.Height++;
	}
	return modules;
}

TModules parseZint(const std::string& dump, int width);

} // namespace

TModules QrencodeModules(const std::string& options, const std::string& bytes)
{
	return parseQrencode(RunWithInput("qrencode -t ASCII -m 0 -o - " + options, bytes));
}

std::vector<TModules> QrencodeModulesBatch(const std::vector<std::pair<std::string, std::string>>& requests)
{
	std::vector<TModules> result;
	for (const std::string& art : runBatch("qrencode -t ASCII -m 0 -o -", requests)) {
		result.push_back(parseQrencode(art));
	}
	return result;
}

std::vector<TModules> ZintModulesBatch(const std::vector<std::pair<std::string, std::string>>& requests)
{
	std::vector<TModules> result;
	for (const std::string& dump : runBatch("zint --dump -i -", requests)) {
		result.push_back(parseZint(dump, 0));
	}
	return result;
}

std::vector<TModules> DmtxwriteModulesBatch(const std::vector<std::pair<std::string, std::string>>& requests)
{
	std::vector<TModules> result;
	for (const std::string& art : runBatch("dmtxwrite -p -o /dev/null", requests)) {
		result.push_back(parseArt(art, 'X', 4));
	}
	return result;
}

TModules DmtxwriteModules(const std::string& options, const std::string& bytes)
{
	const std::string art = RunWithInput("dmtxwrite -p -o /dev/null " + options, bytes);
	return parseArt(art, 'X', 4);
}

TModules ZintModules(const std::string& options, const std::string& bytes, int width)
{
	return parseZint(RunWithInput("zint --dump -i - " + options, bytes), width);
}

namespace {

TModules parseZint(const std::string& dump, int width)
{
	TModules modules;
	if (width == 0) {
		// A square symbol: as many modules per row as there are rows.
		for (char c : dump) {
			width += c == '\n' ? 1 : 0;
		}
	}
	modules.Width = width;
	std::istringstream lines(dump);
	std::string line;
	while (std::getline(lines, line)) {
		std::vector<unsigned char> bits;
		for (char c : line) {
			int value;
			if (c >= '0' && c <= '9') {
				value = c - '0';
			} else if (c >= 'A' && c <= 'F') {
				value = c - 'A' + 10;
			} else {
				continue;
			}
			for (int b = 3; b >= 0; b--) {
				bits.push_back((value >> b) & 1);
			}
		}
		if (bits.empty()) {
			continue;
		}
		if (static_cast<int>(bits.size()) < width) {
			return TModules();
		}
		modules.Dark.insert(modules.Dark.end(), bits.begin(), bits.begin() + width);
		modules.Height++;
	}
	return modules;
}

} // namespace

} // namespace MatrixTest
