// The network trained by tools/train/train_text_patch_net.py (PyTorch) gives the trainer's own outputs on
// held-out patches when our runtime loads its model file and fills its input from images.

#include "../Transforms/TransformsTestTools.h"

#include <Image/Services/Cnn/CnnRunner.h>

#include <ZML/CudaArchive.h>

#include <fstream>
#include <sstream>

using namespace Image::Cnn;
using ZObj::CPtr;

TEST(CnnTrainedNet, MatchesTheTrainerOnHeldOutPatches)
{
	const std::string folder = std::string(LECTRA_TEST_DATA_DIR) + "/ml/";
	ZObj::CFile file(ZObj::CUnicodeString((folder + "TextPatchNet.cnnmodel").c_str(), -1, 65001),
					 ZObj::CFile::OpenForReading);
	ZML::CCudaArchive archive(&file, ZObj::CArchive::D_Load, 4096);
	CPtr<IStorage> storage;
	archive.ReadObject(storage);
	ASSERT_NE(storage, nullptr);

	std::ifstream patches(folder + "TextPatchNetHeldOut.txt");
	std::string line;
	ZObj::CObjectArray<const Image::IImage> images;
	std::vector<CPtr<Image::IImage>> keep;
	std::vector<std::pair<double, double>> expected;
	int correct = 0;
	while (std::getline(patches, line)) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		std::istringstream in(line);
		std::string hex;
		double background;
		double text;
		int label;
		in >> hex >> background >> text >> label;
		TransformsTest::CPixels pixels;
		pixels.Width = pixels.Height = 24;
		for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
			pixels.Bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
		}
		ASSERT_EQ(pixels.Bytes.size(), 24u * 24);
		keep.push_back(TransformsTest::MakeImage(pixels));
		images.Add(keep.back().Ptr());
		expected.emplace_back(background, text);
		correct += (text > background) == (label == 1) ? 1 : 0;
	}
	ASSERT_GE(expected.size(), 32u);
	EXPECT_GE(correct * 10, static_cast<int>(expected.size()) * 8);

	// All patches as one batch through the storage's filler, then one at a time.
	CImageRunner runner(storage);
	runner.SetInput(images);
	runner.RunOnce();
	const CPtr<Dravon::CDnnBlob> out = runner.GetOutputResult();
	ASSERT_EQ(out->GetObjectCount(), static_cast<long long>(expected.size()));
	ASSERT_EQ(out->GetObjectSize(), 2);
	for (std::size_t i = 0; i < expected.size(); i++) {
		EXPECT_NEAR(out->GetObjectData(i)[0], expected[i].first, 1e-5) << i;
		EXPECT_NEAR(out->GetObjectData(i)[1], expected[i].second, 1e-5) << i;
	}
	runner.SetInput(keep[3].Ptr());
	runner.RunOnce();
	EXPECT_NEAR(runner.GetOutputResult()->GetData()[1], expected[3].second, 1e-5);
}
