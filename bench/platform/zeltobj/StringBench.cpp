// Hot paths of the foundation's strings, each beside a memcpy or C library baseline of the same bytes.

#include <ZObj/UnicodeString.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace ZObj;

namespace {

// A mixed text of about 1 MB: Latin, Cyrillic and CJK words, the kind of text recognition produces.
CString sampleUtf8()
{
	const char* words[] = {"recognition ", "\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82 ", "\xE4\xB8\xAD\xE6\x96\x87 ",
						   "caf\xC3\xA9 "};
	CString text;
	for (int i = 0; text.Length() < (1 << 20); i++) {
		text.Append(CString(words[i % 4]));
	}
	return text;
}

void BM_MemcpyBaseline(benchmark::State& state)
{
	const CString text = sampleUtf8();
	std::vector<char> target(static_cast<std::size_t>(text.Length()));
	for (auto _ : state) {
		std::memcpy(target.data(), text.Ptr(), target.size());
		benchmark::DoNotOptimize(target.data());
	}
	state.SetBytesProcessed(state.iterations() * text.Length());
}
BENCHMARK(BM_MemcpyBaseline);

void BM_DecodeUtf8(benchmark::State& state)
{
	const CString text = sampleUtf8();
	for (auto _ : state) {
		CUnicodeString decoded(text.Ptr(), text.Length(), CP_UTF8_);
		benchmark::DoNotOptimize(decoded.Ptr());
	}
	state.SetBytesProcessed(state.iterations() * text.Length());
}
BENCHMARK(BM_DecodeUtf8);

void BM_EncodeUtf8(benchmark::State& state)
{
	const CString text = sampleUtf8();
	const CUnicodeString decoded(text.Ptr(), text.Length(), CP_UTF8_);
	for (auto _ : state) {
		CString encoded = decoded.ToUtf8();
		benchmark::DoNotOptimize(encoded.Ptr());
	}
	state.SetBytesProcessed(state.iterations() * text.Length());
}
BENCHMARK(BM_EncodeUtf8);

void BM_FormatIntegers(benchmark::State& state)
{
	int i = 0;
	for (auto _ : state) {
		CUnicodeString text = CUnicodeString::Format(L"%d:%08x %s", i, i * 7919u, L"label");
		benchmark::DoNotOptimize(text.Ptr());
		i++;
	}
}
BENCHMARK(BM_FormatIntegers);

void BM_SnprintfIntegersBaseline(benchmark::State& state)
{
	int i = 0;
	char buffer[64];
	for (auto _ : state) {
		std::snprintf(buffer, sizeof(buffer), "%d:%08x %s", i, i * 7919u, "label");
		benchmark::DoNotOptimize(buffer);
		i++;
	}
}
BENCHMARK(BM_SnprintfIntegersBaseline);

void BM_AppendCharacters(benchmark::State& state)
{
	for (auto _ : state) {
		CUnicodeString text;
		for (int i = 0; i < 4096; i++) {
			text.Append(static_cast<wchar_t>(L'a' + i % 26));
		}
		benchmark::DoNotOptimize(text.Ptr());
	}
	state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_AppendCharacters);

void BM_HashKeys(benchmark::State& state)
{
	const CUnicodeString key(L"Image.Analysis.FindTextOnPhoto");
	for (auto _ : state) {
		benchmark::DoNotOptimize(GetUnicodeStringHash(key));
	}
	state.SetBytesProcessed(state.iterations() * key.Length() * static_cast<int>(sizeof(wchar_t)));
}
BENCHMARK(BM_HashKeys);

} // namespace
