// Prints the text-object classifier's features of every edge object of a labelled page.
//
// Input: a raw file of width x height bytes, 0 paper, 1 ink of text, 2 ink of anything else. Output: one
// line per 8-connected object of the ink: its label (1 text, 0 other, by the majority of its pixels), then
// "id:value" for each feature. Usage: edge_features_dump page.raw width height

#include <Image/Services/Core/Binarization/TextObjectFeatures.h>

#include <Image/Services/Core/src/MemoryRLEImage.h>

#include <ZObj/Exceptions.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

ZObj::CPtr<Image::IImage> inkImage(const std::vector<unsigned char>& labels, int width, int height)
{
	using namespace Image;
	ZObj::CPtr<IImage> image(new CMemoryRLEImage(width, height, 300));
	ZObj::CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
	for (int y = 0; y < height; y++) {
		const unsigned char* row = &labels[static_cast<std::size_t>(y) * width];
		CRleStroke* buffer = writer->GetLineBuffer(y);
		CRleStroke* out = buffer;
		for (int x = 0; x < width;) {
			if (row[x] == 0) {
				x++;
				continue;
			}
			const int start = x;
			while (x < width && row[x] != 0) {
				x++;
			}
			*out++ = MakeRleStroke(start, x);
		}
		*out++ = RleTerminator();
		writer->CommitLine(y, out);
		writer->ReleaseLine(y);
	}
	return image;
}

int run(int argc, char** argv)
{
	if (argc != 4) {
		std::fprintf(stderr, "usage: edge_features_dump page.raw width height\n");
		return 2;
	}
	const int width = std::atoi(argv[2]);
	const int height = std::atoi(argv[3]);
	if (width < 1 || height < 1 || width > Image::RleMaxWidth || height > Image::RleMaxHeight) {
		std::fprintf(stderr, "bad page size\n");
		return 2;
	}
	std::vector<unsigned char> labels(static_cast<std::size_t>(width) * height);
	FILE* file = std::fopen(argv[1], "rb");
	if (file == nullptr || std::fread(labels.data(), 1, labels.size(), file) != labels.size()) {
		std::fprintf(stderr, "cannot read %s\n", argv[1]);
		if (file != nullptr) {
			std::fclose(file);
		}
		return 2;
	}
	std::fclose(file);

	Image::CEdgeObjectsCollection collection;
	Image::ExtractAndScoreObjects(inkImage(labels, width, height), collection);
	// Text pixels per object, through the run records.
	std::map<const Image::CEdgeObject*, int> textPixels;
	int y = 0;
	for (const Image::CEdgeRunRecord& record : collection.Runs()) {
		if (record.IsTerminator()) {
			y++;
			continue;
		}
		for (int x = record.Start; x < record.End; x++) {
			textPixels[record.Object] += labels[static_cast<std::size_t>(y) * width + x] == 1 ? 1 : 0;
		}
	}
	for (const Image::CEdgeObject* object = collection.GetFirstChild(); object != nullptr; object = object->Next()) {
		std::printf("%d", 2 * textPixels[object] > object->Area ? 1 : 0);
		ZObj::CArray<Image::TFeatureValue> features;
		Image::TextObjectFeatures(*object, features);
		for (const Image::TFeatureValue& feature : features) {
			std::printf(" %d:%.17g", feature.Id, feature.Value);
		}
		std::printf("\n");
	}
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	try {
		return run(argc, argv);
	} catch (ZObj::CException* exception) {
		exception->Delete();
		std::fprintf(stderr, "edge_features_dump: failed\n");
		return 1;
	}
}
