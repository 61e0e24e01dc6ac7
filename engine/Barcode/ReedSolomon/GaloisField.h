#pragma once
// Arithmetic in the binary extension fields GF(2^m) that the matrix symbologies protect their code words
// with. A field is named by its symbol width m and its field polynomial P (bit k is the coefficient of x^k);
// its primitive element is 2 (the polynomial x).
//
// The power and logarithm tables of every field are constants built at compile time: they are the same for
// every call, so nothing has to be built, cached or published per call, and any thread may read them.

namespace Barcodes_PAVO4 {

template <int Bits, int Polynomial> class CGaloisField2DegreesTables {
public:
	static_assert(Bits >= 2 && Bits <= 12, "fields of 2 to 12 bits");
	static_assert((Polynomial >> Bits) == 1, "the field polynomial has degree Bits");

	static constexpr int Size = 1 << Bits;

	// The tables of the field. Power entry i is alpha^i for i in [0, q-2] and entry q-1 is 0; logarithm
	// entry alpha^i is i and entry 0 is q-1, so Power(Logarithm(0)) is 0.
	static const CGaloisField2DegreesTables& Instance()
	{
		static constexpr CGaloisField2DegreesTables tables{};
		return tables;
	}

	int GetPower(int i) const { return power[static_cast<unsigned>(i) % Size]; }
	int GetLogarithm(int a) const { return logarithm[static_cast<unsigned>(a) % Size]; }
	// The tables themselves, for loops that index them directly (indexes in [0, q-1]).
	const int* Powers() const { return power; }
	const int* Logarithms() const { return logarithm; }

	constexpr CGaloisField2DegreesTables() : power(), logarithm()
	{
		int b = 1;
		for (int i = 0; i < Size - 1; i++) {
			power[i] = b;
			logarithm[b] = i;
			const bool carry = b >= Size / 2;
			b <<= 1;
			if (carry) {
				b ^= Polynomial;
			}
		}
		power[Size - 1] = 0;
		logarithm[0] = Size - 1;
	}

private:
	int power[Size];
	int logarithm[Size];
};

// Field operations of one field. Elements are ints in [0, q-1]; addition is exclusive or.
template <int Bits, int Polynomial> struct CGaloisField {
	typedef CGaloisField2DegreesTables<Bits, Polynomial> TTables;
	static constexpr int Size = TTables::Size;

	static int GaloisPower(int i) { return TTables::Instance().GetPower(i); }
	static int GaloisLogarithm(int a) { return TTables::Instance().GetLogarithm(a); }
	// An integer reduced into the field: (v + q) mod q, floor modulo.
	static int Element(int v) { return ((v % Size) + Size) % Size; }
	static int GaloisMultiply(int a, int b)
	{
		if (a == 0 || b == 0) {
			return 0;
		}
		const TTables& tables = TTables::Instance();
		const int sum = tables.Logarithms()[a] + tables.Logarithms()[b];
		return tables.Powers()[sum >= Size - 1 ? sum - (Size - 1) : sum];
	}
	// a / b; a zero divisor yields 0, like a zero dividend.
	static int GaloisDivide(int a, int b)
	{
		if (a == 0 || b == 0) {
			return 0;
		}
		return GaloisPower((GaloisLogarithm(a) + Size - 1 - GaloisLogarithm(b)) % (Size - 1));
	}
};

// The fields the symbologies use.
typedef CGaloisField<4, 0x13> CAztecModeField;	   // Aztec mode message
typedef CGaloisField<6, 0x43> CGaloisField64;	   // Aztec 6-bit words, MaxiCode
typedef CGaloisField<8, 0x12D> CDataMatrixField;   // Aztec 8-bit words, Data Matrix
typedef CGaloisField<10, 0x409> CGaloisField1024;  // Aztec 10-bit words
typedef CGaloisField<12, 0x1069> CGaloisField4096; // Aztec 12-bit words
typedef CGaloisField<8, 0x11D> CQRCodeField;	   // QR Code and Micro QR Code

} // namespace Barcodes_PAVO4
