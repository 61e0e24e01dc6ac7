// Writes trained models in our stored forms from the text descriptions the trainers print.
//
//   model_writer cnn DESCRIPTION OUT.cnnmodel   a network with its input fillers (Image.Services.Cnn.CnnStorage)
//   model_writer trees DESCRIPTION OUT.imodel   a gradient-boosted classifier (ZML.GradientBoostModel)
//
// A description is a list of records, one per line, numbers separated by spaces:
//   source NAME | sink NAME INPUT | relu NAME INPUT | softmax NAME INPUT
//   grayfiller LAYER SCALE DELTA INVERSE
//   conv NAME INPUT FILTERS FH FW SH SW PH PW DH DW GROUPS CHANNELS, then a line of filter values (filter,
//       row, column, channel) and a line of free terms
//   norm NAME INPUT CHANNELS EPSILON, then lines of gamma, beta, mean and variance
//   pool NAME INPUT max|mean FH FW SH SW
//   fc NAME INPUT OUTPUTS INPUTS, then a line of weights (output, input) and a line of free terms
//   trees FEATURES CLASSES BASE_MARGIN COUNT, then per tree "tree NODES" and per node
//       "FEATURE THRESHOLD LEFT RIGHT DEFAULT_LEFT VALUE" (feature -1 for a leaf)

#include <Image/Services/Cnn/BlobFillers.h>
#include <Image/Services/Cnn/CnnStorage.h>

#include <ZML/CudaArchive.h>
#include <ZML/Model.h>
#include <ZObj/File.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ZObj::CPtr;

std::vector<float> ReadFloats(std::istream& in, std::size_t count)
{
	std::vector<float> values(count);
	for (float& value : values) {
		if (!(in >> value)) {
			throw std::runtime_error("too few values");
		}
	}
	return values;
}

template <class TLayer> CPtr<TLayer> AddLayer(Dravon::CDnn& dnn, const std::string& name, const std::string& input)
{
	CPtr<TLayer> layer(new TLayer());
	layer->SetName(name.c_str());
	if (!input.empty()) {
		layer->Connect(0, input.c_str());
	}
	dnn.AddLayer(*layer);
	return layer;
}

void WriteObject(const ZObj::IObject* object, const char* path)
{
	ZObj::CFile file(ZObj::CUnicodeString(path, -1, 65001), ZObj::CFile::CreateForWriting);
	ZML::CCudaArchive archive(&file, ZObj::CArchive::D_Store);
	archive.WriteObject(object);
	archive.Close();
	file.Close();
}

void WriteCnn(std::istream& in, const char* path)
{
	CPtr<Image::Cnn::CStorage> storage(new Image::Cnn::CStorage());
	Dravon::CDnn& dnn = storage->GetDnn();
	std::string kind;
	while (in >> kind) {
		std::string name;
		std::string input;
		if (kind == "source") {
			in >> name;
			AddLayer<Dravon::CSourceLayer>(dnn, name, "");
		} else if (kind == "sink" || kind == "relu" || kind == "softmax") {
			in >> name >> input;
			if (kind == "sink") {
				AddLayer<Dravon::CSinkLayer>(dnn, name, input);
			} else if (kind == "relu") {
				AddLayer<Dravon::CActivationLayer>(dnn, name, input)->SetFunction(Dravon::AF_ReLU);
			} else {
				AddLayer<Dravon::CSoftmaxLayer>(dnn, name, input);
			}
		} else if (kind == "grayfiller") {
			std::string scale;
			std::string delta;
			std::string inverse;
			in >> name >> scale >> delta >> inverse;
			const std::wstring text = L"[" + std::wstring(name.begin(), name.end()) + L"/BlobFillerParams]\nScale=" +
									  std::wstring(scale.begin(), scale.end()) + L"\nDelta=" +
									  std::wstring(delta.begin(), delta.end()) + L"\nInverseGray=" +
									  std::wstring(inverse.begin(), inverse.end()) + L"\n";
			Dravon::CDnnSettingsReader reader;
			reader.Parse(text.c_str());
			Image::Cnn::CGrayImageNormalizedDataFiller filler;
			filler.Initialize(reader, ZObj::CUnicodeString(name.c_str(), -1, 65001));
			storage->AddBlobFiller(name.c_str(), &filler);
		} else if (kind == "conv") {
			Dravon::CConvParams p;
			in >> name >> input >> p.FilterCount >> p.FilterHeight >> p.FilterWidth >> p.StrideHeight >>
				p.StrideWidth >> p.PaddingHeight >> p.PaddingWidth >> p.DilationHeight >> p.DilationWidth >>
				p.GroupCount >> p.InputChannels;
			CPtr<Dravon::CConvLayer> conv = AddLayer<Dravon::CConvLayer>(dnn, name, input);
			conv->SetParams(p);
			const std::vector<float> filter = ReadFloats(in, static_cast<std::size_t>(conv->FilterSize()));
			const std::vector<float> terms = ReadFloats(in, p.FilterCount);
			conv->SetFilter(filter.data(), conv->FilterSize());
			conv->SetFreeTerms(terms.data(), p.FilterCount);
		} else if (kind == "norm") {
			int channels;
			float epsilon;
			in >> name >> input >> channels >> epsilon;
			const std::vector<float> gamma = ReadFloats(in, channels);
			const std::vector<float> beta = ReadFloats(in, channels);
			const std::vector<float> mean = ReadFloats(in, channels);
			const std::vector<float> variance = ReadFloats(in, channels);
			AddLayer<Dravon::CBatchNormalizationLayer>(dnn, name, input)
				->SetStatistics(channels, gamma.data(), beta.data(), mean.data(), variance.data(), epsilon);
		} else if (kind == "pool") {
			std::string type;
			int fh;
			int fw;
			int sh;
			int sw;
			in >> name >> input >> type >> fh >> fw >> sh >> sw;
			AddLayer<Dravon::CPoolingLayer>(dnn, name, input)
				->SetParams(type == "max" ? Dravon::PT_Max : Dravon::PT_Mean, fh, fw, sh, sw);
		} else if (kind == "fc") {
			int outputs;
			int inputs;
			in >> name >> input >> outputs >> inputs;
			CPtr<Dravon::CFullyConnectedLayer> fc = AddLayer<Dravon::CFullyConnectedLayer>(dnn, name, input);
			fc->SetSizes(outputs, inputs);
			const std::vector<float> weights = ReadFloats(in, static_cast<std::size_t>(outputs) * inputs);
			const std::vector<float> terms = ReadFloats(in, outputs);
			fc->SetWeights(weights.data(), static_cast<long long>(weights.size()));
			fc->SetFreeTerms(terms.data(), outputs);
		} else {
			throw std::runtime_error("unknown record " + kind);
		}
	}
	storage->Rebuild();
	WriteObject(storage, path);
}

void WriteTrees(std::istream& in, const char* path)
{
	std::string kind;
	int features;
	int classes;
	double base;
	int count;
	in >> kind >> features >> classes >> base >> count;
	if (kind != "trees") {
		throw std::runtime_error("a tree description starts with 'trees'");
	}
	CPtr<ZML::CGradientBoostModel> model(new ZML::CGradientBoostModel());
	model->SetClassCount(classes);
	model->Ensemble().SetFeatureCount(features);
	model->Ensemble().SetBaseMargin(base);
	for (int t = 0; t < count; t++) {
		int nodes;
		in >> kind >> nodes;
		std::vector<ZML::CTreeNode> tree(nodes);
		for (ZML::CTreeNode& node : tree) {
			int defaultLeft;
			in >> node.Feature >> node.Threshold >> node.Left >> node.Right >> defaultLeft >> node.Value;
			node.DefaultLeft = defaultLeft != 0;
		}
		if (!in) {
			throw std::runtime_error("truncated tree description");
		}
		model->Ensemble().AddTree(tree.data(), nodes);
	}
	WriteObject(model, path);
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 4 || (std::string(argv[1]) != "cnn" && std::string(argv[1]) != "trees")) {
		std::cerr << "usage: model_writer cnn|trees DESCRIPTION OUTPUT\n";
		return 2;
	}
	std::ifstream in(argv[2]);
	if (!in) {
		std::cerr << "cannot read " << argv[2] << "\n";
		return 1;
	}
	try {
		if (std::string(argv[1]) == "cnn") {
			WriteCnn(in, argv[3]);
		} else {
			WriteTrees(in, argv[3]);
		}
	} catch (ZObj::CException* exception) {
		std::wcerr << L"error: " << exception->Text().Ptr() << L"\n";
		exception->Delete();
		return 1;
	} catch (const std::exception& error) {
		std::cerr << "error: " << error.what() << "\n";
		return 1;
	}
	return 0;
}
