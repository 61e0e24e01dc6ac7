#pragma once
// Helpers of the network library's tests: failures as texts, seeded values, archives in memory and an
// independent reference computed by NumPy.

#include <Dravon/Layers.h>

#include <ZObj/Archive.h>
#include <ZObj/File.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace DravonTest {

// "" when the call returns; "internal" for an internal error; the message name of a check error; "kind N"
// for other exceptions.
inline std::string FailureOf(const std::function<void()>& call)
{
	try {
		call();
	} catch (ZObj::CException* exception) {
		std::string result;
		if (exception->Kind() == ZObj::EK_Internal) {
			result = "internal";
		} else if (exception->Kind() == ZObj::EK_Check) {
			result = static_cast<ZObj::CCheckException*>(exception)->Message().Name();
		} else {
			result = "kind " + std::to_string(static_cast<int>(exception->Kind()));
		}
		exception->Delete();
		return result;
	}
	return "";
}

inline std::vector<float> RandomValues(std::size_t count, unsigned seed, float scale = 1.f)
{
	std::mt19937 random(seed);
	std::uniform_real_distribution<float> uniform(-scale, scale);
	std::vector<float> values(count);
	for (float& value : values) {
		value = uniform(random);
	}
	return values;
}

// The bytes an object or a network writes into an archive, and reading them back.
inline std::vector<unsigned char> Store(const std::function<void(ZObj::CArchive&)>& write)
{
	ZObj::CMemoryFile file;
	{
		ZObj::CArchive archive(&file, ZObj::CArchive::D_Store);
		write(archive);
		archive.Close();
	}
	return std::vector<unsigned char>(file.GetData(), file.GetData() + file.GetSize());
}

inline void Load(const std::vector<unsigned char>& bytes, const std::function<void(ZObj::CArchive&)>& read)
{
	ZObj::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
	file.SetFileName(L"model");
	ZObj::CArchive archive(&file, ZObj::CArchive::D_Load);
	read(archive);
}

// A folder for reference files, removed with its contents at the end of the test.
class CTempFolder {
public:
	CTempFolder()
	{
		char pattern[] = "/tmp/dravon-test-XXXXXX";
		const char* made = mkdtemp(pattern);
		EXPECT_NE(made, nullptr);
		path = made != nullptr ? made : "/tmp";
	}
	~CTempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
	const std::string& Path() const { return path; }

private:
	std::string path;
};

inline void WriteFloats(const std::string& path, const std::vector<float>& values)
{
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 4));
}

inline std::vector<float> ReadFloats(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::vector<float> values(bytes.size() / 4);
	std::memcpy(values.data(), bytes.data(), values.size() * 4);
	return values;
}

// Runs Python snippets with NumPy; each snippet reads its arrays with load(path, shape) and stores its
// result with save(path, array). Returns false when the interpreter fails.
inline bool RunNumPy(const std::string& folder, const std::vector<std::string>& snippets)
{
	static const char* prelude = R"PY(
import numpy as np
def load(path, shape): return np.fromfile(path, dtype=np.float32).reshape(shape).astype(np.float64)
def save(path, a): np.asarray(a, dtype=np.float32).tofile(path)
def conv(x, w, b, stride, pad, dil, groups):
    n, h, wd, c = x.shape
    f, fh, fw, cg = w.shape
    xp = np.pad(x, ((0, 0), (pad[0], pad[0]), (pad[1], pad[1]), (0, 0)))
    oh = (h + 2 * pad[0] - dil[0] * (fh - 1) - 1) // stride[0] + 1
    ow = (wd + 2 * pad[1] - dil[1] * (fw - 1) - 1) // stride[1] + 1
    fg = f // groups
    out = np.zeros((n, oh, ow, f)) + b
    for ky in range(fh):
        for kx in range(fw):
            y0, x0 = ky * dil[0], kx * dil[1]
            patch = xp[:, y0:y0 + stride[0] * (oh - 1) + 1:stride[0], x0:x0 + stride[1] * (ow - 1) + 1:stride[1], :]
            for g in range(groups):
                out[..., g * fg:(g + 1) * fg] += np.einsum('nhwc,fc->nhwf', patch[..., g * cg:(g + 1) * cg],
                                                           w[g * fg:(g + 1) * fg, ky, kx, :])
    return out
def pool(x, kind, fh, fw, sh, sw):
    n, h, w, c = x.shape
    fh, fw = fh or h, fw or w
    oh, ow = (h - fh) // sh + 1, (w - fw) // sw + 1
    out = np.zeros((n, oh, ow, c))
    for y in range(oh):
        for xx in range(ow):
            win = x[:, y * sh:y * sh + fh, xx * sw:xx * sw + fw, :]
            out[:, y, xx, :] = win.max(axis=(1, 2)) if kind == 'max' else win.mean(axis=(1, 2))
    return out
def softmax(x, axis):
    e = np.exp(x - x.max(axis=axis, keepdims=True))
    return e / e.sum(axis=axis, keepdims=True)
)PY";
	const std::string scriptPath = folder + "/reference.py";
	{
		std::ofstream script(scriptPath);
		script << prelude;
		for (const std::string& snippet : snippets) {
			script << snippet << "\n";
		}
	}
	return std::system(("/usr/bin/python3 -B '" + scriptPath + "'").c_str()) == 0;
}

} // namespace DravonTest
