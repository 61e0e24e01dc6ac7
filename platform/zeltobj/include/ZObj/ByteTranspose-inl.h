// 16 x 16 byte transposes and 16-byte reversals for the pixel code of both libraries (quarter and half
// turns of gray planes, of colour planes and of NV21 frames), written once for every instruction set Highway targets.
// Include it after <hwy/highway.h> in a file that is compiled once per target (hwy/foreach_target.h); the functions
// live in ZObj::HWY_NAMESPACE. One-lane targets (HWY_SCALAR) get nothing: their callers keep plain loops.

// Per-target include guard, as Highway's own headers do: each target's pass includes the body once.
#if defined(ZOBJ_BYTE_TRANSPOSE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ZOBJ_BYTE_TRANSPOSE_INL_H_
#undef ZOBJ_BYTE_TRANSPOSE_INL_H_
#else
#define ZOBJ_BYTE_TRANSPOSE_INL_H_
#endif

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace ZObj {
namespace HWY_NAMESPACE {

#if HWY_TARGET != HWY_SCALAR

namespace hn = hwy::HWY_NAMESPACE;

// One round of the 16 x 16 byte transpose: row 2i takes the low halves of rows i and i + 8 interleaved,
// row 2i + 1 their high halves. Each round rotates the eight bits of a byte's (row, column) position by
// one, so four rounds transpose. Written with named vectors: scalable vector types cannot form arrays.
template <class D, class V>
HWY_INLINE void TransposeBytesRound(D d, V& v0, V& v1, V& v2, V& v3, V& v4, V& v5, V& v6, V& v7, V& v8, V& v9, V& v10,
									V& v11, V& v12, V& v13, V& v14, V& v15)
{
	const V t0 = hn::InterleaveLower(d, v0, v8);
	const V t1 = hn::InterleaveUpper(d, v0, v8);
	const V t2 = hn::InterleaveLower(d, v1, v9);
	const V t3 = hn::InterleaveUpper(d, v1, v9);
	const V t4 = hn::InterleaveLower(d, v2, v10);
	const V t5 = hn::InterleaveUpper(d, v2, v10);
	const V t6 = hn::InterleaveLower(d, v3, v11);
	const V t7 = hn::InterleaveUpper(d, v3, v11);
	const V t8 = hn::InterleaveLower(d, v4, v12);
	const V t9 = hn::InterleaveUpper(d, v4, v12);
	const V t10 = hn::InterleaveLower(d, v5, v13);
	const V t11 = hn::InterleaveUpper(d, v5, v13);
	const V t12 = hn::InterleaveLower(d, v6, v14);
	const V t13 = hn::InterleaveUpper(d, v6, v14);
	const V t14 = hn::InterleaveLower(d, v7, v15);
	const V t15 = hn::InterleaveUpper(d, v7, v15);
	v0 = t0;
	v1 = t1;
	v2 = t2;
	v3 = t3;
	v4 = t4;
	v5 = t5;
	v6 = t6;
	v7 = t7;
	v8 = t8;
	v9 = t9;
	v10 = t10;
	v11 = t11;
	v12 = t12;
	v13 = t13;
	v14 = t14;
	v15 = t15;
}

// The transposes work on 128-bit blocks independently; where vectors are 256 bits wide, two 16 x 16 tiles
// side by side are transposed for the cost of one.
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
// Columns transposed together: 16 source rows of this many bytes, 1 or 2 tiles.
constexpr int TransposeColumns = 32;
#else
constexpr int TransposeColumns = 16;
#endif
typedef hn::Simd<uint8_t, TransposeColumns, 0> TTransposeTag;

// Transposes 16 rows of TransposeColumns bytes: row i is read at `rowAt(i)` (i = 0 .. 15) and its column j
// written as the 16 bytes at `targetAt(j)` (j = 0 .. TransposeColumns - 1). Rows reached through functions
// serve images whose rows are not evenly spaced, and mirror the block when taken in reverse.
template <class TRowAt, class TTargetAt>
HWY_INLINE void TransposeBytes16Rows(const TRowAt& rowAt, const TTargetAt& targetAt)
{
	const TTransposeTag d;
	auto v0 = hn::LoadU(d, rowAt(0));
	auto v1 = hn::LoadU(d, rowAt(1));
	auto v2 = hn::LoadU(d, rowAt(2));
	auto v3 = hn::LoadU(d, rowAt(3));
	auto v4 = hn::LoadU(d, rowAt(4));
	auto v5 = hn::LoadU(d, rowAt(5));
	auto v6 = hn::LoadU(d, rowAt(6));
	auto v7 = hn::LoadU(d, rowAt(7));
	auto v8 = hn::LoadU(d, rowAt(8));
	auto v9 = hn::LoadU(d, rowAt(9));
	auto v10 = hn::LoadU(d, rowAt(10));
	auto v11 = hn::LoadU(d, rowAt(11));
	auto v12 = hn::LoadU(d, rowAt(12));
	auto v13 = hn::LoadU(d, rowAt(13));
	auto v14 = hn::LoadU(d, rowAt(14));
	auto v15 = hn::LoadU(d, rowAt(15));
	for (int round = 0; round < 4; round++) {
		TransposeBytesRound(d, v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14, v15);
	}
	// Block b of vector j holds column 16 b + j.
	const hn::Full128<uint8_t> block;
	auto store = [&](const hn::Vec<TTransposeTag>& v, int j) {
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
		hn::StoreU(hn::LowerHalf(block, v), block, targetAt(j));
		hn::StoreU(hn::UpperHalf(block, v), block, targetAt(16 + j));
#else
		hn::StoreU(v, block, targetAt(j));
#endif
	};
	store(v0, 0);
	store(v1, 1);
	store(v2, 2);
	store(v3, 3);
	store(v4, 4);
	store(v5, 5);
	store(v6, 6);
	store(v7, 7);
	store(v8, 8);
	store(v9, 9);
	store(v10, 10);
	store(v11, 11);
	store(v12, 12);
	store(v13, 13);
	store(v14, 14);
	store(v15, 15);
}

// Transposes 16 x 16 bytes: source row i starts at source + i * sourceStep, destination row j at
// destination + j * destinationStep (either step may be negative, which mirrors the block).
HWY_INLINE void TransposeBytes16(const uint8_t* source, ptrdiff_t sourceStep, uint8_t* destination,
								 ptrdiff_t destinationStep)
{
	const hn::Full128<uint8_t> d;
	auto v0 = hn::LoadU(d, source);
	auto v1 = hn::LoadU(d, source + sourceStep);
	auto v2 = hn::LoadU(d, source + 2 * sourceStep);
	auto v3 = hn::LoadU(d, source + 3 * sourceStep);
	auto v4 = hn::LoadU(d, source + 4 * sourceStep);
	auto v5 = hn::LoadU(d, source + 5 * sourceStep);
	auto v6 = hn::LoadU(d, source + 6 * sourceStep);
	auto v7 = hn::LoadU(d, source + 7 * sourceStep);
	auto v8 = hn::LoadU(d, source + 8 * sourceStep);
	auto v9 = hn::LoadU(d, source + 9 * sourceStep);
	auto v10 = hn::LoadU(d, source + 10 * sourceStep);
	auto v11 = hn::LoadU(d, source + 11 * sourceStep);
	auto v12 = hn::LoadU(d, source + 12 * sourceStep);
	auto v13 = hn::LoadU(d, source + 13 * sourceStep);
	auto v14 = hn::LoadU(d, source + 14 * sourceStep);
	auto v15 = hn::LoadU(d, source + 15 * sourceStep);
	for (int round = 0; round < 4; round++) {
		TransposeBytesRound(d, v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14, v15);
	}
	hn::StoreU(v0, d, destination);
	hn::StoreU(v1, d, destination + destinationStep);
	hn::StoreU(v2, d, destination + 2 * destinationStep);
	hn::StoreU(v3, d, destination + 3 * destinationStep);
	hn::StoreU(v4, d, destination + 4 * destinationStep);
	hn::StoreU(v5, d, destination + 5 * destinationStep);
	hn::StoreU(v6, d, destination + 6 * destinationStep);
	hn::StoreU(v7, d, destination + 7 * destinationStep);
	hn::StoreU(v8, d, destination + 8 * destinationStep);
	hn::StoreU(v9, d, destination + 9 * destinationStep);
	hn::StoreU(v10, d, destination + 10 * destinationStep);
	hn::StoreU(v11, d, destination + 11 * destinationStep);
	hn::StoreU(v12, d, destination + 12 * destinationStep);
	hn::StoreU(v13, d, destination + 13 * destinationStep);
	hn::StoreU(v14, d, destination + 14 * destinationStep);
	hn::StoreU(v15, d, destination + 15 * destinationStep);
}
// The 16 bytes of a vector in reverse order: the half turn of 16 gray pixels.
HWY_INLINE hn::Vec128<uint8_t> ReverseBytes16(hn::Vec128<uint8_t> v)
{
	alignas(16) static constexpr uint8_t Reversed[16] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
	return hn::TableLookupBytes(v, hn::Load(hn::Full128<uint8_t>(), Reversed));
}

#endif

} // namespace HWY_NAMESPACE
} // namespace ZObj
HWY_AFTER_NAMESPACE();

#endif
