// A model-description-like YAML file (about 1 MB: mappings of scalars, sequences of numbers, shared tags)
// loaded into our node tree beside libyaml's own document loader on the same file, so that the cost of the
// tree shows as a ratio.

#include <ZeltTools/ZeltFormats/Src/YamlParserZF.h>

#include <benchmark/benchmark.h>
#include <yaml.h>

#include <cstdio>
#include <string>

namespace {

const std::string& yamlFile()
{
	static const std::string path = [] {
		const std::string name = "/tmp/lectra_bench_model.yaml";
		std::string text = "%YAML 1.1\n---\nlayers:\n";
		for (int layer = 0; layer < 2000; layer++) {
			text += "  - name: layer_" + std::to_string(layer) + "\n    type: convolution\n    stride: 2\n";
			text += "    comment: \"weights of the layer, \\u00e9chelle fine\"\n    weights: [";
			for (int w = 0; w < 40; w++) {
				text += (w > 0 ? ", " : "") + std::to_string((layer * 37 + w * 11) % 1000) + ".25";
			}
			text += "]\n    options: {bias: true, activation: relu, group: " + std::to_string(layer % 4) + "}\n";
		}
		std::FILE* file = std::fopen(name.c_str(), "wb");
		if (file != nullptr) {
			std::fwrite(text.data(), 1, text.size(), file);
			std::fclose(file);
		}
		return name;
	}();
	return path;
}

void BM_YamlTree(benchmark::State& state)
{
	const ZObj::CUnicodeString path(yamlFile().c_str(), static_cast<int>(yamlFile().size()), ZObj::CP_UTF8_);
	for (auto _ : state) {
		ZeltFormats::CYamlParser parser;
		parser.ParseFile(path, 0);
		ZObj::CPtr<ZeltFormats::IYamlBaseNode> root = parser.RootNode(0);
		benchmark::DoNotOptimize(root.Ptr());
	}
}

// libyaml's document loader alone: what every tree built on it costs at least.
void BM_YamlTree_libyaml(benchmark::State& state)
{
	for (auto _ : state) {
		std::FILE* file = std::fopen(yamlFile().c_str(), "rb");
		yaml_parser_t parser;
		yaml_parser_initialize(&parser);
		yaml_parser_set_input_file(&parser, file);
		yaml_document_t document;
		if (yaml_parser_load(&parser, &document) != 1) {
			state.SkipWithError("libyaml could not load the file");
		} else {
			benchmark::DoNotOptimize(yaml_document_get_root_node(&document));
			yaml_document_delete(&document);
		}
		yaml_parser_delete(&parser);
		std::fclose(file);
	}
}

} // namespace

BENCHMARK(BM_YamlTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YamlTree_libyaml)->Unit(benchmark::kMillisecond);
