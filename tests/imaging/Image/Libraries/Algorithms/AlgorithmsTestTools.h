#pragma once
// Helpers of the feature-algorithm tests: images from pixel tables (through the transformer tests' image
// makers), bitonal pictures drawn as text, and an independent judge run as a /usr/bin/python3 script.

#include "../../Services/Transforms/TransformsTestTools.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace AlgorithmsTest {

using TransformsTest::CPixels;

inline CPixels GrayPixels(int width, int height, const std::vector<int>& values)
{
	CPixels pixels;
	pixels.Width = width;
	pixels.Height = height;
	pixels.Bytes.assign(values.begin(), values.end());
	return pixels;
}

// Rows of '#' (black) and '.' (white).
inline CPixels Picture(const std::vector<std::string>& rows)
{
	CPixels pixels;
	pixels.Width = static_cast<int>(rows[0].size());
	pixels.Height = static_cast<int>(rows.size());
	for (const std::string& row : rows) {
		for (char c : row) {
			pixels.Bytes.push_back(c == '#' ? 1 : 0);
		}
	}
	return pixels;
}

// Runs `script` with the given raw byte blobs as files named by argv[1..]; returns what it prints.
inline std::string RunPython(const std::string& script, const std::vector<const std::vector<unsigned char>*>& blobs)
{
	static int calls = 0;
	const std::string folder =
		testing::TempDir() + "algorithms_" + std::to_string(getpid()) + "_" + std::to_string(calls++) + "_";
	const std::string scriptPath = folder + "judge.py";
	std::ofstream(scriptPath) << script;
	std::string command = "/usr/bin/python3 " + scriptPath;
	std::vector<std::string> paths;
	for (std::size_t i = 0; i < blobs.size(); i++) {
		paths.push_back(folder + "in" + std::to_string(i) + ".raw");
		std::ofstream(paths.back(), std::ios::binary)
			.write(reinterpret_cast<const char*>(blobs[i]->data()), static_cast<std::streamsize>(blobs[i]->size()));
		command += " " + paths.back();
	}
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr) {
		ADD_FAILURE() << "cannot run: " << command;
		return output;
	}
	char buffer[4096];
	std::size_t got = 0;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		output.append(buffer, got);
	}
	EXPECT_EQ(0, pclose(pipe)) << command;
	for (const std::string& path : paths) {
		std::remove(path.c_str());
	}
	std::remove(scriptPath.c_str());
	return output;
}

inline std::vector<long long> Numbers(const std::string& text)
{
	std::vector<long long> numbers;
	std::istringstream stream(text);
	long long value = 0;
	while (stream >> value) {
		numbers.push_back(value);
	}
	return numbers;
}

} // namespace AlgorithmsTest
