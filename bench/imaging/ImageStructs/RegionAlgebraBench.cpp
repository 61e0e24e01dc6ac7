// Region algebra and run-length block work on a 300 dpi A4 page mask of text-like strokes, beside a memcpy
// of the same page as packed bits, so a slowdown shows as a ratio.

#include "Image/Libraries/ImageStructs/RLEImageData.h"
#include "Image/Libraries/ImageStructs/Region.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// A4 at 300 dpi.
const int PageWidth = 2480;
const int PageHeight = 3508;

// Text lines of glyph-sized boxes with stems and gaps, the usual content of a binarized page.
std::vector<unsigned char> MakePage()
{
	const int stride = (PageWidth + 7) / 8;
	std::vector<unsigned char> page(static_cast<std::size_t>(stride) * PageHeight, 0);
	std::mt19937 random(300);
	auto set = [&](int x, int y) { page[static_cast<std::size_t>(y) * stride + x / 8] |= 0x80 >> (x % 8); };
	for (int top = 150; top + 40 < PageHeight - 150; top += 50) {
		for (int x = 150; x + 30 < PageWidth - 150;) {
			const int glyph = 12 + static_cast<int>(random() % 14);
			const int height = 20 + static_cast<int>(random() % 16);
			for (int y = top; y < top + height; y++) {
				for (int dx = 0; dx < glyph; dx++) {
					const bool stem = dx < 3 || dx >= glyph - 3 || (y - top) < 3 || (y - top) >= height - 3;
					if (stem) {
						set(x + dx, y);
					}
				}
			}
			x += glyph + 3 + (random() % 6 == 0 ? 20 : 0);
		}
	}
	return page;
}

struct CPageFixture {
	std::vector<unsigned char> Packed;
	CRLEImageData::TPtr Block;
	Rgn::CRegion Page;
	Rgn::CRegion Shifted;

	CPageFixture() : Packed(MakePage())
	{
		Block = CRLEImageData::CreateFromPackedBits(Packed.data(), ZObj::CSize(PageWidth, PageHeight), 1, 1);
		Page.BuildFromRleLines(Block->Lines(), PageHeight, ZObj::CPoint(0, 0));
		Shifted = Page;
		Shifted.Offset(2, 1);
	}
};

CPageFixture& Fixture()
{
	static CPageFixture fixture;
	return fixture;
}

void BM_PageMemcpy(benchmark::State& state)
{
	const std::vector<unsigned char>& page = Fixture().Packed;
	std::vector<unsigned char> copy(page.size());
	for (auto _ : state) {
		std::memcpy(copy.data(), page.data(), page.size());
		benchmark::DoNotOptimize(copy.data());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_PageMemcpy);

void BM_RegionCombine(benchmark::State& state)
{
	const Rgn::TLineOperation operations[] = {Rgn::UniteLines, Rgn::IntersectLines, Rgn::XorLines, Rgn::SubtractLines};
	const Rgn::TLineOperation operation = operations[state.range(0)];
	CPageFixture& f = Fixture();
	for (auto _ : state) {
		Rgn::CRegion result = Rgn::CRegion::CombineToNew(f.Page, f.Shifted, operation);
		benchmark::DoNotOptimize(result.BandCount());
	}
}
BENCHMARK(BM_RegionCombine)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_RegionFromRleLines(benchmark::State& state)
{
	CPageFixture& f = Fixture();
	for (auto _ : state) {
		Rgn::CRegion region;
		region.BuildFromRleLines(f.Block->Lines(), PageHeight, ZObj::CPoint(0, 0));
		benchmark::DoNotOptimize(region.BandCount());
	}
}
BENCHMARK(BM_RegionFromRleLines)->Unit(benchmark::kMillisecond);

void BM_RegionComponents(benchmark::State& state)
{
	CPageFixture& f = Fixture();
	for (auto _ : state) {
		ZObj::CArray<Rgn::CRegion> components;
		f.Page.GetConnectivityComponents(components);
		benchmark::DoNotOptimize(components.Size());
	}
}
BENCHMARK(BM_RegionComponents)->Unit(benchmark::kMillisecond);

void BM_PackedBitsToBlock(benchmark::State& state)
{
	CPageFixture& f = Fixture();
	for (auto _ : state) {
		CRLEImageData::TPtr block =
			CRLEImageData::CreateFromPackedBits(f.Packed.data(), ZObj::CSize(PageWidth, PageHeight), 1, 1);
		benchmark::DoNotOptimize(block.Ptr());
	}
}
BENCHMARK(BM_PackedBitsToBlock)->Unit(benchmark::kMillisecond);

void BM_BlockTranspose(benchmark::State& state)
{
	CPageFixture& f = Fixture();
	for (auto _ : state) {
		CRLEImageData::TPtr transposed = CRLEImageData::Transpose(f.Block);
		benchmark::DoNotOptimize(transposed.Ptr());
	}
}
BENCHMARK(BM_BlockTranspose)->Unit(benchmark::kMillisecond);

} // namespace
