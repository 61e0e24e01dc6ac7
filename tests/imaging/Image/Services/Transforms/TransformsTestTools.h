#pragma once
// Helpers of the transformer tests: small images of each colour type from fixed seeds, their pixels as
// bytes, and an independent reference computed by NumPy and OpenCV from the same bytes.

#include "../Core/ImageModelTestTools.h"

#include <Image/Services/Core/src/MemoryImage.h>
#include <Image/Services/Core/src/MemoryRLEImage.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace TransformsTest {

// Pixels row by row: one byte per gray pixel, three (blue, green, red) per colour pixel, one per bitonal
// pixel (1 black, 0 white).
struct CPixels {
	int Width = 0;
	int Height = 0;
	int Channels = 1;
	std::vector<unsigned char> Bytes;
	int At(int x, int y, int channel = 0) const
	{
		return Bytes[(static_cast<std::size_t>(y) * Width + x) * Channels + channel];
	}
};

inline ZObj::CPtr<Image::IImage> MakeImage(const CPixels& pixels)
{
	using namespace Image;
	if (pixels.Channels == 3) {
		ZObj::CPtr<IImage> image(new CMemoryRGBImage(pixels.Width, pixels.Height, 300, 4));
		ZObj::CPtr<IRGBImageWriter> writer = image->GetImageWriter<IRGBImageWriter>();
		for (int y = 0; y < pixels.Height; y++) {
			unsigned char* line = reinterpret_cast<unsigned char*>(writer->GetLine(y));
			std::copy(&pixels.Bytes[static_cast<std::size_t>(y) * pixels.Width * 3],
					  &pixels.Bytes[static_cast<std::size_t>(y + 1) * pixels.Width * 3], line);
			writer->ReleaseLine(y);
		}
		return image;
	}
	ZObj::CPtr<IImage> image(new CMemoryGrayImage(pixels.Width, pixels.Height, 300, 4));
	ZObj::CPtr<IGrayImageWriter> writer = image->GetImageWriter<IGrayImageWriter>();
	for (int y = 0; y < pixels.Height; y++) {
		std::copy(&pixels.Bytes[static_cast<std::size_t>(y) * pixels.Width],
				  &pixels.Bytes[static_cast<std::size_t>(y + 1) * pixels.Width], writer->GetLine(y));
		writer->ReleaseLine(y);
	}
	return image;
}

inline ZObj::CPtr<Image::IImage> MakeBitonal(const CPixels& pixels)
{
	using namespace Image;
	ZObj::CPtr<IImage> image(new CMemoryRLEImage(pixels.Width, pixels.Height, 300));
	ZObj::CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
	for (int y = 0; y < pixels.Height; y++) {
		std::vector<CRleStroke> line;
		for (int x = 0; x < pixels.Width;) {
			if (pixels.At(x, y) == 0) {
				x++;
				continue;
			}
			const int start = x;
			while (x < pixels.Width && pixels.At(x, y) != 0) {
				x++;
			}
			line.push_back(MakeRleStroke(start, x));
		}
		line.push_back(RleTerminator());
		CRleStroke* buffer = writer->GetLineBuffer(y, static_cast<int>(line.size()));
		std::copy(line.begin(), line.end(), buffer);
		writer->CommitLine(y, buffer + line.size());
		writer->ReleaseLine(y);
	}
	return image;
}

// Random pixels; `smooth` makes a slowly varying picture, on which interpolations of different kernels
// agree closely.
inline CPixels RandomPixels(int width, int height, int channels, unsigned seed, bool smooth = false)
{
	CPixels pixels;
	pixels.Width = width;
	pixels.Height = height;
	pixels.Channels = channels;
	std::mt19937 random(seed);
	pixels.Bytes.resize(static_cast<std::size_t>(width) * height * channels);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			for (int c = 0; c < channels; c++) {
				unsigned char& byte = pixels.Bytes[(static_cast<std::size_t>(y) * width + x) * channels + c];
				byte = smooth ? static_cast<unsigned char>(128 + 60 * std::sin(x * 0.11 + c) + 50 * std::cos(y * 0.07))
							  : static_cast<unsigned char>(random() & 0xFF);
			}
		}
	}
	return pixels;
}

// Random bitonal pixels in runs, like strokes.
inline CPixels RandomBitonal(int width, int height, unsigned seed)
{
	CPixels pixels;
	pixels.Width = width;
	pixels.Height = height;
	pixels.Bytes.resize(static_cast<std::size_t>(width) * height);
	std::mt19937 random(seed);
	for (int y = 0; y < height; y++) {
		int x = 0;
		bool black = random() % 2 == 0;
		while (x < width) {
			const int length = 1 + static_cast<int>(random() % 7);
			for (int k = 0; k < length && x < width; k++, x++) {
				pixels.Bytes[static_cast<std::size_t>(y) * width + x] = black ? 1 : 0;
			}
			black = !black;
		}
	}
	return pixels;
}

inline ZObj::CSize ImageSizeOf(const Image::IImage* image)
{
	const ZObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
	return ZObj::CSize(info->GetWidth(), info->GetHeight());
}

inline CPixels PixelsOf(const Image::IImage* image)
{
	using namespace Image;
	CPixels pixels;
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	pixels.Width = info->GetWidth();
	pixels.Height = info->GetHeight();
	pixels.Channels = image->GetColorType() == CT_RGB ? 3 : 1;
	pixels.Bytes.resize(static_cast<std::size_t>(pixels.Width) * pixels.Height * pixels.Channels);
	ZObj::CPtr<IImageReader> reader = image->GetReader();
	for (int y = 0; y < pixels.Height; y++) {
		unsigned char* out = &pixels.Bytes[static_cast<std::size_t>(y) * pixels.Width * pixels.Channels];
		switch (image->GetColorType()) {
		case CT_Gray: {
			const CGrayColor* line = dynamic_cast<IGrayImageReader*>(reader.Ptr())->GetLine(y);
			std::copy(line, line + pixels.Width, out);
			break;
		}
		case CT_RGB: {
			const unsigned char* line =
				reinterpret_cast<const unsigned char*>(dynamic_cast<IRGBImageReader*>(reader.Ptr())->GetLine(y));
			std::copy(line, line + 3 * pixels.Width, out);
			break;
		}
		default:
			for (const CRleStroke* s = dynamic_cast<IRLEImageReader*>(reader.Ptr())->GetLine(y); !IsRleTerminator(*s);
				 s++) {
				for (int x = s->Start; x < s->End; x++) {
					out[x] = 1;
				}
			}
			break;
		}
		reader->ReleaseLine(y);
	}
	return pixels;
}

// A job for the reference: the operation, its input and its numeric arguments. Operations: fliplr, flipud,
// transpose, rot90cw, rot90ccw, rot180; rotate (the 2 x 3 matrix from target to source, the target size
// and the fill; OpenCV's bilinear warp); perspective (the 3 x 3 matrix from source to target, the target
// size and the fill; OpenCV's cubic warp); quadrangle (the picture's outer corners mapped onto four points, the
// target size); binary (bitonal morphology: operation 0 opening, 1 erosion, 2 closing, 3 dilation,
// direction 1 lines, 2 columns, 3 square, 4 cross, half window; outside the image white); resize (width, height, 0
// bilinear or 1 area); erode and dilate, or a sequence of them joined by '+' (window width and height; OpenCV with the
// edge pixels repeated); sobel ((|Gx| + |Gy|) / 8 of OpenCV's 3 x 3 Sobel, edge pixels repeated); texture (the
// edge-preserving 3 x 3 mean in NumPy: rows repeated beyond the top and bottom, the pixel itself beyond the
// left and right).
struct CReferenceJob {
	std::string Operation;
	const CPixels* Input;
	std::string Arguments;
};

// The references of all jobs, computed by one /usr/bin/python3 process with NumPy and OpenCV.
inline std::vector<CPixels> References(const std::vector<CReferenceJob>& jobs)
{
	static const char* script = R"PY(
import sys
import numpy as np
for job in sys.argv[1:]:
    parts = job.split(':')
    op, path, w, h, c, out = parts[0], parts[1], int(parts[2]), int(parts[3]), int(parts[4]), parts[5]
    args = [float(a) for a in parts[6].split()] if len(parts) > 6 and parts[6] else []
    a = np.fromfile(path, dtype=np.uint8).reshape((h, w, c))
    if op == 'fliplr': r = np.fliplr(a)
    elif op == 'flipud': r = np.flipud(a)
    elif op == 'transpose': r = np.transpose(a, (1, 0, 2))
    elif op == 'rot90cw': r = np.rot90(a, -1)
    elif op == 'rot90ccw': r = np.rot90(a, 1)
    elif op == 'rot180': r = np.rot90(a, 2)
    else:
        import cv2
        if op == 'rotate':
            m = np.array(args[0:6], dtype=np.float64).reshape((2, 3))
            r = cv2.warpAffine(a, m, (int(args[6]), int(args[7])), flags=cv2.INTER_LINEAR | cv2.WARP_INVERSE_MAP,
                borderMode=cv2.BORDER_CONSTANT, borderValue=[args[8]] * 3)
        elif op == 'binary':
            k = 2 * int(args[2]) + 1
            direction = int(args[1])
            if direction == 4:
                kernel = cv2.getStructuringElement(cv2.MORPH_CROSS, (k, k))
            else:
                kernel = np.ones((1 if direction == 1 else k, 1 if direction == 2 else k), np.uint8)
            erode = lambda x: cv2.erode(x, kernel, borderType=cv2.BORDER_CONSTANT, borderValue=0)
            dilate = lambda x: cv2.dilate(x, kernel, borderType=cv2.BORDER_CONSTANT, borderValue=0)
            steps = {0: [erode, dilate], 1: [erode], 2: [dilate, erode], 3: [dilate]}[int(args[0])]
            r = a[:, :, 0].copy()
            for step in steps:
                r = step(r)
        elif op == 'sobel':
            g = a[:, :, 0]
            gx = cv2.Sobel(g, cv2.CV_16S, 1, 0, ksize=3, borderType=cv2.BORDER_REPLICATE).astype(np.int32)
            gy = cv2.Sobel(g, cv2.CV_16S, 0, 1, ksize=3, borderType=cv2.BORDER_REPLICATE).astype(np.int32)
            r = (np.abs(gx) + np.abs(gy)) // 8
        elif op == 'texture':
            g = a[:, :, 0].astype(np.int64)
            h, w = g.shape
            rows = np.pad(g, ((1, 1), (0, 0)), mode='edge')
            num = 25 * g
            den = np.full(g.shape, 25, np.int64)
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    if dx == 0 and dy == 0:
                        continue
                    n = g.copy()
                    src = rows[1 + dy:1 + dy + h, :]
                    lo, hi = max(0, -dx), min(w, w - dx)
                    n[:, lo:hi] = src[:, lo + dx:hi + dx]
                    t = 255 // (np.abs(n - g) // 2 + 10)
                    num += t * n
                    den += t
            r = num // den
        elif op == 'resize':
            flags = cv2.INTER_AREA if args[2] == 1 else cv2.INTER_LINEAR
            r = cv2.resize(a, (int(args[0]), int(args[1])), interpolation=flags)
        elif op == 'quadrangle':
            h0, w0 = a.shape[0], a.shape[1]
            square = np.float32([[0, 0], [w0, 0], [w0, h0], [0, h0]])
            corners = np.float32(args[0:8]).reshape((4, 2))
            m = cv2.getPerspectiveTransform(square, corners)
            r = cv2.warpPerspective(a, m, (int(args[8]), int(args[9])), flags=cv2.INTER_CUBIC,
                borderMode=cv2.BORDER_CONSTANT, borderValue=[0] * 3)
        elif op == 'perspective':
            m = np.array(args[0:9], dtype=np.float64).reshape((3, 3))
            r = cv2.warpPerspective(a, m, (int(args[9]), int(args[10])), flags=cv2.INTER_CUBIC,
                borderMode=cv2.BORDER_CONSTANT, borderValue=[args[11]] * 3)
        else:
            kernel = np.ones((int(args[1]), int(args[0])), np.uint8)
            r = a
            for step in op.split('+'):
                f = cv2.erode if step == 'erode' else cv2.dilate
                r = f(r, kernel, borderType=cv2.BORDER_REPLICATE)
    r = np.ascontiguousarray(r).reshape((r.shape[0], r.shape[1], -1))
    r.astype(np.uint8).tofile(out)
    print(r.shape[1], r.shape[0])
)PY";
	// Names of this process and call: test binaries run side by side under ctest.
	static int calls = 0;
	const std::string folder =
		testing::TempDir() + "transforms_" + std::to_string(getpid()) + "_" + std::to_string(calls++) + "_";
	const std::string scriptPath = folder + "reference.py";
	std::ofstream(scriptPath) << script;
	std::ostringstream command;
	command << "/usr/bin/python3 " << scriptPath;
	for (std::size_t i = 0; i < jobs.size(); i++) {
		const std::string inPath = folder + "in" + std::to_string(i) + ".raw";
		const CPixels& in = *jobs[i].Input;
		std::ofstream(inPath, std::ios::binary).write(reinterpret_cast<const char*>(in.Bytes.data()), in.Bytes.size());
		command << " '" << jobs[i].Operation << ":" << inPath << ":" << in.Width << ":" << in.Height << ":"
				<< in.Channels << ":" << folder << "out" << i << ".raw:" << jobs[i].Arguments << "'";
	}
	std::vector<CPixels> results(jobs.size());
	FILE* pipe = popen(command.str().c_str(), "r");
	if (pipe == nullptr) {
		ADD_FAILURE() << "cannot run: " << command.str();
		return results;
	}
	for (std::size_t i = 0; i < jobs.size(); i++) {
		CPixels& result = results[i];
		result.Channels = jobs[i].Input->Channels;
		if (fscanf(pipe, "%d %d", &result.Width, &result.Height) != 2) {
			ADD_FAILURE() << "no reference for job " << i << " of: " << command.str();
			break;
		}
		const std::string outPath = folder + "out" + std::to_string(i) + ".raw";
		std::ifstream file(outPath, std::ios::binary);
		result.Bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
		std::remove(outPath.c_str());
	}
	pclose(pipe);
	for (std::size_t i = 0; i < jobs.size(); i++) {
		std::remove((folder + "in" + std::to_string(i) + ".raw").c_str());
	}
	std::remove(scriptPath.c_str());
	return results;
}

inline CPixels Reference(const std::string& operation, const CPixels& in, const std::string& arguments = "")
{
	return References({{operation, &in, arguments}})[0];
}

} // namespace TransformsTest
